/*
 * Pins down conversions between numbers and text, rounding, and random draws. The parsing and
 * formatting tables print the input on failure, which identifies the row. The random test compares
 * equally seeded generators draw by draw and checks how the values spread.
 */
#include "platform/numbers.h"

#include <gtest/gtest.h>

#include <set>

namespace brazzel {
namespace {

// Blanks are skipped even inside a number, so "1 601" gives 1601. Reading ends where the number
// can't continue: "12,5" gives 12, and "1e" gives 1 because no exponent digits follow. Hex is read
// as signed 16 bits: 65535 - 65536 = -1.
TEST(TextToNumber, IgnoresBlanksAnywhereAndReadsTheLongestLeadingNumber) {
    struct Case {
        const char* text;
        double value;
    };
    for (auto [text, value] : {
             Case{"6 0", 60},  Case{" 60", 60},     Case{"60 ", 60},    Case{"1 ", 1},
             Case{"  ", 0},    Case{"", 0},         Case{"abc", 0},     Case{"12abc", 12},
             Case{"\t7\n", 7}, Case{"-5", -5},      Case{"1.5E2", 150}, Case{"2.5", 2.5},
             Case{".5", 0.5},  Case{"&H1F", 31},    Case{"&h 1f", 31},  Case{"&HFFFF", -1},
             Case{"&O17", 15}, Case{"1 601", 1601}, Case{"5  ", 5},     Case{"7 ", 7},
             Case{"12,5", 12}, Case{"1e", 1},       Case{"-", 0},       Case{"+3", 3},
         })
        EXPECT_DOUBLE_EQ(textToNumber(text), value) << '"' << text << '"';
}

// The blank takes the place of a minus sign. Seven significant digits are kept: 1234567 prints
// whole, while 12345678 needs eight and is rounded to 1.234568E+07.
TEST(NumberToText, LeadingBlankForPositiveShortestForm) {
    struct Case {
        float value;
        const char* text;
    };
    for (auto [value, text] : {
             Case{0, " 0"},
             Case{5, " 5"},
             Case{-3, "-3"},
             Case{60, " 60"},
             Case{100, " 100"},
             Case{0.5f, " .5"},
             Case{-0.25f, "-.25"},
             Case{0.125f, " .125"},
             Case{15.5f, " 15.5"},
             Case{1234567, " 1234567"},
             Case{12345678, " 1.234568E+07"},
             Case{0.1f, " .1"},
         })
        EXPECT_EQ(numberToText(value), text) << value;
}

TEST(Decimal, DigitsWithoutBlankAndZeroPadding) {
    EXPECT_EQ(decimal(7), "7");
    EXPECT_EQ(decimal(-12), "-12");
    // The width is a minimum, so 1234 at width 3 keeps all its digits.
    EXPECT_EQ(zeroPadded(59, 3), "059");
    EXPECT_EQ(zeroPadded(1, 6), "000001");
    EXPECT_EQ(zeroPadded(-5, 3), "0-5");  // as the round's time display pads a negative value
    EXPECT_EQ(zeroPadded(1234, 3), "1234");
}

// These halves are exact in binary, so they are true ties.
TEST(RoundHalfEven, ExactHalvesGoToTheEvenNeighbour) {
    EXPECT_EQ(roundHalfEven(0.5), 0);
    EXPECT_EQ(roundHalfEven(1.5), 2);
    EXPECT_EQ(roundHalfEven(2.5), 2);
    EXPECT_EQ(roundHalfEven(-0.5), 0);
    EXPECT_EQ(roundHalfEven(2.6), 3);
    EXPECT_EQ(roundHalfEven(1249.5), 1250);
}

TEST(Random, SeededRunsRepeatAndDrawsCoverTheirRange) {
    Random a, b;
    a.seed(43200.0);
    b.seed(43200.0);
    std::set<int> seen;
    double sum = 0;
    for (int i = 0; i < 10000; ++i) {
        float u = a.next();
        ASSERT_EQ(u, b.next());
        ASSERT_GE(u, 0.0f);
        ASSERT_LT(u, 1.0f);
        sum += u;
        seen.insert(static_cast<int>(u * 5));
    }
    // The mean of 10000 uniform draws has a standard deviation near 0.003, so 0.02 leaves ample
    // room.
    EXPECT_NEAR(sum / 10000, 0.5, 0.02);
    EXPECT_EQ(seen, (std::set<int>{0, 1, 2, 3, 4}));
    Random c;
    c.seed(43200.0549);  // a tick later: another sequence
    EXPECT_NE(c.next(), Random{a}.next());
}

}  // namespace
}  // namespace brazzel
