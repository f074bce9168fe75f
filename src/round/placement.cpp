#include "platform/ascii.h"
#include "program/program.h"
#include "round/procedures.h"
#include "ui/sprites.h"
#include "ui/text.h"

namespace brazzel {

namespace {

constexpr Box kNameArea{5, 21, 185, 34};
constexpr int kNameX = 5, kNameY = 21;

}  // namespace

Box targetRect(const GameState& g) {
    const auto [x, y] = g.positions.current();
    return {x, y - kFigureHeight, x + kFigureWidth, y};
}

Box crosshairRect(Program& p) {
    const Point at = p.pointer;
    return {at.x, at.y, at.x + kCrosshairWidth, at.y + kCrosshairHeight - 1};
}

void placeTarget(Program& p) {
    GameState& g = p.game;
    // Crosshair first, then the figure: the crosshair's background may hold part of the
    // figure, the figure's never holds the crosshair.
    restoreBackground(p, p.pointer.x, p.pointer.y, g.crosshairBackground);
    Box old = targetRect(g);
    restoreBackground(p, old.x1, old.y1, g.targetBackground);

    const int place = p.random.below(kOpponents);  // may be the place it had
    g.positions.makeCurrent(place);
    int c = 0;
    do c = p.random.below(kOpponents);
    while (c == g.currentFigure);  // never the same opponent twice
    g.names.current() = g.names[c];
    g.currentFigure = static_cast<int16_t>(c);

    Box target = targetRect(g);
    saveBackground(p, target, g.targetBackground);
    drawSprite(p, target.x1, target.y1, g.figures[c]);
    saveBackground(p, crosshairRect(p), g.crosshairBackground);
    drawSprite(p, p.pointer.x, p.pointer.y, p.crosshairs[g.weapon]);

    g.remarkShown = 0;
    fillBox(p.screen, kRemarkLine, kBackground);
    fillBox(p.screen, kNameArea, kBackground);
    draw(p, g.names.current(), kNameX, kNameY, kStatusColours);
    g.names.current() = upperCase(g.names.current());
    g.lastEventTime = p.machine.clock();
}
}  // namespace brazzel
