// brazzel-positions: the five target positions of a landscape, chosen with the mouse where the
// figures will stand, or a preview of a set of positions; see --help.
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>
#include <vector>

#include "convert.h"
#include "explain.h"
#include "picker.h"
#include "platform/filewrite.h"
#include "platform/headless/headless.h"
#include "platform/programdir.h"
#include "preview.h"
#include "shell/launch.h"

#ifndef BRAZZEL_VERSION
// Must be a string literal, because the --version line joins it to its neighbours at compile time.
#define BRAZZEL_VERSION "0"
#endif
#ifndef BRAZZEL_SHARE_FROM_BIN
// A path relative to the program's directory. With this default the third font place is the same
// directory as the second.
#define BRAZZEL_SHARE_FROM_BIN "."
#endif

namespace {

namespace fs = std::filesystem;
using namespace brazzel::positions;

constexpr char kProgram[] = "brazzel-positions";

constexpr char kAbout[] =
    "Shows a converted landscape as a round shows it, with a figure's 50 x 70 outline (or\n"
    "the figure FIGURE.bmp, black see-through) under the mouse, standing where the mouse\n"
    "points, exactly where the round will draw it. Five clicks set the five target\n"
    "positions. The arrow keys move the last one by a pixel, BACKSPACE takes it back, 1 to 5\n"
    "choose a position for the next click (and for the arrows), SPACE shows AFTER.bmp, the\n"
    "picture after the explosion, and back. ENTER prints the ten numbers as the installation\n"
    "screen asks for them (X, then Y, of each position) and writes them to LAND.pos beside\n"
    "the landscape, for brazzel-convert --positions-file; ESC ends without writing. The\n"
    "positions start from --positions, or from LAND.pos when it is there.\n";

constexpr char kExitStatus[] =
    "Exit status: 0 when the positions were written (or the preview), 2 when ended without\n"
    "writing, 3 when the script ran out, 1 on an error.\n";

// Does not return, so callers need no path after an error. std::exit does not unwind the stack, so
// the locals of main are not destroyed.
[[noreturn]] void failure(const std::string& message) {
    std::cerr << kProgram << ": " << message << "\n";
    std::exit(1);
}

// Pairs the ten numbers as X, Y: numbers 0 and 1 make the first position, 8 and 9 the fifth. On
// text that does not parse, out is left as it was. The numbers are not fitted to the target ranges
// here; in the window Picker::place does that.
bool toPositions(const std::string& text, Positions& out) {
    std::array<int, 10> typed{};
    if (!brazzel::convert::parsePositions(text, typed)) return false;
    for (size_t j = 0; j < out.size(); ++j) out[j] = {typed[2 * j], typed[2 * j + 1]};
    return true;
}

// The font sheet of the landscape's game directory, else the one that came with this program.
std::vector<fs::path> fontPlaces(const fs::path& landscape) {
    // The order matters, since readPictures takes the first place with a usable sheet. A landscape
    // named without a directory gives an empty path here, which Reader turns into the current
    // directory.
    const fs::path program = brazzel::programDirectory();
    return {landscape.parent_path(), program,
            (program / BRAZZEL_SHARE_FROM_BIN).lexically_normal()};
}

// Whole or not at all: a failed write never leaves half a file, nor loses the older one.
void writePositions(const fs::path& file, const std::string& text) {
    brazzel::WriteFailure why;
    if (!brazzel::writeFile(file, text + "\n", why))
        failure("cannot write " + file.string() + ": " + brazzel::describe(why));
}

}  // namespace

int main(int argc, char** argv) {
    // The option callbacks below write into these variables by reference, so they have to be
    // declared before the table and live until the command line has been read.
    brazzel::MachineOptions machine;
    std::string figure, preview;
    std::optional<Positions> start;
    constexpr unsigned kAnyWay = brazzel::kInWindow | brazzel::kHeadless | brazzel::kPreview;
    brazzel::OptionTable rows{
        {"--figure", "FIGURE.bmp", "a figure to show instead of the outline", kAnyWay,
         [&](const std::string& v) {
             // An empty string returned from a callback means that the value was accepted; any
             // other text is the complaint about it.
             figure = v;
             return std::string();
         }},
        {"--positions", "\"X1 Y1 ... X5 Y5\"",
         "ten numbers, X and Y of each position as the installation screen asks\n"
         "for them: X 0 to 580, Y 69 to 289",
         kAnyWay,
         [&](const std::string& v) {
             Positions given{};
             if (!toPositions(v, given))
                 return std::string("--positions wants ten whole numbers from 0 to 999");
             start = given;
             return std::string();
         }},
        {"--preview", "OUT.png",
         "no window: the landscape with the figure (or its outline) at the five\n"
         "positions, the round's status panel above, as a 640 x 480 PNG, as the\n"
         "window shows it at 4:3",
         brazzel::kPreview,
         [&](const std::string& v) {
             preview = v;
             return std::string();
         },
         brazzel::kPreview, "--positions"},
    };
    // The machine's own options are added after this tool's, and the one table then serves both
    // the reading of the command line and the help.
    for (brazzel::OptionRow& row : brazzel::machineOptionRows(machine))
        rows.push_back(std::move(row));
    std::string error;
    const brazzel::CommandLine line = brazzel::readCommandLine(
        std::vector<std::string>(argv + 1, argv + argc), rows, true, error);
    if (!error.empty()) brazzel::usageError(kProgram, error);
    // Help and version are answered before the operands are counted, so neither needs a landscape
    // to be named.
    if (line.ask == brazzel::CommandLine::Ask::Help) {
        std::cout << brazzel::usageLines(kProgram, rows,
                                         {{brazzel::kInWindow, "LAND.bmp [AFTER.bmp]"},
                                          {brazzel::kHeadless, "LAND.bmp [AFTER.bmp]"},
                                          {brazzel::kPreview, "LAND.bmp"}})
                  << "\n"
                  << kAbout << "\n"
                  << brazzel::optionLines(rows) << "\n"
                  << brazzel::kScriptHelp << "\n"
                  << kExitStatus;
        return 0;
    }
    if (line.ask == brazzel::CommandLine::Ask::Version) {
        std::cout << kProgram << " " BRAZZEL_VERSION "\n";
        return 0;
    }
    const std::vector<std::string>& files = line.operands;
    if (files.empty() || files.size() > 2)
        brazzel::usageError(kProgram, files.empty() ? "name the landscape" : "too many file names");
    if (line.way == brazzel::kPreview && files.size() > 1)
        brazzel::usageError(kProgram, "--preview takes one landscape");
    const fs::path landscape = files[0];
    // replace_extension changes the path it is called on, hence the copy: land.bmp stays the
    // landscape and land.pos beside it holds the positions.
    const fs::path posFile = fs::path(landscape).replace_extension(".pos");

    // Picker keeps a reference to these pictures, so they must outlive the run on the machine
    // below.
    Pictures pictures;
    // Empty paths stand for an AFTER.bmp or a figure that was not given, and readPictures skips
    // them. The check passed in makes its errors name the fitting brazzel-convert command.
    if (!readPictures(landscape, files.size() > 1 ? fs::path(files[1]) : fs::path(), figure,
                      fontPlaces(landscape), pictures, error, explainedDrawable))
        failure(error);
    // A missing font sheet is no error: the picker tests for glyphs before it draws text, and
    // positions can still be set by their outlines.
    if (!pictures.glyphs)
        std::cerr << kProgram << ": note: no font sheet (schrift1.bmp) beside " << landscape
                  << " or this program, so the panel has no letters\n";

    try {
        if (line.way == brazzel::kPreview) {
            brazzel::HeadlessMachine headless(brazzel::HeadlessOptions{}, {});
            // start is read here without a test, so a preview depends on --positions having been
            // given; the row of --preview names that option. LAND.pos is looked at only further
            // down and plays no part in a preview.
            drawPreview(headless, pictures, *start);
            writeWindowPng(headless, preview);
            return 0;
        }
    } catch (const std::exception& e) {
        failure(e.what());
    }

    // Positions from the command line win over the saved file. A saved file that is missing or
    // does not parse is passed over without a message, and the picker begins with no position set.
    if (!start) {
        std::ifstream in(posFile, std::ios::binary);
        std::string text((std::istreambuf_iterator<char>(in)), {});
        Positions kept{};
        // Reading through the buffer iterators leaves the state of the stream alone, so in still
        // tells whether the file was opened.
        if (in && toPositions(text, kept)) start = kept;
    }
    machine.windowTitle = std::string(kProgram) + ": " + landscape.filename().string();
    // A landscape named without a directory has an empty parent path, which is replaced by the
    // current directory.
    machine.dir = landscape.parent_path().empty() ? fs::path(".") : landscape.parent_path();
    return brazzel::runOnMachine(machine, kProgram, [&](brazzel::Machine& m) {
        Positions chosen{};
        const int status = pick(m, pictures, start, chosen);
        // Any status but 0 leaves before the output, so an ended or failed run prints no numbers
        // and keeps an older LAND.pos.
        if (status != 0) return status;
        // The numbers are printed before the file is written, so they are not lost when the write
        // fails and ends the program.
        std::cout << positionsReport(chosen);
        writePositions(posFile, positionsText(chosen));
        std::cout << "wrote " << posFile.string() << ": " << positionsText(chosen) << "\n";
        return 0;
    });
}
