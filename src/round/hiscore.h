#pragma once
// The ten best results in brazzel.dat: main-menu choice 5, and the end of every round that
// was not broken off.
#include <string>

namespace brazzel {

struct Program;

// Points per minute of `hits` in a round of `gameTime` seconds, in single precision. A game
// time that is not positive (a catalogue without a valid one) scores 0.
float pointsPerMinute(float hits, int gameTime);
// The score as "ddd.dd", hundredths rounded half to even; a score too large for the text
// is written "999.99".
std::string scoreText(float score);

// Scores the round's hits, enters a result that beats an entry under a typed name, shows the
// table and waits for a key.
void showHiscore(Program& p);

}  // namespace brazzel
