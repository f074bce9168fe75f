#include <array>
#include <cstdint>
#include <cstring>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "bitmap/bitmap.h"
#include "bitmap/warning.h"
#include "files/filenumbers.h"
#include "files/pictures.h"
#include "platform/bytes.h"
#include "program/program.h"

namespace brazzel {

namespace {

constexpr int kHeaderBytes = 54;
constexpr int kInfoHeaderSize = 40;
constexpr int kPlanes = 1;
constexpr int kBitsPerPixel = 4;
constexpr int kNoCompression = 0;
constexpr int kMaxWidth = kLandscapeWidth;
constexpr int kMaxHeight = kLandscapeHeight;

// The picture's top-left pixel on page 1; 630 x 290 fills the playfield to (634, 345).
constexpr int kLeft = kPictureLeft;
constexpr int kTop = kPictureTop;
constexpr int kPicturePage = 1;
constexpr int kViewPage = 0;

struct Header {
    std::string signature;
    int32_t offset, headerSize, width, height;
    int16_t planes, bitsPerPixel;
    int32_t compression;
};

Header parseHeader(const std::string& b) {
    return {b.substr(0, 2),     readInt32LE(b, 10), readInt32LE(b, 14), readInt32LE(b, 18),
            readInt32LE(b, 22), readInt16LE(b, 26), readInt16LE(b, 28), readInt32LE(b, 30)};
}

// The first failing check decides; nothing when the file can be drawn.
std::optional<Warning> check(const Header& h) {
    if (h.signature != "BM") return Warning::NotABitmap;
    if (h.headerSize != kInfoHeaderSize) return Warning::NotWindowsBitmap;
    if (h.planes != kPlanes) return Warning::TooManyPlanes;
    if (h.bitsPerPixel != kBitsPerPixel) return Warning::NotFourBit;
    if (h.compression != kNoCompression) return Warning::Compressed;
    if (h.width > kMaxWidth) return Warning::TooWide;
    if (h.height > kMaxHeight) return Warning::TooHigh;
    return std::nullopt;
}

// A byte's two pixels, the high nibble first.
constexpr std::array<std::array<uint8_t, 2>, 256> kNibbles = [] {
    std::array<std::array<uint8_t, 2>, 256> pairs{};
    for (int byte = 0; byte < 256; ++byte)
        pairs[static_cast<size_t>(byte)] = {static_cast<uint8_t>(byte >> 4),
                                            static_cast<uint8_t>(byte & 0x0F)};
    return pairs;
}();

// Two pixels a byte, each row padded to whole groups of 4 bytes (w rounded up to 8, halved).
int rowBytes(int width) {
    return (((width - 1) | 7) + 1) / 2;
}

// Rows are stored bottom-up; every pixel is drawn, attribute 0 included.
void drawRows(Program& p, const Header& h, bool offsetInFile) {
    const int stride = rowBytes(h.width);
    std::string data(static_cast<size_t>(stride) * static_cast<size_t>(h.height), '\0');
    // Bytes beyond the end of the file read as zero, and so do all of them when the offset
    // points outside the file.
    if (offsetInFile) p.files.readOn(kPictureFile, data);
    // Whole bytes are unpacked, two pixels each; an odd width leaves the last one out.
    std::vector<uint8_t> row(static_cast<size_t>(stride) * 2);
    const std::span<const uint8_t> pixels(row.data(), static_cast<size_t>(h.width));
    const size_t used = (static_cast<size_t>(h.width) + 1) / 2;
    for (int i = 0; i < h.height; ++i) {
        const auto* bytes = reinterpret_cast<const uint8_t*>(data.data()) +
                            static_cast<size_t>(i) * static_cast<size_t>(stride);
        for (size_t b = 0; b < used; ++b) std::memcpy(&row[2 * b], kNibbles[bytes[b]].data(), 2);
        p.screen.plotRow(kLeft, kTop + h.height - 1 - i, pixels);
    }
}

}  // namespace

std::optional<Warning> bitmapProblem(Program& p, std::string_view fileName) {
    p.files.open(fileName, kPictureFile, Access::Byte);
    const int32_t length = p.files.length(kPictureFile);
    std::string bytes(kHeaderBytes, '\0');
    if (length != 0) p.files.readAt(kPictureFile, 1, bytes);
    p.files.close(kPictureFile);
    if (length == 0) return Warning::FileMissing;
    return check(parseHeader(bytes));
}

void loadBitmap(Program& p, std::string_view fileName) {
    p.screen.setPages(kPicturePage, kViewPage);
    p.files.open(fileName, kPictureFile, Access::Byte);
    if (p.files.length(kPictureFile) == 0) {
        showWarning(p, fileName, Warning::FileMissing);
        return;
    }
    std::string bytes(kHeaderBytes, '\0');
    p.files.readAt(kPictureFile, 1, bytes);
    const Header h = parseHeader(bytes);
    if (const std::optional<Warning> warning = check(h)) {
        showWarning(p, fileName, *warning);
        return;
    }
    // An offset before the start of the file is no reason to stop the game with a run-time
    // error: like one past its end, it leaves no pixel bytes to read.
    const bool offsetInFile = h.offset >= 0 && h.offset < p.files.length(kPictureFile);
    if (offsetInFile) p.files.seek(kPictureFile, h.offset + 1);
    // A width or height of 0 or less (a top-down picture) passes the checks and draws nothing.
    if (h.width > 0 && h.height > 0) drawRows(p, h, offsetInFile);
    p.files.close(kPictureFile);
}

}  // namespace brazzel
