// The Info and farewell screens: the credit table, the credit line, and how each one ends.
#include "ui/credits.h"

#include <gtest/gtest.h>

#include <string>

#include "glyph_fixture.h"
#include "harness.h"
#include "shell/screens.h"

namespace brazzel {
namespace {

using test::kBig;
using test::kSmall;

struct Row {
    std::string_view heading, value;
    int y;
};
constexpr Row kRows[] = {
    {"PROGRAMMIERT IN", kToolCredit, 80},        {"PROGRAMMIERT VON", kProgrammerCredit, 105},
    {"AUSSERES DESIGN", kProgrammerCredit, 130}, {"SOUND", kProgrammerCredit, 155},
    {"LANDSCHAFTEN", kLandscapeCredit, 180},     {"BETREUT VON", kSupervisionCredit, 205},
};

std::string text(const Raster& s, int x, int y, std::string_view want, int side, int main,
                 int shade) {
    return test::readLine(s, s.drawingPage(), x, y, want.size(), side, main, shade);
}

void expectCreditTable(const Raster& s) {
    for (const Row& r : kRows) {
        EXPECT_EQ(text(s, 50, r.y, r.heading, kSmall, 12, 14), r.heading);
        EXPECT_EQ(text(s, 150, r.y - 5, r.value, kBig, 1, 9), r.value);
    }
}

struct Credits : ::testing::Test {
    explicit Credits(std::string_view script = "wait 2\nkey x") : h(script) {
        test::fillTestGlyphs(h.program().glyphs);
    }
    test::Harness h;
};

TEST_F(Credits, InfoShowsTitleTableAndSmallCreditLineUntilAKey) {
    Program& p = *h.p;
    showInfo(p);
    const Raster& s = p.screen;
    EXPECT_EQ(text(s, 295, 10, "INFO", kBig, 4, 12), "INFO");
    expectCreditTable(s);
    EXPECT_EQ(text(s, 50, 230, kCreditLine, kSmall, 11, 14), kCreditLine);
    EXPECT_EQ(s.pixel(0, 4, 4), 8);
    EXPECT_EQ(s.pixel(0, 3, 3), 0);  // the outer frame is left to the menu that drew it
    EXPECT_GE(h.machine->elapsed(), 2.0);
    EXPECT_TRUE(p.machine.keys().empty());  // the key is taken
}

TEST_F(Credits, FarewellShowsTheTableAndTheBigCreditLineThenEndsTheRun) {
    Program& p = *h.p;
    try {
        showFarewell(p);
        FAIL() << "the farewell returned";
    } catch (const ProgramEnd& end) {
        EXPECT_EQ(end.status, 0);
    }
    const Raster& s = p.screen;
    EXPECT_EQ(text(s, 295, 10, "INFO", kBig, 4, 12), "    ");  // no title
    expectCreditTable(s);
    EXPECT_EQ(text(s, 50, 230, kCreditLine, kBig, 11, 14), kCreditLine);
    EXPECT_GE(h.machine->elapsed(), 2.0);
}

// Neither screen empties the keyboard first, and the mouse plays no part.
TEST(CreditsKeys, AWaitingKeyEndsEitherScreenAtOnceAndClicksDoNothing) {
    for (bool farewell : {false, true}) {
        test::Harness h("click 300 200\nwait 1\nkey q");
        Program& p = h.program();
        test::fillTestGlyphs(p.glyphs);
        p.machine.keys().push(keys::character(' '));
        auto show = [&] { farewell ? showFarewell(p) : showInfo(p); };
        if (farewell) {
            EXPECT_THROW(show(), ProgramEnd);
        } else {
            show();
        }
        EXPECT_LT(h.machine->elapsed(), 0.1);

        // Without a waiting key the click passes and the key one second later ends it.
        test::Harness later("click 300 200\nwait 1\nkey q");
        Program& q = later.program();
        if (farewell) {
            EXPECT_THROW(showFarewell(q), ProgramEnd);
        } else {
            showInfo(q);
        }
        EXPECT_GE(later.machine->elapsed(), 1.0);
    }
}

// The screens and the main menu have one line each for these.
TEST(CreditsWording, EveryTextFitsItsLine) {
    for (std::string_view value :
         {kToolCredit, kProgrammerCredit, kLandscapeCredit, kSupervisionCredit})
        EXPECT_LE(value.size(), 40u) << value;
    EXPECT_LE(kCreditLine.size(), 31u);
}

}  // namespace
}  // namespace brazzel
