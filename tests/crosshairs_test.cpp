// The crosshairs of the delivered sheet: tones that keep each of them in sight on light and on
// dark ground, and pictures of all five over every demo landscape and a converted photo, at
// places across the playfield, for a person to look at.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "bitmap/bitmap.h"
#include "convert_fixture.h"
#include "demo.h"
#include "files/delivered.h"
#include "files/sheets.h"
#include "harness.h"
#include "program/palette.h"
#include "ui/sprites.h"
#include "ui/text.h"

namespace brazzel {
namespace {

double luminance(int attribute) {
    const auto& c = kAttributeRgb[static_cast<size_t>(attribute)];
    return 0.299 * c[0] + 0.587 * c[1] + 0.114 * c[2];
}

class Crosshairs : public ::testing::Test {
   protected:
    void SetUp() override {
        test::copyGameFiles(h.dir);
        if (!h.dir.exists(kCrosshairSheet.name)) GTEST_SKIP() << "the sheet is not staged yet";
    }
    test::Harness h;
};

// A dark mark shows on a pale sky or a white wall, a light one on a forest, a red roof or a
// night sky: each crosshair carries both, each on a tenth of its pixels at least.
TEST_F(Crosshairs, EachHasADarkAndALightTone) {
    Program& p = h.program();
    loadBitmap(p, kCrosshairSheet.name);
    for (int n = 0; n < kWeapons; ++n) {
        const Box b = onPage(crosshairArea(n));
        int visible = 0, dark = 0, light = 0;
        for (int y = b.y1; y <= b.y2; ++y) {
            for (int x = b.x1; x <= b.x2; ++x) {
                const int a = p.screen.pixel(1, x, y);
                if (a == 0) continue;  // transparent
                ++visible;
                dark += luminance(a) < 100;
                light += luminance(a) >= 150;
            }
        }
        ASSERT_GT(visible, 0) << "crosshair " << n;
        EXPECT_GE(10 * dark, visible)
            << "crosshair " << n << ": " << dark << " dark of " << visible;
        EXPECT_GE(10 * light, visible)
            << "crosshair " << n << ": " << light << " light of " << visible;
    }
}

struct Ground {
    std::string name;
    std::string bitmap;
};

std::vector<Ground> grounds() {
    std::vector<Ground> all;
    std::vector<demo::Landscape> lands = demo::landscapes();
    lands.push_back(demo::looseLandscape());
    for (const demo::Landscape& l : lands) all.push_back({l.name, demo::bmpFile(l.before)});
    all.push_back({"FOTO", convert::convertToBitmap(test::photoLandscape(630, 378),
                                                    convert::Mode::Landscape, true)});
    return all;
}

// Ten columns and six rows of places over the playfield, the weapons taking turns along the
// diagonals, so that every crosshair lies on sky, roofs, walls, water and ground somewhere.
TEST_F(Crosshairs, PicturesShowEveryCrosshairOverEveryLandscape) {
    Program& p = h.program();
    loadBitmap(p, kFontSheet.name);
    readGlyphTable(p);
    loadBitmap(p, kCrosshairSheet.name);
    for (int n = 0; n < kWeapons; ++n) captureSprite(p, onPage(crosshairArea(n)), p.crosshairs[n]);

    for (const Ground& g : grounds()) {
        h.dir.write("ground.bmp", g.bitmap);
        loadBitmap(p, "ground.bmp");
        Raster& s = p.screen;
        s.fillBox(0, 0, kPageWidth - 1, kPictureTop - 1, 8);
        draw(p, g.name, 12, 20, {12, 4});
        draw(p, "#F1 F2 F3 F4 F5, IM WECHSEL", 200, 24, {12, 4});
        for (int row = 0; row < 6; ++row) {
            for (int column = 0; column < 10; ++column) {
                const int x = kPictureLeft + 63 * column + 16, y = kPictureTop + 48 * row + 11;
                drawSprite(p, x, y, p.crosshairs[(column + row) % kWeapons]);
            }
        }
        s.setPages(1, 1);
        test::writePicture(s, "crosshairs", g.name);
    }
}

}  // namespace
}  // namespace brazzel
