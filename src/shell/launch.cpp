/*
 * Turns command-line arguments into MachineOptions and runs the program on the machine they ask
 * for. takeMachineOption reads one option at a time, machineOptionsConflict judges the finished
 * set, and runOnMachine builds either the headless machine with its script or the SDL window and
 * hands it to the caller's function. The result of that function becomes the exit status. If the
 * run ends in text mode, its screen is also printed to the terminal, and a window waits for a key
 * before it closes.
 */
#include "shell/launch.h"

#include <cstdlib>
#include <fstream>
#include <iostream>
#include <memory>
#include <sstream>

#include "platform/codepage.h"
#include "platform/headless/headless.h"
#include "platform/sdl/sdl_module.h"

namespace brazzel {

// Keep in step with takeMachineOption, which takes every option named here and --script besides.
const char kMachineOptionsHelp[] =
    "  --fullscreen      start in full screen\n"
    "  --scale N         window of N times 640 x 480\n"
    "  --no-aspect       square pixels instead of the 4:3 monitor of the original\n"
    "  --renderer surface|texture\n"
    "                    how the picture reaches the window: scaled by the game into the\n"
    "                    window's surface, or by the renderer from a texture (default: the\n"
    "                    surface where the renderer is not accelerated)\n"
    "  --verbose         say which way the picture takes, and why\n"
    "  --headless        no window and no sound: play the script FILE in virtual time\n"
    "  --seed N          fix the random generator\n"
    "  --time HH:MM:SS   the virtual clock's time of day at the start (default 12:00:00)\n"
    "  --shots DIR       where the script's 'shot NAME' lines write NAME.png\n"
    "  --wav FILE        write all speaker output as 44.1 kHz mono WAV\n";

const char kScriptHelp[] =
    "Script lines (times in virtual seconds, '#' starts a comment):\n"
    "  wait S | key K | type TEXT | move X Y | press | release | rpress | rrelease\n"
    "  click X Y | shot NAME | close\n"
    "K is a character or ENTER ESC BACKSPACE SPACE UP DOWN LEFT RIGHT F1..F12; each key of\n"
    "'type' takes one frame (1/60 s), and 'click' releases one frame after the press;\n"
    "'close' does what closing the window does. A wait lasts at most a day.\n";

namespace {

// Takes "01:30:15" as 3600 + 1800 + 15 = 5415 seconds. Anything behind the seconds makes it fail,
// and `seconds` is written only on success, so a bad text leaves the old value standing.
bool parseTime(const std::string& text, double& seconds) {
    int h = 0, m = 0, s = 0;
    char c1 = 0, c2 = 0;
    std::istringstream in(text);
    if (!(in >> h >> c1 >> m >> c2 >> s) || c1 != ':' || c2 != ':' || h < 0 || h > 23 || m < 0 ||
        m > 59 || s < 0 || s > 59 || in.peek() != EOF)
        return false;
    seconds = h * 3600.0 + m * 60.0 + s;
    return true;
}

// A run that ends in text mode (the font sheet is missing) leaves its message on the screen,
// as a DOS prompt would. The message goes to the terminal as well, where a headless run has
// nothing else to show it.
void printTextScreen(Machine& machine) {
    Raster& s = machine.screen();
    if (!s.inTextMode()) return;
    for (int row = 1; row <= kTextRows; ++row) {
        std::string line;
        // Rows and columns of the text screen count from 1, not 0.
        for (int column = 1; column <= kTextColumns; ++column)
            line += static_cast<char>(s.textCell(row, column).ch);
        // On a blank row find_last_not_of gives npos, and npos + 1 wraps to 0, so the whole line
        // is erased and then skipped below.
        line.erase(line.find_last_not_of(' ') + 1);
        if (!line.empty()) std::cerr << cp437ToUtf8(line) << "\n";
    }
}

// In a window the message stays until a key or the window's closing, so it can be read.
void lingerOnTextScreen(Machine& machine) {
    if (!machine.screen().inTextMode()) return;
    try {
        // Keys left over from the run are dropped first, or one of them would end the wait at
        // once.
        machine.keys().clear();
        while (machine.keys().empty()) machine.awaitInput();
    } catch (const ProgramEnd&) {
        // The window was closed.
    }
}

}  // namespace

// On return `i` stands on the value, not behind it: with "--scale" at 3 it ends at 4. usageError
// must not return, since the line after it would then read past the end of `args`.
std::string optionValue(const std::vector<std::string>& args, size_t& i,
                        const std::function<void(const std::string&)>& usageError) {
    if (i + 1 >= args.size()) usageError(args[i] + " needs a value");
    return args[++i];
}

// Returns false, with `i` unmoved, for an argument it does not know, so that the caller can try it
// as something else.
bool takeMachineOption(const std::vector<std::string>& args, size_t& i, MachineOptions& o,
                       const std::function<void(const std::string&)>& usageError) {
    // Bound to the option's own element, so the messages still name the option after value() has
    // moved `i` on.
    const std::string& a = args[i];
    auto value = [&] { return optionValue(args, i, usageError); };
    auto integer = [&](const std::string& text) {
        char* end = nullptr;
        long v = std::strtol(text.c_str(), &end, 10);
        // strtol stops at the first character it cannot use: "12x" leaves `end` on the x. An empty
        // text leaves it on the terminator and so needs its own test.
        if (text.empty() || *end != '\0') usageError(a + " wants a whole number");
        return v;
    };
    if (a == "--headless") {
        o.headless = true;
    } else if (a == "--fullscreen") {
        o.fullscreen = true;
    } else if (a == "--no-aspect") {
        o.squarePixels = true;
    } else if (a == "--renderer") {
        const std::string way = value();
        if (way == "surface")
            o.presentPath = PresentPath::Surface;
        else if (way == "texture")
            o.presentPath = PresentPath::Texture;
        else
            usageError("--renderer wants surface or texture");
    } else if (a == "--verbose") {
        o.verbose = true;
    } else if (a == "--scale") {
        long n = integer(value());
        // Tested while still a long, so that the narrowing to int below cannot change the number.
        if (n < 1 || n > 16) usageError("--scale wants 1..16");
        o.scale = static_cast<int>(n);
    } else if (a == "--script") {
        o.script = value();
    } else if (a == "--seed") {
        o.seed = static_cast<double>(integer(value()));
    } else if (a == "--time") {
        if (!parseTime(value(), o.startTime)) usageError("--time wants HH:MM:SS");
    } else if (a == "--shots") {
        o.shots = value();
    } else if (a == "--wav") {
        o.wav = value();
    } else {
        return false;
    }
    return true;
}

// Gives the message for the first conflict, or an empty string if there is none. Call it only
// after all options are taken: --script may come before the --headless that it needs.
std::string machineOptionsConflict(const MachineOptions& o) {
    if (o.headless && o.script.empty()) return "--headless needs --script FILE";
    if (!o.headless && (!o.script.empty() || o.seed || !o.shots.empty() || !o.wav.empty()))
        return "--script, --seed, --time, --shots and --wav go with --headless";
    return {};
}

int runOnMachine(const MachineOptions& o, const char* program,
                 const std::function<int(Machine&)>& run) {
    try {
        if (o.headless) {
            std::ifstream in(o.script, std::ios::binary);
            if (!in) {
                std::cerr << program << ": cannot read script '" << o.script.string() << "'\n"
                          << "Try '" << program << " --help'.\n";
                return 1;
            }
            std::stringstream text;
            text << in.rdbuf();
            HeadlessOptions h;
            h.directory = o.dir;
            h.seed = o.seed;
            h.startTime = o.startTime;
            h.shots = o.shots;
            h.wav = o.wav;
            std::error_code ec;
            // With `ec` a failure is not thrown, so a folder that cannot be made does not stop the
            // run here.
            if (!o.shots.empty()) std::filesystem::create_directories(o.shots, ec);
            HeadlessMachine machine(h, parseScript(text.str()));
            int status = run(machine);
            printTextScreen(machine);
            // Comes after the run because only then is the sound complete. If the run throws, this
            // is passed over and no WAV is written here.
            machine.writeWav();
            return status;
        }
        SdlOptions s;
        s.directory = o.dir;
        s.fullscreen = o.fullscreen;
        s.scale = o.scale;
        s.aspect = o.squarePixels ? Aspect::SquarePixels : Aspect::Display4x3;
        s.presentPath = o.presentPath;
        s.verbose = o.verbose;
        // Owns the machine until this block is left, so the window is still there while
        // lingerOnTextScreen waits.
        const std::unique_ptr<Machine> machine = openSdlMachine(s);
        int status = run(*machine);
        printTextScreen(*machine);
        lingerOnTextScreen(*machine);
        return status;
    } catch (const std::exception& e) {
        // The machine is already destroyed when this is reached, so only the exception's own text
        // can be shown, not the text screen.
        std::cerr << program << ": " << e.what() << "\n";
        return 1;
    }
}

}  // namespace brazzel
