#pragma once
// The program's only access to the mouse: one driver call through the mouse routine.
#include <cstdint>

namespace brazzel {

struct Program;

// Mouse function 3: the position and the buttons.
inline constexpr int16_t kPositionAndButtons = 3;

// Writes the driver's position into the pointer position, clamps it (mode 0: main menu,
// mode 1: round) and returns -1 while the left button is down, else 0.
int16_t pollMouse(Program& p, int16_t function, int16_t clampMode);

}  // namespace brazzel
