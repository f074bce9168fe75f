#pragma once
// Start-up, the main loop and the one error trap.
#include <string>

#include "platform/machine.h"

namespace brazzel {

struct Program;

// Runs the game on `machine` until it ends; a restart starts it again in the same process.
// Returns the exit status.
int runGame(Machine& machine);
// Start-up and the main loop; returns only by exception (ProgramEnd or Restart).
void runProgram(Program& p);
// The one error trap: retry returns, restart throws Restart, end throws ProgramEnd.
void errorTrap(Program& p, const std::string& what);

}  // namespace brazzel
