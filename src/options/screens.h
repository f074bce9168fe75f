#pragma once
// The screens that the options menu leads to, and the area below the title that each of
// them fills first.

namespace brazzel {

struct Program;

// Everything below the options menu's title.
void clearWorkArea(Program& p);

// Entry 4 of the options menu: one figure or one landscape added.
void installationScreen(Program& p);
// Entry 5: one figure or one landscape taken out.
void removalScreen(Program& p);

}  // namespace brazzel
