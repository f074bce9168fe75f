// Both ways of bringing the page to the window, in real windows under Xvfb: the menu, a round
// and the landscape after the atom bomb must look as the headless run's pages scaled by the
// window's rule, up to the rounding of its smoothing, and alike in both ways.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "files/catalogue.h"
#include "harness.h"
#include "platform/headless/headless.h"
#include "platform/pagechanges.h"
#include "platform/pagescaler.h"
#include "platform/presentation.h"
#include "platform/raster.h"
#include "shell/startup.h"
#include "window/xdisplay.h"
#include "window/xsession.h"

namespace brazzel {
namespace {

namespace fs = std::filesystem;
using test::Screenshot;

// One figure and one landscape whose five places are one, without remarks: a round looks
// the same at every moment but for the time that it shows.
constexpr int kTargetX = 400, kTargetY = 250;
constexpr PageArea kTimeDigits{597, 4, 635, 17};
// Where the mouse stands: beside the buttons in the menu, away from the figure in the round.
constexpr int kMenuX = 400, kMenuY = 200, kAimX = 100, kAimY = 120;
constexpr int kSpielX = 60, kSpielY = 40;

// The headless run, and the moments (in seconds of its script) of the pages it shows: the
// menu, the round with its crosshair, and the burnt landscape that the explosion leaves.
constexpr char kScript[] = R"(wait 3
move 400 200
wait 1
click 60 40
wait 7
move 100 120
wait 1
key F5
wait 0.5
click 100 120
wait 2.5
close
)";
struct Moment {
    const char* name;
    double at;
};
constexpr Moment kMoments[] = {{"menu", 3.9}, {"round", 11.9}, {"explosion", 14.9}};

// Channels may differ by this much where rows or columns are smoothed: the rule's weights
// are rounded to 1/256, as OpenGL rounds them. SDL's own renderer in software weighs in
// 1/128 and cuts off where it would round.
constexpr int kRounding = 1, kSoftwareRendererRounding = 8;

int rounding(const std::string& way) {
    return way == "texture" && test::kSoftwareRenderer ? kSoftwareRendererRounding : kRounding;
}

// The delivered files and the demo's pictures, with a catalogue of one figure and one
// landscape, sound and remarks off.
void makeGame(test::Harness& h) {
    test::copyGameFiles(h.dir);
    ASSERT_EQ(std::system((std::string(BRAZZEL_MKDEMO) + " " + h.dir.path().string()).c_str()), 0);
    CatalogueImage c;
    CatalogueHeader header = c.header();
    header.text[0] = '0';  // sound
    header.text[4] = '0';  // remarks
    header.putCount(kFigureCountField, 1);
    header.putCount(kLandscapeCountField, 1);
    c.setHeader(header);
    c.setFigure(1, "ZIEL");
    std::string places;
    for (int i = 0; i < 5; ++i) places += positionField(kTargetX) + positionField(kTargetY);
    c.setLandscape(1, "FELD", places);
    Catalogue(h.program()).store(c);
}

std::map<std::string, std::vector<uint32_t>> headlessPages(const fs::path& game) {
    HeadlessOptions options;
    options.directory = game;
    options.seed = 1;
    HeadlessMachine machine(options, parseScript(kScript));
    std::map<std::string, std::vector<uint32_t>> pages;
    for (const Moment& m : kMoments)
        machine.at(m.at, [&machine, &pages, m] { pages[m.name] = machine.screen().render(); });
    runGame(machine);
    return pages;
}

// The page as a window of w x h shows it, by the window's rule.
Screenshot scaled(const std::vector<uint32_t>& page, int w, int h) {
    Screenshot shot{w, h, std::vector<uint32_t>(static_cast<size_t>(w) * h, 0)};
    const PageScaler scaler(pageRectInWindow(w, h, Aspect::Display4x3));
    scaler.scale(page.data(), {0, 0, kPageWidth - 1, kPageHeight - 1}, shot.rgb.data(), w);
    return shot;
}

// The window pixels of the time, and one more on every side.
Rect timeInWindow(int w, int h) {
    const Rect r = PageScaler(pageRectInWindow(w, h, Aspect::Display4x3)).windowArea(kTimeDigits);
    return {r.x - 1, r.y - 1, r.w + 2, r.h + 2};
}

struct Difference {
    int pixels = 0, worst = 0, x = 0, y = 0, rounding = 0;
    std::string describe() const {
        return std::to_string(pixels) + " pixels differ by more than " + std::to_string(rounding) +
               ", the most by " + std::to_string(worst) + " at (" + std::to_string(x) + ", " +
               std::to_string(y) + ")";
    }
};

// Pixels beyond the rounding, outside the time.
Difference compare(const Screenshot& a, const Screenshot& b, int rounding) {
    Difference d;
    d.rounding = rounding;
    if (a.width != b.width || a.height != b.height)
        return {a.width * a.height + 1, 255, -1, -1, rounding};
    const Rect skip = timeInWindow(a.width, a.height);
    for (int y = 0; y < a.height; ++y) {
        for (int x = 0; x < a.width; ++x) {
            if (x >= skip.x && x < skip.x + skip.w && y >= skip.y && y < skip.y + skip.h) continue;
            int most = 0;
            for (int shift : {0, 8, 16})
                most = std::max(most, std::abs(static_cast<int>(a.at(x, y) >> shift & 0xFF) -
                                               static_cast<int>(b.at(x, y) >> shift & 0xFF)));
            if (most <= rounding) continue;
            ++d.pixels;
            if (most > d.worst) d = {d.pixels, most, x, y, rounding};
        }
    }
    return d;
}

// The game in a window of its own on an X server of its own, presenting one way.
class Window {
   public:
    Window(const fs::path& work, const fs::path& game, const std::string& way)
        : way_(way),
          log_(work / (way + ".log")),
          server_(work / ("xvfb-" + way + ".log")),
          x_(server_.display()),
          game_({BRAZZEL_EXECUTABLE, "--scale", "1", "--renderer", way, "--dir", game.string()},
                log_, test::windowEnvironment(server_.display())) {}

    const std::string& way() const { return way_; }
    std::string log() const { return "\n" + way_ + " said:\n" + test::readFile(log_); }
    const Screenshot& shot() const { return shot_; }

    // Waits for the window to be on view.
    bool open() {
        return x_.open() &&
               test::waitUntil(
                   [&] { return (window_ || (window_ = x_.find("brazzel"))) && shoot(); },
                   std::chrono::seconds(10));
    }
    // A window larger than the screen could not be looked at whole: it goes to the corner.
    // Asked again while it has not taken the size, since SDL may make the window anew for its
    // renderer after it first showed.
    bool resize(int w, int h) {
        return test::waitUntil(
            [&] {
                if (shoot() && shot_.width == w && shot_.height == h) return true;
                const std::string id = std::to_string(window_);
                xdotool("windowmove " + id + " 0 0 windowsize " + id + " " + std::to_string(w) +
                        " " + std::to_string(h));
                std::this_thread::sleep_for(std::chrono::milliseconds(200));
                return false;
            },
            std::chrono::seconds(10));
    }
    bool move(int px, int py) {
        const test::WindowPoint at = test::toWindow(shot_, px, py);
        return xdotool("mousemove --window " + std::to_string(window_) + " " +
                       std::to_string(at.x) + " " + std::to_string(at.y));
    }
    bool click() { return xdotool("click 1"); }
    bool key(const std::string& name) { return xdotool("key " + name); }

    // Waits until the window no longer shows `was`: the game has taken the move, the click or
    // the key that changes it.
    bool waitForChange(const Screenshot& was) {
        return test::waitUntil(
            [&] { return shoot() && compare(shot_, was, rounding(way_)).pixels > 0; },
            std::chrono::seconds(10));
    }
    // Waits until the window shows `expected`; what it showed last is in shot().
    Difference waitFor(const Screenshot& expected) {
        Difference last;
        test::waitUntil(
            [&] {
                return shoot() && (last = compare(shot_, expected, rounding(way_))).pixels == 0;
            },
            std::chrono::seconds(20));
        return last;
    }

   private:
    bool xdotool(const std::string& args) { return test::xdotool(server_.display(), args); }
    bool shoot() {
        if (auto s = x_.shoot(window_)) {
            shot_ = *s;
            return true;
        }
        // SDL may make the window anew for its renderer.
        if (unsigned long again = x_.find("brazzel")) window_ = again;
        return false;
    }

    std::string way_;
    fs::path log_;
    test::XServer server_;
    test::XDisplay x_;
    test::Child game_;
    unsigned long window_ = 0;
    Screenshot shot_;
};

struct Size {
    int w, h;
};

class PresentPaths : public ::testing::TestWithParam<Size> {};

TEST_P(PresentPaths, ShowTheMenuARoundAndTheExplosionAsTheHeadlessPagesScaled) {
    if (const char* tool = test::missingWindowTool())
        GTEST_SKIP() << tool << " is missing: bash scripts/setup installs it";
    const Size size = GetParam();
    const std::string sizeName = std::to_string(size.w) + "x" + std::to_string(size.h);

    test::Harness master;
    makeGame(master);
    test::TempDir work;
    for (const char* copy : {"headless", "surface", "texture"})
        fs::copy(master.dir.path(), work.path() / copy, fs::copy_options::recursive);
    const std::map<std::string, std::vector<uint32_t>> pages =
        headlessPages(work.path() / "headless");
    ASSERT_EQ(pages.size(), std::size(kMoments));

    std::vector<std::unique_ptr<Window>> windows;
    for (const char* way : {"surface", "texture"}) {
        windows.push_back(std::make_unique<Window>(work.path(), work.path() / way, way));
        ASSERT_TRUE(windows.back()->open()) << "no window" << windows.back()->log();
        if (size.w != 640 || size.h != 480) {
            ASSERT_TRUE(windows.back()->resize(size.w, size.h))
                << "the window keeps its size" << windows.back()->log();
        }
    }
    // Both windows show what the headless run showed at that moment, and each other.
    auto expectShown = [&](const char* moment) {
        const Screenshot expected = scaled(pages.at(moment), size.w, size.h);
        for (const auto& w : windows) {
            const Difference d = w->waitFor(expected);
            EXPECT_EQ(d.pixels, 0) << moment << ", " << w->way() << ": " << d.describe();
            if (d.pixels != 0) {
                test::savePng(w->shot(),
                              "presentpaths-" + sizeName + "-" + moment + "-" + w->way() + ".png");
                test::savePng(expected,
                              "presentpaths-" + sizeName + "-" + moment + "-expected.png");
            }
        }
        const Difference between =
            compare(windows[0]->shot(), windows[1]->shot(),
                    rounding(windows[0]->way()) + rounding(windows[1]->way()));
        EXPECT_EQ(between.pixels, 0)
            << moment << ", surface against texture: " << between.describe();
    };

    // Each step waits until the game has taken the one before: it reads the pointer when it
    // polls, not when the button went down.
    auto changeAll = [&](const std::function<bool(Window&)>& step) {
        for (const auto& w : windows) {
            const Screenshot was = w->shot();
            ASSERT_TRUE(step(*w)) << w->way();
            ASSERT_TRUE(w->waitForChange(was)) << "nothing changes in " << w->way() << w->log();
        }
    };
    for (const auto& w : windows) ASSERT_TRUE(w->move(kMenuX, kMenuY));
    expectShown("menu");
    // The pointer on SPIEL, then the click.
    ASSERT_NO_FATAL_FAILURE(changeAll([](Window& w) { return w.move(kSpielX, kSpielY); }));
    ASSERT_NO_FATAL_FAILURE(changeAll([](Window& w) { return w.click(); }));
    for (const auto& w : windows) ASSERT_TRUE(w->move(kAimX, kAimY));
    expectShown("round");
    // The atom bomb: its name and its crosshair; then the shot.
    ASSERT_NO_FATAL_FAILURE(changeAll([](Window& w) { return w.key("F5"); }));
    ASSERT_NO_FATAL_FAILURE(changeAll([](Window& w) { return w.click(); }));
    expectShown("explosion");
    for (const auto& w : windows)
        if (HasFailure()) std::cerr << w->log();
}

INSTANTIATE_TEST_SUITE_P(WindowSizes, PresentPaths,
                         ::testing::Values(Size{640, 480}, Size{900, 600}),
                         [](const ::testing::TestParamInfo<Size>& info) {
                             return std::to_string(info.param.w) + "x" +
                                    std::to_string(info.param.h);
                         });

}  // namespace
}  // namespace brazzel
