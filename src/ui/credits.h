#pragma once
// The wording of the credits, kept in one place: the Info and farewell screens show all of
// it, the main menu shows the credit line. Every text uses only the block letters' glyphs
// (A-Z, 0-9, . , ! ? - and blanks); a value fits one big-font line (40 characters), the
// credit line one small-font line beside the logo (31 characters).
#include <string_view>

#include "platform/madewith.h"
#include "program/screen.h"

namespace brazzel {

inline constexpr std::string_view kToolCredit = kMadeWith;
inline constexpr std::string_view kProgrammerCredit = "DAS BRAZZEL-TEAM";
inline constexpr std::string_view kLandscapeCredit = "DAS BRAZZEL-TEAM";
inline constexpr std::string_view kSupervisionCredit = "DAS BRAZZEL-TEAM";
inline constexpr std::string_view kCreditLine = "NEU GEBAUT VOM BRAZZEL-TEAM";
inline constexpr Colours kCreditLineColours{11, 14};

struct Program;

// The credits; returns after a key.
void showInfo(Program& p);
// The credits once more; after a key the program ends.
[[noreturn]] void showFarewell(Program& p);

}  // namespace brazzel
