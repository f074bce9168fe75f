/*
 * Checks the arithmetic between a window and the 640 x 350 page: where the page is drawn, which
 * page pixel a window point means, and which whole-number scale fits. The rect that
 * pageRectInWindow gives is what windowToPage needs to undo the drawing, and one table of window
 * sizes serves the tests of both. Inputs are plain numbers, rects and a shape, so nothing has to
 * be set up first.
 */
#include "platform/presentation.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "platform/raster.h"

namespace brazzel {
namespace {

struct WindowCase {
    int width, height;
    Aspect aspect;
    Rect expected;
};

// Rects are x, y, width, height. For 1000 x 350 at 4:3 the height decides: 350 * 4 / 3 is rounded
// to 467, and of the 533 pixels left over the left bar gets 266.
const WindowCase kWindows[] = {
    {640, 480, Aspect::Display4x3, {0, 0, 640, 480}},
    {1280, 960, Aspect::Display4x3, {0, 0, 1280, 960}},
    {1920, 1080, Aspect::Display4x3, {240, 0, 1440, 1080}},  // bars left and right
    {800, 600, Aspect::Display4x3, {0, 0, 800, 600}},
    {1000, 350, Aspect::Display4x3, {266, 0, 467, 350}},
    {640, 1000, Aspect::Display4x3, {0, 260, 640, 480}},  // bars above and below
    {641, 481, Aspect::Display4x3, {0, 0, 641, 481}},
    {640, 350, Aspect::SquarePixels, {0, 0, 640, 350}},
    {1920, 1080, Aspect::SquarePixels, {0, 15, 1920, 1050}},
    {1280, 960, Aspect::SquarePixels, {0, 130, 1280, 700}},
    {1000, 350, Aspect::SquarePixels, {180, 0, 640, 350}},
};

std::string describe(const WindowCase& c) {
    return std::to_string(c.width) + "x" + std::to_string(c.height) +
           (c.aspect == Aspect::Display4x3 ? " 4:3" : " square");
}

TEST(PageRect, IsTheLargestCentredRectOfThePagesShape) {
    for (const WindowCase& c : kWindows) {
        SCOPED_TRACE(describe(c));
        Rect r = pageRectInWindow(c.width, c.height, c.aspect);
        EXPECT_EQ(r, c.expected);
        // One side fills the window, the bars are shared out evenly.
        EXPECT_TRUE(r.w == c.width || r.h == c.height);
        // An odd remainder cannot be split evenly: 533 - 2 * 266 leaves 1, which is the most
        // allowed.
        EXPECT_LE(std::abs((c.width - r.w) - 2 * r.x), 1);
        EXPECT_LE(std::abs((c.height - r.h) - 2 * r.y), 1);
    }
}

// Where the centre of page pixel (px, py) is drawn in the window.
double centreX(const Rect& r, int px) {
    return r.x + (px + 0.5) * r.w / kPageWidth;
}
double centreY(const Rect& r, int py) {
    return r.y + (py + 0.5) * r.h / kPageHeight;
}

TEST(WindowToPage, TheCentreOfEveryDrawnPixelMapsBackToIt) {
    for (const WindowCase& c : kWindows) {
        SCOPED_TRACE(describe(c));
        const Rect r = c.expected;
        // A page can be drawn smaller than it is, 640 pixels on 467, so the centres are kept as
        // fractions; rounded to whole window pixels, some page pixels could not be reached.
        for (int px = 0; px < kPageWidth; ++px)
            ASSERT_EQ(windowToPage(centreX(r, px), centreY(r, 0), r).x, px) << "x " << px;
        for (int py = 0; py < kPageHeight; ++py)
            ASSERT_EQ(windowToPage(centreX(r, 0), centreY(r, py), r).y, py) << "y " << py;
    }
}

TEST(WindowToPage, AWindowPixelLandsOnThePagePixelDrawnThere) {
    // The window pixel (wx, wy) shows the page pixel whose span covers its centre.
    const Rect r = pageRectInWindow(1920, 1080, Aspect::Display4x3);
    // At 1440 for 640 a page pixel is 2.25 window pixels wide and the pattern repeats every 9;
    // steps of 7 pass through all 9 positions in it.
    for (int wx = r.x; wx < r.x + r.w; wx += 7) {
        int px = windowToPage(wx + 0.5, r.y + 0.5, r).x;
        EXPECT_LE(r.x + px * r.w / double(kPageWidth), wx + 0.5);
        EXPECT_GT(r.x + (px + 1) * r.w / double(kPageWidth), wx + 0.5);
    }
}

TEST(WindowToPage, PointsOnTheBarsAndOutsideClampToTheEdges) {
    const Rect r = pageRectInWindow(1920, 1080, Aspect::Display4x3);
    // Each coordinate is clamped by itself: on the left bar at y 540, x becomes 0 while y is still
    // half of 350, 175.
    struct Case {
        double wx, wy;
        PagePoint expected;
    } cases[] = {
        {0, 0, {0, 0}},
        {100, 540, {0, 175}},  // left bar
        {1919.5, 1079.5, {639, 349}},
        {1800, 540, {639, 175}},  // right bar
        {-50, -50, {0, 0}},
        {5000, 5000, {639, 349}},
        {r.x + r.w - 0.01, r.y + r.h - 0.01, {639, 349}},
        {static_cast<double>(r.x), static_cast<double>(r.y), {0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.wx) + "," + std::to_string(c.wy));
        EXPECT_EQ(windowToPage(c.wx, c.wy, r), c.expected);
    }
}

TEST(IntegerScale, IsTheLargestWholeFactorThatFitsAndAtLeastOne) {
    // The tighter side decides, rounded down: 1919 / 640 is just under 3 and gives 2, and so does
    // 1049 / 350. An empty rect still gives 1.
    struct Case {
        Rect rect;
        int expected;
    } cases[] = {
        {{0, 0, 640, 480}, 1},   {{0, 0, 1280, 960}, 2},  {{240, 0, 1440, 1080}, 2},
        {{0, 0, 1920, 1050}, 3}, {{0, 0, 1919, 1050}, 2}, {{0, 0, 1920, 1049}, 2},
        {{0, 0, 320, 240}, 1},   {{0, 0, 0, 0}, 1},       {{0, 0, 2560, 1920}, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.rect.w) + "x" + std::to_string(c.rect.h));
        EXPECT_EQ(integerScale(c.rect), c.expected);
    }
}

TEST(WindowScale, IsTheRequestedFactorOrTheLargestThatFitsTheDesktop) {
    // A request of 0 asks for the largest factor. The height needs room beyond the page: factor 2
    // at 4:3 is 960 high and passes on 1040 but not on 1000, and 1400 with square pixels does not
    // fit 1440.
    struct Case {
        int requested, usableW, usableH;
        Aspect aspect;
        int expected;
    } cases[] = {
        {0, 1920, 1080, Aspect::Display4x3, 2},  // 960 + title bar fits, 1440 does not
        {0, 1920, 1040, Aspect::Display4x3, 2},   {0, 1920, 1000, Aspect::Display4x3, 1},
        {0, 3840, 2160, Aspect::Display4x3, 4},   {0, 1920, 1080, Aspect::SquarePixels, 2},
        {0, 2560, 1440, Aspect::SquarePixels, 3}, {0, 800, 600, Aspect::Display4x3, 1},
        {0, 320, 200, Aspect::Display4x3, 1},     // never below 1
        {2, 3840, 2160, Aspect::Display4x3, 2},   // what was asked, when it fits
        {16, 1920, 1080, Aspect::Display4x3, 2},  // shrunk to the desktop
        {16, 1024, 768, Aspect::Display4x3, 1},   {3, 1920, 1080, Aspect::SquarePixels, 2},
        {1, 320, 200, Aspect::Display4x3, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.requested) + " on " + std::to_string(c.usableW) + "x" +
                     std::to_string(c.usableH));
        EXPECT_EQ(windowScale(c.requested, c.usableW, c.usableH, c.aspect), c.expected);
    }
}

}  // namespace
}  // namespace brazzel
