#pragma once
// The SDL backend lives in a module of its own, which the program loads only when it opens a
// window: a headless run, which every test and tool makes, maps no SDL, X or sound library
// and spends no time loading them.
#include <memory>

#include "platform/machine.h"
#include "platform/sdl/sdl_machine.h"

namespace brazzel {

// The module's one entry, looked up by name once it is loaded.
using OpenSdlMachineEntry = Machine*(const SdlOptions& options);
inline constexpr char kOpenSdlMachineEntry[] = "brazzelOpenSdlMachine";

// Loads the module that lies beside the program (or throws PlatformFailure) and opens the
// window there.
std::unique_ptr<Machine> openSdlMachine(const SdlOptions& options);

}  // namespace brazzel
