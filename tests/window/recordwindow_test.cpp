// A play in a real window, recorded, and replayed headless: the replay writes the hiscore
// table that the window wrote, byte for byte, and shows the screens that the window showed.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "harness.h"
#include "platform/headless/headless.h"
#include "platform/record/replayer.h"
#include "shell/startup.h"
#include "window/xsession.h"

namespace brazzel {
namespace {

namespace fs = std::filesystem;
using test::Child;
using test::readFile;
using test::Screenshot;
using test::waitUntil;

// The page pixels whose neighbours all have their colour: the window's smoothing of the
// rows leaves them exactly as they are.
bool steady(const std::vector<uint32_t>& page, int x, int y) {
    for (int dy = -1; dy <= 1; ++dy)
        for (int dx = -1; dx <= 1; ++dx)
            if (page[static_cast<size_t>(y + dy) * kPageWidth + x + dx] !=
                page[static_cast<size_t>(y) * kPageWidth + x])
                return false;
    return true;
}

// The window shows `page`: every steady pixel of a grid over it is there in the window.
bool windowShows(const Screenshot& shot, const std::vector<uint32_t>& page) {
    int compared = 0;
    for (int y = 4; y < kPageHeight - 4; y += 7)
        for (int x = 4; x < kPageWidth - 4; x += 9) {
            if (!steady(page, x, y)) continue;
            const test::WindowPoint w = test::toWindow(shot, x, y);
            if (shot.at(w.x, w.y) != page[static_cast<size_t>(y) * kPageWidth + x]) return false;
            ++compared;
        }
    return compared > 1000;
}

TEST(RecordedWindow, ReplaysHeadlessToTheWindowsHiscoreTableAndScreens) {
    if (const char* tool = test::missingWindowTool())
        GTEST_SKIP() << tool << " is missing: bash scripts/setup installs it";

    test::TempDir dir;
    const fs::path recording = dir.path() / "play.brz";
    test::GameWindow session(dir.path());
    ASSERT_EQ(session.start({"--record", recording.string()}, {"SDL_AUDIODRIVER=dummy"}), "");
    const fs::path& game = session.game();
    Child& brazzel = session.process();
    const Screenshot& shot = session.shot();
    auto log = [&] { return session.log(); };
    auto showing = [&](const std::function<bool(const Screenshot&)>& test) {
        return session.showing(test, std::chrono::seconds(40));
    };
    auto at = [&](int px, int py) {
        const test::WindowPoint w = test::toWindow(shot, px, py);
        return shot.at(w.x, w.y);
    };
    auto xdo = [&](const std::string& args) { return session.xdotool(args); };
    auto move = [&](int px, int py) { return session.move(px, py); };
    auto pause = [](int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); };
    constexpr uint32_t kWhite = 0xFFFFFF, kGrey = 0xAAAAAA;

    // The main menu, at rest: the picture to find among the replay's screens.
    ASSERT_TRUE(showing([&](const Screenshot&) {
        return at(20, 40) == kWhite && at(200, 150) == kGrey;
    })) << "no main menu"
        << log();
    pause(500);
    ASSERT_TRUE(showing([](const Screenshot&) { return true; }));
    const Screenshot menu = shot;

    // SPIEL, and in the round every weapon with moves and shots, then the atom bomb.
    ASSERT_TRUE(move(60, 40));
    pause(400);
    ASSERT_TRUE(xdo("click 1"));
    ASSERT_TRUE(showing([&](const Screenshot&) {
        return at(636, 30) == kWhite && at(300, 200) != kGrey;
    })) << "no round"
        << log();
    pause(6000);  // the countdown
    const char* weapons[] = {"F2", "F3", "F4", "F1"};
    for (int w = 0; w < 4; ++w) {
        ASSERT_TRUE(xdo(std::string("key ") + weapons[w]));
        for (int step = 0; step < 6; ++step) {
            ASSERT_TRUE(move(100 + 80 * step, 120 + 30 * w));
            pause(60);
        }
        ASSERT_TRUE(xdo("mousedown 1"));
        pause(300);
        ASSERT_TRUE(xdo("mouseup 1"));
        pause(200);
    }
    ASSERT_TRUE(xdo("key F5"));
    pause(300);
    ASSERT_TRUE(xdo("click 1"));
    // The alarm, and the hiscore table asks for a name: the picture to find again.
    pause(34000);
    ASSERT_TRUE(showing([](const Screenshot&) { return true; }));
    const Screenshot table = shot;
    ASSERT_TRUE(xdo("type --delay 150 ACE"));
    ASSERT_TRUE(xdo("key Return"));
    pause(2000);
    ASSERT_TRUE(xdo("key x"));
    ASSERT_TRUE(showing([&](const Screenshot&) {
        return at(20, 40) == kWhite && at(200, 150) == kGrey;
    })) << "no main menu after the table"
        << log();
    ASSERT_TRUE(move(60, 290));
    pause(400);
    ASSERT_TRUE(xdo("click 1"));
    pause(1500);
    ASSERT_TRUE(xdo("key x"));
    ASSERT_TRUE(brazzel.waitExit(std::chrono::seconds(10))) << "the game did not end" << log();
    ASSERT_EQ(brazzel.exitStatus(), 0) << log();
    const std::string written = readFile(game / "brazzel.dat");
    ASSERT_EQ(written.size(), 210u);
    ASSERT_NE(written.find("ACE"), std::string::npos);
    EXPECT_LT(fs::file_size(recording), 200u * 1024);

    // The replay, headless, with the page of every new screen it shows.
    Recording r;
    std::string error;
    ASSERT_TRUE(readRecording(readFile(recording), r, error)) << error;
    const fs::path replayed = dir.path() / "replayed";
    fs::create_directory(replayed);
    std::vector<std::vector<uint32_t>> screens;
    {
        const ReplayDirectory place(r, replayed);
        HeadlessOptions options;
        options.directory = replayed;
        options.startTime = 0;
        options.tailSeconds = INFINITY;
        HeadlessMachine machine(options, {});
        ReplayOptions how;
        size_t mark = 0;
        how.afterCall = [&](Machine& m, size_t calls) {
            for (; mark < r.marks.size() && r.marks[mark] <= calls; ++mark)
                screens.push_back(m.screen().render());
        };
        Replayer replayer(machine, r, how);
        const int status = runGame(machine);
        replayer.finish(status);
        EXPECT_EQ(status, 0);
    }
    EXPECT_EQ(readFile(replayed / "brazzel.dat"), written);
    ASSERT_GE(screens.size(), 3u);
    auto replayShows = [&](const Screenshot& s) {
        return std::any_of(screens.begin(), screens.end(),
                           [&](const std::vector<uint32_t>& page) { return windowShows(s, page); });
    };
    EXPECT_TRUE(replayShows(menu)) << "the replay shows no screen like the window's menu";
    EXPECT_TRUE(replayShows(table)) << "the replay shows no screen like the window's hiscore table";
}

}  // namespace
}  // namespace brazzel
