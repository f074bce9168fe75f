#pragma once
// Progress block (mode 1), timed wait (mode 2) and text field (mode 3 or more).
#include <string>

namespace brazzel {

struct Program;

void promptField(Program& p, int mode, int a, int b, std::string& text);

}  // namespace brazzel
