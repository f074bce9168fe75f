#include <string>

#include "program/program.h"
#include "round/hiscore.h"
#include "round/procedures.h"
#include "ui/prompt.h"
#include "ui/sprites.h"
#include "ui/text.h"

namespace brazzel {

namespace {

constexpr int kPauseSeconds = 3, kWaitSeconds = 10;

// The wipe: 176 steps in which the left and right edges move in by 1.828 pixels and the top
// and bottom by 1, so that the grey closes in the page's proportions at its middle.
constexpr float kWipeStep = 1.828f;
constexpr float kWipeEnd = 320;
constexpr double kWipeStepSeconds = 0.0055;  // about a second in all

constexpr char kSmallFrame[] = "BM238,195 C15 U40 R162 C7 D40 L161";
constexpr char kBombFrame[] = "BM112,203 C15 U56 R426 C7 D56 L426";
constexpr Line kTimeUp{"ZEIT VORBEI", 253, 168, kTitleColours};
constexpr Line kBroken{"ABBRUCH", 277, 168, kTitleColours};
constexpr Line kBomb[] = {
    {"AUFGRUND ATOMARER VERSEUCHNUNG", 145, 160, kMessageColours},
    {"MUSS DAS SPIEL ABGEBROCHEN WERDEN", 127, 176, kMessageColours},
};

// The siren sweeps up from 600 and down from 1000 in steps of 15 Hz, each tone half a tick,
// and flashes the lights at every second tone, beside the message frame.
constexpr int kSirenLow = 600, kSirenHigh = 1000, kSirenStep = 15;
constexpr float kSirenTicks = 0.5f;
constexpr float kAlarmSeconds = 10;
constexpr int kLightRightX = 560, kLightLeftX = 71, kLightY = 165;

void wipe(Program& p) {
    Raster& s = p.screen;
    int k = 0;
    for (float d = 0; d <= kWipeEnd; d += kWipeStep, ++k) {
        const double start = p.machine.now();
        const auto top = static_cast<float>(k), bottom = static_cast<float>(kPageHeight - k);
        const float outer = d - kWipeStep, inner = d - (kWipeStep - 1);
        s.outlineBox(outer, top, kPageWidth - 1 - outer, bottom, kBackground);
        s.outlineBox(inner, top, kPageWidth - 1 - inner, bottom, kBackground);
        paceStep(p, start, kWipeStepSeconds);
    }
}

void showEndMessage(Program& p, EndReason reason) {
    if (reason == EndReason::AtomBomb) {
        p.screen.draw(kBombFrame);
        for (const Line& line : kBomb) draw(p, line);
    } else {
        p.screen.draw(kSmallFrame);
        draw(p, reason == EndReason::Escape ? kBroken : kTimeUp);
    }
}

void alarm(Program& p) {
    AwaitingInput anyKey(p.machine, Awaiting::AnyKey);
    p.machine.drainKeys();
    const float start = p.machine.clock();
    int frame = 0;
    int from = kSirenLow, to = kSirenHigh, step = kSirenStep;
    // A key, or the end of the time, is noticed only between two sweeps.
    while (p.machine.readKey().empty() && secondsSince(start, p.machine.clock()) <= kAlarmSeconds) {
        for (int f = from; step > 0 ? f <= to : f >= to; f += step) {
            if (p.settings.soundOn()) {
                p.machine.tone(f, kSirenTicks);
            } else {
                const float now = p.machine.clock();
                while (p.machine.clock() == now) {
                }
            }
            if (f % 10 == 0) {
                putImage(p, kLightRightX, kLightY, p.alarmFrames[static_cast<size_t>(frame)]);
                putImage(p, kLightLeftX, kLightY, p.alarmFrames[static_cast<size_t>(frame)]);
                frame = (frame + 1) % static_cast<int>(p.alarmFrames.size());
            }
        }
        std::swap(from, to);
        step = -step;
    }
}

}  // namespace

void endRound(Program& p, EndReason reason) {
    p.machine.drainKeys();
    timedWait(p, kPauseSeconds);
    wipe(p);
    p.screen.draw(kOuterFrame);
    showEndMessage(p, reason);
    if (reason == EndReason::AtomBomb)
        alarm(p);
    else
        timedWait(p, kWaitSeconds);
    if (reason != EndReason::Escape) showHiscore(p);

    GameState& g = p.game;
    for (FixedName& name : g.names) name = std::string(kNameLength, ' ');
    g.weapon = 0;
    g.currentFigure = 0;
    g.remarkShown = 0;
    g.hits = 0;
}

}  // namespace brazzel
