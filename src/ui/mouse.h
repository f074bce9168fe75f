#pragma once
// The program's only access to the mouse: one driver call through the mouse routine.
#include <cstdint>

#include "platform/machine.h"

namespace brazzel {

struct Program;

// Writes the driver's position into the pointer position, clamps it (mode 0: main menu,
// mode 1: round) and returns -1 while the left button is down, else 0.
int16_t pollMouse(Program& p, int16_t function, int16_t clampMode);

}  // namespace brazzel
