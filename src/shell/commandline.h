#pragma once
// The command lines of the programs: one row for each option, from which the reading, the
// check that the options go together and the text of --help come. The game and
// brazzel-positions share the rows of the machine's options; brazzel-convert hands them on
// to brazzel-positions.
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/sdl/sdl_machine.h"

namespace brazzel {

// The ways a program on the Machine runs, as bits of a set: in a window unless an option
// chooses another; brazzel-positions' preview runs on no machine at all.
enum Way : unsigned { kInWindow = 1, kHeadless = 2, kPreview = 4 };

// One option of a command line. `apply` takes its value (empty for a switch) and says what
// is wrong with it, or nothing. Options go together when they share a way; one that
// `chooses` a way goes with the options of that way, and `needs` names an option that must
// come with it.
struct OptionRow {
    std::string_view name;
    std::string_view value;  // as --help names it; empty for a switch
    std::string_view help;   // its lines in --help
    unsigned ways;
    std::function<std::string(const std::string& value)> apply;
    unsigned chooses = 0;
    std::string_view needs = {};
    std::string_view instead = {};  // may come in place of the one it needs
    std::string_view refuses = {};  // the options, one space apart, that it does not go with
};
using OptionTable = std::vector<OptionRow>;

const OptionRow* findOption(const OptionTable& rows, std::string_view name);

struct MachineOptions {
    bool headless = false, fullscreen = false, squarePixels = false, verbose = false;
    PresentPath presentPath = PresentPath::Automatic;
    int scale = 0;
    std::filesystem::path dir = ".", script, shots, wav, record, replay;
    bool dirGiven = false;  // a replay plays in a directory of its own unless --dir is given
    std::optional<double> seed;
    double startTime = 12 * 3600.0;
    std::string windowTitle = "brazzel";
};

// Every option of the machine but --dir, which each program places in its own way; their
// values go into `o`.
OptionTable machineOptionRows(MachineOptions& o);

// The game's options: --dir and those of the machine.
OptionTable gameOptionRows(MachineOptions& o);

// What a command line asks for.
struct CommandLine {
    enum class Ask { Run, Help, Version } ask = Ask::Run;
    std::vector<std::string> operands;  // the arguments that are no option, in their order
    unsigned way = kInWindow;
};

// Applies the options of `args`, each a row of the table, and checks that they go together.
// The first fault (an unknown option, a missing or wrong value, options that do not go
// together, a needed one missing) comes back as its one line in `error`. Without
// `takesOperands` an argument that is no option is a fault too. --help and --version end
// the reading.
CommandLine readCommandLine(const std::vector<std::string>& args, const OptionTable& rows,
                            bool takesOperands, std::string& error);

// The usage lines of --help: one for each way of `ways` (the way, then the operands it
// takes), and the one of --help and --version.
std::string usageLines(std::string_view program, const OptionTable& rows,
                       const std::vector<std::pair<unsigned, std::string_view>>& ways);
// The lines of --help that describe the options.
std::string optionLines(const OptionTable& rows);
// The lines of --help that describe the script.
extern const char kScriptHelp[];

// The message of a wrong command line on stderr, with the hint to --help, and exit status 1.
[[noreturn]] void usageError(std::string_view program, const std::string& message);

}  // namespace brazzel
