// brazzel: the program's entry. Without arguments it plays in the current directory in a
// window; everything else on the command line belongs to this port, never to the game.
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <string>
#include <vector>

#include "shell/launch.h"
#include "shell/startup.h"

namespace {

// Ends with the --dir line because parse prints kMachineOptionsHelp right behind it, which carries
// the option list on.
constexpr char kUsage[] =
    "usage: brazzel [--dir DIR] [--fullscreen] [--scale N] [--no-aspect]\n"
    "               [--renderer surface|texture] [--verbose]\n"
    "       brazzel --headless --script FILE [--dir DIR] [--seed N] [--time HH:MM:SS]\n"
    "               [--shots DIR] [--wav FILE]\n"
    "       brazzel --help | --version\n"
    "\n"
    "Plays the shooting gallery in a window, in the current directory (or DIR), where it\n"
    "keeps its files. Alt+Enter toggles full screen.\n"
    "\n"
    "  --dir DIR         the directory of the game's files\n";

constexpr char kExitStatus[] =
    "Exit status: 0 when the game ended, 3 when the script ran out, 1 on an error.\n";

// Ends the process with status 1, which meets the demand of optionValue and takeMachineOption that
// their callback must not return: parse has no path for going on with a bad value.
[[noreturn]] void usageError(const std::string& message) {
    std::cerr << "brazzel: " << message << "\n"
              << "Try 'brazzel --help'.\n";
    std::exit(1);
}

brazzel::MachineOptions parse(int argc, char** argv) {
    brazzel::MachineOptions o;
    std::vector<std::string> args(argv + 1, argv + argc);
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        if (a == "--help" || a == "-h") {
            std::cout << kUsage << brazzel::kMachineOptionsHelp << "\n"
                      << brazzel::kScriptHelp << "\n"
                      << kExitStatus;
            std::exit(0);
        } else if (a == "--version") {
            std::cout << "brazzel " BRAZZEL_VERSION "\n";
            std::exit(0);
        } else if (a == "--dir") {
            // optionValue moves i onto the value and the loop's ++i then steps past it: for "--dir
            // X --verbose", i goes from 0 to 1 and the next round starts at 2.
            o.dir = brazzel::optionValue(args, i, usageError);
        } else if (!brazzel::takeMachineOption(args, i, o, usageError)) {
            usageError("unknown argument '" + a + "'");
        }
    }
    // Checked after the loop, once every option is in, so their order on the command line makes no
    // difference.
    if (const std::string conflict = brazzel::machineOptionsConflict(o); !conflict.empty())
        usageError(conflict);
    return o;
}

}  // namespace

int main(int argc, char** argv) {
    const brazzel::MachineOptions o = parse(argc, argv);
    std::error_code ec;
    // With ec a failed query gives false instead of throwing, so a path that cannot be queried
    // ends in the same usage error as a missing one.
    if (!std::filesystem::is_directory(o.dir, ec))
        usageError("no directory '" + o.dir.string() + "'");
    return brazzel::runOnMachine(
        o, "brazzel", [](brazzel::Machine& machine) { return brazzel::runGame(machine); });
}
