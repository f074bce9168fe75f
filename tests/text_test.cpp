// The block-letter renderer and the glyph table it reads from the font sheet.
#include "ui/text.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "glyph_fixture.h"
#include "harness.h"

namespace brazzel {
namespace {

using test::kBig;
using test::kSmall;

constexpr int kUntouched = 5;  // what the page holds before a text is drawn
constexpr int kMain = 1, kShade = 2;

class TextTest : public ::testing::Test {
   protected:
    void SetUp() override {
        Program& p = h.program();
        test::fillTestGlyphs(p.glyphs);
        for (int page : {0, 1}) {
            p.screen.setPages(page, page);
            p.screen.fillBox(0, 0, 639, 349, kUntouched);
        }
    }
    Program& p() { return *h.p; }
    const Raster& s() { return h.p->screen; }
    std::vector<uint8_t> page(int n) {
        std::vector<uint8_t> out;
        for (int y = 0; y < kPageHeight; ++y)
            for (int x = 0; x < kPageWidth; ++x) out.push_back(s().pixel(n, x, y));
        return out;
    }
    test::Harness h;
};

TEST_F(TextTest, GlyphTableComesFromTheSheetOnTheDrawingPage) {
    Raster& screen = p().screen;
    screen.setPages(0, 0);
    screen.fillBox(0, 0, 639, 349, 13);  // page 0 must not be read
    screen.setPages(1, 0);
    for (int y = 56; y <= 61; ++y)
        for (int x = 5; x <= 249; ++x) screen.plot(x, y, (x * 7 + y * 3) % 16);
    p().glyphs = {};
    readGlyphTable(p());
    for (int g : {0, 1, 25, 40}) {
        for (int k = 0; k < 30; ++k) {
            int x = 6 * g + 5 + k % 5, y = 56 + k / 5;  // row by row, left to right
            EXPECT_EQ(p().glyphs[g][k], (x * 7 + y * 3) % 16) << "glyph " << g << " value " << k;
        }
        EXPECT_EQ(p().glyphs[g][30], 0);  // the spare room stays unused
    }
}

// Each glyph pixel becomes a square of the main, shade or background colour; any other value
// leaves the screen as it was.
TEST_F(TextTest, GlyphValuesPaintSquaresInBothSizes) {
    const int values[30] = {15, 7, 0, 3, 15, 7,  14, 0, 0,  15, 1, 15, 15, 7,  9,
                            0,  0, 8, 7, 7,  15, 7,  0, 12, 2,  4, 5,  6,  10, 11};
    for (int k = 0; k < 30; ++k) p().glyphs['K' - 'A'][k] = static_cast<int16_t>(values[k]);
    struct Case {
        const char* text;
        int side;
    };
    for (Case c : {Case{"K", kBig}, Case{"#K", kSmall}}) {
        SCOPED_TRACE(c.text);
        p().screen.fillBox(0, 0, 639, 349, kUntouched);
        draw(p(), c.text, 100, 40, {kMain, kShade});
        for (int k = 0; k < 30; ++k) {
            int v = values[k];
            int want = v == 15 ? kMain : v == 7 ? kShade : v == 0 ? 8 : kUntouched;
            for (int dy = 0; dy < c.side; ++dy)
                for (int dx = 0; dx < c.side; ++dx)
                    EXPECT_EQ(s().pixel(1, 100 + c.side * (k % 5) + dx, 40 + c.side * (k / 5) + dy),
                              want)
                        << "value " << k;
        }
        EXPECT_EQ(s().pixel(1, 100 + 5 * c.side, 40), kUntouched);  // the gap column
        EXPECT_EQ(s().pixel(1, 100, 40 + 6 * c.side), kUntouched);
    }
}

TEST_F(TextTest, DrawsOnTheDrawingPageAndLeavesThePagesAlone) {
    p().screen.setPages(1, 0);
    std::vector<uint8_t> before = page(0);
    draw(p(), "PAGE 1", 10, 10, {kMain, kShade});
    EXPECT_EQ(test::readLine(s(), 1, 10, 10, 6, kBig, kMain, kShade), "PAGE 1");
    EXPECT_EQ(page(0), before);
    EXPECT_EQ(s().drawingPage(), 1);
    EXPECT_EQ(s().visiblePage(), 0);
}

TEST_F(TextTest, LowerCaseDrawsTheSameCapitals) {
    p().screen.setPages(0, 0);
    draw(p(), "Brazzel 2000, hallo!", 20, 100, {kMain, kShade});
    draw(p(), "#ende-gut", 20, 200, {kMain, kShade});
    p().screen.setPages(1, 1);
    draw(p(), "BRAZZEL 2000, HALLO!", 20, 100, {kMain, kShade});
    draw(p(), "#ENDE-GUT", 20, 200, {kMain, kShade});
    EXPECT_EQ(page(0), page(1));
    EXPECT_EQ(test::readLine(s(), 0, 20, 100, 20, kBig, kMain, kShade), "BRAZZEL 2000, HALLO!");
    EXPECT_EQ(test::readLine(s(), 0, 20, 200, 8, kSmall, kMain, kShade), "ENDE-GUT");
}

// Every byte without a glyph, umlauts and a "#" after the first byte included, clears exactly
// one cell to the background.
TEST_F(TextTest, BytesWithoutAGlyphClearTheirCell) {
    for (std::string byte : {" ", "#", ":", "\x84", "\x99", "\xE1", "+", "\x01"}) {
        for (int side : {kBig, kSmall}) {
            SCOPED_TRACE(testing::Message()
                         << "byte " << int(uint8_t(byte[0])) << " side " << side);
            p().screen.fillBox(0, 0, 639, 349, kUntouched);
            draw(p(), (side == kSmall ? "#A" : "A") + byte + "B", 50, 60, {kMain, kShade});
            int x = 50 + 6 * side;
            for (int y = 60 - 1; y <= 60 + 6 * side; ++y)
                for (int dx = -1; dx <= 5 * side; ++dx) {
                    bool inside = y >= 60 && y < 60 + 6 * side && dx >= 0 && dx < 5 * side;
                    ASSERT_EQ(s().pixel(1, x + dx, y), inside ? 8 : kUntouched)
                        << "at " << x + dx << "," << y;
                }
            EXPECT_EQ(test::readLine(s(), 1, 50, 60, 3, side, kMain, kShade), "A B");
        }
    }
}

TEST_F(TextTest, EmptyTextOrALoneHashDrawsNothing) {
    std::vector<uint8_t> before = page(1);
    draw(p(), "", 10, 10, {kMain, kShade});
    draw(p(), "#", 10, 10, {kMain, kShade});
    EXPECT_EQ(page(1), before);
}

// The wrap test follows every character, so no character is split between lines.
TEST_F(TextTest, LinesWrapWhenTheNextCharacterWouldNotFit) {
    struct Case {
        bool small;
        int length;
        int x;
        int perLine;  // characters on each line
    };
    const Case cases[] = {
        {false, 55, 10, 52},   // the 52nd ends at x 634, the last 3 go 16 lower
        {true, 100, 30, 100},  // exactly fits; the wrap after the last draws nothing
        {true, 101, 30, 100},
        {false, 3, 630, 1},  // starts beyond the frame, then stays at x 630 a line lower
        {false, 52, 12, 51},
        {false, 53, 11, 52},   // x 623 after the 51st is still on the line
        {true, 101, 29, 101},  // and x 629 in the small font
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.length << " at " << c.x);
        p().screen.fillBox(0, 0, 639, 349, kUntouched);
        std::string text;
        for (int i = 0; i < c.length; ++i) text += test::kGlyphChars[i % 41];
        draw(p(), (c.small ? "#" : "") + text, c.x, 100, {kMain, kShade});
        const int side = c.small ? kSmall : kBig;
        const int advance = c.small ? 6 : 12, lineAdvance = c.small ? 6 : 16;
        for (int i = 0; i < c.length; ++i) {
            int x = c.x + advance * (i % c.perLine), y = 100 + lineAdvance * (i / c.perLine);
            EXPECT_EQ(test::readCell(s(), 1, x, y, side, kMain, kShade), text[i]) << "char " << i;
        }
        // Nothing beyond the last character and nothing on the line after the last one.
        int lines = (c.length + c.perLine - 1) / c.perLine;
        int lastX = c.x + advance * ((c.length - 1) % c.perLine) + 5 * side;
        int lastY = 100 + lineAdvance * (lines - 1);
        if (lastX < kPageWidth) {
            EXPECT_EQ(s().pixel(1, lastX, lastY), kUntouched);
        }
        for (int x = 0; x < kPageWidth; ++x) {
            ASSERT_EQ(s().pixel(1, x, lastY + lineAdvance), kUntouched) << x;
        }
    }
}

// A text drawn over a longer one replaces the cells it covers and leaves the tail.
TEST_F(TextTest, ShorterTextOverALongerOneLeavesTheTail) {
    draw(p(), "HISCORE 1234", 40, 40, {kMain, kShade});
    draw(p(), "ab  ", 40, 40, {11, 14});
    EXPECT_EQ(test::readLine(s(), 1, 40, 40, 4, kBig, 11, 14), "AB  ");
    EXPECT_EQ(test::readLine(s(), 1, 88, 40, 8, kBig, kMain, kShade), "ORE 1234");
}

}  // namespace
}  // namespace brazzel
