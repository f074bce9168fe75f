// The delivered font sheet read as the system check reads it, and a test page of every glyph
// in both sizes and the colour pairs in use, written to the test output for a look.
#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>

#include "bitmap/bitmap.h"
#include "files/delivered.h"
#include "glyph_fixture.h"
#include "harness.h"
#include "platform/headless/headless.h"
#include "ui/text.h"

namespace brazzel {
namespace {

TEST(GlyphSheet, DeliveredFontDrawsEveryGlyphInBothSizes) {
    test::Harness h;
    test::copyGameFiles(h.dir);
    if (!h.dir.exists(kFontSheet.name)) GTEST_SKIP() << "the font sheet is not staged yet";
    Program& p = h.program();
    loadBitmap(p, kFontSheet.name);
    readGlyphTable(p);

    // Only letter body, edge and background, so that a cell covers what lies under it; every
    // glyph has a body and no two look alike.
    std::set<std::vector<int16_t>> shapes;
    for (int g = 0; g < 41; ++g) {
        std::vector<int16_t> shape(p.glyphs[g].begin(), p.glyphs[g].begin() + 30);
        bool body = false;
        for (int16_t v : shape) {
            EXPECT_TRUE(v == 0 || v == 7 || v == 15) << test::kGlyphChars[g] << " has " << v;
            body = body || v == 15;
        }
        EXPECT_TRUE(body) << test::kGlyphChars[g];
        EXPECT_TRUE(shapes.insert(shape).second) << test::kGlyphChars[g] << " repeats a glyph";
    }

    Raster& s = p.screen;
    s.setPages(0, 0);
    s.fillBox(0, 0, 639, 349, 8);
    const std::string all(test::kGlyphChars);
    const int pairs[][2] = {{4, 12}, {1, 9}, {11, 14}, {2, 10}};
    int y = 12;
    for (auto [main, shade] : pairs) {
        draw(p, all, 12, y, {main, shade});
        draw(p, "#" + all, 12, y + 16, {main, shade});
        draw(p, "#" + all, 270, y + 16, {main, shade});
        y += 32;
    }
    draw(p, "BRAZZEL KANN DIE HILFEDATEI NICHT FINDEN !", 12, y + 8, {1, 3});
    draw(p, "DIESE GRAFIK IST KEINE 4-BIT-GRAFIK !", 12, y + 28, {1, 3});
    draw(p, "#PROGRAMMIERT VON", 12, y + 56, {12, 14});
    draw(p, "PUNKTE PRO MINUTE, 1234567890.", 120, y + 51, {11, 14});
    draw(p, "#HALLO? JA, ICH BIN ES! - 2 MAL 3", 12, y + 76, {2, 10});

    test::writePicture(s, "", "glyphs");
}

}  // namespace
}  // namespace brazzel
