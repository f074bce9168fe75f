/*
 * Drives Raster through command strings, shapes, capture and put, pages, the palette and text,
 * then reads back single pixels, the pen or the rendered colours. Operations share state: each
 * drawing step leaves a pen position and colour from which the next may continue, and a viewport
 * shifts the coordinates of drawing but not those of pixel(). Faults go to a Trap, whose handler
 * decides what follows: the fixture's throws Trapped, while a handler that returns lets the work
 * go on.
 */
#include "platform/raster.h"

#include <gtest/gtest.h>

#include "pixel_probes.h"
#include "trap_fixture.h"

namespace brazzel {
namespace {

using test::Trapped;

// The trap comes from a base class because bases are built before members, so it exists when r is
// constructed with it. Each test gets a new fixture, and with it a fresh raster and fault count.
class RasterTest : public ::testing::Test, protected test::CountingTrap {
   protected:
    RasterTest() { r.setMode(); }
    // Takes page coordinates on the current drawing page; a viewport does not shift them.
    int at(int x, int y) const { return r.pixel(r.drawingPage(), x, y); }

    Raster r{trap};
};

struct FrameCase {
    const char* name;
    int startX, startY;  // a plot before the string, or -1
    const char* commands;
    std::vector<test::PixelProbe> probes;
};

// The first case runs up from (247, 209) to y = 139, right to x = 391, then in colour 7 down to y
// = 209 and left to x = 248. Both ends of a line are drawn, so the corner (391, 139) turns from 15
// to 7, while L143 stops one pixel short and leaves (247, 209) at 15.
TEST_F(RasterTest, CommandStringsDrawFramesWithBothEndsAndColourChanges) {
    const FrameCase cases[] = {
        {"raised box",
         -1,
         -1,
         "BM247,209 C15 U70 R144 C7 D70 L143",
         {{247, 209, 15},
          {247, 139, 15},
          {300, 139, 15},
          {390, 139, 15},
          {391, 139, 7},
          {391, 209, 7},
          {248, 209, 7},
          {300, 170, 0},
          {246, 209, 0},
          {392, 139, 0}}},
        {"sunken screen frame",
         -1,
         -1,
         "BM3,346 C7 U343 R633 C15 D343 L633 ",
         {{3, 3, 7},
          {3, 200, 7},
          {300, 3, 7},
          {635, 3, 7},
          {636, 3, 15},
          {636, 200, 15},
          {636, 346, 15},
          {300, 346, 15},
          {3, 346, 15},
          {2, 346, 0},
          {4, 345, 0}}},
        {"menu button from a plotted pen",
         20,
         60,
         "C15 U40 R110 C7 D40 L 109",
         {{20, 60, 15},
          {20, 20, 15},
          {129, 20, 15},
          {130, 20, 7},
          {130, 60, 7},
          {21, 60, 7},
          {75, 40, 0}}},
        {"lower case, tabs and blanks inside numbers",
         -1,
         -1,
         "bm 1 0,10\tc4 r5 d 1 0",
         {{10, 10, 4}, {15, 10, 4}, {15, 20, 4}, {15, 21, 0}, {16, 10, 0}}},
        {"M draws a line unless B came first",
         -1,
         -1,
         "BM0,0 C9 M4,4 BM10,0 M10,3",
         {{0, 0, 9}, {2, 2, 9}, {4, 4, 9}, {10, 0, 9}, {10, 3, 9}, {7, 2, 0}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Clears what the previous case drew, since the probes also expect untouched pixels to be
        // 0.
        r.setMode();
        // Plotting moves the pen, which gives a string without a BM its starting point.
        if (c.startX >= 0) r.plot(c.startX, c.startY);
        r.draw(c.commands);
        test::expectPixels(r, r.drawingPage(), c.probes);
    }
}

// In "M12 D2" the M lacks its second coordinate, so the pen stays at (10, 10) and D2 draws down to
// (10, 12). The probes at (10, 13) and (12, 10) rule out a longer line and a half-done move.
TEST_F(RasterTest, ABadStepOfACommandStringIsReportedOnceAndRetryGoesOnBehindIt) {
    struct Case {
        const char* commands;
        int faults;
        std::vector<test::PixelProbe> probes;
    } cases[] = {
        // Nothing drawn before the bad step is undone, and the pen stays where it was.
        {"BM10,10 C4 R5 X R3", 1, {{10, 10, 4}, {15, 10, 4}, {18, 10, 4}, {19, 10, 0}}},
        {"BM10,10 C4 R5 C R3", 1, {{15, 10, 4}, {18, 10, 4}, {19, 10, 0}}},
        {"BM10,10 C4 R5 C-3 R3", 1, {{18, 10, 4}, {19, 10, 0}}},
        {"BM10,10 C4 M12 D2", 1, {{10, 10, 4}, {10, 12, 4}, {10, 13, 0}, {12, 10, 0}}},
        // A blind move stays blind across the bad step.
        {"C9 BQ M20,20 R2", 1, {{0, 0, 0}, {10, 10, 0}, {19, 19, 0}, {22, 20, 9}}},
        {"BM5,5 C2 ?? R1", 2, {{5, 5, 2}, {6, 5, 2}}},
    };
    // Retry: the handler returns. Each bad step is one report, and the string never hangs.
    Trap retrying;
    // A second raster with its own trap is needed because the fixture's handler throws and would
    // end the string at the first bad step.
    Raster s{retrying};
    int reports = 0;
    retrying.install([&](const std::string&) { ++reports; });
    for (const Case& c : cases) {
        SCOPED_TRACE(c.commands);
        s.setMode();
        reports = 0;
        s.draw(c.commands);
        EXPECT_EQ(reports, c.faults);
        test::expectPixels(s, 0, c.probes);
    }
    // The end step: the handler throws, and the string stops at the bad step.
    EXPECT_THROW(r.draw("BM10,10 C4 R5 X R3"), Trapped);
    EXPECT_EQ(faults, 1);
    EXPECT_EQ(at(15, 10), 4);
    // R5 had already reached x = 15; R3 would have continued to 18, so a blank 16 shows that
    // nothing ran after the throw.
    EXPECT_EQ(at(16, 10), 0);
}

TEST_F(RasterTest, PenFollowsEveryOperationAndColoursAboveFifteenAreFifteen) {
    r.draw("BM247,209 C15 U70 R144 C7 D70 L143");
    EXPECT_EQ(r.pen().x, 248);
    EXPECT_EQ(r.pen().y, 209);
    EXPECT_EQ(r.pen().colour, 7);
    // Colour 40 is cut to 15, and the pen ends at the second corner given, (20, 15).
    r.fillBox(10, 10, 20, 15, 40);
    EXPECT_EQ(at(10, 10), 15);
    EXPECT_EQ(at(20, 15), 15);
    EXPECT_EQ(at(21, 15), 0);
    EXPECT_EQ(r.pen().x, 20);
    EXPECT_EQ(r.pen().y, 15);
    r.draw("R2");  // continues from the fill's corner in its colour
    EXPECT_EQ(at(22, 15), 15);
    r.circle(100, 100, 10, 3);
    EXPECT_EQ(r.pen().x, 100);
    EXPECT_EQ(r.pen().y, 100);
    EXPECT_EQ(r.pen().colour, 3);
}

TEST_F(RasterTest, OutlineBoxRoundsHalvesToEven) {
    r.outlineBox(0.5f, 2.5f, 10.5f, 20.5f, 9);  // -> (0, 2)-(10, 20)
    EXPECT_EQ(at(0, 2), 9);
    EXPECT_EQ(at(10, 20), 9);
    EXPECT_EQ(at(11, 20), 0);
    EXPECT_EQ(at(5, 2), 9);
    EXPECT_EQ(at(5, 3), 0);
    r.setMode();
    // The first box alone would also pass if fractions were simply dropped. Here 1.5 must become 2
    // and 3.5 become 4, which dropping them would not give.
    r.outlineBox(1.5f, 1.5f, 3.5f, 3.5f, 9);  // -> (2, 2)-(4, 4)
    EXPECT_EQ(at(2, 2), 9);
    EXPECT_EQ(at(1, 1), 0);
    EXPECT_EQ(at(4, 4), 9);
    EXPECT_EQ(at(3, 3), 0);
}

TEST_F(RasterTest, CircleHasTheMonitorsAspect) {
    r.circle(320, 175, 100, 4);
    // Horizontal radius 100, vertical 100 x 187 / 256 = 73.05 -> 73.
    EXPECT_EQ(at(420, 175), 4);
    EXPECT_EQ(at(220, 175), 4);
    EXPECT_EQ(at(320, 102), 4);
    EXPECT_EQ(at(320, 248), 4);
    EXPECT_EQ(at(320, 101), 0);
    EXPECT_EQ(at(421, 175), 0);
    EXPECT_EQ(at(320, 175), 0);
    // Radius 0 is valid and draws the centre alone; a larger circle leaves its centre empty, as
    // checked just before.
    r.circle(50, 50, 0, 6);
    EXPECT_EQ(at(50, 50), 6);
}

TEST_F(RasterTest, CaptureAndDrawBackWithCopyOrAnd) {
    // Two pixels 0101 and 1100 captured, put over a background of 1010.
    r.plot(0, 0, 5);
    r.plot(1, 0, 12);
    // captureWords counts 16-bit words, header included. The first two words of a store hold the
    // width and height in pixels.
    std::vector<int16_t> store(static_cast<size_t>(captureWords(2, 1)));
    r.capture(0, 0, 1, 0, store);
    EXPECT_EQ(store[0], 2);
    EXPECT_EQ(store[1], 1);
    struct Case {
        PutMode mode;
        int first, second;
    };
    // Or gives 0101 | 1010 = 15 and 1100 | 1010 = 14; And gives 0 and 1000 = 8.
    for (auto [mode, first, second] :
         {Case{PutMode::Copy, 5, 12}, Case{PutMode::Or, 15, 14}, Case{PutMode::And, 0, 8}}) {
        // Each put alters the background, so it is laid down again before the next mode.
        r.fillBox(100, 100, 101, 100, 10);
        r.put(100, 100, store, mode);
        EXPECT_EQ(at(100, 100), first);
        EXPECT_EQ(at(101, 100), second);
    }
}

// A width of 37 leaves the last byte of each plane row partly used. Because 7 is odd, x * 7 + y
// runs through all 16 attributes in any 16 neighbouring columns.
TEST_F(RasterTest, CaptureRoundTripsEveryAttributeAtOddWidths) {
    for (int x = 0; x < 37; ++x)
        for (int y = 0; y < 3; ++y) r.plot(x, y, (x * 7 + y) % 16);
    std::vector<int16_t> store(static_cast<size_t>(captureWords(37, 3)));
    r.capture(0, 0, 36, 2, store);
    r.put(200, 200, store, PutMode::Copy);
    for (int x = 0; x < 37; ++x)
        for (int y = 0; y < 3; ++y) ASSERT_EQ(at(200 + x, 200 + y), (x * 7 + y) % 16);
    // The first column right of the picture stays blank although the stored rows are padded to
    // whole bytes.
    EXPECT_EQ(at(237, 200), 0);
}

TEST_F(RasterTest, CaptureKeepsThePlanesOfEachRowAsTheEgaDoes) {
    // Attributes 0..9 in a row of 10: per plane two bytes, the leftmost pixel in bit 7.
    for (int x = 0; x < 10; ++x) r.plot(x, 0, x);
    std::vector<int16_t> store(static_cast<size_t>(captureWords(10, 1)));
    r.capture(0, 0, 9, 0, store);
    // Skips the width and height words, 4 bytes, to reach the planes.
    const auto* bytes = reinterpret_cast<const uint8_t*>(store.data()) + 4;
    // Lowest plane first, two bytes each. Columns 1, 3, 5 and 7 have bit 0 set, giving 0x55, and
    // column 9 gives 0x40 in the next byte. Only attributes 8 and 9 have bit 3, so the last plane
    // is 0x00, 0xC0.
    EXPECT_EQ(std::vector<int>(bytes, bytes + 8),
              (std::vector<int>{0x55, 0x40, 0x33, 0x00, 0x0F, 0x00, 0x00, 0xC0}));

    // Bits beyond the width in the last byte of a plane draw nothing.
    std::vector<int16_t> three(static_cast<size_t>(captureWords(3, 1)), -1);
    // The store was filled with -1, so every plane bit is set and only this header limits the
    // picture to 3 x 1.
    three[0] = 3;
    three[1] = 1;
    r.fillBox(50, 50, 60, 50, 2);
    r.put(50, 50, three, PutMode::Copy);
    EXPECT_EQ(at(52, 50), 15);
    EXPECT_EQ(at(53, 50), 2);
}

// By the layout checked above, 51 x 71 takes 7 bytes in each of 4 planes for 71 rows, plus the
// 4-byte header: 1992 bytes, or 996 words of the 999 reserved.
TEST_F(RasterTest, StoreSizesOfTheGameFit) {
    struct Size {
        int w, h, reserved;
    };
    for (auto [w, h, reserved] :
         {Size{50, 70, 999}, Size{51, 71, 999}, Size{30, 25, 205}, Size{31, 25, 205},
          Size{19, 15, 95}, Size{250, 122, 7813}, Size{16, 21, 89}, Size{353, 71, 9856}})
        EXPECT_LE(captureWords(w, h), reserved) << w << " x " << h;
}

TEST_F(RasterTest, DrawingBackOutsideTheClipAndNegativeRadiiAreErrors) {
    std::vector<int16_t> store(static_cast<size_t>(captureWords(30, 25)));
    r.capture(0, 0, 29, 24, store);
    // The picture is 30 x 25, so x = 611 would end at 640, one past the last column, and y = 326
    // at 350. Unlike a fill, put does not clip but faults; 610 and 325 are the last positions that
    // fit.
    EXPECT_THROW(r.put(611, 0, store, PutMode::Copy), Trapped);
    EXPECT_THROW(r.put(0, 326, store, PutMode::Or), Trapped);
    EXPECT_THROW(r.put(-1, 0, store, PutMode::And), Trapped);
    EXPECT_NO_THROW(r.put(610, 325, store, PutMode::Copy));
    EXPECT_THROW(r.circle(10, 10, -1, 4), Trapped);
    std::vector<int16_t> small(10);
    // Ten words cannot hold the picture, and capture reports that instead of writing past the
    // store.
    EXPECT_THROW(r.capture(0, 0, 29, 24, small), Trapped);
    r.setViewport(4, 56, 634, 346);
    EXPECT_NO_THROW(r.put(601, 266, store, PutMode::Copy));  // up to (634, 346): inside
    // The viewport is 631 x 291 and put counts from its corner: 602 + 29 = 631 is one column too
    // far, and 267 + 24 = 291 one row.
    EXPECT_THROW(r.put(602, 0, store, PutMode::Copy), Trapped);
    EXPECT_THROW(r.put(0, 267, store, PutMode::Copy), Trapped);
}

TEST_F(RasterTest, ViewportClipsAndMovesTheOrigin) {
    r.setViewport(4, 56, 634, 346);
    r.plot(0, 0, 9);
    EXPECT_EQ(r.pixel(0, 4, 56), 9);
    // readPixel counts from the viewport's corner, while pixel takes page coordinates, so (0, 0)
    // here and (4, 56) there are the same point. Outside the viewport readPixel answers -1.
    EXPECT_EQ(r.readPixel(0, 0), 9);
    EXPECT_EQ(r.readPixel(-1, 0), -1);
    EXPECT_EQ(r.readPixel(631, 0), -1);
    r.fillBox(-10, -10, 1000, 1000, 3);  // clipped, not an error
    EXPECT_EQ(r.pixel(0, 3, 56), 0);
    EXPECT_EQ(r.pixel(0, 4, 55), 0);
    EXPECT_EQ(r.pixel(0, 634, 346), 3);
    EXPECT_EQ(r.pixel(0, 635, 346), 0);
    EXPECT_EQ(r.pixel(0, 634, 347), 0);
    r.circle(320, 145, 310, 11);  // the explosion's largest ring stays inside
    // The ring reaches 320 + 310 = 630, which is page column 634, the viewport's last.
    EXPECT_EQ(r.pixel(0, 635, 201), 0);
    r.resetViewport();
    r.plot(0, 0, 9);
    EXPECT_EQ(r.pixel(0, 0, 0), 9);
    // Clipped drawing and reads outside the viewport are ordinary use and report nothing.
    EXPECT_EQ(faults, 0);
}

TEST_F(RasterTest, PagesAreSeparateAndCopyable) {
    // The first argument is the drawing page, the second the visible one; copyPage takes the
    // source first.
    r.setPages(1, 0);
    r.plot(5, 5, 12);
    EXPECT_EQ(r.pixel(1, 5, 5), 12);
    EXPECT_EQ(r.pixel(0, 5, 5), 0);
    r.copyPage(1, 0);
    EXPECT_EQ(r.pixel(0, 5, 5), 12);
    std::vector<uint32_t> rgb = r.render();  // visible page 0, attribute 12 = value 60
    EXPECT_EQ(rgb[5 * kPageWidth + 5], colourValueToRgb(60));
}

// A screen that borrows the machine hands the game's back exactly: pages, palette, drawing and
// visible page, viewport and pen; and the whole of it counts as changed,
// so that the window shows it again.
TEST_F(RasterTest, ACopyTakesEverythingThatDrawingChangesAndIsShownWhole) {
    r.setPages(1, 1);
    r.setPalette(3, 42);
    r.setViewport(4, 56, 634, 346);
    r.plot(10, 20, 7);
    r.setTextColour(11);
    r.locate(5, 9);
    Raster saved(trap);
    saved.copyFrom(r);

    // Everything saved is now overwritten, so the checks below can pass only through copyFrom.
    r.setMode();
    r.fillBox(0, 0, 639, 349, 5);
    r.setTextColour(2);
    r.locate(1, 1);
    // Changes made so far are collected before the count is read, so that the rise checked below
    // belongs to copyFrom.
    r.takeChanges();
    const uint64_t whole = r.wholeChangeCount();
    r.copyFrom(saved);
    EXPECT_GT(r.wholeChangeCount(), whole);
    EXPECT_EQ(r.drawingPage(), 1);
    EXPECT_EQ(r.visiblePage(), 1);
    EXPECT_EQ(r.palette(3), 42);
    // Plotted at (10, 20) in a viewport starting at (4, 56), hence (14, 76) on the page.
    EXPECT_EQ(r.pixel(1, 14, 76), 7);
    EXPECT_EQ(r.pixel(0, 14, 76), 0);
    EXPECT_EQ(r.readPixel(10, 20), 7) << "the viewport's origin";
    EXPECT_EQ(r.pen().x, 10);
    // Compares the picture with that of a further copy, so copying must also preserve whatever
    // render depends on.
    EXPECT_EQ(r.render(), [&] {
        Raster again(trap);
        again.copyFrom(r);
        return again.render();
    }());
    EXPECT_EQ(faults, 0);
}

// Row y holds y in even columns and (x / 2 + y) % 16 in odd ones, which passes through all 16
// values by x = 31. Over 16 rows each attribute thus stands next to each other one, and column 32
// closes the last pair.
TEST_F(RasterTest, RenderShowsEveryAttributeThroughThePaletteOfTheMoment) {
    // Every attribute beside every other, at even and at odd columns.
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 33; ++x) r.plot(x, y, x % 2 == 0 ? y : (x / 2 + y) % 16);
    for (int round = 0; round < 2; ++round) {
        if (round == 1) {
            r.setPalette(3, 36);  // a palette change between two renders shows at once
            r.setPalette(12, 0);
        }
        std::vector<uint32_t> rgb = r.render();
        for (int y = 0; y < 16; ++y)
            for (int x = 0; x < 33; ++x)
                ASSERT_EQ(rgb[y * kPageWidth + x], colourValueToRgb(r.palette(at(x, y))))
                    << x << ", " << y << " after " << round << " changes";
    }
    r.pixelRef(0, 40, 0) = 0x13;  // only the attribute's four bits count
    EXPECT_EQ(r.render()[40], colourValueToRgb(r.palette(3)));

    // Areas of odd corners and widths, narrower and wider than the steps rows are rendered
    // in: their pixels, and nothing beside them.
    for (const int x2 : {9, 41}) {
        // The filler is not a colour the palette can yield, so a pixel written outside the area
        // cannot go unnoticed.
        std::vector<uint32_t> rgb(kPageWidth * kPageHeight, 0x123456);
        // Both corners belong to the area: x2 = 9 makes it 7 pixels wide and x2 = 41 makes it 39,
        // on rows 1 and 2.
        r.render(PageArea{3, 1, x2, 2}, rgb);
        for (int y = 0; y < 4; ++y)
            for (int x = 0; x < 48; ++x)
                ASSERT_EQ(rgb[y * kPageWidth + x], x >= 3 && x <= x2 && y >= 1 && y <= 2
                                                       ? colourValueToRgb(r.palette(at(x, y)))
                                                       : 0x123456u)
                    << x << ", " << y << " in an area to " << x2;
    }
}

// Bits 1, 2 and 4 add 0xAA to blue, green and red; bits 8, 16 and 32 add 0x55 in the same order.
// So 20 = 4 + 16 is 0xAA5500, and 58 = 32 + 16 + 8 + 2 is 0x55FF55.
TEST(ColourValues, BitsAreTwoThirdsAndOneThirdIntensities) {
    struct Case {
        int value;
        uint32_t rgb;
    };
    for (auto [value, rgb] :
         {Case{0, 0x000000}, Case{1, 0x0000AA}, Case{4, 0xAA0000}, Case{20, 0xAA5500},
          Case{7, 0xAAAAAA}, Case{56, 0x555555}, Case{36, 0xFF0000}, Case{58, 0x55FF55},
          Case{54, 0xFFFF00}, Case{9, 0x0000FF}, Case{11, 0x00AAFF}, Case{63, 0xFFFFFF}})
        EXPECT_EQ(colourValueToRgb(value), rgb) << value;
}

TEST_F(RasterTest, GraphicsTextCellsDrawTheForegroundOnAttributeZero) {
    r.fillBox(0, 0, 639, 349, 8);
    r.setTextColour(2);
    // Rows and columns count from 1, so the pixel corner is (15 - 1) * 8 = 112 and (10 - 1) * 14 =
    // 126.
    r.locate(10, 15);
    r.writeLine("W\x84");  // row 10 = y 126..139, column 15 = x 112..119
    for (int row = 0; row < kCellHeight; ++row)
        for (int c = 0; c < kCellWidth; ++c) {
            // Bit 7 of a font byte is the leftmost pixel of the cell. Unset bits must be 0, not
            // the 8 of the fill, because a cell is drawn with its background.
            bool on = kTextFont['W'][row] & (0x80 >> c);
            ASSERT_EQ(at(112 + c, 126 + row), on ? 2 : 0);
            bool umlaut = kTextFont[0x84][row] & (0x80 >> c);
            ASSERT_EQ(at(120 + c, 126 + row), umlaut ? 2 : 0);
        }
    // Left of, right of and below the two cells the fill is untouched.
    EXPECT_EQ(at(111, 126), 8);
    EXPECT_EQ(at(128, 126), 8);
    EXPECT_EQ(at(112, 140), 8);
}

TEST_F(RasterTest, TextModeShowsCellsInTheirColours) {
    r.setTextMode();
    r.setTextColour(4, 8);
    r.locate(10, 30);
    r.writeLine("!");
    EXPECT_EQ(r.textCell(10, 30).ch, '!');
    // The foreground sits in the low four bits and the background in the high four: 4 + 8 * 16 =
    // 132.
    EXPECT_EQ(r.textCell(10, 30).attribute, 4 | 8 << 4);
    std::vector<uint32_t> rgb = r.render();
    // The cell's background is dark grey, its glyph dark red.
    int x0 = 29 * kCellWidth, y0 = 9 * kCellHeight;
    bool sawRed = false;
    for (int y = y0; y < y0 + kCellHeight; ++y)
        for (int x = x0; x < x0 + kCellWidth; ++x) {
            uint32_t c = rgb[y * kPageWidth + x];
            ASSERT_TRUE(c == 0x555555 || c == 0xAA0000);
            sawRed |= c == 0xAA0000;
        }
    // A cell showing only its background would pass the colour check in the loop, so at least one
    // glyph pixel must be seen.
    EXPECT_TRUE(sawRed);
}

}  // namespace
}  // namespace brazzel
