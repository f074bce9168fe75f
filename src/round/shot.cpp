#include <string>

#include "program/program.h"
#include "round/procedures.h"
#include "ui/effects.h"
#include "ui/sprites.h"
#include "ui/text.h"

namespace brazzel {

namespace {

// The explosion is drawn in the playfield below the status panel, around its middle.
constexpr Box kPlayfield{4, 56, 634, 346};
constexpr float kCentreX = 320, kCentreY = 145;
constexpr int kFlameColour = 4, kFireColour = 11, kFlashColour = 15;
constexpr int kFirstRadius = 2, kSecondPhaseRadius = 100, kLastRadius = 310;
constexpr float kCrackleTicks = 0.1f;
constexpr int kCrackleLowest = 37, kCrackleRange = 200;
// Each of its 309 steps lasts at least this long, about 1.6 s in all: with sound on its
// tones (a little longer each) set the pace, with sound off this does.
constexpr double kExplosionStepSeconds = 0.0053;

void crackle(Program& p) {
    if (!p.settings.soundOn()) return;
    const float u = p.random.next();
    p.machine.tone(static_cast<int>(roundHalfEven(u * kCrackleRange + kCrackleLowest)),
                   kCrackleTicks);
}

void explode(Program& p) {
    Raster& s = p.screen;
    s.setViewport(kPlayfield.x1, kPlayfield.y1, kPlayfield.x2, kPlayfield.y2);
    for (int r = kFirstRadius; r < kSecondPhaseRadius; ++r) {
        const double start = p.machine.now();
        s.circle(kCentreX, kCentreY, static_cast<float>(r), kFlameColour);
        paceStep(p, start, kExplosionStepSeconds);
        crackle(p);
        s.circle(kCentreX, kCentreY, static_cast<float>(r - 2), kFireColour);
    }
    for (int r = kSecondPhaseRadius; r <= kLastRadius; ++r) {
        const double start = p.machine.now();
        s.circle(kCentreX, kCentreY, static_cast<float>(r), kFlameColour);
        s.circle(kCentreX, kCentreY, static_cast<float>(2 * r - 198), kFlashColour);
        crackle(p);
        s.circle(kCentreX, kCentreY, static_cast<float>(r - 2), kFireColour);
        s.circle(kCentreX, kCentreY, static_cast<float>(2 * r - 200), kFireColour);
        paceStep(p, start, kExplosionStepSeconds);
    }
    s.resetViewport();
}

bool inHitBox(const GameState& g, int hx, int hy) {
    const auto [x, y] = g.positions.current();
    return x <= hx && hx <= x + kFigureWidth && y - kFigureHeight <= hy && hy <= y;
}

// The shot sound of weapon n is effect n + 3.
constexpr int16_t kFirstShotEffect = 3;

}  // namespace

void paceStep(Program& p, double start, double seconds) {
    double spent = p.machine.now() - start;
    if (spent < 0) spent += kSecondsPerDay;
    if (spent < seconds) p.machine.delay(seconds - spent);
}

void resolveShot(Program& p, EndReason& reason) {
    GameState& g = p.game;
    playEffect(p, static_cast<int16_t>(g.weapon + kFirstShotEffect));
    if (g.weapon == kAtomBomb) {
        restoreBackground(p, p.pointer.x, p.pointer.y, g.crosshairBackground);
        const Box target = targetRect(g);
        restoreBackground(p, target.x1, target.y1, g.targetBackground);
        explode(p);
        // Page 1 holds the destroyed landscape under the panel as the round began.
        p.screen.copyPage(1, 0);
        draw(p, g.timeText, kTimeTextX, kTimeTextY, kStatusColours);
        reason = EndReason::AtomBomb;
    }
    // A shot in the pass in which the round ended counts without aim.
    if (reason == EndReason::None && !inHitBox(g, p.pointer.x + kHotSpotX, p.pointer.y + kHotSpotY))
        return;
    g.lastEventTime = p.machine.clock();
    g.hits += 1;
    std::string hits = numberToText(g.hits);
    if (!hits.empty() && hits[0] == ' ') hits.erase(0, 1);
    hits.insert(0, hits.size() < kHitsDigits ? kHitsDigits - hits.size() : 0, '0');
    draw(p, hits, kHitsX, kHitsY, kStatusColours);
    if (reason == EndReason::None) placeTarget(p);
}

}  // namespace brazzel
