#include "round/round.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "round/procedures.h"
#include "scenario.h"
#include "ui/sprites.h"

namespace brazzel {
namespace {

namespace fs = std::filesystem;

const fs::path kOutput = fs::path(BRAZZEL_TEST_OUTPUT) / "round";
constexpr uint8_t kBefore = 14, kAfter = 1;  // the landscape's colours before and after

std::vector<std::pair<int, int>> samePosition(int x, int y) {
    return std::vector<std::pair<int, int>>(5, {x, y});
}

struct Settings {
    int sound = 0, gameTime = 30, comments = 0;
    double startTime = 12 * 3600.0;
};

// The program after a clean start with three figures and one landscape; `run()` plays one
// round as main-menu choice 1 would. Times are seconds of the run, as in the script: the
// system check ends before 2 s, and the round loop begins at about 6.6 s, after seven
// progress blocks and the countdown.
struct Round {
    explicit Round(std::string_view script = "", Settings s = {},
                   std::vector<std::pair<int, int>> positions = test::standardPositions(),
                   std::vector<std::string> figures = {"SOLDAT", "ROBOTER", "GESPENST"})
        : h(script, options(s)) {
        test::startWith(h, figures, {{"DORF", positions, kBefore, kAfter}}, s.sound, s.gameTime,
                        s.comments);
    }
    static HeadlessOptions options(const Settings& s) {
        HeadlessOptions o;
        o.startTime = s.startTime;
        return o;
    }
    Program& p() { return h.program(); }
    GameState& g() { return p().game; }
    void at(double t, std::function<void()> action) { h.machine->at(t, std::move(action)); }
    void key(double t, DosKey k) {
        at(t, [this, k] { p().machine.postKey(k); });
    }
    // Plays the round; false when the script ran out while the program waited (in the
    // hiscore table).
    bool run() {
        try {
            runRound(p());
            return true;
        } catch (const ProgramEnd& end) {
            EXPECT_EQ(end.status, 3);
            return false;
        }
    }
    double now() const { return h.machine->elapsed(); }
    bool shows(std::string_view text, int x, int y, int main, int shade, int page = 0) {
        return test::pageShows(p(), page, text, x, y, main, shade);
    }
    void shot(const std::string& name) {
        fs::create_directories(kOutput);
        HeadlessMachine::writePng(h.screen(), kOutput / (name + ".png"));
    }
    int pixel(int x, int y) { return h.screen().pixel(0, x, y); }

    test::Harness h;
};

void expectReset(GameState& g) {
    for (const FixedName& name : g.names) EXPECT_EQ(name, std::string(15, ' '));
    EXPECT_EQ(g.weapon, 0);
    EXPECT_EQ(g.currentFigure, 0);
    EXPECT_EQ(g.remarkShown, 0);
    EXPECT_EQ(g.hits, 0);
}

const std::string kEmptyTable = [] {
    std::string t;
    for (int i = 0; i < 10; ++i) t += "NIEMAND        000.00";
    return t;
}();

TEST(Round, ThatRunsOutOfTimeShowsZeitVorbeiAndTheTableWithoutAnEntry) {
    Round r;
    std::vector<std::string> times;
    // 060 stands only until the clock first moves on; "000" ends the round after 29.x s.
    for (double t : {6.58, 6.8, 7.7, 21.7, 36.5}) r.at(t, [&] { times.push_back(r.g().timeText); });
    r.at(40.0, [&] { EXPECT_TRUE(r.shows("ZEIT VORBEI", 253, 168, 4, 12)); });
    EXPECT_FALSE(r.run());  // the table waits for a key
    EXPECT_EQ(times, (std::vector<std::string>{"030", "029", "028", "014", "000"}));
    EXPECT_TRUE(r.shows("HISCORE", 295, 10, 4, 12));
    EXPECT_EQ(r.h.dir.read("brazzel.dat"), kEmptyTable);
}

TEST(Round, BrokenOffWithEscapeShowsAbbruchAndNoTable) {
    Round r("wait 8\nkey ESC\n");
    EXPECT_TRUE(r.run());
    EXPECT_TRUE(r.shows("ABBRUCH", 277, 168, 4, 12));
    EXPECT_FALSE(r.h.dir.exists("brazzel.dat"));
    // Pause, wipe and the wait of ten seconds.
    EXPECT_GT(r.now(), 8 + 3 + 10);
    EXPECT_LT(r.now(), 8 + 3 + 2 + 10.2);
    expectReset(r.g());
}

// The atom bomb at 8 s; the name is typed once the alarm is over.
TEST(Round, EndedByTheAtomBombShowsTheDestroyedLandscapeTheMessageAndTheAlarm) {
    Round r("wait 8\nkey F5\nwait 0.1\nclick 300 200\nwait 32\ntype ACE\nkey ENTER\n", {1});
    std::optional<double> bombed;
    int hits = 0;
    bool destroyed = false, message = false, lights = false;
    // Sound on: effect 7 (6.5 s), then the explosion; the pause follows, then the wipe.
    r.at(17.5, [&] {
        hits = static_cast<int>(r.g().hits);
        destroyed = r.pixel(300, 300) == kAfter && r.pixel(10, 60) == kAfter &&
                    r.shows("TREFFER 000001", 466, 21, 12, 4);
    });
    r.at(25, [&] {
        message = r.shows("AUFGRUND ATOMARER VERSEUCHNUNG", 145, 160, 1, 9) &&
                  r.shows("MUSS DAS SPIEL ABGEBROCHEN WERDEN", 127, 176, 1, 9);
        bool differs = false, same = true;
        for (int y = 165; y < 186; ++y)
            for (int x = 0; x < 16; ++x) {
                same = same && r.pixel(560 + x, y) == r.pixel(71 + x, y);
                differs = differs || r.pixel(560 + x, y) != 8;
            }
        lights = same && differs;
        r.shot("alarm");
    });
    EXPECT_FALSE(r.run());
    EXPECT_EQ(hits, 1);
    EXPECT_TRUE(destroyed);
    EXPECT_TRUE(message);
    EXPECT_TRUE(lights);
    EXPECT_EQ(r.h.dir.read("brazzel.dat").substr(0, 21), "ACE            002.00");
    r.shot("hiscore-new-entry");
}

TEST(Round, TheHitBoxIncludesItsEdgesAndNothingBeyond) {
    // The target stands at (100, 200) wherever it moves: hot spots 100..150 and 130..200 hit.
    const struct {
        int hx, hy;
        bool hit;
    } cases[] = {
        {100, 165, true},  {99, 165, false}, {150, 165, true},  {151, 165, false}, {125, 130, true},
        {125, 129, false}, {125, 200, true}, {125, 201, false}, {100, 130, true},  {150, 200, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.hx << "," << c.hy);
        const std::string at =
            std::to_string(c.hx - kHotSpotX) + " " + std::to_string(c.hy - kHotSpotY);
        Round r("move " + at + "\nwait 8\nclick " + at + "\n", {}, samePosition(100, 200));
        float hits = -1;
        r.at(8.5, [&] { hits = r.g().hits; });
        r.key(9, keys::character(27));
        r.run();
        EXPECT_EQ(hits, c.hit ? 1 : 0);
    }
}

TEST(Round, TheRemarkBoxLeavesOutTheHitBoxEdges) {
    // With the target at (100, 200): 101..149 across, 131..198 down.
    const struct {
        int hx, hy;
        bool remark;
    } cases[] = {
        {100, 165, false}, {101, 165, true}, {149, 165, true}, {150, 165, false},
        {125, 130, false}, {125, 131, true}, {125, 198, true}, {125, 199, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.hx << "," << c.hy);
        const std::string at =
            std::to_string(c.hx - kHotSpotX) + " " + std::to_string(c.hy - kHotSpotY);
        Round r("wait 8\nmove " + at + "\n", {0, 30, 1}, samePosition(100, 200));
        int shown = -1;
        r.at(8.5, [&] { shown = r.g().remarkShown; });
        r.key(9, keys::character(27));
        r.run();
        EXPECT_EQ(shown, c.remark ? 1 : 0);
    }
}

// Every placement and remark renews lastEventTime; the times at which it changed.
std::vector<float> eventTimes(Round& r, double from, double to) {
    auto times = std::make_shared<std::vector<float>>();
    for (double t = from; t < to; t += 0.005)
        r.at(t, [&r, times] {
            if (times->empty() || times->back() != r.g().lastEventTime)
                times->push_back(r.g().lastEventTime);
        });
    r.key(to, keys::character(27));
    r.run();
    return *times;
}

TEST(Round, AnIdleTargetMovesAtTheFirstPassAfterThreeSecondsAndThreeMoreAfterARemark) {
    const float tick = static_cast<float>(kTickSeconds);
    {
        Round r;  // comments off: only the idle rule moves the target
        std::vector<float> times = eventTimes(r, 7, 20);
        ASSERT_GE(times.size(), 4u);
        for (size_t i = 1; i < times.size(); ++i) {
            EXPECT_GT(times[i] - times[i - 1], 3.0f);
            EXPECT_LE(times[i] - times[i - 1], 3.0f + tick + 0.001f);
        }
    }
    {
        // The crosshair comes to rest on the target (which always stands at the same place)
        // at 9.5 s: it speaks in that pass and stays 3 seconds more.
        Round r("wait 9.5\nmove 110 150\n", {0, 30, 1}, samePosition(100, 200));
        std::vector<float> times = eventTimes(r, 7, 20);
        const float moved = 12 * 3600 + 9.5f;  // the clock at 9.5 s of the run
        auto remark =
            std::find_if(times.begin(), times.end(), [&](float t) { return t >= moved - 0.06f; });
        ASSERT_TRUE(remark != times.end() && remark + 1 != times.end());
        EXPECT_LT(*remark - moved, 0.1f);
        EXPECT_GT(remark[1] - remark[0], 3.0f);
        EXPECT_LE(remark[1] - remark[0], 3.0f + tick + 0.001f);
    }
}

// True when page 0 shows, at the pointer, the crosshair of the current weapon over what its
// saved background holds.
bool showsCrosshair(Round& r) {
    Program& p = r.p();
    Raster& s = p.screen;
    const Point at = p.pointer;
    std::vector<uint8_t> shown;
    for (int y = 0; y < 25; ++y)
        for (int x = 0; x < 31; ++x) shown.push_back(s.pixel(0, at.x + x, at.y + y));
    restoreBackground(p, at.x, at.y, r.g().crosshairBackground);
    drawSprite(p, at.x, at.y, p.crosshairs[r.g().weapon]);
    bool same = true;
    for (int y = 0; y < 25; ++y)
        for (int x = 0; x < 31; ++x)
            same = same && s.pixel(0, at.x + x, at.y + y) == shown[static_cast<size_t>(y * 31 + x)];
    return same;
}

TEST(Round, FunctionKeysChangeTheCrosshairAndTheWeaponAtAnyMoment) {
    // Pressed at 25 moments spread over two frames, each key takes effect without a move.
    for (int k = 0; k < 25; ++k) {
        SCOPED_TRACE(k);
        Round r("move 300 200\n");
        const double t = 8 + k * 0.0013;
        r.key(t, keys::function(2 + k % 4));
        int weapon = -1;
        r.at(t + 0.1, [&] { weapon = r.g().weapon; });
        r.at(t + 0.1, [&] {
            static const char* names[] = {"SCHROTT-FLINTE", "KARABINER", "JAGDGEWEHR", "ATOMBOMBE"};
            EXPECT_TRUE(r.shows(names[k % 4], 200, 21, 12, 4));
            EXPECT_TRUE(showsCrosshair(r));
        });
        // F1 brings the machine gun back.
        r.key(t + 0.2 + k * 0.0007, keys::function(1));
        int back = -1;
        r.at(t + 0.4, [&] {
            back = r.g().weapon;
            EXPECT_TRUE(r.shows("MASCHINENGEWEHR", 200, 21, 12, 4));
            EXPECT_TRUE(showsCrosshair(r));
        });
        r.key(t + 0.5, keys::character(27));
        r.run();
        EXPECT_EQ(weapon, 1 + k % 4);
        EXPECT_EQ(back, 0);
    }
}

TEST(Round, EscapeTakesEffectAtAnyMoment) {
    for (int k = 0; k < 25; ++k) {
        SCOPED_TRACE(k);
        Round r;
        const double t = 8 + k * 0.0013;
        r.key(t, keys::character(27));
        EXPECT_TRUE(r.run());
        EXPECT_TRUE(r.shows("ABBRUCH", 277, 168, 4, 12));
        EXPECT_LT(r.now(), t + 3 + 2 + 10.2);
    }
}

// Runs `action` every `step` seconds of the run from `from` to `to`, one event at a time.
void every(Round& r, double from, double to, double step, std::function<void(double)> action) {
    if (from >= to) return;
    r.at(from, [&r, from, to, step, action] {
        action(from);
        every(r, from + step, to, step, action);
    });
}

// The first and the last time from `from` to `to`, every 2 ms, at which `when` holds.
struct Span {
    double first = -1, last = -1;
    double length() const { return last - first; }
};
std::shared_ptr<Span> sample(Round& r, double from, double to, std::function<bool()> when) {
    auto span = std::make_shared<Span>();
    every(r, from, to, 0.002, [span, when](double t) {
        if (!when()) return;
        if (span->first < 0) span->first = t;
        span->last = t;
    });
    return span;
}

// True while an alarm light stands at the right of the message.
bool lightShown(Round& r) {
    for (int y = 165; y < 186; ++y)
        for (int x = 560; x < 576; ++x)
            if (r.pixel(x, y) != 8) return true;
    return false;
}

TEST(Round, TheExplosionAndTheWipeTakeAboutTwoSecondsAndOneSecondWithSoundOnOrOff) {
    for (int sound : {0, 1}) {
        SCOPED_TRACE(sound);
        // The bomb falls at 8.1 s; effect 7 sounds for 6.5 s first when sound is on.
        Round r("wait 8\nkey F5\nwait 0.1\nclick 300 200\n", {sound});
        const double to = sound ? 25.0 : 18.0;
        // The explosion: from the first ring at the middle until the destroyed landscape is
        // copied in. The wipe: from the first grey over the landscape's left edge until the
        // middle is grey.
        auto explosion = sample(r, 8.1, to, [&] {
            return (r.pixel(324, 201) == 11 || r.pixel(324, 201) == 4) &&
                   r.pixel(10, 60) == kBefore;
        });
        auto wipe =
            sample(r, 8.1, to, [&] { return r.pixel(10, 175) == 8 && r.pixel(320, 175) != 8; });
        bool midExplosion = false, midWipe = false;
        every(r, 8.1, to, 0.002, [&](double t) {
            if (!midExplosion && explosion->first > 0 && t > explosion->first + 0.8) {
                midExplosion = true;
                EXPECT_EQ(r.pixel(10, 60), kBefore);  // still growing
                if (sound) r.shot("explosion");
            }
            if (!midWipe && wipe->first > 0 && t > wipe->first + 0.4) {
                midWipe = true;
                EXPECT_NE(r.pixel(320, 175), 8);  // not yet closed
                if (sound) r.shot("wipe");
            }
        });
        r.key(to, keys::character(27));  // ends the alarm
        r.run();
        EXPECT_TRUE(midExplosion);
        EXPECT_TRUE(midWipe);
        EXPECT_GE(explosion->length(), 1.5);
        EXPECT_LE(explosion->length(), 3.0);
        EXPECT_GE(wipe->length(), 0.5);
        EXPECT_LE(wipe->length(), 2.0);
    }
}

TEST(Round, WithTheSoundOffTheAlarmWaitsATickPerToneAndEndsAfterTenSeconds) {
    // Without a key: the first check after 10 s ends it, up to one sweep (27 ticks) later.
    Round r("wait 8\nkey F5\nwait 0.1\nclick 300 200\n");
    auto lights = sample(r, 13.5, 30, [&] { return lightShown(r); });  // after the wipe
    r.run();
    const double alarm = lights->length();
    EXPECT_GT(alarm, 10 - 0.1);
    EXPECT_LT(alarm, 10 + 27 * kTickSeconds + 0.2);
}

TEST(Round, ARoundAndABombAlarmAcrossMidnightEndInTime) {
    {
        Round r("", {0, 30, 0, 23 * 3600 + 59 * 60 + 50});
        std::vector<std::string> times;
        for (double t : {10.0, 20.0, 36.5}) r.at(t, [&] { times.push_back(r.g().timeText); });
        r.at(40, [&] { EXPECT_TRUE(r.shows("ZEIT VORBEI", 253, 168, 4, 12)); });
        EXPECT_FALSE(r.run());
        EXPECT_EQ(times, (std::vector<std::string>{"026", "016", "000"}));
    }
    {
        // The bomb at 8.1 s: the alarm begins at 23:59:59 or so and rings for ten seconds.
        Round r("wait 8\nkey F5\nwait 0.1\nclick 300 200\n", {0, 30, 0, 23 * 3600 + 59 * 60 + 49});
        auto lights = sample(r, 13.5, 30, [&] { return lightShown(r); });  // after the wipe
        r.run();
        EXPECT_GT(lights->length(), 9.9);
        EXPECT_LT(lights->length(), 10 + 27 * kTickSeconds + 0.2);
    }
}

TEST(Round, WithoutAValidGameTimeEndsAtOnceAndScoresNothing) {
    // It ends in its first pass, at about 6.6 s: the pause, the wipe, the message.
    Round r("wait 13\nkey ENTER\nwait 1\nkey ENTER\n", {0, 0});
    r.at(12, [&] { EXPECT_TRUE(r.shows("ZEIT VORBEI", 253, 168, 4, 12)); });
    r.at(13.5, [&] { EXPECT_TRUE(r.shows("HISCORE", 295, 10, 4, 12)); });
    EXPECT_TRUE(r.run());
    EXPECT_EQ(r.h.dir.read("brazzel.dat"), kEmptyTable);
}

TEST(Round, TargetPositionsAreKeptInsideThePlayfield) {
    // Rounded first, then kept within 5..585 across and 126..346 down.
    const std::vector<std::pair<int, int>> positions = {
        {0, 5}, {999, 999}, {586, 125}, {4, 347}, {300, 200}};
    Round r("", {}, positions);
    r.key(8, keys::character(27));
    std::vector<std::pair<int, int>> table;
    r.at(7.5, [&] {
        for (int j = 0; j < 5; ++j) table.emplace_back(r.g().positions.x[j], r.g().positions.y[j]);
    });
    r.run();
    EXPECT_EQ(table, (std::vector<std::pair<int, int>>{
                         {5, 126}, {585, 346}, {585, 126}, {5, 346}, {300, 200}}));
}

TEST(Round, OpponentsWithTooFewDistinctNamesAreDrawnAllTheSame) {
    const struct {
        std::vector<std::string> figures;
        size_t distinct;  // among the five opponents
    } cases[] = {
        {{"TANK", "tank", "Tank", "TANK", "TANK"}, 1},
        {{"A", "B", "a", "b", "C", "c"}, 3},
        {{"A", "B", "C", "D", "E", "F", "G"}, 5},
        {{"A", "B"}, 0},  // up to four figures: repeats are allowed, nothing is compared
    };
    for (const auto& c : cases) {
        Round r("", {}, test::standardPositions(), c.figures);
        r.key(8, keys::character(27));
        std::vector<std::string> names;
        r.at(7.5, [&] { names.assign(r.g().names.begin(), r.g().names.begin() + 5); });
        r.run();
        ASSERT_EQ(names.size(), 5u);
        std::vector<std::string> sorted = names;
        std::sort(sorted.begin(), sorted.end());
        const size_t distinct =
            static_cast<size_t>(std::unique(sorted.begin(), sorted.end()) - sorted.begin());
        if (c.distinct > 0) {
            EXPECT_EQ(distinct, c.distinct);
            // The first opponents take every name before any repeats.
            std::vector<std::string> first(names.begin(), names.begin() + c.distinct);
            std::sort(first.begin(), first.end());
            EXPECT_EQ(std::unique(first.begin(), first.end()), first.end());
        }
        for (const std::string& n : names) EXPECT_EQ(n, upperCase(n));
    }
}

TEST(Round, ACountOutsideOneToTwentyMeansNothingIsInstalled) {
    const struct {
        const char* counts;  // header characters 6..9
        const char* warning;
    } cases[] = {
        {"21 3 ", "ES SIND KEINE FIGUREN INSTALLIERT"},
        {"-1 3 ", "ES SIND KEINE FIGUREN INSTALLIERT"},
        {"3 99", "ES SIND KEINE LANDSCHAFTEN INSTALLIERT"},
        {"3 0 ", "ES SIND KEINE LANDSCHAFTEN INSTALLIERT"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.counts);
        Round r;
        std::string ini = r.h.dir.read("brazzel.ini");
        ini.replace(5, 4, std::string(c.counts).substr(0, 4));
        r.h.dir.write("brazzel.ini", ini);
        bool warned = false;
        r.at(4, [&] {
            warned = r.shows(c.warning, (640 - 12 * static_cast<int>(std::strlen(c.warning))) / 2,
                             150, 1, 3, 1) ||
                     r.p().screen.visiblePage() == 1;
            r.p().machine.postKey(keys::character(13));
        });
        EXPECT_TRUE(r.run());
        EXPECT_TRUE(warned);
        EXPECT_FALSE(r.h.dir.exists("brazzel.dat"));
        EXPECT_TRUE(r.g().names[0].empty()) << "nothing was drawn";
    }
}

TEST(Round, TheFirstTargetIsNeverOpponentZeroAndEveryEndResetsTheRound) {
    // The three ends in turn: ESC, the bomb after a hit, the time; the table takes ENTER.
    const char* scripts[] = {
        "wait 7.5\nkey ESC\n",
        "move 85 118\nwait 7.5\nclick 85 118\nwait 0.2\nkey F5\nwait 0.1\nclick 300 200\n"
        "wait 30\ntype X\nkey ENTER\nkey ENTER\n",
        "wait 60\nkey ENTER\n",
    };
    for (int seed = 1; seed <= 12; ++seed) {
        SCOPED_TRACE(seed);
        HeadlessOptions o;
        o.seed = seed;
        test::Harness h(scripts[seed % 3], o);
        test::startWith(h, {"A", "B", "C", "D", "E"}, {{"DORF", samePosition(100, 200)}}, 0, 30, 0);
        int first = -1;
        h.machine->at(7.0, [&] { first = h.p->game.currentFigure; });
        runRound(*h.p);
        EXPECT_GE(first, 1);
        expectReset(h.p->game);
    }
}

TEST(Round, TheBombSoundsEffectSevenThenTheCrackleOfTheExplosionThenTheSiren) {
    fs::create_directories(kOutput);
    Settings on{1};
    Round r("wait 8\nkey F5\nwait 0.1\nclick 300 200\nwait 20\nkey ESC\n", on);
    EXPECT_FALSE(r.run());
    std::vector<Tone> tones = r.h.machine->tones();
    ASSERT_GT(tones.size(), 299u + 309u + 54u);
    // Effect 7 begins at 1100 Hz and ends at 150 Hz after 299 tones.
    EXPECT_EQ(tones[0].frequency, 1100);
    EXPECT_EQ(tones[298].frequency, 150);
    const auto crackleLength = static_cast<int64_t>(std::llround(0.1 * kTickSeconds * kSampleRate));
    for (size_t i = 299; i < 299 + 309; ++i) {
        EXPECT_GE(tones[i].frequency, 37);
        EXPECT_LE(tones[i].frequency, 237);
        EXPECT_EQ(tones[i].length, crackleLength);
    }
    std::vector<int> siren;
    for (size_t i = 299 + 309; i < 299 + 309 + 54; ++i) siren.push_back(tones[i].frequency);
    std::vector<int> expected;
    for (int f = 600; f <= 990; f += 15) expected.push_back(f);
    for (int f = 1000; f >= 610; f -= 15) expected.push_back(f);
    EXPECT_EQ(siren, expected);
    std::string wav = wavFile(r.h.machine->audio());
    std::ofstream(kOutput / "bomb.wav", std::ios::binary)
        .write(wav.data(), static_cast<std::streamsize>(wav.size()));
}

TEST(Round, PicturesOfTheInitialisationAndOfARemark) {
    // The crosshair rests on the target from the start, so it speaks at once.
    Round r("move 110 150\n", {0, 30, 1}, samePosition(100, 200));
    r.at(2.9, [&] { r.shot("initialisation"); });
    r.at(7.0, [&] {
        EXPECT_EQ(r.g().remarkShown, 1);
        r.shot("playfield-remark");
    });
    r.key(7.5, keys::character(27));
    r.run();
}

// The delivered demo content as the game directory has it, for pictures a player would see.
TEST(Round, PictureOfADeliveredFigureMakingARemark) {
    const fs::path game = BRAZZEL_GAME_DIR;
    if (!fs::exists(game / "figur1.bmp") || !fs::exists(game / "land1a.bmp"))
        GTEST_SKIP() << "no demo content in " << game;
    auto play = [&](const std::string& script, std::function<void(test::Harness&)> then) {
        test::Harness h(script);
        test::copyGameFiles(h.dir);
        for (const auto& entry : fs::directory_iterator(game)) {
            const std::string name = entry.path().filename().string();
            if (name.rfind("figur", 0) == 0 || name.rfind("land", 0) == 0 || name == "brazzel.ini")
                fs::copy_file(entry.path(), h.dir.path() / name);
        }
        h.machine->at(7.3, [&] { then(h); });
        h.machine->at(7.4, [&] { h.p->machine.postKey(keys::character(27)); });
        systemCheck(h.program());
        runRound(*h.p);
    };
    // The same seed places the first target at the same place: find it, then rest the
    // crosshair on it before it moves.
    int x = 0, y = 0;
    play("", [&](test::Harness& h) {
        x = h.p->game.positions.x[5] + 25 - kHotSpotX;
        y = h.p->game.positions.y[5] - 35 - kHotSpotY;
    });
    play("wait 7\nmove " + std::to_string(x) + " " + std::to_string(y) + "\n",
         [&](test::Harness& h) {
             EXPECT_EQ(h.p->game.remarkShown, 1);
             fs::create_directories(kOutput);
             HeadlessMachine::writePng(h.screen(), kOutput / "demo-remark.png");
         });
}

}  // namespace
}  // namespace brazzel
