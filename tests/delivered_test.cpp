// The delivered pictures as the game itself reads them: through the bitmap loader.
#include "files/delivered.h"

#include <gtest/gtest.h>

#include "bitmap/bitmap.h"
#include "harness.h"

namespace brazzel {
namespace {

constexpr uint8_t kUntouched = 0xFF;  // no attribute: whatever still holds it was not drawn

struct Drawn {
    int width = 0, height = 0;
};

// Loads the staged file onto page 1 and measures the rectangle it drew from (5, 56).
Drawn load(test::Harness& h, std::string_view name) {
    Program& p = h.program();
    for (int y = 0; y < kPageHeight; ++y)
        for (int x = 0; x < kPageWidth; ++x) p.screen.pixelRef(1, x, y) = kUntouched;
    loadBitmap(p, name);
    Drawn d;
    while (5 + d.width < kPageWidth && p.screen.pixel(1, 5 + d.width, 56) != kUntouched) ++d.width;
    while (56 + d.height < kPageHeight && p.screen.pixel(1, 5, 56 + d.height) != kUntouched)
        ++d.height;
    EXPECT_EQ(p.screen.pixel(1, 4, 56), kUntouched);
    EXPECT_EQ(p.screen.pixel(1, 5, 55), kUntouched);
    EXPECT_EQ(p.screen.drawingPage(), 1);
    EXPECT_EQ(p.screen.visiblePage(), 0);
    return d;
}

class Delivered : public ::testing::Test {
   protected:
    void SetUp() override {
        test::copyGameFiles(h.dir);
        if (!h.dir.exists(kFontSheet.name)) GTEST_SKIP() << "the game directory is not staged";
    }
    int at(int x, int y) { return h.screen().pixel(1, x, y); }
    test::Harness h;
};

TEST_F(Delivered, FontSheetHoldsOnlyBodyEdgeAndBackgroundInItsGlyphCells) {
    Drawn d = load(h, kFontSheet.name);
    EXPECT_GE(d.width, 245);
    EXPECT_EQ(d.height, 6);
    for (int g = 0; g < 41; ++g)
        for (int y = 56; y <= 61; ++y)
            for (int x = 6 * g + 5; x <= 6 * g + 9; ++x) {
                int v = at(x, y);
                ASSERT_TRUE(v == 0 || v == 7 || v == 15) << "glyph " << g << " has " << v;
            }
}

TEST_F(Delivered, LogoIsBlackAroundItsPicture) {
    Drawn d = load(h, kLogoSheet.name);
    EXPECT_EQ(d.width, 250);
    EXPECT_EQ(d.height, 122);
    for (auto [x, y] : {std::pair{5, 56}, {254, 56}, {5, 177}, {254, 177}}) EXPECT_EQ(at(x, y), 0);
}

TEST_F(Delivered, PointerSheetAndAlarmLightCoverTheirCaptures) {
    Drawn pointer = load(h, kCrosshairSheet.name);
    EXPECT_GE(pointer.width, 31 * 4 + 50);  // the last crosshair ends in column 173
    EXPECT_GE(pointer.height, 25);
    EXPECT_NE(at(5, 56), 0);  // the arrow's tip is its hot spot
    Drawn alarm = load(h, kAlarmSheet.name);
    EXPECT_GE(alarm.width, 18 * 11 + 16);
    EXPECT_GE(alarm.height, 21);
}

}  // namespace
}  // namespace brazzel
