// The entry of the SDL module (see sdl_module.h), named as the program looks it up.
#include "platform/sdl/sdl_machine.h"
#include "platform/sdl/sdl_module.h"

extern "C" brazzel::Machine* brazzelOpenSdlMachine(const brazzel::SdlOptions& options) {
    return new brazzel::SdlMachine(options);
}

// The program calls the entry through this type.
[[maybe_unused]] constexpr brazzel::OpenSdlMachineEntry* kEntryOfTheAgreedType =
    &brazzelOpenSdlMachine;
