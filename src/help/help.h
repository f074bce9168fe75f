#pragma once
// The help viewer: main-menu choice 2, the sections of brazzel.hlp.
namespace brazzel {

struct Program;

// Returns when the contents page is left with ESC, or after the missing-file message.
void showHelp(Program& p);

}  // namespace brazzel
