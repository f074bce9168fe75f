/*
 * Turns pictures into PNG bytes in memory with libpng, then writes the finished bytes to a file.
 * Both public encoders fill a Picture and pass it to encode(): encodePagePng() packs the
 * attributes of a graphics page as they are, while encodePng() numbers the colours it meets and
 * falls back to RGB when there are too many. A page in text mode is first rendered to colours and
 * takes the second way. As encoding comes first, an error in it leaves the target file untouched.
 */
#include "platform/pngfile.h"

#include <png.h>

#include <array>
#include <csetjmp>
#include <stdexcept>
#include <unordered_map>

#include "platform/filewrite.h"
#include "platform/raster.h"

namespace brazzel {

namespace {

// Speed before the last few bytes: a shot is written at every screen change of a replay. The
// filters only help pictures of many colours, and cost as much as the compression.
constexpr int kCompression = 1;

// What encode() needs to know. The palette also selects the PNG's colour type, so code that gives
// up on a palette has to empty it. `rows` holds height * stride bytes.
struct Picture {
    int width = 0, height = 0;
    int depth = 8;                                // bits a pixel: palette 1, 2, 4 or 8; RGB 8
    std::vector<std::array<uint8_t, 3>> palette;  // empty: RGB
    std::vector<uint8_t> rows;                    // packed rows of `stride` bytes
    size_t stride = 0;
};

// libpng calls this for each piece of output; the pointer it carries is the string that encode()
// returns.
void appendToString(png_structp png, png_bytep data, png_size_t length) {
    static_cast<std::string*>(png_get_io_ptr(png))->append(reinterpret_cast<char*>(data), length);
}

// Without a function of ours libpng would use its own, which takes the output pointer for a FILE.
void flushNothing(png_structp) {}

std::string encode(const Picture& picture) {
    // The string and the colours are made before setjmp(): a jump back passes over destructors,
    // while these two are still destroyed when the exception leaves.
    std::string out;
    std::vector<png_color> colours;
    for (const auto& c : picture.palette) colours.push_back({c[0], c[1], c[2]});
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    // libpng reports its errors by a jump back here; nothing made after this point needs
    // to be destroyed.
    if (!info || setjmp(png_jmpbuf(png))) {
        // Also reached when one of the two structures could not be made; libpng accepts null here.
        png_destroy_write_struct(&png, &info);
        throw std::runtime_error("PNG: cannot encode the picture");
    }
    {
        png_set_write_fn(png, &out, appendToString, flushNothing);
        png_set_compression_level(png, kCompression);
        const bool paletted = !picture.palette.empty();
        png_set_filter(png, PNG_FILTER_TYPE_BASE, paletted ? PNG_FILTER_NONE : PNG_FILTER_SUB);
        png_set_IHDR(png, info, static_cast<png_uint_32>(picture.width),
                     static_cast<png_uint_32>(picture.height), picture.depth,
                     paletted ? PNG_COLOR_TYPE_PALETTE : PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
                     PNG_COMPRESSION_TYPE_BASE, PNG_FILTER_TYPE_BASE);
        if (paletted) png_set_PLTE(png, info, colours.data(), static_cast<int>(colours.size()));
        png_write_info(png, info);
        for (int y = 0; y < picture.height; ++y)
            png_write_row(png, picture.rows.data() + static_cast<size_t>(y) * picture.stride);
        png_write_end(png, info);
    }
    png_destroy_write_struct(&png, &info);
    return out;
}

// Indices of a palette packed into rows of `depth` bits a pixel, the leftmost in the high bits.
void packRows(Picture& picture, const std::vector<uint8_t>& indices) {
    const int perByte = 8 / picture.depth;
    // Rounded up to whole bytes: 10 pixels at 2 bits, four to a byte, take 3.
    picture.stride = (static_cast<size_t>(picture.width) + perByte - 1) / perByte;
    // The zeros matter: pixels are ORed in below, and the unused bits at the end of a row stay 0.
    picture.rows.assign(picture.stride * picture.height, 0);
    for (int y = 0; y < picture.height; ++y) {
        uint8_t* row = picture.rows.data() + static_cast<size_t>(y) * picture.stride;
        const uint8_t* in = indices.data() + static_cast<size_t>(y) * picture.width;
        for (int x = 0; x < picture.width; ++x) {
            // At 2 bits, pixel 5 is the second of byte 1: the shift is 8 - 2 * 2 = 4, so it takes
            // bits 5 and 4.
            const int shift = 8 - picture.depth * (x % perByte + 1);
            row[x / perByte] |= static_cast<uint8_t>(in[x] << shift);
        }
    }
}

// PNG has no palette depth between these: 5 colours already need 4 bits, and 17 need 8.
int depthFor(size_t colours) {
    if (colours <= 2) return 1;
    if (colours <= 4) return 2;
    if (colours <= 16) return 4;
    return 8;
}

void writeBytes(const std::string& bytes, const std::filesystem::path& file) {
    WriteFailure failure;
    if (!writeFile(file, bytes, failure))
        throw std::runtime_error("cannot write " + file.string() + ": " + describe(failure));
}

}  // namespace

std::string encodePagePng(const Raster& screen) {
    if (screen.inTextMode()) return encodePng(screen.render(), kPageWidth, kPageHeight);
    Picture picture{kPageWidth, kPageHeight, 4, {}, {}, 0};
    // All sixteen entries go in, even where two show the same colour, so that the indices in the
    // file remain the page's attributes.
    for (int a = 0; a < 16; ++a) {
        const uint32_t rgb = colourValueToRgb(screen.palette(a));
        picture.palette.push_back({static_cast<uint8_t>(rgb >> 16), static_cast<uint8_t>(rgb >> 8),
                                   static_cast<uint8_t>(rgb)});
    }
    const int page = screen.visiblePage();
    picture.stride = kPageWidth / 2;
    picture.rows.resize(picture.stride * kPageHeight);
    for (int y = 0; y < kPageHeight; ++y) {
        uint8_t* row = picture.rows.data() + static_cast<size_t>(y) * picture.stride;
        // Two pixels to a byte, the left one in the high half: attributes 1 and 14 give 0x1E.
        for (int x = 0; x < kPageWidth; x += 2)
            row[x / 2] = static_cast<uint8_t>((screen.pixel(page, x, y) & 15) << 4 |
                                              (screen.pixel(page, x + 1, y) & 15));
    }
    return encode(picture);
}

std::string encodePng(const std::vector<uint32_t>& pixels, int width, int height) {
    Picture picture{width, height, 8, {}, {}, 0};
    std::unordered_map<uint32_t, uint8_t> index;
    std::vector<uint8_t> indices(pixels.size());
    // Ends early once a 257th colour has been met, as no palette can hold it.
    for (size_t i = 0; i < pixels.size() && index.size() <= 256; ++i) {
        const uint32_t rgb = pixels[i] & 0xFFFFFF;
        // A new colour gets the size of the map before it as its number, which is also its place
        // in the palette. The 257th would wrap to 0, but the indices are not used then.
        auto [at, added] = index.try_emplace(rgb, static_cast<uint8_t>(index.size()));
        if (added && index.size() <= 256)
            picture.palette.push_back({static_cast<uint8_t>(rgb >> 16),
                                       static_cast<uint8_t>(rgb >> 8), static_cast<uint8_t>(rgb)});
        indices[i] = at->second;
    }
    if (index.size() <= 256) {
        picture.depth = depthFor(picture.palette.size());
        packRows(picture, indices);
        return encode(picture);
    }
    // Emptied so that encode() writes RGB; depth is still 8, now for each channel.
    picture.palette.clear();
    picture.stride = static_cast<size_t>(width) * 3;
    picture.rows.resize(picture.stride * height);
    // Red comes first in the file: 0x123456 becomes the bytes 0x12, 0x34, 0x56.
    for (size_t i = 0; i < pixels.size(); ++i)
        for (int c = 0; c < 3; ++c)
            picture.rows[3 * i + c] = static_cast<uint8_t>(pixels[i] >> (16 - 8 * c));
    return encode(picture);
}

void writePagePng(const Raster& screen, const std::filesystem::path& file) {
    writeBytes(encodePagePng(screen), file);
}

void writePng(const std::vector<uint32_t>& pixels, int width, int height,
              const std::filesystem::path& file) {
    writeBytes(encodePng(pixels, width, height), file);
}

}  // namespace brazzel
