#pragma once
// The screens that the options menu leads to, and the little they share: the colour pairs
// of their texts, and the area below the title that each of them fills first.
#include <string_view>

#include "ui/text.h"

namespace brazzel {

struct Program;

inline constexpr int kBackground = 8;
inline constexpr Colours kMenuColours{4, 12};
inline constexpr Colours kMessageColours{1, 9};
inline constexpr Colours kValueColours{2, 10};

// Everything below the options menu's title.
void clearWorkArea(Program& p);

// Entry 4 of the options menu: one figure or one landscape added.
void installationScreen(Program& p);
// Entry 5: one figure or one landscape taken out.
void removalScreen(Program& p);

}  // namespace brazzel
