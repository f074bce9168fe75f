#include "round/round.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/ascii.h"
#include "platform/realtime.h"
#include "platform/web/touch.h"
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

// The settings of a round, the time of day at the start of the run and the seed.
struct RoundSetup {
    int sound = 0, gameTime = 30, comments = 0;
    double startTime = 12 * 3600.0;
    double seed = 1;
};

// The program after a clean start with three figures and one landscape; `run()` plays one
// round as main-menu choice 1 would. `script` is what the player does from the start of the
// run on; what happens in the round is given by `inRound`, in seconds from its start.
struct Round : test::Scenario {
    explicit Round(std::string_view script = "", RoundSetup s = {},
                   std::vector<std::pair<int, int>> positions = test::standardPositions(),
                   std::vector<std::string> figures = {"SOLDAT", "ROBOTER", "GESPENST"})
        : Scenario(script, "round", options(s)) {
        start(figures, {{"DORF", positions, kBefore, kAfter}}, s.sound, s.gameTime, s.comments);
    }
    static HeadlessOptions options(const RoundSetup& s) {
        HeadlessOptions o;
        o.startTime = s.startTime;
        o.seed = s.seed;
        return o;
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
};

// The mouse position, as the script writes it, that puts the crosshair's hot spot at (hx, hy).
std::string hotSpotAt(int hx, int hy) {
    return std::to_string(hx - kHotSpotX) + " " + std::to_string(hy - kHotSpotY);
}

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
    // 030 stands only until the clock first moves on; "000" ends the round after 29.x s.
    for (double t : {0.0, 0.2, 1.1, 15.1, 29.9})
        r.inRound(t, [&] { times.push_back(r.g().timeText); });
    r.inRound(33.4, [&] { EXPECT_TRUE(r.shows("ZEIT VORBEI", 253, 168, 4, 12)); });
    EXPECT_FALSE(r.run());  // the table waits for a key
    EXPECT_EQ(times, (std::vector<std::string>{"030", "029", "028", "014", "000"}));
    EXPECT_TRUE(r.shows("HISCORE", 295, 10, 4, 12));
    EXPECT_EQ(r.h.dir.read("brazzel.dat"), kEmptyTable);
}

TEST(Round, BrokenOffWithEscapeShowsAbbruchAndNoTable) {
    Round r;
    r.inRound(1.4, "key ESC");
    EXPECT_TRUE(r.run());
    EXPECT_TRUE(r.shows("ABBRUCH", 277, 168, 4, 12));
    EXPECT_FALSE(r.h.dir.exists("brazzel.dat"));
    // Pause, wipe and the wait of ten seconds.
    const double escape = r.roundStart() + 1.4;
    EXPECT_GT(r.now(), escape + 3 + 10);
    EXPECT_LT(r.now(), escape + 3 + 2 + 10.2);
    expectReset(r.g());
}

// The atom bomb 1.5 s into the round; the name is typed once the alarm is over.
TEST(Round, EndedByTheAtomBombShowsTheDestroyedLandscapeTheMessageAndTheAlarm) {
    Round r("", {1});
    r.inRound(1.4, "key F5\nwait 0.1\nclick 300 200\nwait 32\ntype ACE\nkey ENTER");
    int hits = 0;
    bool destroyed = false, message = false, lights = false;
    // Sound on: effect 7 (6.5 s), then the explosion; the pause follows, then the wipe.
    r.inRound(10.9, [&] {
        hits = static_cast<int>(r.g().hits);
        destroyed = r.pixel(300, 300) == kAfter && r.pixel(10, 60) == kAfter &&
                    r.shows("TREFFER 000001", 466, 21, 12, 4);
    });
    r.inRound(18.4, [&] {
        message = r.shows("AUFGRUND ATOMARER VERSEUCHNUNG", 145, 160, 1, 9) &&
                  r.shows("MUSS DAS SPIEL ABGEBROCHEN WERDEN", 127, 176, 1, 9);
        bool differs = false, same = true;
        for (int y = 165; y < 186; ++y)
            for (int x = 0; x < 16; ++x) {
                same = same && r.pixel(560 + x, y) == r.pixel(71 + x, y);
                differs = differs || r.pixel(560 + x, y) != 8;
            }
        lights = same && differs;
        r.picture("alarm");
    });
    EXPECT_FALSE(r.run());
    EXPECT_EQ(hits, 1);
    EXPECT_TRUE(destroyed);
    EXPECT_TRUE(message);
    EXPECT_TRUE(lights);
    EXPECT_EQ(r.h.dir.read("brazzel.dat").substr(0, 21), "ACE            002.00");
    r.picture("hiscore-new-entry");
}

// Plays `script` 1.4 s into the round and breaks the round off a second later; `value` as it
// stands half-way between, or -1 when the round did not get there.
double afterPointing(Round& r, std::string_view script, std::function<double()> value) {
    r.inRound(1.4, script);
    r.inRound(2.4, "key ESC");
    double seen = -1;
    r.inRound(1.9, [&] { seen = value(); });
    r.run();
    return seen;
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
        Round r("move " + hotSpotAt(c.hx, c.hy), {}, samePosition(100, 200));
        const double hits =
            afterPointing(r, "click " + hotSpotAt(c.hx, c.hy), [&] { return r.g().hits; });
        EXPECT_EQ(hits, c.hit ? 1 : 0);
    }
}

// A finger on a touch screen aims with the crosshair's middle: the page hands the game the
// finger's point moved by the hot spot, and the game's own clamp and hit box do the rest. Taps
// at a figure's middle and 5 pixels inside each of its edges all hit, at the playfield's
// corners too.
TEST(Round, ATapAimsWithTheCrosshairsMiddleAndHitsAllOverTheFigure) {
    constexpr int kInside = 5;
    const AwaitedInput aiming{Awaiting::Crosshair, kHotSpotX, kHotSpotY};
    const std::pair<int, int> figures[] = {{100, 200}, {5, 126}, {585, 346}, {5, 346}, {585, 126}};
    for (const auto& [x, y] : figures) {
        const int left = x, right = x + kFigureWidth - 1, top = y - kFigureHeight, bottom = y - 1;
        const PagePoint taps[] = {{(left + right) / 2, (top + bottom) / 2},
                                  {left + kInside, (top + bottom) / 2},
                                  {right - kInside, (top + bottom) / 2},
                                  {(left + right) / 2, top + kInside},
                                  {(left + right) / 2, bottom - kInside}};
        for (const PagePoint& finger : taps) {
            SCOPED_TRACE(testing::Message() << "figure at " << x << "," << y << ", finger at "
                                            << finger.x << "," << finger.y);
            const TouchAction tap = touchAction(finger, true, aiming);
            ASSERT_TRUE(tap.pointer);
            EXPECT_FALSE(tap.key);
            const std::string at =
                std::to_string(tap.pointer->x) + " " + std::to_string(tap.pointer->y);
            Round r("", {}, samePosition(x, y));
            EXPECT_EQ(afterPointing(r, "click " + at, [&] { return r.g().hits; }), 1);
        }
    }
}

// Counts the pauses that the game makes between one frame and the next.
class PausesPerFrame : public MachineTap {
   public:
    void frame(Machine& m) override {
        counts.push_back(since_);
        since_ = 0;
        MachineTap::frame(m);
    }
    void pause(Machine& m) override {
        ++since_;
        MachineTap::pause(m);
    }
    std::vector<int> counts;  // before each frame

   private:
    int since_ = 0;
};

TEST(Round, APassPollsTheKeyboardAndTheClockFourTimesAndNeverMoreThanTheFreePauses) {
    // The real-time backends let kFreePauses pauses after a frame wait return at once, so that
    // a pass of the round neither sleeps nor, in the browser, waits for another frame in them.
    // A pass reads the clock three times and the keyboard once; a remark, a hit and each move
    // of the target (after a hit, and when it has stood for too long) read the clock once
    // more: eight at the most. Here the machine gun is held on a target that comes back to its
    // place: a hit, a move and a remark in a pass.
    Round r("move " + hotSpotAt(300, 100), {.sound = 1, .gameTime = 30, .comments = 1},
            samePosition(100, 200));
    r.inRound(0.5, "move " + hotSpotAt(125, 165) + "\nwait 0.5\nclick " + hotSpotAt(125, 165) +
                       "\nwait 0.5\nkey F2\nclick " + hotSpotAt(400, 100) +
                       "\nwait 0.3\nkey F1\npress\nwait 0.5\nmove " + hotSpotAt(125, 165) +
                       "\nwait 0.5\nrelease\nwait 4\nmove " + hotSpotAt(300, 300) +
                       "\nwait 4\nkey ESC");
    int hits = 0;
    r.inRound(10, [&] { hits = r.g().hits; });
    PausesPerFrame pauses;
    r.p().machine.setTap(&pauses);
    r.run();
    r.p().machine.setTap(nullptr);
    EXPECT_GT(hits, 2);
    // The frames of the round: the countdown's, the start's, then one a pass.
    ASSERT_GT(pauses.counts.size(), 500u);
    const std::vector<int> passes(pauses.counts.begin() + 2, pauses.counts.end());
    const auto fours = std::count(passes.begin(), passes.end(), 4);
    EXPECT_GT(fours, static_cast<std::ptrdiff_t>(passes.size() * 9 / 10));
    const int most = *std::max_element(passes.begin(), passes.end());
    EXPECT_EQ(most, 7);
    EXPECT_LE(most, kFreePauses);
}

// Plays `script` from the first moment the countdown shows `digit`, wherever the round's
// start puts that moment, and notes that moment in `*seen`.
struct WhenTheCountdownShows {
    Round* r;
    std::string digit;
    std::vector<ScriptEvent> script;
    double* seen;
    void operator()() const {
        if (r->shows(digit, 6, 6, 2, 10)) {
            *seen = r->now();
            for (const ScriptEvent& e : script) r->h.machine->at(r->now() + e.time, e);
        } else if (r->now() < 60) {
            r->at(r->now() + kPollSeconds, *this);
        }
    }
};

TEST(Round, AClickDuringTheCountdownDoesNotFireAButtonHeldIntoTheRoundDoes) {
    const struct {
        const char* name;
        const char* duringCountdown;  // from the moment " 2" stands
        bool fires;
    } cases[] = {
        {"click", "press\nwait 0.1\nrelease", false},
        {"press and release", "press\nwait 1.2\nrelease", false},
        {"held into the round", "press\nwait 2.5\nrelease", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Every position is (100, 200), and the crosshair's hot spot stands on the figure.
        Round r("move " + hotSpotAt(125, 165), {}, samePosition(100, 200));
        double pressed = -1;
        r.at(r.now(), WhenTheCountdownShows{&r, " 2", parseScript(c.duringCountdown), &pressed});
        double hits = -1;
        r.inRound(1.0, [&] { hits = r.g().hits; });
        r.inRound(1.2, "key ESC");
        EXPECT_TRUE(r.run());
        ASSERT_GT(pressed, 0) << "the countdown was not seen";
        EXPECT_LT(pressed + 1.0, r.roundStart());
        if (c.fires)
            EXPECT_GE(hits, 1);
        else
            EXPECT_EQ(hits, 0);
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
        Round r("", {0, 30, 1}, samePosition(100, 200));
        const double shown =
            afterPointing(r, "move " + hotSpotAt(c.hx, c.hy), [&] { return r.g().remarkShown; });
        EXPECT_EQ(shown, c.remark ? 1 : 0);
    }
}

// Every placement and remark renews lastEventTime; the times at which it changed, from
// `from` to `to` seconds into the round.
std::vector<float> eventTimes(Round& r, double from, double to) {
    auto times = std::make_shared<std::vector<float>>();
    for (double t = from; t < to; t += 0.005)
        r.inRound(t, [&r, times] {
            if (times->empty() || times->back() != r.g().lastEventTime)
                times->push_back(r.g().lastEventTime);
        });
    r.inRound(to, "key ESC");
    r.run();
    return *times;
}

TEST(Round, AnIdleTargetMovesAtTheFirstPassAfterThreeSecondsAndThreeMoreAfterARemark) {
    const float tick = static_cast<float>(kTickSeconds);
    {
        Round r;  // comments off: only the idle rule moves the target
        std::vector<float> times = eventTimes(r, 0.4, 13.4);
        ASSERT_GE(times.size(), 4u);
        for (size_t i = 1; i < times.size(); ++i) {
            EXPECT_GT(times[i] - times[i - 1], 3.0f);
            EXPECT_LE(times[i] - times[i - 1], 3.0f + tick + 0.001f);
        }
    }
    {
        // The crosshair comes to rest on the target (which always stands at the same place)
        // 2.9 s into the round: it speaks in that pass and stays 3 seconds more.
        Round r("", {0, 30, 1}, samePosition(100, 200));
        r.inRound(2.9, "move 110 150");
        float moved = 0;  // the clock then
        r.inRound(2.9, [&] { moved = static_cast<float>(r.p().machine.now()); });
        std::vector<float> times = eventTimes(r, 0.4, 13.4);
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
        Round r("move 300 200");
        const double t = 1.4 + k * 0.0013;
        r.inRound(t, "key F" + std::to_string(2 + k % 4));
        int weapon = -1;
        r.inRound(t + 0.1, [&] { weapon = r.g().weapon; });
        r.inRound(t + 0.1, [&] {
            static const char* names[] = {"SCHROTT-FLINTE", "KARABINER", "JAGDGEWEHR", "ATOMBOMBE"};
            EXPECT_TRUE(r.shows(names[k % 4], 200, 21, 12, 4));
            EXPECT_TRUE(showsCrosshair(r));
        });
        // F1 brings the machine gun back.
        r.inRound(t + 0.2 + k * 0.0007, "key F1");
        int back = -1;
        r.inRound(t + 0.4, [&] {
            back = r.g().weapon;
            EXPECT_TRUE(r.shows("MASCHINENGEWEHR", 200, 21, 12, 4));
            EXPECT_TRUE(showsCrosshair(r));
        });
        r.inRound(t + 0.5, "key ESC");
        r.run();
        EXPECT_EQ(weapon, 1 + k % 4);
        EXPECT_EQ(back, 0);
    }
}

TEST(Round, EscapeTakesEffectAtAnyMoment) {
    for (int k = 0; k < 25; ++k) {
        SCOPED_TRACE(k);
        Round r;
        const double t = 1.4 + k * 0.0013;
        r.inRound(t, "key ESC");
        EXPECT_TRUE(r.run());
        EXPECT_TRUE(r.shows("ABBRUCH", 277, 168, 4, 12));
        EXPECT_LT(r.now(), r.roundStart() + t + 3 + 2 + 10.2);
    }
}

// The first and the last time of the round from `from` to `to`, every 2 ms, at which `when`
// holds.
struct Span {
    double first = -1, last = -1;
    double length() const { return last - first; }
};
std::shared_ptr<Span> sample(Round& r, double from, double to, std::function<bool()> when) {
    auto span = std::make_shared<Span>();
    r.everyInRound(from, to, 0.002, [span, when](double t) {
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
        // The bomb falls 1.5 s into the round; effect 7 sounds for 6.5 s first when sound is on.
        Round r("", {sound});
        r.inRound(1.4, "key F5\nwait 0.1\nclick 300 200");
        const double to = sound ? 18.4 : 11.4;
        // The explosion: from the first ring at the middle until the destroyed landscape is
        // copied in. The wipe: from the first grey over the landscape's left edge until the
        // middle is grey.
        auto explosion = sample(r, 1.5, to, [&] {
            return (r.pixel(324, 201) == 11 || r.pixel(324, 201) == 4) &&
                   r.pixel(10, 60) == kBefore;
        });
        auto wipe =
            sample(r, 1.5, to, [&] { return r.pixel(10, 175) == 8 && r.pixel(320, 175) != 8; });
        bool midExplosion = false, midWipe = false;
        r.everyInRound(1.5, to, 0.002, [&](double t) {
            if (!midExplosion && explosion->first > 0 && t > explosion->first + 0.8) {
                midExplosion = true;
                EXPECT_EQ(r.pixel(10, 60), kBefore);  // still growing
                if (sound) r.picture("explosion");
            }
            if (!midWipe && wipe->first > 0 && t > wipe->first + 0.4) {
                midWipe = true;
                EXPECT_NE(r.pixel(320, 175), 8);  // not yet closed
                if (sound) r.picture("wipe");
            }
        });
        r.inRound(to, "key ESC");  // ends the alarm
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
    Round r;
    r.inRound(1.4, "key F5\nwait 0.1\nclick 300 200");
    auto lights = sample(r, 6.9, 23.4, [&] { return lightShown(r); });  // after the wipe
    r.run();
    const double alarm = lights->length();
    EXPECT_GT(alarm, 10 - 0.1);
    EXPECT_LT(alarm, 10 + 27 * kTickSeconds + 0.2);
}

TEST(Round, ARoundAndABombAlarmAcrossMidnightEndInTime) {
    {
        Round r("", {0, 30, 0, 23 * 3600 + 59 * 60 + 50});
        std::vector<std::string> times;
        for (double t : {3.4, 13.4, 29.9}) r.inRound(t, [&] { times.push_back(r.g().timeText); });
        r.inRound(33.4, [&] { EXPECT_TRUE(r.shows("ZEIT VORBEI", 253, 168, 4, 12)); });
        EXPECT_FALSE(r.run());
        EXPECT_EQ(times, (std::vector<std::string>{"026", "016", "000"}));
    }
    {
        // The bomb 1.5 s into the round: the alarm begins at 23:59:59 or so and rings for ten
        // seconds.
        Round r("", {0, 30, 0, 23 * 3600 + 59 * 60 + 49});
        r.inRound(1.4, "key F5\nwait 0.1\nclick 300 200");
        auto lights = sample(r, 6.9, 23.4, [&] { return lightShown(r); });  // after the wipe
        r.run();
        EXPECT_GT(lights->length(), 9.9);
        EXPECT_LT(lights->length(), 10 + 27 * kTickSeconds + 0.2);
    }
}

TEST(Round, WithoutAValidGameTimeEndsAtOnceAndScoresNothing) {
    // It ends in its first pass: the pause, the wipe, the message.
    Round r("", {0, 0});
    r.inRound(6.4, "key ENTER\nwait 1\nkey ENTER");
    r.inRound(5.4, [&] { EXPECT_TRUE(r.shows("ZEIT VORBEI", 253, 168, 4, 12)); });
    r.inRound(6.9, [&] { EXPECT_TRUE(r.shows("HISCORE", 295, 10, 4, 12)); });
    EXPECT_TRUE(r.run());
    EXPECT_EQ(r.h.dir.read("brazzel.dat"), kEmptyTable);
}

TEST(Round, TargetPositionsAreKeptInsideThePlayfield) {
    // Rounded first, then kept within 5..585 across and 126..346 down.
    const std::vector<std::pair<int, int>> positions = {
        {0, 5}, {999, 999}, {586, 125}, {4, 347}, {300, 200}};
    Round r("", {}, positions);
    r.inRound(1.4, "key ESC");
    std::vector<std::pair<int, int>> table;
    r.inRound(0.9, [&] {
        for (int j = 0; j < 5; ++j) table.emplace_back(r.g().positions.x[j], r.g().positions.y[j]);
    });
    r.run();
    EXPECT_EQ(table, (std::vector<std::pair<int, int>>{
                         {5, 126}, {585, 346}, {585, 126}, {5, 346}, {300, 200}}));
}

TEST(Round, ACoordinateBeyondSixteenBitsIsClampedLikeTheOthers) {
    // Typed by hand into the first positions: too large for 16 bits, across and down.
    Round r;
    std::string ini = r.h.dir.read("brazzel.ini");
    ini.replace(static_cast<size_t>(landscapePositionsPosition(1) - 1), 12, "1E59E99E91E5");
    r.h.dir.write("brazzel.ini", ini);
    r.inRound(1.4, "key ESC");
    std::vector<std::pair<int, int>> table;
    r.inRound(0.9, [&] {
        for (int j = 0; j < 2; ++j) table.emplace_back(r.g().positions.x[j], r.g().positions.y[j]);
    });
    EXPECT_TRUE(r.run());  // the error trap would wait for a key
    EXPECT_EQ(table, (std::vector<std::pair<int, int>>{{585, 346}, {585, 346}}));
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
        r.inRound(1.4, "key ESC");
        std::vector<std::string> names;
        r.inRound(0.9, [&] { names.assign(r.g().names.begin(), r.g().names.begin() + 5); });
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
    const struct {
        const char* beforehand;  // from the start of the run
        const char* inRound;     // from 0.9 s into the round
    } scripts[] = {
        {"", "key ESC"},
        {"move 85 118",
         "click 85 118\nwait 0.2\nkey F5\nwait 0.1\nclick 300 200\nwait 30\ntype X\nkey ENTER\n"
         "key ENTER"},
        {"", "wait 52.5\nkey ENTER"},
    };
    for (int seed = 1; seed <= 12; ++seed) {
        SCOPED_TRACE(seed);
        const auto& script = scripts[seed % 3];
        Round r(script.beforehand, {0, 30, 0, 12 * 3600.0, static_cast<double>(seed)},
                samePosition(100, 200), {"A", "B", "C", "D", "E"});
        r.inRound(0.9, script.inRound);
        int first = -1;
        r.inRound(0.4, [&] { first = r.g().currentFigure; });
        r.run();
        EXPECT_GE(first, 1);
        expectReset(r.g());
    }
}

TEST(Round, TheBombSoundsEffectSevenThenTheCrackleOfTheExplosionThenTheSiren) {
    Round r("", {1});
    r.inRound(1.4, "key F5\nwait 0.1\nclick 300 200\nwait 20\nkey ESC");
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
    fs::create_directories(kOutput);
    std::ofstream(kOutput / "bomb.wav", std::ios::binary)
        .write(wav.data(), static_cast<std::streamsize>(wav.size()));
}

TEST(Round, PicturesOfTheInitialisationAndOfARemark) {
    // The crosshair rests on the target from the start, so it speaks at once.
    Round r("move 110 150", {0, 30, 1}, samePosition(100, 200));
    r.at(2.9, [&] { r.picture("initialisation"); });
    r.inRound(0.4, [&] {
        EXPECT_EQ(r.g().remarkShown, 1);
        r.picture("playfield-remark");
    });
    r.inRound(0.9, "key ESC");
    r.run();
}

// The delivered demo content as the game directory has it, for pictures a player would see.
TEST(Round, PictureOfADeliveredFigureMakingARemark) {
    const fs::path game = BRAZZEL_GAME_DIR;
    if (!fs::exists(game / "figur1.bmp") || !fs::exists(game / "land1a.bmp"))
        GTEST_SKIP() << "no demo content in " << game;
    auto play = [&](const std::string& script, std::function<void(test::Scenario&)> then) {
        test::Scenario s("", "round");
        test::copyGameFiles(s.h.dir);
        for (const auto& entry : fs::directory_iterator(game)) {
            const std::string name = entry.path().filename().string();
            if (name.rfind("figur", 0) == 0 || name.rfind("land", 0) == 0 || name == "brazzel.ini")
                fs::copy_file(entry.path(), s.h.dir.path() / name);
        }
        s.inRound(0.4, script);
        s.inRound(0.7, [&] { then(s); });
        s.inRound(0.8, "key ESC");
        systemCheck(s.p());
        runRound(s.p());
    };
    // The same seed places the first target at the same place: find it, then rest the
    // crosshair on it before it moves.
    std::string target;
    play("", [&](test::Scenario& s) {
        target = hotSpotAt(s.g().positions.current().x + 25, s.g().positions.current().y - 35);
    });
    play("move " + target, [&](test::Scenario& s) {
        EXPECT_EQ(s.g().remarkShown, 1);
        s.picture("demo-remark");
    });
}

}  // namespace
}  // namespace brazzel
