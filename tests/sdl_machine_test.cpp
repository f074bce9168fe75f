// The real backend under SDL's dummy video and audio drivers, as on a machine without a display.
#include "platform/sdl/sdl_machine.h"

#include <SDL2/SDL.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace brazzel {
namespace {

using Clock = std::chrono::steady_clock;

double secondsSince(Clock::time_point start) {
    return std::chrono::duration<double>(Clock::now() - start).count();
}

SdlOptions oneTimesWindow() {
    SdlOptions options;
    options.scale = 1;  // 640 x 480
    return options;
}

// A key pressed on the desktop's keyboard.
void pressKey(SDL_Keycode key) {
    SDL_Event down{};
    down.type = SDL_KEYDOWN;
    down.key.keysym.sym = key;
    SDL_PushEvent(&down);
}

// The program's window, found by its title.
SDL_Window* brazzelWindow() {
    for (Uint32 id = 1; id < 100; ++id)
        if (SDL_Window* w = SDL_GetWindowFromID(id);
            w && std::string(SDL_GetWindowTitle(w)) == "brazzel")
            return w;
    return nullptr;
}

// A program beside the game names its window for itself.
TEST(SdlMachine, TitlesTheWindowAsAsked) {
    SdlMachine machine({.title = "brazzel-positions: strand.bmp"});
    bool found = false;
    for (Uint32 id = 1; id < 100; ++id)
        if (SDL_Window* w = SDL_GetWindowFromID(id))
            found = found || std::string(SDL_GetWindowTitle(w)) == "brazzel-positions: strand.bmp";
    EXPECT_TRUE(found);
}

TEST(SdlMachine, OpensAResizableWindowOfTheChosenSizeThatFitsTheDesktop) {
    // The dummy driver's desktop is 1024 x 768: twice 640 x 480 does not fit.
    struct Case {
        int scale;
        Aspect aspect;
        int width, height, minWidth, minHeight;
        bool note;
    } cases[] = {
        {1, Aspect::Display4x3, 640, 480, 320, 240, false},
        {1, Aspect::SquarePixels, 640, 350, 320, 175, false},
        {2, Aspect::Display4x3, 640, 480, 320, 240, true},
        {16, Aspect::SquarePixels, 640, 350, 320, 175, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.scale);
        testing::internal::CaptureStderr();
        SdlMachine machine({.scale = c.scale, .aspect = c.aspect});
        const std::string said = testing::internal::GetCapturedStderr();
        SDL_Window* window = brazzelWindow();
        ASSERT_NE(window, nullptr);
        int w = 0, h = 0;
        SDL_GetWindowSize(window, &w, &h);
        EXPECT_EQ(w, c.width);
        EXPECT_EQ(h, c.height);
        SDL_GetWindowMinimumSize(window, &w, &h);
        EXPECT_EQ(w, c.minWidth);
        EXPECT_EQ(h, c.minHeight);
        EXPECT_TRUE(SDL_GetWindowFlags(window) & SDL_WINDOW_RESIZABLE);
        EXPECT_EQ(SDL_ShowCursor(SDL_QUERY), SDL_DISABLE);
        if (c.note)
            EXPECT_EQ(said, "brazzel: --scale " + std::to_string(c.scale) +
                                " does not fit the desktop (1024 x 768); using 1\n");
        else
            EXPECT_EQ(said, "");
    }
}

TEST(SdlMachine, RunsFramesAtTheFrameRate) {
    SdlMachine machine(oneTimesWindow());
    machine.screen().setMode();
    machine.screen().fillBox(0, 0, 639, 349, 4);
    machine.frame();
    const auto start = Clock::now();
    for (int i = 0; i < 10; ++i) machine.frame();
    EXPECT_GE(secondsSince(start), 9 * kFrameSeconds);
    const double now = machine.now();
    EXPECT_GE(now, 0);
    EXPECT_LT(now, kSecondsPerDay);
}

TEST(SdlMachine, AWaitLoopAfterAFrameSleepsBetweenItsPolls) {
    // The few pauses of a pass right after the frame wait return at once; a loop that goes
    // on polling must not spin.
    SdlMachine machine(oneTimesWindow());
    machine.frame();
    const auto start = Clock::now();
    for (int i = 0; i < 40; ++i) machine.pause();
    EXPECT_GE(secondsSince(start), 30 * kPollSeconds);
    const auto keys = Clock::now();
    for (int i = 0; i < 20; ++i) machine.awaitInput();
    EXPECT_GE(secondsSince(keys), 20 * kPollSeconds);
}

TEST(SdlMachine, ADelayLastsItsTimeAndTakesTheKeysPressedMeanwhile) {
    SdlMachine machine(oneTimesWindow());
    pressKey(SDLK_ESCAPE);
    const auto start = Clock::now();
    machine.delay(0.03);
    EXPECT_GE(secondsSince(start), 0.03);
    EXPECT_EQ(machine.readKey(), "\x1b");
}

TEST(SdlMachine, MouseFunctionThreeGivesButtonsAndThePagePixelUnderTheCursor) {
    SdlMachine machine(oneTimesWindow());
    machine.frame();
    SDL_Window* window = brazzelWindow();
    ASSERT_NE(window, nullptr);
    SDL_WarpMouseInWindow(window, 320, 240);
    machine.frame();

    MouseRegisters r{.ax = 3};
    machine.int33(r);
    EXPECT_EQ(r.bx, 0);
    EXPECT_EQ(r.cx, 320);
    EXPECT_EQ(r.dx, 175);  // 240 of 480 window rows is row 175 of 350

    // A click shorter than a frame is still seen by the next call, and only by it.
    SDL_Event press{};
    press.type = SDL_MOUSEBUTTONDOWN;
    press.button.button = SDL_BUTTON_LEFT;
    press.button.state = SDL_PRESSED;
    SDL_PushEvent(&press);
    machine.frame();
    machine.int33(r);
    EXPECT_EQ(r.bx & 1, 1);
    machine.int33(r);
    EXPECT_EQ(r.bx & 1, 0);

    MouseRegisters other{.ax = 1, .bx = 7, .cx = 8, .dx = 9};
    machine.int33(other);
    EXPECT_EQ(other.ax, 1);
    EXPECT_EQ(other.bx, 7);
    EXPECT_EQ(other.cx, 8);
    EXPECT_EQ(other.dx, 9);
}

// The window pixel at (x, y) as 0xRRGGBB, from the window surface or from the renderer.
uint32_t windowPixel(SDL_Window* window, int x, int y) {
    uint32_t pixel = 0;
    const SDL_Rect one{x, y, 1, 1};
    if (SDL_Renderer* renderer = SDL_GetRenderer(window))
        SDL_RenderReadPixels(renderer, &one, SDL_PIXELFORMAT_RGB888, &pixel, 4);
    else if (SDL_Surface* s = SDL_GetWindowSurface(window))
        pixel = static_cast<const uint32_t*>(s->pixels)[y * s->pitch / 4 + x];
    return pixel & 0xFFFFFF;
}

TEST(SdlMachine, EachPresentPathShowsWhatChangedAndSaysWhichItIs) {
    struct Case {
        PresentPath path;
        const char* said;
    } cases[] = {
        // The dummy driver has no renderer but SDL's own in software.
        {PresentPath::Automatic,
         "brazzel: presenting through the window surface: the renderer software, not "
         "accelerated\n"},
        {PresentPath::Surface,
         "brazzel: presenting through the window surface, as --renderer asks\n"},
        {PresentPath::Texture,
         "brazzel: presenting through a texture of the renderer software, as --renderer asks\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.said);
        testing::internal::CaptureStderr();
        SdlOptions options = oneTimesWindow();
        options.presentPath = c.path;
        options.verbose = true;
        SdlMachine machine(options);
        EXPECT_EQ(testing::internal::GetCapturedStderr(), c.said);
        SDL_Window* window = brazzelWindow();
        ASSERT_NE(window, nullptr);
        Raster& s = machine.screen();
        s.setMode();
        s.fillBox(0, 0, 639, 349, 8);
        machine.frame();
        machine.pause();  // the frame's first poll presents, if the frame itself did not
        EXPECT_EQ(windowPixel(window, 320, 240), colourValueToRgb(s.palette(8)));
        // A box drawn after a frame (as the round moves the crosshair) is on view at the
        // next poll, without waiting for the frame after.
        machine.frame();
        s.fillBox(300, 150, 330, 174, 12);
        machine.pause();
        EXPECT_EQ(windowPixel(window, 315, 221), colourValueToRgb(s.palette(12)));
        EXPECT_EQ(windowPixel(window, 315, 260), colourValueToRgb(s.palette(8)));

        SDL_WarpMouseInWindow(window, 320, 240);
        machine.frame();
        MouseRegisters r{.ax = 3};
        machine.int33(r);
        EXPECT_EQ(r.cx, 320);
        EXPECT_EQ(r.dx, 175);
    }
}

TEST(SdlMachine, KeepsTheTimesOfMouseMovesAndTheirPresentsWhenAsked) {
    const std::filesystem::path file =
        std::filesystem::temp_directory_path() / ("brazzel-latency-" + std::to_string(getpid()));
    setenv("BRAZZEL_LATENCY_LOG", file.c_str(), 1);
    {
        SdlMachine machine(oneTimesWindow());
        unsetenv("BRAZZEL_LATENCY_LOG");
        machine.screen().setMode();
        SDL_Window* window = brazzelWindow();
        ASSERT_NE(window, nullptr);
        MouseRegisters r{.ax = 3};
        // Window rows 1 and 2 both show page row 1: the second move shows nothing new.
        for (auto [x, y] : {std::pair{100, 1}, {100, 2}, {200, 100}, {300, 100}}) {
            machine.frame();
            SDL_WarpMouseInWindow(window, x, y);
            machine.frame();
            machine.int33(r);
            machine.screen().fillBox(r.cx, r.dx, r.cx + 30, r.dx + 24, x / 100 + y);
            machine.pause();
        }
    }
    std::ifstream in(file);
    std::vector<std::pair<long long, long long>> lines;
    for (long long event = 0, present = 0; in >> event >> present;)
        lines.emplace_back(event, present);
    std::filesystem::remove(file);
    ASSERT_EQ(lines.size(), 3u);
    for (const auto& [event, present] : lines) {
        EXPECT_GT(event, 0);
        EXPECT_GE(present, event);
        EXPECT_LT(present - event, 1'000'000'000);
    }
}

TEST(SdlMachine, KeysAndTextReachTheKeyBuffer) {
    SdlMachine machine(oneTimesWindow());
    pressKey(SDLK_F5);
    SDL_Event text{};
    text.type = SDL_TEXTINPUT;
    std::strcpy(text.text.text, "\u00fc");
    SDL_PushEvent(&text);
    machine.pause();
    EXPECT_EQ(machine.readKey(), std::string("\0\x3f", 2));
    EXPECT_EQ(machine.readKey(), "\x81");
}

TEST(SdlMachine, ClosingTheWindowEndsTheProgram) {
    SdlMachine machine(oneTimesWindow());
    SDL_Event quit{};
    quit.type = SDL_QUIT;
    SDL_PushEvent(&quit);
    try {
        machine.frame();
        FAIL() << "frame() returned";
    } catch (const ProgramEnd& end) {
        EXPECT_EQ(end.status, 0);
    }
}

// Runs `body` with SDL's audio driver set to `driver` (and its other variables as given),
// then puts the test run's dummy driver back.
template <typename Body>
void withAudioDriver(const char* driver, Body body) {
    setenv("SDL_AUDIODRIVER", driver, 1);
    body();
    setenv("SDL_AUDIODRIVER", "dummy", 1);
}

TEST(SdlMachine, AToneCallWaitsForTheToneBeforeWithOrWithoutAnAudioDevice) {
    // "none" is no driver at all: the speaker is silent but keeps the same time.
    for (const char* driver : {"dummy", "none"}) {
        SCOPED_TRACE(driver);
        withAudioDriver(driver, [] {
            SdlMachine machine(oneTimesWindow());
            const auto start = Clock::now();
            machine.tone(440, 2);  // about 0.11 s
            machine.tone(880, 0.03);
            // The second call starts its tone only when the first has (nearly) played.
            EXPECT_GE(secondsSince(start), 0.05);
            machine.tone(0, 0);  // stops at once
        });
    }
}

TEST(SdlMachine, ConsecutiveTonesPlayBackToBack) {
    // SDL's disk driver writes what the device would play to a file, in real time. Here it
    // asks for a block every 40 ms instead of every 11.6: the tones are the same samples, and
    // a test process kept off the processor for a few blocks on a busy machine still refills
    // the ring in time, as a player's machine does.
    const std::filesystem::path file =
        std::filesystem::temp_directory_path() / ("brazzel-speaker-" + std::to_string(getpid()));
    setenv("SDL_DISKAUDIOFILE", file.c_str(), 1);
    setenv("SDL_DISKAUDIODELAY", "40", 1);
    constexpr int kTones = 133, kSamplesPerTone = 73;  // 0.03 ticks each
    withAudioDriver("disk", [] {
        SdlMachine machine(oneTimesWindow());
        for (int f = 700; f >= 40; f -= 5) machine.tone(f, 0.03f);
        for (int i = 0; i < 18; ++i) machine.frame();  // the last tones play out
    });
    unsetenv("SDL_DISKAUDIOFILE");
    unsetenv("SDL_DISKAUDIODELAY");

    std::ifstream in(file, std::ios::binary);
    std::vector<int16_t> samples;
    for (int16_t s; in.read(reinterpret_cast<char*>(&s), sizeof s);) samples.push_back(s);
    std::filesystem::remove(file);

    auto loud = [](int16_t s) { return std::abs(s) > 1600; };
    auto first = std::find_if(samples.begin(), samples.end(), loud);
    auto last = std::find_if(samples.rbegin(), samples.rend(), loud).base();
    ASSERT_NE(first, samples.end()) << "no sound in " << samples.size() << " samples";
    EXPECT_NEAR(last - first, kTones * kSamplesPerTone, kSamplesPerTone);
    int quiet = 0, longestQuiet = 0;
    for (auto s = first; s != last; ++s)
        longestQuiet = std::max(longestQuiet, quiet = loud(*s) ? 0 : quiet + 1);
    EXPECT_LE(longestQuiet, 3);  // zero crossings, no gaps
}

}  // namespace
}  // namespace brazzel
