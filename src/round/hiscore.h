#pragma once
// The ten best results in brazzel.dat: main-menu choice 5, and the end of every round that
// was not broken off.
namespace brazzel {

struct Program;

// Scores the round's hits, enters a result that beats an entry under a typed name, shows the
// table and waits for a key.
void showHiscore(Program& p);

}  // namespace brazzel
