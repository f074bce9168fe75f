#include "platform/drawstring.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace brazzel {
namespace {

using Op = DrawStep::Op;

std::string describe(const std::vector<DrawStep>& steps) {
    static const char* const kNames[] = {"B", "C", "M", "U", "D", "L", "R", "?"};
    std::string text;
    for (const DrawStep& s : steps) {
        text += kNames[static_cast<int>(s.op)];
        if (s.op == Op::Move)
            text += std::to_string(s.a) + "," + std::to_string(s.b);
        else if (s.op != Op::Blind && s.op != Op::Invalid)
            text += std::to_string(s.a);
        text += ' ';
    }
    return text;
}

TEST(DrawString, ReadsEveryStepWithItsNumbers) {
    struct Case {
        const char* commands;
        std::vector<DrawStep> steps;
    } cases[] = {
        {"BM247,209 C15 U70 R144 C7 D70 L143",
         {{Op::Blind},
          {Op::Move, 247, 209},
          {Op::Colour, 15},
          {Op::Up, 70},
          {Op::Right, 144},
          {Op::Colour, 7},
          {Op::Down, 70},
          {Op::Left, 143}}},
        // The sunken frame ends in a blank; the menu button leaves a blank before a number.
        {"BM3,346 C7 U343 ", {{Op::Blind}, {Op::Move, 3, 346}, {Op::Colour, 7}, {Op::Up, 343}}},
        {"C15 L 109", {{Op::Colour, 15}, {Op::Left, 109}}},
        {"", {}},
        {" ;\t ", {}},
        // Lower case, tabs and semicolons between steps, blanks and tabs inside numbers.
        {"bm 1 0,10\tc4;r5 d 1\t0",
         {{Op::Blind}, {Op::Move, 10, 10}, {Op::Colour, 4}, {Op::Right, 5}, {Op::Down, 10}}},
        // Without its comma an M takes its numbers one after the other.
        {"M4 ,5 M6;7", {{Op::Move, 4, 5}, {Op::Move, 6, 7}}},
        // A distance left out is 1, also before another letter.
        {"U R D3 L", {{Op::Up, 1}, {Op::Right, 1}, {Op::Down, 3}, {Op::Left, 1}}},
        // Signs, also with blanks behind them; a semicolon ends a number.
        {"M-5,+3 U-2 C - 4 R1;2",
         {{Op::Move, -5, 3}, {Op::Up, -2}, {Op::Colour, -4}, {Op::Right, 1}, {Op::Invalid}}},
        // Numbers stop growing at a million.
        {"R99999999 M1000001,-1000000", {{Op::Right, 1000000}, {Op::Move, 1000000, -1000000}}},
        // What cannot be read is one invalid step, and reading goes on behind it.
        {"X R2", {{Op::Invalid}, {Op::Right, 2}}},
        {"C R2", {{Op::Invalid}, {Op::Right, 2}}},
        {"C", {{Op::Invalid}}},
        {"M5 U1", {{Op::Invalid}, {Op::Up, 1}}},  // the U is where the y should be
        {"M,5 D", {{Op::Invalid}, {Op::Down, 1}}},
        {"M5,", {{Op::Invalid}}},
        {"B ,2 C-", {{Op::Blind}, {Op::Invalid}, {Op::Invalid}, {Op::Invalid}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.commands);
        EXPECT_EQ(describe(parseDrawString(c.commands)), describe(c.steps));
        EXPECT_EQ(parseDrawString(c.commands), c.steps);
    }
}

}  // namespace
}  // namespace brazzel
