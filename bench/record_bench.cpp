// What recording and replaying cost: the records of a round's frame beside the frame's
// 16.7 ms, a headless replay of a 60-s round beside the scripted run it was recorded from,
// and the animated picture of that round.
#include <benchmark/benchmark.h>

#include <cmath>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb_image_write.h>

#include "demo.h"
#include "files/delivered.h"
#include "gifwriter.h"
#include "platform/headless/headless.h"
#include "platform/pngfile.h"
#include "platform/record/recorder.h"
#include "platform/record/replayer.h"
#include "shell/startup.h"

namespace brazzel {
namespace {

namespace fs = std::filesystem;

// A round of 60 s: shots with every weapon on a moving crosshair, broken off at its end.
std::string roundScript() {
    std::string s = "wait 3\nclick 60 40\nwait 6\n";
    const char* weapons[] = {"F1", "F2", "F3", "F4"};
    for (int second = 0; second < 60; ++second) {
        s += std::string("key ") + weapons[second % 4] + "\n";
        for (int step = 0; step < 5; ++step)
            s += "move " + std::to_string(100 + (second * 37 + step * 53) % 440) + " " +
                 std::to_string(80 + (second * 29 + step * 31) % 250) + "\nwait 0.1\n";
        s += "press\nwait 0.3\nrelease\nwait 0.2\n";
    }
    return s + "wait 20\nclick 60 290\nwait 1\nkey x\n";
}

// A game directory with the delivered files and the demo content, for the whole run.
const fs::path& gameDirectory() {
    static const fs::path dir = [] {
        const fs::path d =
            fs::temp_directory_path() / ("brazzel-bench-" + std::to_string(::getpid()));
        fs::remove_all(d);
        fs::create_directories(d);
        for (const DeliveredFile& f : kDeliveredFiles)
            fs::copy_file(fs::path(BRAZZEL_GAME_DIR) / f.name, d / f.name);
        std::string message;
        demo::installDemo(d, message);
        std::atexit([] { fs::remove_all(gameDirectory()); });
        return d;
    }();
    return dir;
}

// The round, played once from its script and recorded.
const Recording& roundRecording() {
    static const Recording recording = [] {
        const fs::path copy = gameDirectory() / "play";
        fs::remove_all(copy);
        fs::create_directories(copy);
        for (const auto& e : fs::directory_iterator(gameDirectory()))
            if (e.is_regular_file()) fs::copy_file(e.path(), copy / e.path().filename());
        HeadlessOptions o;
        o.directory = copy;
        o.seed = 1;
        HeadlessMachine machine(o, parseScript(roundScript()));
        Recording r;
        std::string error;
        {
            Recorder recorder(machine, copy / "round.brz", "bench");
            recorder.finish(runGame(machine), error);
            readRecording(recorder.bytes(), r, error);
        }
        return r;
    }();
    return recording;
}

// The records of one pass of the round: the clock twice, the mouse, the keyboard, the frame
// and the pauses of the key and clock polls.
void BM_RecordARoundsFrame(benchmark::State& state) {
    RecordingWriter writer("bench");
    double t = 43200;
    int x = 0;
    for (auto _ : state) {
        writer.now(t += 1.0 / 60);
        writer.mouse(1, 100 + (++x & 255), 200);
        writer.call(CallKind::Frame);
        writer.keys(nullptr, 0);
        writer.call(CallKind::Pause);
        writer.now(t + 0.0001);
        writer.call(CallKind::Pause);
        if (x % 4096 == 0) writer.flush();  // as at a screen change
    }
}
BENCHMARK(BM_RecordARoundsFrame);

void BM_ScriptedRound(benchmark::State& state) {
    const std::vector<ScriptEvent> script = parseScript(roundScript());
    for (auto _ : state) {
        state.PauseTiming();
        const fs::path dir = gameDirectory() / "scripted";
        fs::remove_all(dir);
        fs::create_directories(dir);
        for (const auto& e : fs::directory_iterator(gameDirectory()))
            if (e.is_regular_file()) fs::copy_file(e.path(), dir / e.path().filename());
        HeadlessOptions o;
        o.directory = dir;
        o.seed = 1;
        HeadlessMachine machine(o, script);
        state.ResumeTiming();
        benchmark::DoNotOptimize(runGame(machine));
    }
}
BENCHMARK(BM_ScriptedRound)->Unit(benchmark::kMillisecond);

// A headless replay of the round, its files put in place and removed included.
void BM_ReplayRound(benchmark::State& state) {
    const Recording& r = roundRecording();
    for (auto _ : state) {
        const ReplayDirectory dir(r, {});
        HeadlessOptions o;
        o.directory = dir.path();
        o.startTime = 0;
        o.tailSeconds = INFINITY;
        HeadlessMachine machine(o, {});
        Replayer replayer(machine, r, {});
        replayer.finish(runGame(machine));
    }
}
BENCHMARK(BM_ReplayRound)->Unit(benchmark::kMillisecond);

// The round as an animated picture, as brazzel-replay makes it.
void BM_GifOfARound(benchmark::State& state) {
    const Recording& r = roundRecording();
    size_t bytes = 0;
    for (auto _ : state) {
        const ReplayDirectory dir(r, {});
        HeadlessOptions o;
        o.directory = dir.path();
        o.startTime = 0;
        o.tailSeconds = INFINITY;
        HeadlessMachine machine(o, {});
        GifWriter gif(1);
        uint64_t seen = ~uint64_t{0};
        ReplayOptions how;
        how.afterCall = [&](Machine& m, size_t calls) {
            const CallKind kind = r.calls[calls - 1].kind;
            if (kind != CallKind::Frame && kind != CallKind::Delay && kind != CallKind::Await)
                return;
            if (m.screen().changeCount() == seen) return;
            seen = m.screen().changeCount();
            gif.add(m.screen(), machine.elapsed());
        };
        Replayer replayer(machine, r, how);
        replayer.finish(runGame(machine));
        std::string out, error;
        gif.finish(out, error);
        bytes = out.size();
    }
    state.counters["bytes"] = static_cast<double>(bytes);
}
BENCHMARK(BM_GifOfARound)->Unit(benchmark::kMillisecond);

// A page of a round: a demo landscape under the status panel, as a shot takes it.
struct RoundPage {
    RoundPage() {
        screen.setMode();
        for (int a = 0; a < 16; ++a) screen.setPalette(a, a < 8 ? a : a + 48);
        screen.fillBox(0, 0, kPageWidth - 1, kPageHeight - 1, 8);
        const demo::Picture& land = demo::landscapes().front().before;
        for (int y = 0; y < land.height; ++y)
            for (int x = 0; x < land.width; ++x) screen.plot(5 + x, 55 + y, land.at(x, y));
    }
    Trap trap;
    Raster screen{trap};
};

// A headless shot as the game writes it: the page's attributes with its palette, libpng at
// its fastest.
void BM_PageShot(benchmark::State& state) {
    RoundPage page;
    size_t bytes = 0;
    for (auto _ : state) bytes = encodePagePng(page.screen).size();
    state.counters["bytes"] = static_cast<double>(bytes);
}
BENCHMARK(BM_PageShot)->Unit(benchmark::kMillisecond);

// The same page as the shots were written before: red, green and blue through stb's zlib.
void BM_PageShotRgbStb(benchmark::State& state) {
    RoundPage page;
    const std::vector<uint32_t> pixels = page.screen.render();
    std::vector<uint8_t> rgb;
    for (uint32_t c : pixels)
        rgb.insert(rgb.end(), {uint8_t(c >> 16), uint8_t(c >> 8), uint8_t(c)});
    int bytes = 0;
    for (auto _ : state) {
        unsigned char* out =
            stbi_write_png_to_mem(rgb.data(), kPageWidth * 3, kPageWidth, kPageHeight, 3, &bytes);
        STBIW_FREE(out);
    }
    state.counters["bytes"] = bytes;
}
BENCHMARK(BM_PageShotRgbStb)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace brazzel
