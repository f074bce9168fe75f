// The delivered font sheet read as the system check reads it, and a test page of every glyph
// in both sizes and the colour pairs in use, written to the test output for a look.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "bitmap/bitmap.h"
#include "files/delivered.h"
#include "glyph_fixture.h"
#include "harness.h"
#include "platform/headless/headless.h"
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

    const char* const confusable[] = {"UV", "Z2", "HA", "S5", "3D", "D0", "B8", "I1"};
    for (const char* pair : confusable)
        EXPECT_GE(difference(glyphs, pair[0], pair[1]), 5) << pair[0] << " and " << pair[1];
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

}  // namespace
}  // namespace brazzel
