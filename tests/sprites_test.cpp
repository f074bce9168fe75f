#include "ui/sprites.h"

#include <gtest/gtest.h>

#include <vector>

#include "harness.h"

namespace brazzel {
namespace {

constexpr int kW = 30, kH = 25;  // a crosshair

// A crosshair of white, red and light-green pixels on black: a ring of colour 9, a white
// centre, a green pixel in a corner.
int crosshairPixel(int c, int r) {
    if (c == 15 && r == 12) return 15;
    if (c == 0 && r == 0) return 10;
    int dc = c - 15, dr = r - 12;
    int d = dc * dc + dr * dr;
    return d >= 64 && d <= 100 ? 9 : 0;
}

// A background in which neighbouring pixels differ, so that anything put one pixel off shows.
int backgroundPixel(int x, int y) {
    return 1 + (x * 7 + y * 3) % 14;
}

class SpritesTest : public ::testing::Test {
   protected:
    SpritesTest() : p(h.program()) {
        p.screen.setPages(1, 0);
        for (int r = 0; r < kH; ++r)
            for (int c = 0; c < kW; ++c) p.screen.plot(5 + c, 56 + r, crosshairPixel(c, r));
        captureSprite(p, {5, 56, 5 + kW - 1, 56 + kH - 1}, sprite);
        p.screen.setPages(0, 0);
        for (int y = 0; y < kPageHeight; ++y)
            for (int x = 0; x < kPageWidth; ++x) p.screen.plot(x, y, backgroundPixel(x, y));
    }
    int at(int x, int y) { return p.screen.pixel(0, x, y); }
    // The screen around (x, y) is the background with the crosshair drawn at (x, y).
    void expectCrosshairAt(int x, int y) {
        for (int yy = y - 3; yy < y + kH + 3; ++yy)
            for (int xx = x - 3; xx < x + kW + 3; ++xx) {
                bool inside = xx >= x && xx < x + kW && yy >= y && yy < y + kH;
                int picture = inside ? crosshairPixel(xx - x, yy - y) : 0;
                ASSERT_EQ(at(xx, yy), picture != 0 ? picture : backgroundPixel(xx, yy))
                    << xx << "," << yy;
            }
    }

    test::Harness h;
    Program& p;
    SpriteStore<205> sprite;
};

TEST_F(SpritesTest, CapturingTurnsBlackIntoWhiteOnThePageAndKeepsBothHalves) {
    for (int r = 0; r < kH; ++r)
        for (int c = 0; c < kW; ++c) {
            int image = crosshairPixel(c, r);
            ASSERT_EQ(p.screen.pixel(1, 5 + c, 56 + r), image == 0 ? 15 : image);
        }
    EXPECT_EQ(p.screen.pixel(1, 4, 56), 0);  // outside the rectangle nothing changes
    EXPECT_EQ(p.screen.pixel(1, 35, 56), 0);
    p.screen.put(100, 100, sprite.image, PutMode::Copy);
    p.screen.put(200, 100, sprite.mask, PutMode::Copy);
    for (int r = 0; r < kH; ++r)
        for (int c = 0; c < kW; ++c) {
            int image = crosshairPixel(c, r);
            ASSERT_EQ(at(100 + c, 100 + r), image);
            ASSERT_EQ(at(200 + c, 100 + r), image == 0 ? 15 : image);
        }
}

TEST_F(SpritesTest, BlackLetsTheBackgroundThroughAndEveryOtherColourCovers) {
    drawSprite(p, 300, 200, sprite);
    expectCrosshairAt(300, 200);
    // Twice at the same place looks as once.
    drawSprite(p, 300, 200, sprite);
    expectCrosshairAt(300, 200);
}

TEST_F(SpritesTest, TheWiderSavedAreaTakesACrosshairOffCompletelyAsItMoves) {
    // Round-loop order: take off at the old place, save at the new one, draw there.
    const int path[][2] = {{100, 100}, {101, 100}, {101, 101}, {99, 100}, {140, 90}};
    Capture<205> background;
    int x = path[0][0], y = path[0][1];
    saveBackground(p, {x, y, x + 30, y + 24}, background);
    drawSprite(p, x, y, sprite);
    for (const auto& to : path) {
        restoreBackground(p, x, y, background);
        x = to[0], y = to[1];
        saveBackground(p, {x, y, x + 30, y + 24}, background);
        drawSprite(p, x, y, sprite);
        expectCrosshairAt(x, y);
    }
    restoreBackground(p, x, y, background);
    for (int yy = 80; yy < 140; ++yy)
        for (int xx = 80; xx < 190; ++xx) ASSERT_EQ(at(xx, yy), backgroundPixel(xx, yy));
}

TEST_F(SpritesTest, AnImageOnlyPictureReplacesTheScreenBlackIncluded) {
    Capture<205> image;
    p.screen.setPages(1, 0);
    captureImage(p, {40, 56, 40 + kW - 1, 56 + kH - 1}, image);  // still black there
    p.screen.setPages(0, 0);
    putImage(p, 300, 200, sprite.image);
    for (int r = 0; r < kH; ++r)
        for (int c = 0; c < kW; ++c) ASSERT_EQ(at(300 + c, 200 + r), crosshairPixel(c, r));
    putImage(p, 300, 200, image);
    EXPECT_EQ(at(300, 200), 0);
    EXPECT_EQ(at(315, 212), 0);
}

}  // namespace
}  // namespace brazzel
