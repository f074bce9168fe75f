#include "round/hiscore.h"

#include "program/program.h"

namespace brazzel {

void showHiscore(Program&) {}

}  // namespace brazzel
