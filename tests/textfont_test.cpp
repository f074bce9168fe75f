// The 8 x 14 code-page-437 cells that graphics-mode text and the text mode draw with.
#include <gtest/gtest.h>

#include <array>
#include <bit>
#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "platform/raster.h"

namespace brazzel {
namespace {

using Glyph = std::array<uint8_t, kCellHeight>;

const Glyph& glyph(int code) {
    return kTextFont[code];
}

int pixels(const Glyph& g) {
    int n = 0;
    for (uint8_t row : g) n += std::popcount(row);
    return n;
}

std::string picture(const Glyph& g) {
    std::string text = "\n";
    for (uint8_t row : g) {
        for (int bit = 7; bit >= 0; --bit) text += (row >> bit) & 1 ? '#' : '.';
        text += '\n';
    }
    return text;
}

TEST(TextFont, BlankAndFullCells) {
    for (int code : {0x00, 0x20, 0xFF}) {
        EXPECT_EQ(pixels(glyph(code)), 0) << std::hex << code << picture(glyph(code));
    }
    EXPECT_EQ(pixels(glyph(0xDB)), kCellWidth * kCellHeight) << picture(glyph(0xDB));
}

// Letters and the German characters of the messages are drawn, and no two share a glyph, which
// a table shifted by one place or a lookup that lands on one default glyph would break.
TEST(TextFont, PrintableCharactersAreDrawnAndDistinct) {
    std::vector<int> codes;
    for (int code = 0x21; code < 0x7F; ++code) codes.push_back(code);
    for (int code : {0x8E, 0x99, 0x9A, 0x84, 0x94, 0x81, 0xE1}) codes.push_back(code);  // ÄÖÜäöüß
    std::set<Glyph> seen;
    for (int code : codes) {
        EXPECT_GT(pixels(glyph(code)), 0) << std::hex << code;
        EXPECT_TRUE(seen.insert(glyph(code)).second) << std::hex << code << picture(glyph(code));
    }
}

// 'A' stands in the left seven columns, mirror-symmetric about their middle; a font read with
// the bit order reversed or off by a column fails this.
TEST(TextFont, CapitalAIsSymmetric) {
    const Glyph& a = glyph('A');
    EXPECT_GT(pixels(a), 15);
    int asymmetricRows = 0;
    for (uint8_t row : a) {
        EXPECT_EQ(row & 1, 0) << picture(a);
        uint8_t mirrored = 0;
        for (int bit = 0; bit < 8; ++bit) mirrored |= ((row >> bit) & 1) << (7 - bit);
        if (uint8_t(mirrored << 1) != row) ++asymmetricRows;
    }
    EXPECT_LE(asymmetricRows, 1) << picture(a);
}

// ä, ö, ü are a, o, u with dots above: the same body, something drawn above it.
TEST(TextFont, UmlautsAreTheBaseLetterWithDotsAbove) {
    struct Case {
        int umlaut;
        char base;
    };
    for (Case c : {Case{0x84, 'a'}, Case{0x94, 'o'}, Case{0x81, 'u'}}) {
        const Glyph& umlaut = glyph(c.umlaut);
        const Glyph& base = glyph(c.base);
        int top = 0;
        while (top < kCellHeight && base[top] == 0) ++top;
        ASSERT_LT(top, kCellHeight) << c.base << " is blank";
        int dots = 0;
        for (int row = 0; row < kCellHeight; ++row) {
            if (row < top)
                dots += std::popcount(umlaut[row]);
            else
                EXPECT_EQ(umlaut[row], base[row]) << c.base << " row " << row << picture(umlaut);
        }
        EXPECT_GT(dots, 1) << std::hex << c.umlaut << picture(umlaut);
    }
}

TEST(TextFont, HorizontalLineIsThinAndFullWidth) {
    const Glyph& line = glyph(0xC4);
    int rows = 0;
    for (uint8_t row : line) {
        if (row == 0) continue;
        EXPECT_EQ(row, 0xFF) << picture(line);
        ++rows;
    }
    EXPECT_GE(rows, 1);
    EXPECT_LE(rows, 2) << picture(line);
}

// Box-drawing pieces reach exactly the cell edges their arms point to, so frames join up.
TEST(TextFont, BoxDrawingArmsReachTheirEdges) {
    struct Case {
        int code;
        bool up, down, left, right;
    };
    const Case cases[] = {
        {0xC4, false, false, true, true}, {0xB3, true, true, false, false},  // ─ │
        {0xDA, false, true, false, true}, {0xBF, false, true, true, false},  // ┌ ┐
        {0xC0, true, false, false, true}, {0xD9, true, false, true, false},  // └ ┘
        {0xC3, true, true, false, true},  {0xB4, true, true, true, false},   // ├ ┤
        {0xC2, false, true, true, true},  {0xC1, true, false, true, true},   // ┬ ┴
        {0xC5, true, true, true, true},                                      // ┼
        {0xCD, false, false, true, true}, {0xBA, true, true, false, false},  // ═ ║
        {0xC9, false, true, false, true}, {0xBB, false, true, true, false},  // ╔ ╗
        {0xC8, true, false, false, true}, {0xBC, true, false, true, false},  // ╚ ╝
        {0xCE, true, true, true, true},                                      // ╬
    };
    for (const Case& c : cases) {
        const Glyph& g = glyph(c.code);
        uint8_t columns = 0;
        for (uint8_t row : g) columns |= row;
        EXPECT_EQ(g.front() != 0, c.up) << std::hex << c.code << picture(g);
        EXPECT_EQ(g.back() != 0, c.down) << std::hex << c.code << picture(g);
        EXPECT_EQ((columns & 0x80) != 0, c.left) << std::hex << c.code << picture(g);
        EXPECT_EQ((columns & 0x01) != 0, c.right) << std::hex << c.code << picture(g);
    }
}

// The single-line pieces meet the straight lines of the next cell without a step.
TEST(TextFont, SingleLinePiecesLineUp) {
    const Glyph& vertical = glyph(0xB3);
    const Glyph& horizontal = glyph(0xC4);
    for (int code : {0xDA, 0xBF, 0xC0, 0xD9, 0xC3, 0xB4, 0xC2, 0xC1, 0xC5}) {
        const Glyph& g = glyph(code);
        if (g.front() != 0) {
            EXPECT_EQ(g.front(), vertical.back()) << std::hex << code << picture(g);
        }
        if (g.back() != 0) {
            EXPECT_EQ(g.back(), vertical.front()) << std::hex << code << picture(g);
        }
        for (int row = 0; row < kCellHeight; ++row) {
            if (horizontal[row] == 0) continue;
            bool leftArm = g[row] & 0x80, rightArm = g[row] & 0x01;
            EXPECT_TRUE(leftArm || rightArm) << std::hex << code << " row " << row << picture(g);
        }
    }
}

}  // namespace
}  // namespace brazzel
