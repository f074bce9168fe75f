#pragma once
// Numbers in the bytes of a file. The bitmaps, the WAV file and the console fonts store them
// least significant byte first; PNG and JPEG most significant first, and the Exif block of a
// JPEG either way. Bytes is
// anything indexed by position that holds chars or bytes: a std::string, a
// std::vector<uint8_t> or a pointer.
#include <cstddef>
#include <cstdint>

namespace brazzel {

// The `count` bytes (1 to 4) at `at`, least significant first.
template <class Bytes>
constexpr uint32_t readLE(const Bytes& bytes, size_t at, int count) {
    uint32_t value = 0;
    for (int i = count - 1; i >= 0; --i) value = value << 8 | static_cast<uint8_t>(bytes[at + i]);
    return value;
}

// The same, most significant first.
template <class Bytes>
constexpr uint32_t readBE(const Bytes& bytes, size_t at, int count) {
    uint32_t value = 0;
    for (int i = 0; i < count; ++i) value = value << 8 | static_cast<uint8_t>(bytes[at + i]);
    return value;
}

// Two and four bytes, least significant first, as signed numbers.
template <class Bytes>
constexpr int16_t readInt16LE(const Bytes& bytes, size_t at) {
    return static_cast<int16_t>(readLE(bytes, at, 2));
}
template <class Bytes>
constexpr int32_t readInt32LE(const Bytes& bytes, size_t at) {
    return static_cast<int32_t>(readLE(bytes, at, 4));
}

// The low `count` bytes of value, least significant first, over the bytes at `at`.
template <class Bytes>
constexpr void writeLE(Bytes& bytes, size_t at, uint32_t value, int count) {
    for (int i = 0; i < count; ++i, value >>= 8)
        bytes[at + i] = static_cast<typename Bytes::value_type>(value & 0xFF);
}

// The same, added at the end.
template <class Bytes>
void appendLE(Bytes& bytes, uint32_t value, int count) {
    for (int i = 0; i < count; ++i, value >>= 8)
        bytes.push_back(static_cast<typename Bytes::value_type>(value & 0xFF));
}

// Most significant first, over the bytes at `at` and added at the end: also how a colour
// 0xRRGGBB becomes the red, green and blue bytes of a picture.
template <class Bytes>
constexpr void writeBE(Bytes& bytes, size_t at, uint32_t value, int count) {
    for (int i = count - 1; i >= 0; --i, value >>= 8)
        bytes[at + i] = static_cast<typename Bytes::value_type>(value & 0xFF);
}
template <class Bytes>
void appendBE(Bytes& bytes, uint32_t value, int count) {
    for (int i = count - 1; i >= 0; --i)
        bytes.push_back(static_cast<typename Bytes::value_type>(value >> 8 * i & 0xFF));
}

}  // namespace brazzel
