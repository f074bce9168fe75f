// Decoding: the bytes of a PNG, JPEG, GIF or BMP file into upright RGBA pixels.
#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <string>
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

// A byte of the file, or 0 past its end, as stb_image reads one.
uint8_t byteAt(std::string_view bytes, size_t at) {
    return at < bytes.size() ? static_cast<uint8_t>(bytes[at]) : 0;
}

// A length field, most significant byte first.
uint32_t twoBytesAt(std::string_view bytes, size_t at) {
    return readBE(std::array{byteAt(bytes, at), byteAt(bytes, at + 1)}, 0, 2);
}

// Which Huffman tables the segments so far have defined: DC and AC, four of each.
using DefinedTables = std::array<std::array<bool, 4>, 2>;

// Whether the tables of a DHT segment, its length field at `at`, count more codes than a
// table holds; the others it marks as defined. Read as stb_image reads them; where stb would
// stop at a bad table, so does this.
bool overlongTable(std::string_view bytes, size_t at, DefinedTables& defined) {
    constexpr int kCodesPerTable = 256;  // one for every byte value
    constexpr int kCodeLengths = 16;
    int left = static_cast<int>(twoBytesAt(bytes, at)) - 2;
    size_t p = at + 2;
    while (left > 0) {
        const uint8_t kind = byteAt(bytes, p++);
        const int tableClass = kind >> 4, table = kind & 15;
        if (tableClass > 1 || table > 3) return false;
        int codes = 0;
        for (int i = 0; i < kCodeLengths; ++i) codes += byteAt(bytes, p++);
        if (codes > kCodesPerTable) return true;
        defined[tableClass][table] = true;
        p += static_cast<size_t>(codes);
        left -= 1 + kCodeLengths + codes;
    }
    return false;
}

// Whether every Huffman table that the scan whose header starts at `at` decodes with has
// been defined. A sequential scan uses the DC and the AC table of each of its components; a
// progressive one only the DC tables for the first pass over the DC values, only the AC
// tables for AC values, and none for refining DC values.
bool scanTablesDefined(std::string_view bytes, size_t at, bool progressive,
                       const DefinedTables& defined) {
    const int components = byteAt(bytes, at + 2);
    if (components < 1 || components > 4) return true;  // stb stops there
    const size_t selectors = at + 3, after = selectors + 2 * static_cast<size_t>(components);
    const int spectralStart = byteAt(bytes, after),
              approximationHigh = byteAt(bytes, after + 2) >> 4;
    const bool usesDc = !progressive || (spectralStart == 0 && approximationHigh == 0);
    const bool usesAc = !progressive || spectralStart > 0;
    for (int i = 0; i < components; ++i) {
        const uint8_t tables = byteAt(bytes, selectors + 2 * static_cast<size_t>(i) + 1);
        const int dc = tables >> 4, ac = tables & 15;
        if (dc > 3 || ac > 3) return true;  // stb stops there
        if ((usesDc && !defined[0][dc]) || (usesAc && !defined[1][ac])) return false;
    }
    return true;
}

// What stb_image (2.27) must not meet in a JPEG file, or null: a Huffman table of more than
// 256 codes, which it writes past the end of the table, and a scan that decodes with a table
// that no segment before it has defined, which it reads past the end of one. The walk is the
// one stb makes through a picture that it reads: segments by their lengths, and after the
// start of a scan the entropy-coded data up to the next marker, so a readable picture is
// never taken for a damaged one.
const char* huffmanFault(std::string_view bytes) {
    const size_t n = bytes.size();
    DefinedTables defined{};
    bool progressive = false;
    size_t at = 2;  // behind the start-of-image marker
    bool inScan = false;
    while (at < n) {
        if (byteAt(bytes, at) != 0xFF) {
            ++at;
            continue;
        }
        // A marker: 0xFF, any number of 0xFF fill bytes, its code.
        size_t c = at + 1;
        while (c < n && byteAt(bytes, c) == 0xFF) ++c;
        if (c >= n) return nullptr;
        const uint8_t code = byteAt(bytes, c);
        at = c + 1;
        // In entropy-coded data, 0xFF 0 is a data byte and the restart markers belong to it.
        if (inScan && (code == 0 || (code >= 0xD0 && code <= 0xD7))) continue;
        const bool frame = code >= 0xC0 && code <= 0xC2;
        const bool segment = frame || code == 0xC4 || code == 0xDA || code == 0xDB ||
                             code == 0xDC || code == 0xDD || (code >= 0xE0 && code <= 0xEF) ||
                             code == 0xFE;
        if (!segment) return nullptr;  // the end of the picture, or a marker stb stops at
        if (frame) progressive = code == 0xC2;
        if (code == 0xC4 && overlongTable(bytes, at, defined))
            return "a Huffman table of more than 256 codes";
        if (code == 0xDA && !scanTablesDefined(bytes, at, progressive, defined))
            return "a scan with a Huffman table that is not defined";
        const size_t length = twoBytesAt(bytes, at);
        if (length < 2) return nullptr;
        at += length;
        inScan = code == 0xDA;
    }
    return nullptr;
}

constexpr size_t kPngSignature = 8, kPngChunkFrame = 12;  // length, type, data, checksum

// Calls visit(at, end) for every whole chunk of a PNG file, from its length field to the end
// of its checksum; returns where the whole chunks end.
template <class Visit>
size_t forEachChunk(std::string_view png, Visit visit) {
    size_t at = kPngSignature;
    while (at + kPngChunkFrame <= png.size()) {
        const size_t end = at + kPngChunkFrame + readBE(png, at, 4);
        if (end > png.size()) break;
        visit(at, end);
        at = end;
    }
    return at;
}

// Whether a chunk says that it holds more bytes than the file has left. For an IDAT chunk,
// stb_image reserves room for them before it finds them missing, up to 2 GiB for a file of a
// few bytes; and a PNG file that ends inside a chunk cannot be read in any case.
bool chunkPastEnd(std::string_view png) {
    constexpr size_t kChunkHeader = 8;  // length and type
    const size_t at = forEachChunk(png, [](size_t, size_t) {});
    return at + kChunkHeader <= png.size() && at + kChunkHeader + readBE(png, at, 4) > png.size();
}

// stb_image hands the data of an empty IDAT chunk to memcpy through a null pointer when the
// chunk comes first. Such a chunk holds nothing: the file without it goes to the decoder
// instead. False when there is none to take out.
bool withoutEmptyDataChunks(std::string_view png, std::string& kept) {
    auto empty = [&](size_t at, size_t end) {
        return end == at + kPngChunkFrame && png.substr(at + 4, 4) == "IDAT";
    };
    bool found = false;
    forEachChunk(png, [&](size_t at, size_t end) { found = found || empty(at, end); });
    if (!found) return false;
    kept = png.substr(0, kPngSignature);
    const size_t tail = forEachChunk(png, [&](size_t at, size_t end) {
        if (!empty(at, end)) kept += png.substr(at, end - at);
    });
    kept += png.substr(tail);
    return true;
}

// The most pixels that one byte of a file can carry in each format: deflate packs at most
// 1032 bytes into one, and a byte holds up to 8 pixels; a GIF code of 12 bits stands for at
// most 4096 pixels; a JPEG spends at least one bit on every block of 8 x 8 pixels; a bitmap
// at least one bit on every pixel. A file that claims more pixels is damaged, and is refused
// before the decoder reserves memory for them and fills it with nothing.
int64_t densestPixelsPerByte(std::string_view format) {
    if (format == "PNG") return 1032 * 8;
    if (format == "GIF") return 4096 * 8 / 12;
    if (format == "JPEG") return 8 * 8 * 8;
    return 8;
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
    const char* format = formatOf(bytes);
    if (!format) {
        error = "not a PNG, JPEG, GIF or BMP picture";
        return false;
    }
    // Why, if the decoder does not say it.
    auto damaged = [&](std::string why = "") {
        error = std::string("a damaged ") + format + " picture that cannot be read";
        if (why.empty() && stbi_failure_reason()) why = stbi_failure_reason();
        if (!why.empty()) error += " (" + why + ")";
        return false;
    };
    auto tooLarge = [&](int64_t w, int64_t h) {
        error = "the picture is " + std::to_string(w) + " x " + std::to_string(h) +
                " pixels, too large to convert";
        return false;
    };
    // What the decoder reads: the file up to the size it takes, with what it must not see
    // refused or taken out first.
    std::string_view read(bytes.data(), std::min<size_t>(bytes.size(), kMaxFileBytes));
    std::string cleaned;
    if (std::string_view(format) == "PNG" && chunkPastEnd(read))
        return damaged("a chunk longer than the rest of the file");
    if (std::string_view(format) == "PNG" && withoutEmptyDataChunks(read, cleaned)) read = cleaned;
    if (std::string_view(format) == "JPEG")
        if (const char* fault = huffmanFault(read)) return damaged(fault);
    const auto* data = reinterpret_cast<const stbi_uc*>(read.data());
    const int length = static_cast<int>(read.size());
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
    if (int64_t(w) * h > int64_t(length) * densestPixelsPerByte(format))
        return damaged(std::to_string(w) + " x " + std::to_string(h) + " pixels in " +
                       std::to_string(length) + " bytes");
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
