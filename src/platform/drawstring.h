#pragma once
// The command strings of the raster's draw operation, read into steps: B (the next move
// draws nothing), C colour, M x,y, and U D L R with an optional distance (1 when it is left
// out). Letters may be lower case; blanks, tabs and semicolons separate the steps, and blanks
// and tabs may also stand inside a number.
#include <string_view>
#include <vector>

namespace brazzel {

struct DrawStep {
    enum class Op { Blind, Colour, Move, Up, Down, Left, Right, Invalid };
    Op op = Op::Invalid;
    // C: the colour; M: x and y; U D L R: the distance. Numbers stop growing at 1000000.
    long a = 0, b = 0;
    friend bool operator==(const DrawStep&, const DrawStep&) = default;
};

// The steps in order. An unknown letter, a C without its number and an M without both of
// its numbers each give one Invalid step, and reading goes on behind what they took.
std::vector<DrawStep> parseDrawString(std::string_view commands);

}  // namespace brazzel
