#include "ui/mouse.h"

#include <gtest/gtest.h>

#include "harness.h"

namespace brazzel {
namespace {

TEST(MouseRoutine, IsBuiltFromItsHexTextsIntoTheDriverCallOfFiftySevenBytes) {
    MouseRoutine routine;
    routine.build();
    const std::string& code = routine.bytes();
    ASSERT_EQ(code.size(), 57u);
    EXPECT_EQ(code.substr(0, 3), "\x55\x89\xE5");                // push bp; mov bp, sp
    EXPECT_NE(code.find("\xCD\x33"), std::string::npos);         // int 33h
    EXPECT_EQ(code.substr(54), std::string("\xCA\x08\x00", 3));  // retf 8
    routine.build();  // once more at a restart: the same routine, not a second one after it
    EXPECT_EQ(routine.bytes(), code);
}

// Mode 0 holds x to 4..617 and y to 4..331; mode 1 holds x to 5..605 and y to 56..321. The rows
// for modes 2 and -1 pass edge positions through unchanged.
TEST(PollMouse, KeepsThePointerInsideTheLimitsOfItsClampMode) {
    const struct {
        int driverX, driverY, mode, x, y;
    } cases[] = {
        {300, 200, 0, 300, 200}, {617, 331, 0, 617, 331}, {618, 332, 0, 617, 331},
        {639, 349, 0, 617, 331}, {4, 4, 0, 4, 4},         {3, 0, 0, 4, 4},
        {300, 200, 1, 300, 200}, {606, 322, 1, 605, 321}, {0, 0, 1, 5, 56},
        {5, 55, 1, 5, 56},       {639, 0, 2, 639, 0},     {0, 349, -1, 0, 349},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.driverX << "," << c.driverY << " mode " << c.mode);
        test::Harness h("move " + std::to_string(c.driverX) + " " + std::to_string(c.driverY) +
                        "\n");
        Program& p = h.program();
        EXPECT_EQ(pollMouse(p, 3, static_cast<int16_t>(c.mode)), 0);
        EXPECT_EQ(p.pointer.x, c.x);
        EXPECT_EQ(p.pointer.y, c.y);
    }
}

// Clamping alters the pointer but not the driver's own position: 639 and then 630 both read as
// 617, and only 616 moves the pointer again.
TEST(PollMouse, ThePointerFollowsTheDriverOnlyOnceItIsBackInsideTheLimit) {
    test::Harness h("move 639 100\nwait 0.1\nmove 630 100\nwait 0.1\nmove 616 100\n");
    Program& p = h.program();
    pollMouse(p, 3, 0);
    EXPECT_EQ(p.pointer.x, 617);
    while (h.machine->elapsed() < 0.15) pollMouse(p, 3, 0);
    EXPECT_EQ(p.pointer.x, 617);
    while (h.machine->elapsed() < 0.25) pollMouse(p, 3, 0);
    EXPECT_EQ(p.pointer.x, 616);
}

TEST(PollMouse, ReportsTheLeftButtonAtEveryPollAndNothingElse) {
    test::Harness h(
        "move 100 100\nrpress\nwait 0.105\npress\nwait 0.1\nrrelease\nrelease\n"
        "wait 0.1\npress\nrelease\n");
    Program& p = h.program();
    auto pollUntil = [&](double t) {
        std::vector<int> results;
        while (h.machine->elapsed() < t) results.push_back(pollMouse(p, 3, 0));
        return results;
    };
    for (int r : pollUntil(0.09)) EXPECT_EQ(r, 0);  // the right button alone
    // The press at 0.105 s falls inside the poll running from 0.100 to 0.117 s, so that result is
    // dropped. The poll around the release at 0.205 s is dropped likewise.
    pollUntil(0.11);
    std::vector<int> held = pollUntil(0.19);
    EXPECT_GE(held.size(), 4u);
    for (int r : held) EXPECT_EQ(r, -1);
    pollUntil(0.21);
    // A press and release between two polls is seen by the next poll, and by that one only.
    std::vector<int> click = pollUntil(0.4);
    EXPECT_EQ(std::count(click.begin(), click.end(), -1), 1);
    EXPECT_EQ(click.back(), 0);
}

TEST(PollMouse, AClickThatFallsInAPauseIsStillSeenOnce) {
    // Between two polls the game pauses over and over (key and clock reads); a click may fall
    // into any of them.
    for (int offset = 0; offset < 17; ++offset) {
        SCOPED_TRACE(offset);
        // Offsets of 0 to 16 ms shift the click across about one 60 Hz frame.
        test::Harness h("wait " + std::to_string(0.5 + offset * 0.001) + "\nclick 10 10\n");
        Program& p = h.program();
        int seen = 0;
        while (h.machine->elapsed() < 0.7) {
            for (int i = 0; i < 5; ++i) p.machine.readKey();
            // Counts polls, so a click reported twice would give 2 and a lost one 0.
            seen += pollMouse(p, 3, 0) != 0;
        }
        EXPECT_EQ(seen, 1);
    }
}

TEST(PollMouse, IsOneDisplayFrame) {
    test::Harness h;
    Program& p = h.program();
    for (int i = 0; i < 60; ++i) pollMouse(p, 3, 0);
    EXPECT_NEAR(h.machine->elapsed(), 1.0, 1e-9);
}

TEST(PollMouse, WithoutAnAnswerFromTheDriverThePositionStaysAndNoButtonIsDown) {
    test::Harness h("move 300 200\npress\n");
    Program& p = h.program();
    // Differs from the scripted 300,200 and lies within the mode 0 limits, so neither a driver
    // read nor clamping could go unnoticed or interfere.
    p.pointer = {40, 50};
    EXPECT_EQ(pollMouse(p, 0, 0), 0);  // the backend answers only function 3
    EXPECT_EQ(p.pointer.x, 40);
    EXPECT_EQ(p.pointer.y, 50);
}

}  // namespace
}  // namespace brazzel
