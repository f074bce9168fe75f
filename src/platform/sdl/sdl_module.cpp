#include "platform/sdl/sdl_module.h"

#include <dlfcn.h>

#include <filesystem>
#include <string>

#include "platform/programdir.h"

#ifndef BRAZZEL_SDL_MODULE
#error "BRAZZEL_SDL_MODULE: the installed module's path relative to the program's directory"
#endif

namespace brazzel {

namespace {

constexpr char kModuleName[] = "brazzel-sdl.so";

}  // namespace

std::unique_ptr<Machine> openSdlMachine(const SdlOptions& options) {
    // Beside the program, where a game directory that was copied whole carries it, else where
    // the installation puts it; both only in the program's own directory, never in the
    // current one.
    const std::filesystem::path program = programDirectory();
    // Without it a relative name would be looked for from the current directory.
    if (!program.is_absolute())
        throw PlatformFailure(
            "cannot find the window backend: the program's own directory is unknown");
    const std::filesystem::path places[] = {program / kModuleName,
                                            (program / BRAZZEL_SDL_MODULE).lexically_normal()};
    std::string why;
    for (const std::filesystem::path& module : places) {
        std::error_code ec;
        if (!std::filesystem::exists(module, ec)) {
            why += "\n  " + module.string() + ": not there";
            continue;
        }
        // Never closed: the machine's code lives there for as long as the program runs.
        void* handle = dlopen(module.c_str(), RTLD_NOW | RTLD_LOCAL);
        if (!handle)
            throw PlatformFailure(std::string("cannot load the window backend: ") + dlerror());
        auto* open = reinterpret_cast<OpenSdlMachineEntry*>(dlsym(handle, kOpenSdlMachineEntry));
        if (!open)
            throw PlatformFailure(std::string("no window backend in ") + module.string() + ": " +
                                  dlerror());
        return std::unique_ptr<Machine>(open(options));
    }
    throw PlatformFailure("cannot find the window backend " + std::string(kModuleName) + why);
}

}  // namespace brazzel
