// Decoding: the bytes of a PNG, JPEG, GIF or BMP file into upright RGBA pixels.
#include <algorithm>
#include <csetjmp>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "convert.h"
#include "platform/bytes.h"

// After <cstdio>: it uses FILE and size_t without including them.
#include <jpeglib.h>

#define STB_IMAGE_IMPLEMENTATION
#define STB_IMAGE_STATIC
#define STBI_NO_STDIO
#define STBI_ONLY_PNG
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

// JPEG files go to libjpeg, which reports a fatal error through error_exit: that must not
// return, so it jumps back into readJpeg with the message.
struct JpegErrors {
    jpeg_error_mgr manager;
    std::jmp_buf back;
    char message[JMSG_LENGTH_MAX];
};

[[noreturn]] void leaveJpeg(j_common_ptr info) {
    auto* errors = reinterpret_cast<JpegErrors*>(info->err);
    info->err->format_message(info, errors->message);
    std::longjmp(errors->back, 1);
}

// Its warnings about damaged data would go to the terminal; the picture is read as far as it
// goes, as the other formats are.
void keepQuiet(j_common_ptr) {}

enum class JpegRead { Read, Refused, Damaged };

// Decodes a JPEG file into RGBA. `refuse(width, height)` may turn the picture down once its
// size is known, before anything is reserved for it; a damaged file gives libjpeg's reason.
// Four components are CMYK as Adobe stores it, inverted.
template <class Refuse>
JpegRead readJpeg(std::string_view bytes, Decoded& out, std::string& why, Refuse refuse) {
    jpeg_decompress_struct info;
    JpegErrors errors;
    info.err = jpeg_std_error(&errors.manager);
    errors.manager.error_exit = leaveJpeg;
    errors.manager.output_message = keepQuiet;
    std::vector<uint8_t> row;
    if (setjmp(errors.back)) {
        why = errors.message;
        jpeg_destroy_decompress(&info);
        return JpegRead::Damaged;
    }
    jpeg_create_decompress(&info);
    jpeg_mem_src(&info, reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size());
    jpeg_read_header(&info, TRUE);
    if (refuse(info.image_width, info.image_height)) {
        jpeg_destroy_decompress(&info);
        return JpegRead::Refused;
    }
    const bool cmyk = info.num_components == 4;
    info.out_color_space = cmyk ? JCS_CMYK : JCS_EXT_RGBA;
    jpeg_start_decompress(&info);
    out.width = static_cast<int>(info.output_width);
    out.height = static_cast<int>(info.output_height);
    out.rgba.assign(static_cast<size_t>(out.width) * out.height * 4, 0);
    row.resize(static_cast<size_t>(out.width) * 4);
    while (info.output_scanline < info.output_height) {
        uint8_t* rgba = &out.rgba[static_cast<size_t>(info.output_scanline) * out.width * 4];
        JSAMPROW line = cmyk ? row.data() : rgba;
        jpeg_read_scanlines(&info, &line, 1);
        if (!cmyk) continue;
        for (int x = 0; x < out.width; ++x) {
            const uint8_t* c = &row[static_cast<size_t>(x) * 4];
            for (int i = 0; i < 3; ++i) rgba[4 * x + i] = static_cast<uint8_t>(c[i] * c[3] / 255);
            rgba[4 * x + 3] = 255;
        }
    }
    jpeg_finish_decompress(&info);
    jpeg_destroy_decompress(&info);
    return JpegRead::Read;
}

constexpr size_t kPngSignature = 8, kPngChunkHeader = 8, kPngChecksum = 4;

// Calls visit(at, data, end) for every chunk of a PNG file whose data is all there: from its
// length field, where its data ends, and where its checksum ends or the file, if sooner.
// Returns where these chunks end.
template <class Visit>
size_t forEachChunk(std::string_view png, Visit visit) {
    size_t at = kPngSignature;
    while (at + kPngChunkHeader <= png.size()) {
        const size_t data = at + kPngChunkHeader + readBE(png, at, 4);
        if (data > png.size()) break;
        const size_t end = std::min(data + kPngChecksum, png.size());
        visit(at, data, end);
        at = end;
    }
    return at;
}

// Whether a chunk says that it holds more bytes than the file has left. For an IDAT chunk,
// stb_image reserves room for them before it finds them missing, up to 2 GiB for a file of a
// few bytes; and a PNG file that ends inside a chunk's data cannot be read in any case.
bool chunkPastEnd(std::string_view png) {
    return forEachChunk(png, [](size_t, size_t, size_t) {}) + kPngChunkHeader <= png.size();
}

// stb_image hands the data of an empty IDAT chunk to memcpy through a null pointer when the
// chunk comes first. Such a chunk holds nothing: the file without it goes to the decoder
// instead. False when there is none to take out.
bool withoutEmptyDataChunks(std::string_view png, std::string& kept) {
    auto empty = [&](size_t at, size_t data) {
        return data == at + kPngChunkHeader && png.substr(at + 4, 4) == "IDAT";
    };
    bool found = false;
    forEachChunk(png, [&](size_t at, size_t data, size_t) { found = found || empty(at, data); });
    if (!found) return false;
    kept = png.substr(0, kPngSignature);
    const size_t tail = forEachChunk(png, [&](size_t at, size_t data, size_t end) {
        if (!empty(at, data)) kept += png.substr(at, end - at);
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
    const auto* data = reinterpret_cast<const stbi_uc*>(read.data());
    const int length = static_cast<int>(read.size());
    // Whether a picture of that size is turned down, with the reason.
    auto refused = [&](int64_t w, int64_t h) {
        if (w <= 0 || h <= 0 || w > kMaxSide || h > kMaxSide || w * h > kMaxPixels)
            return !tooLarge(w, h);
        if (w * h > int64_t(length) * densestPixelsPerByte(format))
            return !damaged(std::to_string(w) + " x " + std::to_string(h) + " pixels in " +
                            std::to_string(length) + " bytes");
        return false;
    };
    if (std::string_view(format) == "JPEG") {
        Decoded d;
        std::string why;
        const JpegRead result = readJpeg(read, d, why, refused);
        if (result == JpegRead::Refused) return false;
        if (result == JpegRead::Damaged) return damaged(why);
        out = upright(std::move(d), jpegOrientation(bytes));
        return true;
    }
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
    if (refused(w, h)) return false;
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
