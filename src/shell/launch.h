#pragma once
// What the programs that run on the Machine share: the run on the backend that their
// options chose (a window, or headless with a script). The game and brazzel-positions take
// the same options and get the same machine.
#include <functional>

#include "platform/machine.h"
#include "shell/commandline.h"

namespace brazzel {

// Opens the machine that the options ask for, in o.dir, and runs `run` on it. A run that ends
// in text mode leaves its message on the terminal (and, in a window, on the screen until a
// key). Returns run's status; a failure of the machine itself is reported on stderr as
// `program: reason` and gives 1.
int runOnMachine(const MachineOptions& o, const char* program,
                 const std::function<int(Machine&)>& run);

}  // namespace brazzel
