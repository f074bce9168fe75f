/*
 * Runs promptField on a headless machine in the three ways its second argument selects: 1 draws a
 * progress block and pauses, 2 waits the seconds given in the third argument, and a larger number
 * collects that many characters of text at most. Keys come from the buffer beforehand, from a
 * harness script, or from callbacks that fire while promptField is running. Results are then read
 * from the screen, the returned text, the clock and the keys that remain.
 */
#include "ui/prompt.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "harness.h"
#include "pixel_probes.h"
#include "ui/text.h"

namespace brazzel {
namespace {

std::vector<DosKey> typed(std::string_view text) {
    std::vector<DosKey> out;
    for (char c : text) out.push_back(keys::character(c));
    return out;
}

// The left operand arrives by value, so it can grow and be returned while the caller's list stays
// as it was.
std::vector<DosKey> operator+(std::vector<DosKey> a, const std::vector<DosKey>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// Every glyph a different pattern of letter body and background, so that texts differ on
// the screen wherever their characters do.
void distinctGlyphs(Program& p) {
    // The pattern repeats the six low bits of g + 1, which runs from 1 to 41 and so fits: no two
    // glyphs are alike and none is blank. For g = 4 the value is 5, binary 101, which lights k =
    // 0, 2, 6, 8 and so on.
    for (int g = 0; g < 41; ++g)
        for (int k = 0; k < 30; ++k) p.glyphs[g][k] = ((g + 1) >> (k % 6) & 1) ? 15 : 0;
}

// True when the screen shows `text` at (x, y) as a field draws it: drawing it there again
// changes no pixel.
bool shows(Program& p, std::string_view text, int x, int y) {
    const int w = 12 * static_cast<int>(text.size()), h = 12;
    std::vector<uint8_t> before;
    for (int r = 0; r < h; ++r)
        for (int c = 0; c < w; ++c) before.push_back(p.screen.pixel(0, x + c, y + r));
    // This drawing is not undone: after a false result the screen holds `text` instead of what was
    // there. The two colours must be those of the field, or equal text would still differ.
    draw(p, text, x, y, {4, 12});
    for (int r = 0; r < h; ++r)
        for (int c = 0; c < w; ++c)
            if (p.screen.pixel(0, x + c, y + r) != before[r * w + c]) return false;
    return true;
}

// Seconds between two clock readings after rounding both to ticks. A smaller end means that
// midnight passed, so a day is added; equal readings give 0, not a day. Valid for spans shorter
// than a day.
float clockDifference(double from, double to) {
    float a = quantiseToTicks(from), b = quantiseToTicks(to);
    if (b < a) b += static_cast<float>(kSecondsPerDay);
    return b - a;
}

TEST(ProgressBlock, DrawsOnTheVisiblePageWithItsEdgeAndPausesKeepingTheKeys) {
    test::Harness h;
    Program& p = h.program();
    p.screen.setPages(1, 0);  // as a bitmap load leaves it
    p.machine.keys().push(keys::character('x'));
    const double start = p.machine.now();
    std::string unused;
    promptField(p, 1, 249, 0, unused);

    EXPECT_EQ(p.screen.drawingPage(), 0);
    EXPECT_EQ(p.screen.visiblePage(), 0);
    // The body in colour 4 reaches (269, 192); colour 12 takes columns 270 to 272 and rows 193 and
    // 194. The last four probes lie one pixel outside the left, right, top and bottom sides.
    const std::vector<test::PixelProbe> probes = {
        {249, 170, 4},  {269, 192, 4},  {270, 170, 12}, {272, 170, 12},
        {272, 194, 12}, {249, 193, 12}, {249, 194, 12}, {269, 193, 12},
        {248, 170, 0},  {273, 180, 0},  {249, 169, 0},  {249, 195, 0},
    };
    test::expectPixels(p.screen, 0, probes);
    // Page 1 was the drawing page on entry, so a block drawn before the pages were switched would
    // show up here.
    EXPECT_EQ(p.screen.pixel(1, 249, 170), 0);
    EXPECT_GE(clockDifference(start, p.machine.now()), 0.2f);
    EXPECT_LT(h.machine->elapsed(), 0.2 + 2 * kTickSeconds);
    EXPECT_EQ(p.machine.keys().size(), 1);
}

TEST(TimedWait, AKeyWaitingBeforehandIsFlushedAndTheWaitEndsStrictlyAfterItsSeconds) {
    test::Harness h;
    Program& p = h.program();
    p.machine.keys().push(keys::character('x'));
    p.machine.keys().push(keys::function(5));
    const double start = p.machine.now();
    std::string unused;
    promptField(p, 2, 1, 0, unused);
    // If either key pushed beforehand survived the flush, it would end the wait at once and this
    // would fail.
    EXPECT_GT(clockDifference(start, p.machine.now()), 1.0f);
    EXPECT_LT(h.machine->elapsed(), 1.0 + 2 * kTickSeconds);
    EXPECT_TRUE(p.machine.keys().empty());
}

TEST(TimedWait, AKeyEndsItAtOnceAndIsConsumed) {
    test::Harness h("wait 0.5\nkey ENTER\nkey a\n");
    Program& p = h.program();
    std::string unused;
    promptField(p, 2, 10, 0, unused);
    EXPECT_NEAR(h.machine->elapsed(), 0.5, 0.01);
    // ENTER alone was taken by the wait, so the next key read is the one behind it.
    EXPECT_EQ(p.machine.readKey(), "a");
}

TEST(Waits, EndAsOnAnyOtherDayWhenMidnightFallsInside) {
    const struct {
        const char* name;
        int mode, seconds;
        double startTime, expected;
    } cases[] = {
        {"progress block", 1, 0, kSecondsPerDay - 0.1, 0.2},
        {"timed wait of one second", 2, 1, kSecondsPerDay - 0.5, 1.0},
        {"timed wait of three seconds", 2, 3, kSecondsPerDay - 0.02, 3.0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Midnight falls 0.1, 0.5 or 0.02 seconds into the wait. The clock then starts again near
        // 0, so a plain comparison with start plus seconds would not end the wait on time.
        HeadlessOptions options;
        options.startTime = c.startTime;
        test::Harness h("", options);
        Program& p = h.program();
        std::string unused;
        // The third argument is the block's x position in mode 1 but the number of seconds in mode
        // 2.
        promptField(p, c.mode, c.mode == 1 ? 249 : c.seconds, 0, unused);
        EXPECT_GT(h.machine->elapsed(), c.expected - kTickSeconds);
        EXPECT_LT(h.machine->elapsed(), c.expected + 2 * kTickSeconds);
    }
}

struct FieldCase {
    const char* name;
    // The length also decides which characters count: 3 takes digits, 8 adds letters, and 15 adds
    // the blank, some punctuation and spelt-out umlauts.
    int length;
    std::vector<DosKey> keys;
    std::string text;
    int keysLeft = 0;  // keys after the one that ended the field
};

TEST(TextField, TakesEachKeyByTheFieldsLengthAndEndsByEnterEscapeOrWhenFull) {
    // Extended keys count by their scan code read as a character: F5 is 0x3F, a question mark, and
    // up arrow is 0x48, an H. The field's length then decides whether that character is taken.
    const DosKey f5 = keys::function(5), up = keys::extended(keys::kScanUp);
    const FieldCase cases[] = {
        {"a third digit ends a 3-field", 3, typed("a!. 12") + typed("34"), "123", 1},
        {"no letters in a 3-field", 3, typed("Zz?H1\r"), "1"},
        {"letters and digits in an 8-field, no blank, no dot", 8, typed("tank 1.!,-?\r"), "TANK1"},
        {"a name in lower case with a blank", 15, typed("hans wurst\r"), "HANS WURST"},
        {"punctuation in a 15-field", 15, typed("a!,-.?\r"), "A!,-.?"},
        {"ENTER and backspace on an empty field do nothing", 8, typed("\r\bab\bc\r"), "AC"},
        {"ESC clears the text", 15, typed("abc\x1b") + typed("d"), "", 1},
        {"ESC on an empty field", 3, typed("\x1b"), ""},
        {"a full 15-field ends without ENTER", 15, typed("abcdefghijklmnopq"), "ABCDEFGHIJKLMNO",
         2},
        {"F5 gives a question mark in a 15-field", 15, std::vector{f5} + typed("\r"), "?"},
        {"F5 is nothing in an 8-field", 8, std::vector{f5} + typed("x\r"), "X"},
        {"up arrow gives an H where letters go", 8, std::vector{up} + typed("\r"), "H"},
        {"up arrow is nothing in a 3-field", 3, std::vector{up} + typed("7\r"), "7"},
        {"F1's scan code is no character the field takes", 15,
         std::vector{keys::function(1)} + typed("\ra\r"), "A"},
        {"a zero byte and other bytes are nothing", 15,
         std::vector{keys::character('\0'), keys::character('\xF8'), keys::character('\t')} +
             typed("\r9\r"),
         "9"},
        // Code page 437: \x81 u, \x84 a, \x94 o, \xE1 sharp s; \x8E A, \x99 O, \x9A U.
        {"umlauts and sharp s spelt out in a name", 15, typed("M\x81ller Gro\xE1\r"),
         "MUELLER GROSS"},
        {"capital umlauts too", 15, typed("\x8E\x99\x9A\x84\x94\r"), "AEOEUEAEOE"},
        {"an umlaut takes only the room that is left", 15, typed("abcdefghijklmn\x9A") + typed("x"),
         "ABCDEFGHIJKLMNU", 1},
        {"no umlaut in a file name", 8, typed("m\x81ll\xE1\r"), "MLL"},
    };
    for (const FieldCase& c : cases) {
        SCOPED_TRACE(c.name);
        test::Harness h;
        Program& p = h.program();
        // One key a millisecond, more than the key buffer would hold at once.
        int delivered = 0;
        // Starting at 1 ms rather than 0 lets the keys arrive while the field is already waiting.
        for (size_t i = 0; i < c.keys.size(); ++i)
            h.machine->at(0.001 * static_cast<double>(i + 1), [&, key = c.keys[i]] {
                p.machine.keys().push(key);
                ++delivered;
            });
        std::string text;
        promptField(p, c.length, 10, 70, text);
        EXPECT_EQ(text, c.text);
        // A key left over is either still undelivered or lying in the buffer, depending on when
        // the field ended, so both are added. With 17 letters for a 15-field the sum is 2.
        EXPECT_EQ(static_cast<int>(c.keys.size()) - delivered + p.machine.keys().size(),
                  c.keysLeft);
    }
}

TEST(TextField, ShowsDotsThenTheTextAndAfterEscapeStillTheLastState) {
    test::Harness h("wait 1\nkey a\nkey b\nkey 4\nwait 1\nkey ESC\n");
    Program& p = h.program();
    // shows() compares pixels, so it can tell two texts apart only when their glyphs differ.
    distinctGlyphs(p);
    p.screen.fillBox(0, 0, 639, 349, 8);
    bool dots = false, typing = false;
    // The two looks fall inside the script's pauses: 0.5 is before the first key, 1.5 after the 4
    // and before ESC at 2.
    h.machine->at(0.5, [&] { dots = shows(p, "........", 100, 200); });
    h.machine->at(1.5, [&] { typing = shows(p, "AB4.....", 100, 200); });
    std::string text = "";
    promptField(p, 8, 100, 200, text);
    EXPECT_TRUE(dots);
    EXPECT_TRUE(typing);
    EXPECT_EQ(text, "");
    // ESC empties the returned text without redrawing the field, so the last typed state stays
    // visible.
    EXPECT_TRUE(shows(p, "AB4.....", 100, 200));
}

}  // namespace
}  // namespace brazzel
