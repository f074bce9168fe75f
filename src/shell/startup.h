#pragma once
#include "platform/machine.h"

namespace brazzel {

// Runs the game on `machine` until it ends; a restart starts it again in the same process.
// Returns the exit status.
int runGame(Machine& machine);

}  // namespace brazzel
