// Decoding: the bytes of a PNG, JPEG, GIF or BMP file into upright RGBA pixels.
#include <algorithm>
#include <cstring>
#include <string_view>
#include <utility>

#include "convert.h"
#include "platform/bytes.h"

#define STB_IMAGE_IMPLEMENTATION
#define STB_IMAGE_STATIC
#define STBI_NO_STDIO
#define STBI_ONLY_PNG
#define STBI_ONLY_JPEG
#define STBI_ONLY_GIF
#define STBI_ONLY_BMP
#include <stb_image.h>

namespace brazzel::convert {
namespace {

// The kind of picture, from the first bytes of its file; null when it is none of the four.
const char* formatOf(const std::string& bytes) {
    auto starts = [&](std::string_view magic) {
        return bytes.compare(0, magic.size(), magic) == 0;
    };
    if (starts("\x89PNG\r\n\x1a\n")) return "PNG";
    if (starts("\xFF\xD8\xFF")) return "JPEG";
    if (starts("GIF87a") || starts("GIF89a")) return "GIF";
    if (starts("BM")) return "BMP";
    return nullptr;
}

// The orientation tag (1..8) of a JPEG's Exif block; 1, upright, when there is none. Phones
// store a portrait photo sideways and say so here.
int jpegOrientation(const std::string& bytes) {
    const auto* d = reinterpret_cast<const uint8_t*>(bytes.data());
    const size_t n = bytes.size();
    if (n < 4 || d[0] != 0xFF || d[1] != 0xD8) return 1;
    size_t at = 2;
    while (at + 4 <= n && d[at] == 0xFF) {
        const uint8_t marker = d[at + 1];
        const size_t length = readBE(d, at + 2, 2);
        if (marker == 0xDA || length < 2 || at + 2 + length > n) break;  // image data begins
        const uint8_t* seg = d + at + 4;
        const size_t segLength = length - 2;
        if (marker == 0xE1 && segLength >= 14 && std::memcmp(seg, "Exif\0\0", 6) == 0) {
            const uint8_t* tiff = seg + 6;
            const size_t tiffLength = segLength - 6;
            const bool big = tiff[0] == 'M';  // Motorola's byte order, or Intel's
            auto number = [tiff, big](size_t offset, int count) {
                return big ? readBE(tiff, offset, count) : readLE(tiff, offset, count);
            };
            if ((tiff[0] != 'M' && tiff[0] != 'I') || tiff[1] != tiff[0]) return 1;
            const size_t ifd = number(4, 4);
            if (ifd + 2 > tiffLength) return 1;
            const size_t entries = number(ifd, 2);
            for (size_t e = 0; e < entries; ++e) {
                const size_t entry = ifd + 2 + 12 * e;
                if (entry + 12 > tiffLength) break;
                if (number(entry, 2) != 0x0112) continue;
                const uint32_t value = number(entry + 8, 2);
                return value >= 1 && value <= 8 ? static_cast<int>(value) : 1;
            }
            return 1;
        }
        at += 2 + length;
    }
    return 1;
}

// Turns a picture stored with the given Exif orientation upright.
Decoded upright(Decoded in, int orientation) {
    if (orientation <= 1) return in;
    const int w = in.width, h = in.height;
    const bool turned = orientation >= 5;
    Decoded out;
    out.width = turned ? h : w;
    out.height = turned ? w : h;
    out.rgba.resize(in.rgba.size());
    for (int y = 0; y < out.height; ++y) {
        for (int x = 0; x < out.width; ++x) {
            int sx = x, sy = y;
            switch (orientation) {
                case 2:
                    sx = w - 1 - x;
                    break;
                case 3:
                    sx = w - 1 - x, sy = h - 1 - y;
                    break;
                case 4:
                    sy = h - 1 - y;
                    break;
                case 5:
                    sx = y, sy = x;
                    break;
                case 6:
                    sx = y, sy = h - 1 - x;
                    break;
                case 7:
                    sx = w - 1 - y, sy = h - 1 - x;
                    break;
                case 8:
                    sx = w - 1 - y, sy = x;
                    break;
            }
            std::memcpy(&out.rgba[(static_cast<size_t>(y) * out.width + x) * 4],
                        &in.rgba[(static_cast<size_t>(sy) * w + sx) * 4], 4);
        }
    }
    return out;
}

}  // namespace

bool decode(const std::string& bytes, Decoded& out, std::string& error) {
    const auto* data = reinterpret_cast<const stbi_uc*>(bytes.data());
    const int length = static_cast<int>(std::min<size_t>(bytes.size(), kMaxFileBytes));
    const char* format = formatOf(bytes);
    if (!format) {
        error = "not a PNG, JPEG, GIF or BMP picture";
        return false;
    }
    auto damaged = [&] {
        error = std::string("a damaged ") + format + " picture that cannot be read";
        if (const char* why = stbi_failure_reason()) error += std::string(" (") + why + ")";
        return false;
    };
    auto tooLarge = [&](int64_t w, int64_t h) {
        error = "the picture is " + std::to_string(w) + " x " + std::to_string(h) +
                " pixels, too large to convert";
        return false;
    };
    int w = 0, h = 0, channels = 0;
    if (!stbi_info_from_memory(data, length, &w, &h, &channels)) {
        // The decoder refuses a picture far beyond its means without saying so; a PNG says
        // its size in its first chunk.
        if (bytes.size() >= 24 && std::string_view(format) == "PNG" &&
            bytes.compare(12, 4, "IHDR") == 0) {
            const auto* ihdr = reinterpret_cast<const uint8_t*>(bytes.data()) + 16;
            const int64_t pw = readBE(ihdr, 0, 4), ph = readBE(ihdr, 4, 4);
            if (pw > kMaxSide || ph > kMaxSide || pw * ph > kMaxPixels) return tooLarge(pw, ph);
        }
        return damaged();
    }
    if (w <= 0 || h <= 0 || w > kMaxSide || h > kMaxSide || int64_t(w) * h > kMaxPixels)
        return tooLarge(w, h);
    stbi_uc* pixels = stbi_load_from_memory(data, length, &w, &h, &channels, 4);
    if (!pixels) return damaged();
    Decoded d;
    d.width = w;
    d.height = h;
    d.rgba.assign(pixels, pixels + static_cast<size_t>(w) * h * 4);
    stbi_image_free(pixels);
    out = upright(std::move(d), jpegOrientation(bytes));
    return true;
}

}  // namespace brazzel::convert
