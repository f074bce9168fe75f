#include "shell/launch.h"

#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <memory>
#include <sstream>

#include "platform/codepage.h"
#include "platform/headless/headless.h"
#include "platform/record/recorder.h"
#include "platform/record/replayer.h"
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

SdlOptions sdlOptions(const MachineOptions& o, const std::filesystem::path& dir) {
    SdlOptions s;
    s.directory = dir;
    s.fullscreen = o.fullscreen;
    s.scale = o.scale;
    s.aspect = o.squarePixels ? Aspect::SquarePixels : Aspect::Display4x3;
    s.presentPath = o.presentPath;
    s.verbose = o.verbose;
    s.title = o.windowTitle;
    return s;
}

}  // namespace

namespace {

// The run, recorded into o.record when it is given.
int runRecorded(Machine& machine, const MachineOptions& o, const char* program,
                const std::function<int(Machine&)>& run) {
    if (o.record.empty()) return run(machine);
    // A headless run's virtual times are recorded as they are, so that it goes as it does
    // without a recording; the window's real ones go on the grid.
    Recorder recorder(machine, o.record, BRAZZEL_VERSION, !o.headless);
    std::string error;
    int status = 0;
    try {
        status = run(machine);
    } catch (...) {
        // What was played so far is kept, as a recording cut short.
        recorder.write(error);
        throw;
    }
    if (!recorder.finish(status, error)) {
        std::cerr << program << ": " << error << "\n";
        return 1;
    }
    return status;
}

int replayOnMachine(const MachineOptions& o, const char* program,
                    const std::function<int(Machine&)>& run) {
    std::string error;
    Recording recording;
    if (!loadRecording(o.replay, BRAZZEL_VERSION, recording, error)) {
        std::cerr << program << ": " << error << "\n";
        return 1;
    }
    const ReplayDirectory dir(recording, o.dirGiven ? o.dir : std::filesystem::path());
    if (o.headless) {
        HeadlessOptions h;
        h.directory = dir.path();
        h.startTime = 0;  // the replay moves the virtual clock on with the recorded one
        h.wav = o.wav;
        h.tailSeconds = INFINITY;
        std::error_code ec;
        if (!o.shots.empty()) std::filesystem::create_directories(o.shots, ec);
        HeadlessMachine machine(h, {});
        Replayer replayer(machine, recording, ReplayOptions{false, o.shots, {}});
        const int status = run(machine);
        replayer.finish(status);
        printTextScreen(machine);
        machine.writeWav();
        return status;
    }
    const std::unique_ptr<Machine> machine = openSdlMachine(sdlOptions(o, dir.path()));
    Replayer replayer(*machine, recording, ReplayOptions{true, {}, {}});
    const int status = run(*machine);
    // Closing the window ends the replay where it is, as ESC does.
    const bool closed = machine->endedInCall() && replayer.position() < recording.calls.size();
    if (!replayer.endedByViewer() && !closed) replayer.finish(status);
    return status;
}

}  // namespace

int runOnMachine(const MachineOptions& o, const char* program,
                 const std::function<int(Machine&)>& run) {
    try {
        if (!o.replay.empty()) return replayOnMachine(o, program, run);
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
            int status = runRecorded(machine, o, program, run);
            printTextScreen(machine);
            machine.writeWav();
            return status;
        }
        const std::unique_ptr<Machine> machine = openSdlMachine(sdlOptions(o, o.dir));
        int status = runRecorded(*machine, o, program, run);
        printTextScreen(*machine);
        lingerOnTextScreen(*machine);
        return status;
    } catch (const std::exception& e) {
        std::cerr << program << ": " << e.what() << "\n";
        return 1;
    }
}

}  // namespace brazzel
