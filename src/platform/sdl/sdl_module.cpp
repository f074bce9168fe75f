#include "platform/sdl/sdl_module.h"

#include <dlfcn.h>

#include <filesystem>
#include <string>

#include "platform/programdir.h"

#ifndef BRAZZEL_SDL_MODULE
#error "BRAZZEL_SDL_MODULE: the module's path relative to the program's directory"
#endif

namespace brazzel {

std::unique_ptr<Machine> openSdlMachine(const SdlOptions& options) {
    const std::filesystem::path module =
        (programDirectory() / BRAZZEL_SDL_MODULE).lexically_normal();
    // Never closed: the machine's code lives there for as long as the program runs.
    void* handle = dlopen(module.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!handle) throw PlatformFailure(std::string("cannot load the window backend: ") + dlerror());
    auto* open = reinterpret_cast<OpenSdlMachineEntry*>(dlsym(handle, kOpenSdlMachineEntry));
    if (!open)
        throw PlatformFailure(std::string("no window backend in ") + module.string() + ": " +
                              dlerror());
    return std::unique_ptr<Machine>(open(options));
}

}  // namespace brazzel
