/*
 * Builds the bytes of a 4-bit bitmap in one zero-filled string: header fields, then the colour
 * table, then the pixel rows. Whatever is not written over stays zero, and the pixel loop relies
 * on that when it merges two pixels into a byte. The size of the result follows from the absolute
 * width and height, while the header takes the caller's fields unchanged, even when they
 * contradict the data.
 */
#include "platform/bmpwriter.h"

#include <cstdlib>

#include "platform/bytes.h"

namespace brazzel {
namespace {

constexpr int kFileHeaderBytes = 14;
constexpr int kInfoHeaderBytes = 40;
constexpr int kHeaderBytes = kFileHeaderBytes + kInfoHeaderBytes;

}  // namespace

int bmpRowBytes(int width) {
    // Eight pixels fill four bytes, so the width is rounded up to whole groups of eight: 9 pixels
    // give 16 / 8 * 4 = 8 bytes.
    return width <= 0 ? 0 : (width + 7) / 8 * 4;
}

std::string bmp16(const BmpFields& fields, const std::vector<uint8_t>& pixels,
                  const BmpColours& colours) {
    const int width = std::abs(fields.width);
    const int rows = std::abs(fields.height);
    const int rowBytes = bmpRowBytes(width);
    // The data never starts inside the headers, yet the offset field written below keeps the
    // caller's value, even a wrong one.
    const size_t dataStart = fields.offset < kHeaderBytes ? kHeaderBytes : fields.offset;
    const size_t dataBytes = static_cast<size_t>(rowBytes) * rows;

    std::string out(dataStart + dataBytes, '\0');
    for (size_t i = 0; i < 2 && i < fields.signature.size(); ++i) out[i] = fields.signature[i];
    writeLE(out, 2, static_cast<uint32_t>(out.size()), 4);
    writeLE(out, 10, fields.offset, 4);
    writeLE(out, 14, fields.headerSize, 4);
    writeLE(out, 18, fields.width, 4);
    writeLE(out, 22, fields.height, 4);
    writeLE(out, 26, fields.planes, 2);
    writeLE(out, 28, fields.bpp, 2);
    writeLE(out, 30, fields.compression, 4);
    writeLE(out, 34, static_cast<uint32_t>(dataBytes), 4);
    writeLE(out, 38, 2835, 4);  // 72 dpi, so that paint programs open it at a sensible size
    writeLE(out, 42, 2835, 4);
    writeLE(out, 46, 16, 4);  // colours used

    for (size_t a = 0; a < colours.size(); ++a) {
        const size_t at = kHeaderBytes + 4 * a;
        // With the default offset 118 the last entry ends exactly at 54 + 64 = 118; with 100 only
        // eleven entries fit.
        if (at + 4 > dataStart) break;
        out[at] = static_cast<char>(colours[a][2]);  // stored blue, green, red, 0
        out[at + 1] = static_cast<char>(colours[a][1]);
        out[at + 2] = static_cast<char>(colours[a][0]);
    }

    for (int r = 0; r < rows; ++r) {
        // The bottom row of the picture is stored first.
        const size_t rowStart = dataStart + static_cast<size_t>(rows - 1 - r) * rowBytes;
        for (int c = 0; c < width; ++c) {
            const size_t i = static_cast<size_t>(r) * width + c;
            const uint8_t value = i < pixels.size() ? (pixels[i] & 0x0F) : 0;
            char& byte = out[rowStart + c / 2];
            byte = static_cast<char>(byte | (c % 2 == 0 ? value << 4 : value));
        }
    }
    return out;
}

}  // namespace brazzel
