// brazzel: the program's entry. Without arguments it plays in the current directory in a
// window; everything else on the command line belongs to this port, never to the game.
#include <filesystem>
#include <iostream>
#include <string>
#include <vector>

#include "shell/launch.h"
#include "shell/startup.h"

namespace {

constexpr char kProgram[] = "brazzel";

constexpr char kAbout[] =
    "Plays the shooting gallery in a window, in the current directory (or DIR), where it\n"
    "keeps its files. Alt+Enter toggles full screen.\n";

constexpr char kExitStatus[] =
    "Exit status: 0 when the game ended, 3 when the script ran out, 1 on an error.\n";

// Returns only when the program is to run: a wrong command line, --help and --version each end the
// process in here.
brazzel::MachineOptions parse(int argc, char** argv) {
    brazzel::MachineOptions o;
    const brazzel::OptionTable rows = brazzel::gameOptionRows(o);
    std::string error;
    // Skips argv[0], the program's own name. With `false` for operands, a stray word such as
    // `brazzel foo` is an error, so line.operands needs no look afterwards.
    const brazzel::CommandLine line = brazzel::readCommandLine(
        std::vector<std::string>(argv + 1, argv + argc), rows, false, error);
    if (!error.empty()) brazzel::usageError(kProgram, error);
    if (line.ask == brazzel::CommandLine::Ask::Help) {
        std::cout << brazzel::usageLines(kProgram, rows,
                                         {{brazzel::kInWindow, ""}, {brazzel::kHeadless, ""}})
                  << "\n"
                  << kAbout << "\n"
                  << brazzel::optionLines(rows) << "\n"
                  << brazzel::kScriptHelp << "\n"
                  << kExitStatus;
        std::exit(0);
    }
    if (line.ask == brazzel::CommandLine::Ask::Version) {
        // The version is joined to its neighbours as adjacent literals, so BRAZZEL_VERSION must be
        // a string literal macro.
        std::cout << kProgram << " " BRAZZEL_VERSION "\n";
        std::exit(0);
    }
    return o;
}

}  // namespace

int main(int argc, char** argv) {
    const brazzel::MachineOptions o = parse(argc, argv);
    std::error_code ec;
    // The overload with `ec` returns false instead of throwing, which matters because this runs
    // before runOnMachine's try block. A path that cannot be examined therefore gets the same
    // message as a missing one.
    if (!std::filesystem::is_directory(o.dir, ec))
        brazzel::usageError(kProgram, "no directory '" + o.dir.string() + "'");
    return brazzel::runOnMachine(
        o, kProgram, [](brazzel::Machine& machine) { return brazzel::runGame(machine); });
}
