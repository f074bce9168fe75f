#pragma once
// The shooting round: main-menu choice 1.
namespace brazzel {

struct Program;

// Prepares a round, plays it until the time is up, the atom bomb falls or ESC is pressed,
// and closes it with the round end; returns to the main menu.
void runRound(Program& p);

}  // namespace brazzel
