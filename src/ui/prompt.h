#pragma once
// The prompt primitives: a progress block, a timed wait and a text field, and promptField,
// which chooses among them by mode as the game's callers give it.
#include <string>

namespace brazzel {

struct Program;

// One block of a progress bar at x, on the visible page, then a pause of a fifth of a second.
void progressBlock(Program& p, int x);
// Waits `seconds`, or until a key pressed after the waiting keys have been dropped.
void timedWait(Program& p, int seconds);
// A dotted field of `length` characters at (x, y); `text` ends as typed, or empty after ESC.
// The length chooses which keys it takes: digits always, letters above 3, punctuation and
// the blank above 8, where an umlaut or a sharp s goes in as two letters (AE, OE, UE, SS).
void textField(Program& p, int length, int x, int y, std::string& text);

// Whether a field of that length takes the character (a capital letter, as the field turns
// every letter): digits always, letters above 3, punctuation and the blank above 8.
bool fieldTakes(int length, char c);

// Mode 1: progressBlock at a; mode 2: timedWait of a seconds; mode 3 or more: textField of
// that length at (a, b).
void promptField(Program& p, int mode, int a, int b, std::string& text);

}  // namespace brazzel
