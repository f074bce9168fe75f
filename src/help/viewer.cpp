#include "help/help.h"

#include "program/program.h"

namespace brazzel {

void showHelp(Program&) {}

}  // namespace brazzel
