// The game as a player meets it: the SDL build in a real X window (under Xvfb), driven with
// real X events through xdotool, its sound taken from SDL's disk audio driver.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "harness.h"
#include "platform/bytes.h"
#include "platform/presentation.h"
#include "platform/raster.h"
#include "platform/speaker.h"
#include "ui/effects.h"
#include "window/xdisplay.h"
#include "window/xsession.h"

namespace brazzel {
namespace {

namespace fs = std::filesystem;
using test::Child;
using test::readFile;
using test::savePng;
using test::Screenshot;
using test::toWindow;
using test::waitUntil;
using test::WindowPoint;
using test::XDisplay;

// ---- what the page looks like in the window --------------------------------------------

// Colours of the game's palette, as the system check sets it.
constexpr uint32_t kGrey = 0xAAAAAA, kDarkGrey = 0x555555, kWhite = 0xFFFFFF, kDarkBlue = 0x0000AA,
                   kBlue = 0x0000FF, kRed = 0xFF0000;

bool near(uint32_t a, uint32_t b) {
    for (int shift : {0, 8, 16}) {
        int d = static_cast<int>((a >> shift) & 0xFF) - static_cast<int>((b >> shift) & 0xFF);
        if (d < -24 || d > 24) return false;
    }
    return true;
}

uint32_t pagePixel(const Screenshot& shot, int px, int py) {
    WindowPoint w = toWindow(shot, px, py);
    return shot.at(w.x, w.y);
}

// How many window pixels of the page area (x1, y1)-(x2, y2) show `colour`.
int count(const Screenshot& shot, int x1, int y1, int x2, int y2, uint32_t colour) {
    WindowPoint a = toWindow(shot, x1, y1), b = toWindow(shot, x2, y2);
    int n = 0;
    for (int y = a.y; y <= b.y; ++y)
        for (int x = a.x; x <= b.x; ++x) n += near(shot.at(x, y), colour) ? 1 : 0;
    return n;
}

// How many window pixels show the page area (x1, y1)-(x2, y2).
int area(const Screenshot& shot, int x1, int y1, int x2, int y2) {
    WindowPoint a = toWindow(shot, x1, y1), b = toWindow(shot, x2, y2);
    return (b.x - a.x + 1) * (b.y - a.y + 1);
}

// ---- sound -----------------------------------------------------------------------------

std::vector<int16_t> samplesOf(const std::string& bytes) {
    std::vector<int16_t> samples(bytes.size() / 2);
    for (size_t i = 0; i < samples.size(); ++i) samples[i] = readInt16LE(bytes, 2 * i);
    return samples;
}

// Effect 1 as the speaker plays it, from the first sample that is not silent.
std::vector<int16_t> missEffect() {
    test::Harness h;
    Program& p = h.program();
    p.settings.sound = 1;
    playEffect(p, 1);
    const std::vector<Tone> tones = h.machine->tones();
    std::vector<int16_t> out(static_cast<size_t>(tones.back().end() - tones.front().start));
    SquareSynth synth;
    synth.render(tones, tones.front().start, out);
    auto first = std::find_if(out.begin(), out.end(), [](int16_t s) { return s != 0; });
    return {first, out.end()};
}

// ---- the test --------------------------------------------------------------------------

TEST(RealWindow, MenuInfoASoundARoundAndTheEndWithMouseAndKeys) {
    if (const char* tool = test::missingWindowTool())
        GTEST_SKIP() << tool << " is missing: bash scripts/setup installs it";

    test::TempDir dir;
    const fs::path audio = dir.path() / "audio.raw";
    test::GameWindow session(dir.path());
    ASSERT_EQ(session.start({}, {"SDL_AUDIODRIVER=disk", "SDL_DISKAUDIOFILE=" + audio.string()}),
              "");
    Child& brazzel = session.process();
    XDisplay& x = session.x();
    const Screenshot& shot = session.shot();
    auto log = [&] { return session.log(); };
    // Waits for the window to show what `test` looks for; leaves the last screenshot in the
    // test output when the wait fails.
    auto showing = [&](const std::function<bool(const Screenshot&)>& test) {
        const bool shown = session.showing(test, std::chrono::seconds(10));
        if (!shown && !shot.rgb.empty()) savePng(shot, "realwindow-failed.png");
        return shown;
    };
    // The main menu: the white left edge of button 1, the grey where the error box would be.
    auto menu = [](const Screenshot& s) {
        return near(pagePixel(s, 20, 40), kWhite) && near(pagePixel(s, 200, 150), kGrey);
    };
    auto xdotool = [&](const std::string& args) { return session.xdotool(args); };
    auto move = [&](int px, int py) { return session.move(px, py); };
    // The menu's pointer with its tip at the page point (px, py): its white inside, a few rows
    // under the tip, where a row more or less from the page's smoothing still finds it.
    auto pointerAt = [](int px, int py) {
        return [px, py](const Screenshot& s) {
            return near(pagePixel(s, px + 2, py + 7), kWhite) &&
                   near(pagePixel(s, px + 3, py + 7), kWhite);
        };
    };
    // A click on the menu, once its pointer shows where the mouse went. The menu's first mouse
    // poll only places the pointer and passes over the buttons; a click that came before it
    // (the picture of the menu shows a frame earlier) would be read there and lost.
    auto click = [&](int px, int py) {
        if (!move(px, py)) return false;
        if (!showing(pointerAt(px, py))) {
            ADD_FAILURE() << "the pointer does not come to " << px << ", " << py;
            return false;
        }
        return xdotool("click 1");
    };

    // The system check, then the main menu.
    ASSERT_TRUE(showing(menu)) << "no main menu" << log();
    EXPECT_EQ(shot.width, 640);
    EXPECT_EQ(shot.height, 480);
    // Half the size in each direction is as small as the window may become.
    EXPECT_EQ(x.minimumSize(session.window()), std::make_pair(320, 240));
    // The desktop shows the game's icon for it.
    EXPECT_EQ(x.iconSize(session.window()), std::make_pair(64, 64));

    // Full screen and back, twice: the page stands where it belongs each time, the outer
    // frame's four edges at the window's edges, though no window manager tells the game the
    // window's size here.
    auto framed = [&](int width, int height) {
        return [=](const Screenshot& s) {
            return s.width == width && s.height == height && menu(s) &&
                   near(pagePixel(s, 3, 175), kDarkGrey) && near(pagePixel(s, 320, 3), kDarkGrey) &&
                   near(pagePixel(s, 636, 175), kWhite) && near(pagePixel(s, 320, 346), kWhite);
        };
    };
    for (int twice = 0; twice < 2; ++twice) {
        ASSERT_TRUE(xdotool("key alt+Return"));
        ASSERT_TRUE(showing(framed(1024, 768))) << "no full screen" << log();
        ASSERT_TRUE(xdotool("key alt+Return"));
        ASSERT_TRUE(showing(framed(640, 480))) << "the page is not where it belongs" << log();
    }

    // INFO: the buttons give way to the credits under the title.
    ASSERT_TRUE(click(60, 190));
    ASSERT_TRUE(showing([](const Screenshot& s) {
        return near(pagePixel(s, 20, 40), kGrey) && count(s, 295, 10, 343, 21, kBlue) > 0;
    })) << "no info screen"
        << log();
    savePng(shot, "realwindow-info.png");
    EXPECT_TRUE(near(pagePixel(shot, 3, 175), kDarkGrey));    // the frame's left edge
    EXPECT_TRUE(near(pagePixel(shot, 636, 175), kWhite));     // and its right edge
    EXPECT_TRUE(near(pagePixel(shot, 600, 300), kGrey));      // the background
    EXPECT_GT(count(shot, 295, 10, 343, 21, kDarkBlue), 20);  // "INFO": its letters
    EXPECT_GT(count(shot, 295, 10, 343, 21, kBlue), 8);       // and their edges

    // A key, and the menu is back.
    ASSERT_TRUE(xdotool("key x"));
    ASSERT_TRUE(showing(menu)) << "no main menu after INFO" << log();

    // A click beside the buttons sounds effect 1, and nothing sounded before it.
    const size_t before = readFile(audio).size() / 2;
    const std::vector<int16_t> effect = missEffect();
    ASSERT_TRUE(click(300, 40));
    std::vector<int16_t> heard;
    size_t first = 0;
    EXPECT_TRUE(waitUntil(
        [&] {
            heard = samplesOf(readFile(audio));
            first = static_cast<size_t>(
                std::find_if(heard.begin(), heard.end(), [](int16_t s) { return s != 0; }) -
                heard.begin());
            return first < heard.size() && heard.size() > first + effect.size() + 4410;
        },
        std::chrono::seconds(5)))
        << "no sound reached the audio device" << log();
    EXPECT_GE(first, before);
    if (heard.size() >= first + effect.size()) {
        std::vector<int16_t> burst(
            heard.begin() + static_cast<std::ptrdiff_t>(first),
            heard.begin() + static_cast<std::ptrdiff_t>(first + effect.size()));
        EXPECT_TRUE(burst == effect) << "the sound is not effect 1";
        EXPECT_TRUE(std::all_of(heard.begin() + static_cast<std::ptrdiff_t>(first + effect.size()),
                                heard.end(), [](int16_t s) { return s == 0; }))
            << "more sound after effect 1";
    }

    // SPIEL: the status panel over a landscape of the demo content, and no warning before it
    // (a warning, as the menu, shows a grey page). The page's rows are smoothed on their way
    // to the window's 480, so only upright lines keep their colour exactly.
    ASSERT_TRUE(click(60, 40));
    auto round = [](const Screenshot& s) {
        return near(pagePixel(s, 636, 30), kWhite) && near(pagePixel(s, 3, 30), kDarkGrey) &&
               2 * count(s, 5, 56, 634, 345, kGrey) < area(s, 5, 56, 634, 345);
    };
    ASSERT_TRUE(showing(round)) << "no round" << log();
    savePng(shot, "realwindow-round.png");

    // ESC once the round runs: the crosshair stands under the mouse only after the countdown,
    // whose keys are not taken. A key then cuts the pause short, the wipe follows, ABBRUCH,
    // and after one more key the main menu is back.
    ASSERT_TRUE(move(300, 200));
    ASSERT_TRUE(showing([](const Screenshot& s) {
        // The machine gun's red upright line, white on its left and dark blue on its right,
        // above the hot spot.
        return near(pagePixel(s, 315, 204), kRed) && near(pagePixel(s, 314, 204), kWhite) &&
               near(pagePixel(s, 316, 204), kDarkBlue);
    })) << "no crosshair"
        << log();
    ASSERT_TRUE(xdotool("key Escape"));
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    ASSERT_TRUE(xdotool("key x"));
    ASSERT_TRUE(showing([](const Screenshot& s) {
        return near(pagePixel(s, 238, 175), kWhite) && near(pagePixel(s, 400, 175), kDarkGrey) &&
               count(s, 277, 168, 361, 179, kBlue) > 0;
    })) << "no ABBRUCH"
        << log();
    savePng(shot, "realwindow-abbruch.png");
    ASSERT_TRUE(xdotool("key x"));
    ASSERT_TRUE(showing(menu)) << "no main menu after the round" << log();

    // ENDE shows the farewell screen; a key ends the program.
    ASSERT_TRUE(click(60, 290));
    ASSERT_TRUE(showing([](const Screenshot& s) {
        return near(pagePixel(s, 20, 40), kGrey) && count(s, 295, 10, 343, 21, kBlue) == 0;
    })) << "no farewell screen"
        << log();
    ASSERT_TRUE(xdotool("key x"));
    EXPECT_TRUE(brazzel.waitExit(std::chrono::seconds(5))) << "the game goes on" << log();
    EXPECT_EQ(brazzel.exitStatus(), 0) << log();
}

}  // namespace
}  // namespace brazzel
