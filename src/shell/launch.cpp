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

namespace {

// A run that ends in text mode (the font sheet is missing) leaves its message on the screen,
// as a DOS prompt would. The message goes to the terminal as well, where a headless run has
// nothing else to show it.
void printTextScreen(Machine& machine) {
    Raster& s = machine.screen();
    if (!s.inTextMode()) return;
    for (int row = 1; row <= kTextRows; ++row) {
        std::string line;
        for (int column = 1; column <= kTextColumns; ++column)
            line += static_cast<char>(s.textCell(row, column).ch);
        line.erase(line.find_last_not_of(' ') + 1);
        if (!line.empty()) std::cerr << cp437ToUtf8(line) << "\n";
    }
}

// In a window the message stays until a key or the window's closing, so it can be read.
void lingerOnTextScreen(Machine& machine) {
    if (!machine.screen().inTextMode()) return;
    try {
        machine.keys().clear();
        while (machine.keys().empty()) machine.awaitInput();
    } catch (const ProgramEnd&) {
        // The window was closed.
    }
}

}  // namespace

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
            if (!o.shots.empty()) std::filesystem::create_directories(o.shots, ec);
            HeadlessMachine machine(h, parseScript(text.str()));
            int status = run(machine);
            printTextScreen(machine);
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
        s.title = o.windowTitle;
        const std::unique_ptr<Machine> machine = openSdlMachine(s);
        int status = run(*machine);
        printTextScreen(*machine);
        lingerOnTextScreen(*machine);
        return status;
    } catch (const std::exception& e) {
        std::cerr << program << ": " << e.what() << "\n";
        return 1;
    }
}

}  // namespace brazzel
