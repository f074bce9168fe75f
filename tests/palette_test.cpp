// The game's colours stand in one table: what a shot of the screen shows for each attribute
// is what the bitmap writer puts into every file's colour table and what the converter and
// the demo painter work with.
#include "program/palette.h"

#include <gtest/gtest.h>

#include <string>

#include "convert.h"
#include "harness.h"
#include "program/bitmapfile.h"
#include "shell/screens.h"

namespace brazzel {
namespace {

TEST(GamePalette, AShotShowsEveryAttributeInItsTableColour) {
    test::Harness h;
    Raster& s = h.program().screen;  // the mode and palette of the system check
    for (int a = 0; a < 16; ++a) s.fillBox(40 * a, 0, 40 * a + 39, 349, a);
    writePagePng(s, h.dir.path() / "colours.png");

    convert::Decoded shot;
    std::string error;
    ASSERT_TRUE(convert::decode(h.dir.read("colours.png"), shot, error)) << error;
    ASSERT_EQ(shot.width, 640);
    for (int a = 0; a < 16; ++a) {
        const uint8_t* px = &shot.rgba[size_t(40 * a + 20) * 4];
        EXPECT_EQ((std::array<uint8_t, 3>{px[0], px[1], px[2]}), kAttributeRgb[a]) << a;
        EXPECT_EQ(s.palette(a), kGamePalette[a]) << a;
    }
}

TEST(GamePalette, EveryBitmapCarriesTheTableAsItsColours) {
    const std::string b = bmp16(1, 1, {0});
    for (size_t a = 0; a < 16; ++a) {
        const size_t at = 54 + 4 * a;  // blue, green, red, 0
        EXPECT_EQ((std::array<uint8_t, 4>{uint8_t(b[at + 2]), uint8_t(b[at + 1]), uint8_t(b[at]),
                                          uint8_t(b[at + 3])}),
                  (std::array<uint8_t, 4>{kAttributeRgb[a][0], kAttributeRgb[a][1],
                                          kAttributeRgb[a][2], 0}))
            << a;
    }
}

}  // namespace
}  // namespace brazzel
