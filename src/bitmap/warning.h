#pragma once
// The one screen that tells the player about a missing or unusable file.
#include <cstdint>
#include <string_view>

namespace brazzel {

struct Program;

// 0: help file (the name tells which problem); 1..8: bitmap loader; 9: no figures;
// 10: no landscapes; 11: neither, or no catalogue.
using WarningCode = int16_t;

// Returns to the caller, ends the program or restarts it, depending on the file and code.
void showWarning(Program& p, std::string_view fileName, WarningCode code);

}  // namespace brazzel
