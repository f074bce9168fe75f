// brazzel-replay: a recording of a play (brazzel --record FILE) as an animated GIF.
//
//   brazzel-replay FILE --gif OUT.gif [--from S] [--to S] [--scale N]
//
// The play is replayed headless as fast as it goes; every change of the picture that a
// display would have shown becomes a frame, from S seconds of the play on to S seconds.
#include <cmath>
#include <cstdlib>
#include <iostream>
#include <string>
#include <vector>

#include "gifwriter.h"
#include "platform/filewrite.h"
#include "platform/headless/headless.h"
#include "platform/record/replayer.h"
#include "shell/commandline.h"
#include "shell/startup.h"

namespace {

using namespace brazzel;

constexpr char kProgram[] = "brazzel-replay";

constexpr char kAbout[] =
    "Replays the recording FILE that brazzel --record made and writes it as an animated GIF\n"
    "at the 4:3 view of the game's monitors, one frame for every change of the picture.\n";

struct Options {
    std::filesystem::path gif;
    double from = 0, to = INFINITY;
    int scale = 1;
};

std::function<std::string(const std::string&)> seconds(double& into, const char* name) {
    return [&into, name](const std::string& v) {
        char* end = nullptr;
        const double s = std::strtod(v.c_str(), &end);
        if (v.empty() || *end != '\0' || !(s >= 0) || !std::isfinite(s))
            return std::string(name) + " wants seconds, 0 or more";
        into = s;
        return std::string();
    };
}

OptionTable rows(Options& o) {
    return {
        {"--gif", "OUT.gif", "the animated picture to write", kInWindow,
         [&o](const std::string& v) {
             o.gif = v;
             return std::string();
         }},
        {"--from", "S", "begin S seconds into the play (default: at its start)", kInWindow,
         seconds(o.from, "--from")},
        {"--to", "S", "end S seconds into the play (default: at its end)", kInWindow,
         seconds(o.to, "--to")},
        {"--scale", "N", "a picture of N times 640 x 480 (1..4, default 1)", kInWindow,
         [&o](const std::string& v) {
             char* end = nullptr;
             const long n = std::strtol(v.c_str(), &end, 10);
             if (v.empty() || *end != '\0' || n < 1 || n > 4)
                 return std::string("--scale wants 1..4");
             o.scale = static_cast<int>(n);
             return std::string();
         }},
    };
}

int makeGif(const std::filesystem::path& file, const Options& o) {
    Recording recording;
    std::string error;
    if (!loadRecording(file, BRAZZEL_VERSION, recording, error)) {
        std::cerr << kProgram << ": " << error << "\n";
        return 1;
    }
    const ReplayDirectory dir(recording, {});
    HeadlessOptions h;
    h.directory = dir.path();
    h.startTime = 0;  // the replay moves the virtual clock on with the recorded one
    h.tailSeconds = INFINITY;
    HeadlessMachine machine(h, {});
    GifWriter gif(o.scale);
    uint64_t seen = ~uint64_t{0};
    ReplayOptions how;
    // Where a display shows the page: at a frame, in a delay and while the game waits.
    how.afterCall = [&](Machine& m, size_t calls) {
        const CallKind kind = recording.calls[calls - 1].kind;
        if (kind != CallKind::Frame && kind != CallKind::Delay && kind != CallKind::Await) return;
        // The machine's virtual time goes on with the frames, pauses and delays of the play
        // and keeps up with its clock.
        const double t = machine.elapsed();
        if (t < o.from || t > o.to || m.screen().changeCount() == seen) return;
        seen = m.screen().changeCount();
        gif.add(m.screen(), t - o.from);
    };
    Replayer replay(machine, recording, how);
    replay.finish(runGame(machine));
    std::string bytes;
    WriteFailure failure;
    if (!gif.finish(bytes, error)) {
        std::cerr << kProgram << ": " << error << "\n";
        return 1;
    }
    if (!writeFile(o.gif, bytes, failure)) {
        std::cerr << kProgram << ": cannot write " << o.gif.string() << ": " << describe(failure)
                  << "\n";
        return 1;
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    Options o;
    const OptionTable table = rows(o);
    std::string error;
    const CommandLine line =
        readCommandLine(std::vector<std::string>(argv + 1, argv + argc), table, true, error);
    if (!error.empty()) usageError(kProgram, error);
    if (line.ask == CommandLine::Ask::Help) {
        std::cout << usageLines(kProgram, table, {{kInWindow, "FILE"}}) << "\n"
                  << kAbout << "\n"
                  << optionLines(table) << "\n"
                  << "Exit status: 0 when the picture is written, 1 on an error.\n";
        return 0;
    }
    if (line.ask == CommandLine::Ask::Version) {
        std::cout << kProgram << " " BRAZZEL_VERSION "\n";
        return 0;
    }
    if (line.operands.size() != 1) usageError(kProgram, "one recording FILE, please");
    if (o.gif.empty()) usageError(kProgram, "--gif OUT.gif is missing");
    if (o.to <= o.from) usageError(kProgram, "--to must come after --from");
    try {
        return makeGif(line.operands.front(), o);
    } catch (const std::exception& e) {
        std::cerr << kProgram << ": " << e.what() << "\n";
        return 1;
    }
}
