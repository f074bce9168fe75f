// brazzel-positions: the five target positions of a landscape, chosen with the mouse where the
// figures will stand, or a preview of a set of positions; see --help.
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <random>
#include <string>
#include <vector>

#include "convert.h"
#include "picker.h"
#include "platform/headless/headless.h"
#include "shell/launch.h"

#ifndef BRAZZEL_VERSION
// Stands in when the build passes no version, so that --version still prints a line.
#define BRAZZEL_VERSION "0"
#endif
#ifndef BRAZZEL_SHARE_FROM_BIN
// Relative to the directory of the program. With this default the third place in fontPlaces is the
// program's own directory once more, which costs only a repeated look.
#define BRAZZEL_SHARE_FROM_BIN "."
#endif

namespace {

namespace fs = std::filesystem;
using namespace brazzel::positions;

constexpr char kProgram[] = "brazzel-positions";

constexpr char kUsage[] =
    "usage: brazzel-positions [--figure FIGURE.bmp] [--positions \"X1 Y1 ... X5 Y5\"]\n"
    "                         [window or headless options] LAND.bmp [AFTER.bmp]\n"
    "       brazzel-positions --preview OUT.png --positions \"X1 Y1 ... X5 Y5\"\n"
    "                         [--figure FIGURE.bmp] LAND.bmp\n"
    "       brazzel-positions --help | --version\n"
    "\n"
    "Shows a converted landscape as a round shows it, with a figure's 50 x 70 outline (or\n"
    "the figure FIGURE.bmp, black see-through) under the mouse, standing where the mouse\n"
    "points, exactly where the round will draw it. Five clicks set the five target\n"
    "positions. The arrow keys move the last one by a pixel, BACKSPACE takes it back, 1 to 5\n"
    "choose a position for the next click (and for the arrows), SPACE shows AFTER.bmp, the\n"
    "picture after the explosion, and back. ENTER prints the ten numbers as the installation\n"
    "screen asks for them (X, then Y, of each position) and writes them to LAND.pos beside\n"
    "the landscape, for brazzel-convert --positions-file; ESC ends without writing. The\n"
    "positions start from --positions, or from LAND.pos when it is there.\n"
    "\n"
    "  --figure FIGURE.bmp   a figure to show instead of the outline\n"
    "  --positions \"...\"     ten numbers, X and Y of each position as the installation\n"
    "                        screen asks for them: X 0 to 580, Y 69 to 289\n"
    "  --preview OUT.png     no window: the landscape with the figure (or its outline) at\n"
    "                        the five positions, the round's status panel above, as a\n"
    "                        640 x 480 PNG, as the window shows it at 4:3\n";

constexpr char kExitStatus[] =
    "Exit status: 0 when the positions were written (or the preview), 2 when ended without\n"
    "writing, 3 when the script ran out, 1 on an error.\n";

// Also handed to optionValue and takeMachineOption as their error callback. It ends the process,
// so code after a call may rely on the check having held.
[[noreturn]] void usageError(const std::string& message) {
    std::cerr << kProgram << ": " << message << "\n"
              << "Try '" << kProgram << " --help'.\n";
    std::exit(1);
}

[[noreturn]] void failure(const std::string& message) {
    std::cerr << kProgram << ": " << message << "\n";
    std::exit(1);
}

// Pairs the flat list as X, Y: the third position (j = 2) takes typed[4] and typed[5]. When the
// text does not parse, `out` keeps its old value. The range of the screen is not checked here; the
// picker bounds each position when it places it.
bool toPositions(const std::string& text, Positions& out) {
    std::array<int, 10> typed{};
    if (!brazzel::convert::parsePositions(text, typed)) return false;
    for (size_t j = 0; j < out.size(); ++j) out[j] = {typed[2 * j], typed[2 * j + 1]};
    return true;
}

// The font sheet of the landscape's game directory, else the one that came with this program.
std::vector<fs::path> fontPlaces(const fs::path& landscape) {
    std::error_code ec;
    // With the error code passed in, a failed lookup gives an empty path instead of an exception.
    // The last two places then mean the current directory.
    const fs::path program = fs::read_symlink("/proc/self/exe", ec).parent_path();
    // The order is the preference: readPictures stops at the first place with a usable sheet, so
    // the landscape's own directory wins.
    return {landscape.parent_path(), program,
            (program / BRAZZEL_SHARE_FROM_BIN).lexically_normal()};
}

// Written beside the landscape and renamed over an older file, so that a failed write never
// leaves half a file.
void writePositions(const fs::path& file, const std::string& text) {
    std::random_device random;
    fs::path part = file;
    // LAND.pos becomes something like LAND.pos.part4711 in the same directory, which keeps the
    // rename within one file system; the random number keeps two runs from sharing a part file.
    part += ".part" + std::to_string(random() % 1000000);
    {
        std::ofstream out(part, std::ios::binary);
        out << text << "\n";
        // Closed by hand before the test, because buffered text may fail only when it is flushed,
        // and the destructor would not report that.
        out.close();
        if (!out) {
            std::error_code ec;
            fs::remove(part, ec);
            failure("cannot write " + file.string());
        }
    }
    std::error_code ec;
    fs::rename(part, file, ec);
    if (ec) {
        fs::remove(part, ec);
        failure("cannot write " + file.string() + ": " + ec.message());
    }
}

}  // namespace

int main(int argc, char** argv) {
    brazzel::MachineOptions machine;
    std::vector<std::string> args(argv + 1, argv + argc), files;
    std::string figure, preview, positions;
    bool positionsGiven = false;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        // A lambda, so that only the options that take a value ask for one. It holds `i` by
        // reference, the same index that the loop steps.
        auto value = [&] { return brazzel::optionValue(args, i, usageError); };
        // Answered at once: whatever follows --help is not looked at, while an error before it is
        // still reported first.
        if (a == "--help" || a == "-h") {
            std::cout << kUsage << brazzel::kMachineOptionsHelp << "\n"
                      << brazzel::kScriptHelp << "\n"
                      << kExitStatus;
            return 0;
        } else if (a == "--version") {
            std::cout << kProgram << " " BRAZZEL_VERSION "\n";
            return 0;
        } else if (a == "--figure") {
            figure = value();
        } else if (a == "--preview") {
            preview = value();
        } else if (a == "--positions") {
            positions = value();
            // Kept apart from the text, so that an option given with empty text differs from one
            // left out.
            positionsGiven = true;
        } else if (a.empty() || a[0] != '-') {
            files.push_back(a);
        } else if (!brazzel::takeMachineOption(args, i, machine, usageError)) {
            usageError("unknown option '" + a + "'");
        }
    }
    if (files.empty() || files.size() > 2)
        usageError(files.empty() ? "name the landscape" : "too many file names");
    // Stays empty until --positions or, further down, LAND.pos fills it; empty means that the
    // picker begins with no position set.
    std::optional<Positions> start;
    Positions given{};
    if (positionsGiven) {
        if (!toPositions(positions, given))
            usageError("--positions wants ten whole numbers from 0 to 999");
        start = given;
    }
    const fs::path landscape = files[0];
    // Works on a copy, since replace_extension changes the path it is called on: land/FOREST.bmp
    // gives land/FOREST.pos.
    const fs::path posFile = fs::path(landscape).replace_extension(".pos");

    Pictures pictures;
    std::string error;
    // An empty path stands for a picture not asked for: without a second name there is no view
    // after the explosion, and without --figure the outline is drawn.
    if (!readPictures(landscape, files.size() > 1 ? fs::path(files[1]) : fs::path(), figure,
                      fontPlaces(landscape), pictures, error))
        failure(error);
    // Only a note, because choosing works without letters and the numbers are printed at the end
    // anyway.
    if (!pictures.glyphs)
        std::cerr << kProgram << ": note: no font sheet (schrift1.bmp) beside " << landscape
                  << " or this program, so the panel has no letters\n";

    try {
        if (!preview.empty()) {
            // LAND.pos has not been read at this point, so a preview accepts positions from the
            // command line only.
            if (!start) usageError("--preview needs --positions");
            if (files.size() > 1) usageError("--preview takes one landscape");
            // A machine with default options of its own; window or headless options from the
            // command line have no effect on a preview.
            brazzel::HeadlessMachine headless(brazzel::HeadlessOptions{}, {});
            drawPreview(headless, pictures, *start);
            writeWindowPng(headless, preview);
            return 0;
        }
    } catch (const std::exception& e) {
        failure(e.what());
    }

    if (const std::string conflict = brazzel::machineOptionsConflict(machine); !conflict.empty())
        usageError(conflict);
    if (!start) {
        std::ifstream in(posFile, std::ios::binary);
        std::string text((std::istreambuf_iterator<char>(in)), {});
        // Iterating over the buffer leaves the stream's state alone, so `in` still tells whether
        // the file opened. A missing file, or one that does not parse, starts the picker empty
        // without a message.
        if (in && toPositions(text, given)) start = given;
    }
    // A bare file name has an empty parent path, which is replaced by the current directory.
    machine.dir = landscape.parent_path().empty() ? fs::path(".") : landscape.parent_path();
    return brazzel::runOnMachine(machine, kProgram, [&](brazzel::Machine& m) {
        Positions chosen{};
        const int status = pick(m, pictures, start, chosen);
        // `chosen` is filled only with status 0; any other status passes through as the exit
        // status and leaves an existing LAND.pos untouched.
        if (status != 0) return status;
        // Printed before the file is written, so that the numbers are not lost when writing fails.
        std::cout << positionsReport(chosen);
        writePositions(posFile, positionsText(chosen));
        std::cout << "wrote " << posFile.string() << ": " << positionsText(chosen) << "\n";
        return 0;
    });
}
