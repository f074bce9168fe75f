#pragma once
// Reading the supported subset of 16-colour bitmaps onto the hidden page.
#include <optional>
#include <string_view>

#include "bitmap/warning.h"

namespace brazzel {

struct Program;

// Draws the file with its top-left pixel at (5, 56) of page 1, page 0 staying on view, and
// leaves page 1 as the drawing page; a file it cannot use goes to the warning screen.
void loadBitmap(Program& p, std::string_view fileName);
// What the loader would warn of, for a program that says it in its own way; nothing when it
// can draw the file. Opening a missing file leaves it empty, as every open does.
std::optional<Warning> bitmapProblem(Program& p, std::string_view fileName);

}  // namespace brazzel
