// The bitmap writer that fixtures are made with, and the data files staged beside the game.

#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <iterator>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "files/delivered.h"
#include "platform/bytes.h"
#include "program/bitmapfile.h"

namespace brazzel {
namespace {

uint8_t byteAt(const std::string& b, size_t at) {
    return static_cast<uint8_t>(b[at]);
}

// --- the writer ---

TEST(BmpWriter, SmallPictureHasTheHeaderAndLayoutTheLoaderReads) {
    // 5 x 2: row 0 (top) holds 1..5, row 1 holds 6..10; a 5-pixel row needs padding.
    const std::string b = bmp16(5, 2, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10});

    ASSERT_EQ(b.size(), 118u + 2 * 4);
    EXPECT_EQ(b.substr(0, 2), "BM");
    EXPECT_EQ(readLE(b, 2, 4), b.size());
    EXPECT_EQ(readInt32LE(b, 10), 118);
    EXPECT_EQ(readInt32LE(b, 14), 40);
    EXPECT_EQ(readInt32LE(b, 18), 5);
    EXPECT_EQ(readInt32LE(b, 22), 2);
    EXPECT_EQ(readInt16LE(b, 26), 1);
    EXPECT_EQ(readInt16LE(b, 28), 4);
    EXPECT_EQ(readInt32LE(b, 30), 0);

    // Colour table entries are blue, green, red, 0: attribute 14 is sky blue (0, 170, 255).
    EXPECT_EQ(byteAt(b, 54 + 4 * 14), 255);
    EXPECT_EQ(byteAt(b, 54 + 4 * 14 + 1), 170);
    EXPECT_EQ(byteAt(b, 54 + 4 * 14 + 2), 0);
    EXPECT_EQ(byteAt(b, 54 + 4 * 14 + 3), 0);

    // Bottom row first, left pixel in the high nibble, padding bytes zero.
    const std::vector<uint8_t> data(b.begin() + 118, b.end());
    EXPECT_EQ(data, (std::vector<uint8_t>{0x67, 0x89, 0xA0, 0x00, 0x12, 0x34, 0x50, 0x00}));
}

TEST(BmpWriter, RowsArePaddedToWholeFourByteGroups) {
    struct Case {
        int width;
        int bytes;
    };
    for (const Case c :
         {Case{1, 4}, Case{5, 4}, Case{8, 4}, Case{9, 8}, Case{50, 28}, Case{630, 316}}) {
        EXPECT_EQ(bmpRowBytes(c.width), c.bytes) << "width " << c.width;
        EXPECT_EQ(bmp16(c.width, 3, {}).size(), 118u + 3 * c.bytes) << "width " << c.width;
    }
}

TEST(BmpWriter, FieldOverridesLandInTheirHeaderFields) {
    BmpFields f;
    f.width = 3;
    f.height = -2;  // top-down: the rows are still written, the field keeps its sign
    f.headerSize = 12;
    f.planes = 2;
    f.bpp = 8;
    f.compression = 2;
    f.offset = 130;
    f.signature = "BA";
    const std::string b = bmp16(f, {15, 15, 15});

    EXPECT_EQ(b.substr(0, 2), "BA");
    EXPECT_EQ(readInt32LE(b, 10), 130);
    EXPECT_EQ(readInt32LE(b, 14), 12);
    EXPECT_EQ(readInt32LE(b, 18), 3);
    EXPECT_EQ(readInt32LE(b, 22), -2);
    EXPECT_EQ(readInt16LE(b, 26), 2);
    EXPECT_EQ(readInt16LE(b, 28), 8);
    EXPECT_EQ(readInt32LE(b, 30), 2);
    ASSERT_EQ(b.size(), 130u + 2 * 4);
    EXPECT_EQ(byteAt(b, 54 + 4 * 15), 255) << "colour table stays in place";
    EXPECT_EQ(byteAt(b, 118), 0) << "gap before the data is zero";
    // Row 1 is missing from the pixel vector and is written as black; it is stored first.
    EXPECT_EQ(byteAt(b, 130), 0x00);
    EXPECT_EQ(byteAt(b, 134), 0xFF);
    EXPECT_EQ(byteAt(b, 135), 0xF0);
}

TEST(BmpWriter, DataNeverOverwritesTheHeader) {
    BmpFields f;
    f.width = 2;
    f.height = 1;
    f.offset = 10;
    const std::string b = bmp16(f, {1, 2});
    EXPECT_EQ(readInt32LE(b, 10), 10);
    EXPECT_EQ(readInt32LE(b, 14), 40);
    ASSERT_EQ(b.size(), 54u + 4);
    EXPECT_EQ(byteAt(b, 54), 0x12);
}

// --- the staged data files ---

std::string stagedBytes(const std::string& name) {
    std::ifstream file(std::string(BRAZZEL_GAME_DIR) + "/" + name, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
}

struct Picture {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> pixels;  // row 0 at the top
    uint8_t at(int x, int y) const { return pixels[static_cast<size_t>(y) * width + x]; }
};

// Reads a staged bitmap as the game will: only the accepted subset counts as readable.
std::optional<Picture> stagedPicture(const std::string& name) {
    const std::string b = stagedBytes(name);
    if (b.size() < 54 || b.substr(0, 2) != "BM" || readInt32LE(b, 14) != 40 ||
        readInt16LE(b, 26) != 1 || readInt16LE(b, 28) != 4 || readInt32LE(b, 30) != 0) {
        return std::nullopt;
    }
    Picture p;
    p.width = readInt32LE(b, 18);
    p.height = readInt32LE(b, 22);
    if (p.width < 1 || p.height < 1 || p.width > 630 || p.height > 290) return std::nullopt;
    const size_t rowBytes = static_cast<size_t>(p.width + 7) / 8 * 4;
    const size_t offset = static_cast<size_t>(readInt32LE(b, 10));
    if (b.size() < offset + rowBytes * p.height) return std::nullopt;
    p.pixels.resize(static_cast<size_t>(p.width) * p.height);
    for (int y = 0; y < p.height; ++y) {
        const size_t row = offset + rowBytes * static_cast<size_t>(p.height - 1 - y);
        for (int x = 0; x < p.width; ++x) {
            const uint8_t byte = byteAt(b, row + x / 2);
            p.pixels[static_cast<size_t>(y) * p.width + x] = x % 2 == 0 ? byte >> 4 : byte & 15;
        }
    }
    return p;
}

// The cut-out of a sheet as the system check captures it.
std::vector<uint8_t> cell(const Picture& p, int x0, int y0, int w, int h) {
    std::vector<uint8_t> out;
    for (int y = y0; y < y0 + h; ++y)
        for (int x = x0; x < x0 + w; ++x) out.push_back(p.at(x, y));
    return out;
}

TEST(StagedFiles, PicturesAreReadableAndLargeEnoughForTheirCaptures) {
    struct Case {
        const char* name;
        int minWidth, minHeight;
    };
    for (const Case c : {Case{"schrift1.bmp", 245, 6}, Case{"schrift2.bmp", 250, 122},
                         Case{"visiere.bmp", 179, 25}, Case{"alarm.bmp", 214, 21}}) {
        const auto p = stagedPicture(c.name);
        ASSERT_TRUE(p) << c.name << " is missing or not a 16-colour bitmap the game reads";
        EXPECT_GE(p->width, c.minWidth) << c.name;
        EXPECT_GE(p->height, c.minHeight) << c.name;
    }
}

// The build names its outputs itself: each file of the game's table must be staged under the
// table's name, a sheet at least as large as the part the game reads, the help file of the
// length the system check wants.
TEST(StagedFiles, EveryDeliveredFileOfTheTableIsStagedUnderItsName) {
    for (const DeliveredFile& f : kDeliveredFiles) {
        const std::string name(f.name);
        if (f.sheet) {
            const auto p = stagedPicture(name);
            ASSERT_TRUE(p) << name << " is missing or not a 16-colour bitmap the game reads";
            EXPECT_GE(p->width, f.extent.width) << name;
            EXPECT_GE(p->height, f.extent.height) << name;
        } else {
            EXPECT_EQ(stagedBytes(name).size(), static_cast<size_t>(f.checkedLength)) << name;
        }
    }
}

TEST(StagedFiles, FontGlyphsUseOnlyTheRenderersValuesAndAreAllDifferent) {
    const auto p = stagedPicture("schrift1.bmp");
    ASSERT_TRUE(p);
    const char* names = "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789.,!?-";
    std::set<std::string> seen;  // the cells' bytes
    for (int g = 0; g < 41; ++g) {
        const std::vector<uint8_t> glyph = cell(*p, 6 * g, 0, 5, 6);
        bool body = false;
        for (uint8_t v : glyph) {
            EXPECT_TRUE(v == 0 || v == 7 || v == 15) << "glyph " << names[g] << " has " << int(v);
            body = body || v == 15;
        }
        EXPECT_TRUE(body) << "glyph " << names[g] << " is empty";
        EXPECT_TRUE(seen.insert(std::string(glyph.begin(), glyph.end())).second)
            << "glyph " << names[g] << " repeats another";
    }
}

TEST(StagedFiles, LogoIsTransparentAtItsCornersAndDrawnInside) {
    const auto p = stagedPicture("schrift2.bmp");
    ASSERT_TRUE(p);
    ASSERT_EQ(p->width, 250);
    ASSERT_EQ(p->height, 122);
    EXPECT_EQ(p->at(0, 0), 0);
    EXPECT_EQ(p->at(249, 0), 0);
    EXPECT_EQ(p->at(0, 121), 0);
    EXPECT_EQ(p->at(249, 121), 0);
    EXPECT_NE(p->at(125, 61), 0);
}

TEST(StagedFiles, PointerAndCrosshairsShowTheirHotSpotsAndDiffer) {
    const auto p = stagedPicture("visiere.bmp");
    ASSERT_TRUE(p);
    EXPECT_NE(p->at(0, 0), 0) << "the pointer's tip is its click point";
    std::set<std::string> seen;  // the cells' bytes
    for (int k = 0; k < 5; ++k) {
        const int left = 31 * k + 20;
        EXPECT_NE(p->at(left + 15, 12), 0) << "crosshair " << k << " hides its hot spot";
        const std::vector<uint8_t> c = cell(*p, left, 0, 30, 25);
        EXPECT_TRUE(seen.insert(std::string(c.begin(), c.end())).second) << "crosshair " << k;
    }
}

TEST(StagedFiles, AlarmLightChangesFromFrameToFrame) {
    const auto p = stagedPicture("alarm.bmp");
    ASSERT_TRUE(p);
    for (int k = 0; k < 12; ++k) {
        const int next = (k + 1) % 12;
        EXPECT_NE(cell(*p, 18 * k, 0, 16, 21), cell(*p, 18 * next, 0, 16, 21))
            << "frames " << k << " and " << next;
    }
}

TEST(StagedFiles, HelpFileHoldsOnlyDrawableTextInItsSections) {
    const std::string help = stagedBytes("brazzel.hlp");
    ASSERT_EQ(help.size(), 14200u);
    auto record = [&](int n) { return help.substr(static_cast<size_t>(n - 1) * 100, 100); };

    // Anything outside the block font would show as a hole in the text.
    const std::string drawable =
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789.,!?- ";
    for (int n = 1; n <= 142; ++n) {
        const std::string r = record(n);
        const size_t bad = r.find_first_not_of(drawable);
        EXPECT_EQ(bad, std::string::npos) << "record " << n << " column " << bad + 1;
    }
    // A section that starts with a blank record means the text slipped against the ranges.
    for (int first : {1, 24, 27, 36, 69, 94, 129}) {
        EXPECT_NE(record(first), std::string(100, ' ')) << "section starting at " << first;
    }
    for (int n = 139; n <= 142; ++n) EXPECT_EQ(record(n), std::string(100, ' ')) << n;
}

}  // namespace
}  // namespace brazzel
