/*
 * Builds a BMP in memory with four bits to a pixel, and writes byte strings to disk. The overload
 * taking a size fills in a BmpFields and hands over to the other, which lays header, palette and
 * pixel rows into one zero-filled string. Header numbers are stored low byte first.
 */
#include "bmpwriter.h"

#include <cstdlib>
#include <fstream>

namespace brazzel {
namespace {

constexpr int kFileHeaderBytes = 14;
constexpr int kInfoHeaderBytes = 40;
constexpr int kHeaderBytes = kFileHeaderBytes + kInfoHeaderBytes;

void put16(std::string& out, size_t at, int32_t value) {
    out[at] = static_cast<char>(value & 0xFF);
    out[at + 1] = static_cast<char>((value >> 8) & 0xFF);
}

void put32(std::string& out, size_t at, int32_t value) {
    put16(out, at, value & 0xFFFF);
    put16(out, at + 2, (value >> 16) & 0xFFFF);
}

}  // namespace

int bmpRowBytes(int width) {
    // Rows are padded to four bytes, which hold eight pixels: width 50 gives 57 / 8 = 7 groups, so
    // 28 bytes, 25 of them used.
    return width <= 0 ? 0 : (width + 7) / 8 * 4;
}

std::string bmp16(int width, int height, const std::vector<uint8_t>& pixels) {
    BmpFields fields;
    fields.width = width;
    fields.height = height;
    return bmp16(fields, pixels);
}

std::string bmp16(const BmpFields& fields, const std::vector<uint8_t>& pixels) {
    const int width = std::abs(fields.width);
    const int rows = std::abs(fields.height);
    const int rowBytes = bmpRowBytes(width);
    // Pixels start after the 54 header bytes even if the offset field, written out as given, is
    // smaller.
    const size_t dataStart = fields.offset < kHeaderBytes ? kHeaderBytes : fields.offset;
    const size_t dataBytes = static_cast<size_t>(rowBytes) * rows;

    std::string out(dataStart + dataBytes, '\0');
    for (size_t i = 0; i < 2 && i < fields.signature.size(); ++i) out[i] = fields.signature[i];
    put32(out, 2, static_cast<int32_t>(out.size()));
    put32(out, 10, fields.offset);
    put32(out, 14, fields.headerSize);
    put32(out, 18, fields.width);
    put32(out, 22, fields.height);
    put16(out, 26, fields.planes);
    put16(out, 28, fields.bpp);
    put32(out, 30, fields.compression);
    put32(out, 34, static_cast<int32_t>(dataBytes));
    put32(out, 38, 2835);  // 72 dpi, so that paint programs open it at a sensible size
    put32(out, 42, 2835);
    put32(out, 46, 16);  // colours used

    for (size_t a = 0; a < kAttributeRgb.size(); ++a) {
        const size_t at = kHeaderBytes + 4 * a;
        // Entries that would run into the pixels are dropped; entry 0 ends at byte 58, so a data
        // start of 54 gets no palette.
        if (at + 4 > dataStart) break;
        out[at] = static_cast<char>(kAttributeRgb[a][2]);  // stored blue, green, red, 0
        out[at + 1] = static_cast<char>(kAttributeRgb[a][1]);
        out[at + 2] = static_cast<char>(kAttributeRgb[a][0]);
    }

    for (int r = 0; r < rows; ++r) {
        // The bottom row of the picture is stored first.
        const size_t rowStart = dataStart + static_cast<size_t>(rows - 1 - r) * rowBytes;
        for (int c = 0; c < width; ++c) {
            const size_t i = static_cast<size_t>(r) * width + c;
            // Pixels missing from a short vector become 0.
            const uint8_t value = i < pixels.size() ? (pixels[i] & 0x0F) : 0;
            char& byte = out[rowStart + c / 2];
            // Even columns take the high four bits, odd ones the low; the OR keeps the neighbour
            // and needs the zero-filled buffer.
            byte = static_cast<char>(byte | (c % 2 == 0 ? value << 4 : value));
        }
    }
    return out;
}

bool writeFileBytes(const std::string& path, const std::string& bytes) {
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    if (!file) return false;
    file.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    // Flushing first lets errors on still buffered bytes reach the result.
    return static_cast<bool>(file.flush());
}

}  // namespace brazzel
