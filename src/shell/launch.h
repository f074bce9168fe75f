#pragma once
// What the programs that run on the Machine share: the options that choose its backend and
// set it up (a window, or headless with a script), and the run on the backend chosen. The
// game and brazzel-positions take the same options and get the same machine.
#include <array>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/machine.h"
#include "platform/sdl/sdl_machine.h"

namespace brazzel {

struct MachineOption {
    std::string_view name;
    bool takesValue;
};
// Every option of the machine but --dir, which each program places in its own way.
inline constexpr std::array<MachineOption, 11> kMachineOptions{{
    {"--headless", false},
    {"--script", true},
    {"--seed", true},
    {"--time", true},
    {"--shots", true},
    {"--wav", true},
    {"--fullscreen", false},
    {"--scale", true},
    {"--no-aspect", false},
    {"--renderer", true},
    {"--verbose", false},
}};
constexpr const MachineOption* findMachineOption(std::string_view name) {
    for (const MachineOption& o : kMachineOptions)
        if (o.name == name) return &o;
    return nullptr;
}

// The lines of --help that describe them, and the script.
extern const char kMachineOptionsHelp[];
extern const char kScriptHelp[];

struct MachineOptions {
    bool headless = false, fullscreen = false, squarePixels = false, verbose = false;
    PresentPath presentPath = PresentPath::Automatic;
    int scale = 0;
    std::filesystem::path dir = ".", script, shots, wav;
    std::optional<double> seed;
    double startTime = 12 * 3600.0;
};

// The value after the option at args[i], which moves i onto it; without one, `usageError` is
// called with the message and must not return.
std::string optionValue(const std::vector<std::string>& args, size_t& i,
                        const std::function<void(const std::string&)>& usageError);
// Takes the machine option at args[i] (and its value) into `o`; false when args[i] is none.
// A wrong value is a usage error: `usageError` is called with the message and must not
// return.
bool takeMachineOption(const std::vector<std::string>& args, size_t& i, MachineOptions& o,
                       const std::function<void(const std::string&)>& usageError);
// The message for options that do not go together, or empty.
std::string machineOptionsConflict(const MachineOptions& o);

// Opens the machine that the options ask for, in o.dir, and runs `run` on it. A run that ends
// in text mode leaves its message on the terminal (and, in a window, on the screen until a
// key). Returns run's status; a failure of the machine itself is reported on stderr as
// `program: reason` and gives 1.
int runOnMachine(const MachineOptions& o, const char* program,
                 const std::function<int(Machine&)>& run);

}  // namespace brazzel
