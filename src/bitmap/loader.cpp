#include <cstdint>
#include <string>
#include <vector>

#include "bitmap/bitmap.h"
#include "bitmap/warning.h"
#include "platform/bytes.h"
#include "program/pictures.h"
#include "program/program.h"

namespace brazzel {

namespace {

// Our own file number, so that a file the caller holds open (the catalogue is file 1 during
// a round's set-up) is left alone.
constexpr int kBitmapFile = 7;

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

// The codes of the warning screen for a file it cannot use, in the order of the checks.
enum LoadCode : WarningCode {
    kEmpty = 1,
    kNoSignature = 2,
    kWrongHeaderSize = 3,
    kTooManyPlanes = 4,
    kNotFourBit = 5,
    kCompressed = 6,
    kTooWide = 7,
    kTooHigh = 8,
};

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

// The first failing check decides; 0 when the file can be drawn.
WarningCode check(const Header& h) {
    if (h.signature != "BM") return kNoSignature;
    if (h.headerSize != kInfoHeaderSize) return kWrongHeaderSize;
    if (h.planes != kPlanes) return kTooManyPlanes;
    if (h.bitsPerPixel != kBitsPerPixel) return kNotFourBit;
    if (h.compression != kNoCompression) return kCompressed;
    if (h.width > kMaxWidth) return kTooWide;
    if (h.height > kMaxHeight) return kTooHigh;
    return 0;
}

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
    if (offsetInFile) p.files.readOn(kBitmapFile, data);
    std::vector<uint8_t> row(static_cast<size_t>(h.width));
    for (int i = 0; i < h.height; ++i) {
        const char* bytes = data.data() + static_cast<size_t>(i) * static_cast<size_t>(stride);
        for (int c = 0; c < h.width; ++c) {
            auto byte = static_cast<uint8_t>(bytes[c / 2]);
            row[static_cast<size_t>(c)] = c % 2 == 0 ? byte >> 4 : byte & 0x0F;
        }
        p.screen.plotRow(kLeft, kTop + h.height - 1 - i, row);
    }
}

}  // namespace

void loadBitmap(Program& p, std::string_view fileName) {
    p.screen.setPages(kPicturePage, kViewPage);
    p.files.open(fileName, kBitmapFile, Access::Byte);
    if (p.files.length(kBitmapFile) == 0) {
        showWarning(p, fileName, kEmpty);
        return;
    }
    std::string bytes(kHeaderBytes, '\0');
    p.files.readAt(kBitmapFile, 1, bytes);
    const Header h = parseHeader(bytes);
    if (WarningCode code = check(h)) {
        showWarning(p, fileName, code);
        return;
    }
    // An offset before the start of the file is no reason to stop the game with a run-time
    // error: like one past its end, it leaves no pixel bytes to read.
    const bool offsetInFile = h.offset >= 0 && h.offset < p.files.length(kBitmapFile);
    if (offsetInFile) p.files.seek(kBitmapFile, h.offset + 1);
    // A width or height of 0 or less (a top-down picture) passes the checks and draws nothing.
    if (h.width > 0 && h.height > 0) drawRows(p, h, offsetInFile);
    p.files.close(kBitmapFile);
}

}  // namespace brazzel
