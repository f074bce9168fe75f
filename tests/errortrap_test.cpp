#include <gtest/gtest.h>

#include <filesystem>

#include "harness.h"

namespace brazzel {
namespace {

// True when the message row of the trap box (row 10, y 126..139) shows green text on black.
bool trapBoxShown(const Raster& s, int page = 0) {
    int green = 0;
    for (int y = 126; y <= 139; ++y)
        for (int x = 112; x <= 463; ++x) {
            int a = s.pixel(page, x, y);
            if (a != 0 && a != 2) return false;
            green += a == 2;
        }
    // And the choices on row 13 (y 168..181, x 136..439).
    int choices = 0;
    for (int y = 168; y <= 181; ++y)
        for (int x = 136; x <= 439; ++x) choices += s.pixel(page, x, y) == 2;
    return green > 100 && choices > 100 && s.pixel(page, 112, 196) == 0 &&
           s.pixel(page, 464, 126) == 0;
}

class ErrorTrapTest : public ::testing::Test {
   protected:
    void SetUp() override {
        Program& p = h.program();
        p.screen.fillBox(0, 0, 639, 349, 8);
        p.screen.fillBox(200, 150, 300, 160, 12);
        std::filesystem::create_directory(h.dir.path() / "brazzel.ini");
    }
    test::Harness h{"wait 3\nkey x\nkey ENTER\nkey F1\nkey 1\nwait 3\nkey 3\n"};
};

TEST_F(ErrorTrapTest, RetryAfterTheCauseIsGoneCarriesOnAndASecondFailureAsksAgain) {
    Program& p = *h.p;
    bool shownFirst = false, shownSecond = false;
    h.machine->at(1, [&] { shownFirst = trapBoxShown(p.screen); });
    h.machine->at(2, [&] { std::filesystem::remove(h.dir.path() / "brazzel.ini"); });
    p.files.open("brazzel.ini", 1, Access::Byte);  // fails until the directory is gone
    EXPECT_TRUE(shownFirst);
    EXPECT_GE(h.machine->elapsed(), 3.0);  // x, ENTER and F1 did nothing; "1" retried
    EXPECT_EQ(p.files.length(1), 0);
    EXPECT_EQ(p.screen.pixel(0, 250, 155), 12);  // the box is taken off again
    EXPECT_EQ(p.screen.pixel(0, 112, 126), 8);
    EXPECT_FALSE(p.inErrorTrap);

    h.machine->at(4, [&] { shownSecond = trapBoxShown(p.screen); });
    try {
        p.files.remove("missing.bmp");
        FAIL() << "3 must end the program";
    } catch (const ProgramEnd& end) {
        EXPECT_EQ(end.status, 0);
    }
    EXPECT_TRUE(shownSecond);
    EXPECT_EQ(p.screen.pixel(0, 250, 155), 12);
}

TEST(ErrorTrap, TwoRestartsAndTheBoxOnTheHiddenPage) {
    test::Harness h("wait 1\nkey 2\n");
    Program& p = h.program();
    p.screen.fillBox(0, 0, 639, 349, 8);
    p.screen.setPages(1, 0);  // as during a bitmap load
    bool hidden = false;
    h.machine->at(0.5,
                  [&] { hidden = trapBoxShown(p.screen, 1) && p.screen.pixel(0, 112, 126) == 8; });
    EXPECT_THROW(p.files.remove("missing.bmp"), Restart);
    EXPECT_TRUE(hidden);
    EXPECT_EQ(p.screen.drawingPage(), 1);
    EXPECT_TRUE(trapBoxShown(p.screen, 1));  // the box stays while the new start-up runs
}

TEST(ErrorTrap, AFailureInsideTheTrapEndsTheRunAtOnce) {
    test::Harness h("wait 1\nkey 1\n");
    Program& p = h.program();
    // The trap's own capture fails when the viewport hides its box.
    p.screen.setViewport(0, 0, 100, 100);
    EXPECT_THROW(p.files.remove("missing.bmp"), PlatformFailure);
}

}  // namespace
}  // namespace brazzel
