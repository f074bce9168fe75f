// The page's upload panel: a picture that the browser has decoded becomes a figure, a
// landscape or a destroyed landscape in the page's game directory, through the converter's
// stages from decoded pixels on (the browser does the decoding); or it is installed at once,
// as brazzel-convert --install installs it, a landscape with the positions chosen in the
// picker on the game's own screen.
#include <algorithm>
#include <array>
#include <cctype>
#include <cstdint>
#include <filesystem>
#include <new>
#include <optional>
#include <string>
#include <system_error>
#include <utility>

#include "convert.h"
#include "installconverted.h"
#include "picker.h"
#include "platform/ascii.h"
#include "platform/files.h"
#include "platform/filewrite.h"
#include "platform/web/web_machine.h"

namespace {

const std::filesystem::path kDirectory = brazzel::kWebGameDirectory;

// What the last call said.
std::string answer;

const char* say(std::string text) {
    answer = std::move(text);
    return answer.c_str();
}

// Where the panel's picture stands: nothing when it can be converted, else why not.
std::optional<std::string> unusable(int mode, int width, int height, const std::string& stem) {
    if (stem.empty() || stem.size() > 8 || !std::all_of(stem.begin(), stem.end(), [](char c) {
            return std::isalnum(static_cast<unsigned char>(c));
        }))
        return "the name must be 1 to 8 letters or digits, as the game asks for it";
    if (mode < 0 || mode > 2) return "no such kind of picture";
    if (width <= 0 || height <= 0 ||
        static_cast<int64_t>(width) * height > brazzel::convert::kMaxPixels)
        return "the picture is too large";
    return std::nullopt;
}

std::string fileFor(const std::string& stem) {
    std::string file = stem + ".bmp";
    for (char& c : file) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return file;
}

brazzel::convert::Decoded decoded(const uint8_t* rgba, int width, int height) {
    brazzel::convert::Decoded in;
    in.width = width;
    in.height = height;
    in.rgba.assign(rgba, rgba + static_cast<size_t>(width) * height * 4);
    return in;
}

// The picker on the game's machine, in the middle of the game's frame wait: the game's screen
// and the trap handler of its program go back as they were, and the keys and clicks of the
// picker never reach the game. The pictures come from the installation's scratch directory in
// memory, outside the stored game directory; the font sheet from the game directory.
std::string pickOnTheGamesScreen(brazzel::WebMachine& machine,
                                 brazzel::convert::PositionChoice& choice) {
    namespace positions = brazzel::positions;
    positions::Pictures pictures;
    std::string error;
    if (!positions::readPictures(choice.before, choice.after, {}, {kDirectory}, pictures, error))
        return error;
    brazzel::Trap scratch;
    brazzel::Raster games(scratch);
    games.copyFrom(machine.screen());
    struct GivenBack {
        brazzel::WebMachine& machine;
        const brazzel::Raster& screen;
        brazzel::Trap::Handler handler;
        ~GivenBack() {
            machine.trap().install(handler);
            machine.screen().copyFrom(screen);
            machine.forgetInput();
        }
    } givenBack{machine, games, machine.trap().handler()};
    positions::Positions chosen{};
    if (positions::pick(machine, pictures, std::nullopt, chosen) != 0) return "no positions chosen";
    for (size_t j = 0; j < chosen.size(); ++j) {
        choice.positions[2 * j] = chosen[j].x;
        choice.positions[2 * j + 1] = chosen[j].y;
    }
    return {};
}

void install(brazzel::WebMachine& machine, const brazzel::convert::ConvertedInstall& what) {
    std::string said;
    try {
        brazzel::convert::ChoosePositions choose;
        if (what.mode == brazzel::convert::Mode::Landscape)
            choose = [&](brazzel::convert::PositionChoice& choice) {
                return pickOnTheGamesScreen(machine, choice);
            };
        const auto done = brazzel::convert::installConverted(kDirectory, what, choose);
        said = done.refusal;
        if (said.empty()) {
            said = "installed " + done.name + ": ";
            for (size_t i = 0; i < done.moves.size(); ++i)
                said += (i ? ", " : "") + done.moves[i].file + " as " + done.moves[i].target;
        }
    } catch (const std::exception& e) {
        said = std::string("cannot install: ") + e.what();
    }
    brazzel::tellPage("brazzelInstalled", said);
}

}  // namespace

extern "C" {

// The panel's picture, as the browser decoded it: `rgba` holds width x height pixels, the top
// row first. It becomes NAME.bmp (mode 0 figure, 1 landscape, 2 destroyed landscape). Returns
// "" when written, else the reason.
const char* brazzel_web_convert(int mode, int dither, const uint8_t* rgba, int width, int height,
                                const char* name) {
    using brazzel::convert::Mode;
    const std::string stem = name ? name : "";
    if (const auto why = unusable(mode, width, height, stem)) return say(*why);
    const std::string file = fileFor(stem);
    // Any case: the game would find the one as the other.
    std::error_code ec;
    if (!brazzel::findAnyCase(kDirectory, file, ec).empty())
        return say(brazzel::upperCase(file) + " is there already: choose another name");
    if (ec) return say("cannot read the game directory: " + ec.message());
    try {
        const std::string bitmap = brazzel::convert::convertToBitmap(
            decoded(rgba, width, height), static_cast<Mode>(mode), dither != 0);
        brazzel::WriteFailure failure;
        if (!brazzel::writeFile(kDirectory / file, bitmap, failure))
            return say("cannot write " + file + ": " + brazzel::describe(failure));
    } catch (const std::bad_alloc&) {
        return say("not enough memory to convert the picture");
    }
    return say("");
}

// The panel's picture installed at once as a figure (mode 0) or a landscape (mode 1) as the
// installation would install NAME.bmp under `title`, a landscape's picture after the explosion
// made from it as NAMEX.bmp, in the game's next frame wait; a landscape's positions are chosen
// there in the picker, on the game's screen. The page's Module.brazzelInstalled then hears
// what became of it. Returns "" when that is under way, else why not: the game installs only
// from its main menu, where no screen of its own has the catalogue open.
const char* brazzel_web_install(int mode, int dither, const uint8_t* rgba, int width, int height,
                                const char* name, const char* title) {
    using brazzel::convert::Mode;
    const std::string stem = name ? name : "";
    if (const auto why = unusable(mode, width, height, stem)) return say(*why);
    if (mode == static_cast<int>(Mode::Destroyed))
        return say("a landscape after the atom bomb is installed with its landscape");
    brazzel::WebMachine* machine = brazzel::WebMachine::forPage();
    if (!machine) return say("the game has not started yet");
    if (machine->awaited().what != brazzel::Awaiting::Pointer)
        return say("the game installs from its main menu: go back there, then install again");
    try {
        brazzel::convert::ConvertedInstall what;
        what.mode = static_cast<Mode>(mode);
        what.file = fileFor(stem);
        what.name = title ? title : "";
        const brazzel::convert::Decoded in = decoded(rgba, width, height);
        what.bitmap = brazzel::convert::convertToBitmap(in, what.mode, dither != 0);
        if (what.mode == Mode::Landscape) {
            what.after = brazzel::convert::defaultAfter(what.file);
            what.afterBitmap = brazzel::convert::convertToBitmap(in, Mode::Destroyed, dither != 0);
        }
        if (!machine->runBetweenFrames([machine, what] { install(*machine, what); }))
            return say("an installation is under way already");
    } catch (const std::bad_alloc&) {
        return say("not enough memory to convert the picture");
    }
    return say("");
}

}  // extern "C"
