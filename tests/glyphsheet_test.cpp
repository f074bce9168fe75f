// The delivered font sheet read as the system check reads it, and a test page of every glyph
// in both sizes and the colour pairs in use, written to the test output for a look.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "bitmap/bitmap.h"
#include "files/delivered.h"
#include "glyph_fixture.h"
#include "harness.h"
#include "platform/headless/headless.h"
#include "platform/pagescaler.h"
#include "platform/pngfile.h"
#include "platform/presentation.h"
#include "program/screen.h"
#include "ui/text.h"

namespace brazzel {
namespace {

int glyphIndex(char c) {
    return static_cast<int>(test::kGlyphChars.find(c));
}

// Pixels (of 30) in which two glyphs of the table differ.
int difference(const GlyphTable& glyphs, char a, char b) {
    int count = 0;
    for (int k = 0; k < 30; ++k) count += glyphs[glyphIndex(a)][k] != glyphs[glyphIndex(b)][k];
    return count;
}

class GlyphSheet : public ::testing::Test {
   protected:
    void SetUp() override {
        test::copyGameFiles(h.dir);
        if (!h.dir.exists(kFontSheet.name)) GTEST_SKIP() << "the font sheet is not staged yet";
        loadBitmap(h.program(), kFontSheet.name);
        readGlyphTable(h.program());
    }
    test::Harness h;
};

// Only letter body, edge and background, so that a cell covers what lies under it, and every
// glyph has a body.
TEST_F(GlyphSheet, GlyphsUseBodyEdgeAndBackgroundOnly) {
    const GlyphTable& glyphs = h.program().glyphs;
    for (int g = 0; g < 41; ++g) {
        bool body = false;
        for (int k = 0; k < 30; ++k) {
            const int16_t v = glyphs[g][k];
            EXPECT_TRUE(v == 0 || v == 7 || v == 15) << test::kGlyphChars[g] << " has " << v;
            body = body || v == 15;
        }
        EXPECT_TRUE(body) << test::kGlyphChars[g];
    }
}

// No two glyphs are alike, not even after a slip of a pixel or two in the sheet; and the
// letters and digits that players took for one another differ in a sixth of their pixels.
TEST_F(GlyphSheet, GlyphsReadApart) {
    const GlyphTable& glyphs = h.program().glyphs;
    for (char a : test::kGlyphChars) {
        for (char b : test::kGlyphChars) {
            if (a < b) {
                EXPECT_GE(difference(glyphs, a, b), 3) << a << " and " << b;
            }
        }
    }

    const char* const confusable[] = {
        "UV", "Z2", "HA", "S5", "3D", "D0", "B8", "I1", "GQ", "G0", "OQ", "O0", "?7", "?9",
        "EB", "EF", "Q0", "B5", "14", "!I", "!1", ".,", ".-", ",-", "38", "98", "93", "DO",
        "G6", "GC", "MW", "NW", "S6", "S8", "S3", "S2", "SZ", "53", "56", "59", "5E"};
    for (const char* pair : confusable)
        EXPECT_GE(difference(glyphs, pair[0], pair[1]), 5) << pair[0] << " and " << pair[1];
}

// The columns and rows from a glyph's first to its last pixel of `value`, or of anything
// drawn (value 0 here); an empty box has first > last.
struct Extent {
    int firstColumn = 5, lastColumn = -1, firstRow = 6, lastRow = -1;
};
Extent extentOf(const GlyphTable& glyphs, int g, int value) {
    Extent e;
    for (int k = 0; k < 30; ++k) {
        const int v = glyphs[g][k];
        if (value ? v != value : v == 0) continue;
        e.firstColumn = std::min(e.firstColumn, k % 5);
        e.lastColumn = std::max(e.lastColumn, k % 5);
        e.firstRow = std::min(e.firstRow, k / 5);
        e.lastRow = std::max(e.lastRow, k / 5);
    }
    return e;
}

// Help lines draw the edge in the background colour, and other pairs in a colour close to
// it: every stroke, the base of a letter included, is body, and the edge never stands inside
// the body's box, where it would change the letter's shape in a pair that shows it, nor
// apart from the body.
TEST_F(GlyphSheet, BodyAloneCarriesEveryStroke) {
    const GlyphTable& glyphs = h.program().glyphs;
    for (int g = 0; g < 41; ++g) {
        const Extent body = extentOf(glyphs, g, 15);
        for (int k = 0; k < 30; ++k) {
            const int c = k % 5, r = k / 5;
            const bool inside = c >= body.firstColumn && c <= body.lastColumn &&
                                r >= body.firstRow && r <= body.lastRow;
            EXPECT_FALSE(inside && glyphs[g][k] == 7)
                << test::kGlyphChars[g] << " has an edge inside its body at column " << c
                << ", row " << r;
            // An edge that touches the body only at a corner reads as a dot of its own.
            const auto bodyAt = [&](int cc, int rr) {
                return cc >= 0 && cc < 5 && rr >= 0 && rr < 6 && glyphs[g][5 * rr + cc] == 15;
            };
            EXPECT_FALSE(glyphs[g][k] == 7 && !bodyAt(c - 1, r) && !bodyAt(c + 1, r) &&
                         !bodyAt(c, r - 1) && !bodyAt(c, r + 1))
                << test::kGlyphChars[g] << " has an edge apart from its body at column " << c
                << ", row " << r;
        }
    }
}

// A narrow glyph stands in the middle of its cell, so that it leaves no hole in a word.
TEST_F(GlyphSheet, EveryGlyphStandsInTheMiddleOfItsCell) {
    const GlyphTable& glyphs = h.program().glyphs;
    for (int g = 0; g < 41; ++g) {
        const Extent drawn = extentOf(glyphs, g, 0);
        const int left = drawn.firstColumn, right = 4 - drawn.lastColumn;
        EXPECT_LE(std::abs(left - right), 1)
            << test::kGlyphChars[g] << ": " << left << " columns free on the left, " << right
            << " on the right";
    }
}

// The whole sheet in both sizes and every colour pair in use, the confusable pairs in words,
// and the glyphs magnified, for a person to look at.
TEST_F(GlyphSheet, TestPageShowsEveryGlyphInBothSizes) {
    Program& p = h.program();
    Raster& s = p.screen;
    s.setPages(0, 0);
    s.fillBox(0, 0, 639, 349, 8);
    const std::string all(test::kGlyphChars);
    const int pairs[][2] = {{4, 12}, {1, 9}, {11, 14}, {2, 10}, {12, 4}};
    int y = 8;
    for (auto [main, shade] : pairs) {
        draw(p, all, 12, y, {main, shade});
        draw(p, "#" + all, 12, y + 14, {main, shade});
        draw(p, "#" + all, 270, y + 14, {main, shade});
        y += 24;
    }
    draw(p, "NEU GEBAUT, PUNKTE PRO MINUTE, BRAZZEL", 12, y + 4, {4, 12});
    draw(p, "#UV Z2 HA S5 D0 B8 I1 D3 - 2 3 5 ZDS", 12, y + 22, {1, 9});
    draw(p, "UV Z2 HA S5 D0 B8 I1 D3", 250, y + 18, {11, 14});
    draw(p, "#HALLO? JA, ICH BIN ES! - 2 MAL 3 IST 6.", 12, y + 32, {2, 10});
    y += 48;

    // Four screen pixels per glyph pixel, in the title colours.
    const int side = 4, perRow = 21;
    for (int g = 0; g < 41; ++g) {
        const int left = 12 + (g % perRow) * 6 * side, top = y + (g / perRow) * 7 * side;
        for (int k = 0; k < 30; ++k) {
            const int v = p.glyphs[g][k];
            const int colour = v == 15 ? 4 : v == 7 ? 12 : 15;
            const int x = left + side * (k % 5), yy = top + side * (k / 5);
            s.fillBox(x, yy, x + side - 1, yy + side - 1, colour);
        }
    }

    test::writePicture(s, "", "glyphs");
}

// The page scaled into a window of w x h as the window scales it, as a PNG file.
void writeAsWindow(const Raster& s, int w, int h, const std::filesystem::path& file) {
    const std::vector<uint32_t> page = s.render();
    std::vector<uint32_t> window(static_cast<size_t>(w) * h);
    const PageScaler scaler(pageRectInWindow(w, h, Aspect::Display4x3));
    scaler.scale(page.data(), PageArea{0, 0, kPageWidth - 1, kPageHeight - 1}, window.data(), w);
    writePng(window, w, h, file);
}

// A page of random text for a reader who has never seen the font: ten hiscore names of
// letters and digits where the hiscore table stands them, and a line of every kind of
// character in the colours of the help's contents, as a window of 640 x 480 and one of
// 1280 x 960 show it, with what it says in a text file beside. BRAZZEL_READING_SEED gives
// another page.
TEST_F(GlyphSheet, ReadingPageAsTheWindowShowsIt) {
    Program& p = h.program();
    Raster& s = p.screen;
    s.setPages(0, 0);
    fillBox(s, kWholePage, kBackground);
    s.draw(kOuterFrame);
    const char* seedText = std::getenv("BRAZZEL_READING_SEED");
    std::mt19937 random(seedText ? static_cast<unsigned>(std::strtoul(seedText, nullptr, 10)) : 25);
    const std::string_view lettersAndDigits = test::kGlyphChars.substr(0, 36);
    const auto pick = [&](std::string_view from) { return from[random() % from.size()]; };

    std::string truth;
    constexpr int kNames = 10, kNameLength = 15;
    for (int k = 1; k <= kNames; ++k) {
        std::string name;
        for (int i = 0; i < kNameLength; ++i) name += pick(lettersAndDigits);
        draw(p, name, 55, 20 * k + 60, kEntryColours);
        truth += name + "\n";
    }
    std::string line;
    const std::string every = std::string(test::kGlyphChars) + "     .,!?-.,!?-";
    for (int i = 0; i < 48; ++i) line += pick(every);
    // A blank at either end could not be seen.
    while (line.front() == ' ') line.front() = pick(lettersAndDigits);
    while (line.back() == ' ') line.back() = pick(lettersAndDigits);
    draw(p, line, 20, 300, kTitleColours);
    truth += line + "\n";

    const std::filesystem::path dir = std::filesystem::path(BRAZZEL_TEST_OUTPUT) / "reading";
    std::filesystem::create_directories(dir);
    writeAsWindow(s, 640, 480, dir / "page-640x480.png");
    writeAsWindow(s, 1280, 960, dir / "page-1280x960.png");
    std::ofstream(dir / "truth.txt") << truth;
}

}  // namespace
}  // namespace brazzel
