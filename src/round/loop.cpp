#include "round/round.h"

#include "program/program.h"

namespace brazzel {

void runRound(Program&) {}

}  // namespace brazzel
