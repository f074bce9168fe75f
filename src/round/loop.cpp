#include <array>
#include <cmath>
#include <string>

#include "program/program.h"
#include "round/procedures.h"
#include "round/round.h"
#include "ui/mouse.h"
#include "ui/sprites.h"
#include "ui/text.h"

namespace brazzel {

namespace {

constexpr float kIdleSeconds = 3;

// The remark box gives up a pixel of the target's box on the left, right and top, and two
// at the bottom.
bool inRemarkBox(const GameState& g, int hx, int hy) {
    const auto [x, y] = g.positions.current();
    return x < hx && hx < x + kFigureWidth && y - kFigureHeight < hy && hy + 1 < y;
}

// The weapon of an F1..F5 key, or -1.
int weaponOfKey(const std::string& key) {
    if (key.size() != 2 || key[0] != '\0') return -1;
    const int scan = static_cast<uint8_t>(key[1]);
    return scan >= keys::kScanF1 && scan < keys::kScanF1 + kWeapons ? scan - keys::kScanF1 : -1;
}

void moveCrosshair(Program& p, Point old) {
    GameState& g = p.game;
    restoreBackground(p, old.x, old.y, g.crosshairBackground);
    saveBackground(p, crosshairRect(p), g.crosshairBackground);
    drawSprite(p, p.pointer.x, p.pointer.y, p.crosshairs[g.weapon]);
}

void chooseWeapon(Program& p, int weapon) {
    GameState& g = p.game;
    restoreBackground(p, p.pointer.x, p.pointer.y, g.crosshairBackground);
    saveBackground(p, crosshairRect(p), g.crosshairBackground);
    g.weapon = static_cast<int16_t>(weapon);
    draw(p, kWeaponNames[static_cast<size_t>(weapon)], kWeaponNameX, kWeaponNameY, kStatusColours);
    drawSprite(p, p.pointer.x, p.pointer.y, p.crosshairs[g.weapon]);
}

// Seconds of the round so far; the clock starts again from 0 at midnight.
float roundSeconds(Program& p) {
    return secondsSince(p.game.roundStartTime, p.machine.clock());
}

}  // namespace

void runRound(Program& p) {
    GameState& g = p.game;
    if (initRound(p) == 1) {
        p.files.closeAll();
        return;
    }
    placeTarget(p);
    p.machine.drainKeys();
    g.roundStartTime = p.machine.clock();
    g.lastEventTime = p.machine.clock();
    const auto gameTime = static_cast<float>(p.settings.gameTime);
    EndReason reason = EndReason::None;
    {
        // A tap aims with the crosshair's middle, where the shot hits.
        AwaitingInput aiming(p.machine, {Awaiting::Crosshair, kHotSpotX, kHotSpotY});
        do {
            // Only a key pressed while this pass runs is read below.
            p.machine.discardKeys();
            const auto remaining = static_cast<long>(std::floor(gameTime - roundSeconds(p)));
            g.timeText = zeroPadded(remaining, 3);
            draw(p, g.timeText, kTimeTextX, kTimeTextY, kStatusColours);
            if (g.timeText == "000") break;
            if (secondsSince(g.lastEventTime, p.machine.clock()) > kIdleSeconds) placeTarget(p);

            const Point old = p.pointer;
            const bool firing = pollMouse(p, kPositionAndButtons, kRoundClamp) == -1;
            if (p.pointer.x != old.x || p.pointer.y != old.y) moveCrosshair(p, old);
            if (inRemarkBox(g, p.pointer.x + kHotSpotX, p.pointer.y + kHotSpotY) &&
                g.remarkShown == 0 && p.settings.comments == 1)
                showRemark(p);

            const std::string key = p.machine.readKey();
            if (const int weapon = weaponOfKey(key); weapon >= 0)
                chooseWeapon(p, weapon);
            else if (key == "\x1b")
                reason = EndReason::Escape;
            // As long as the button is held, every pass fires.
            if (firing) resolveShot(p, reason);
        } while (roundSeconds(p) < gameTime && reason == EndReason::None);
    }
    endRound(p, reason);
}

}  // namespace brazzel
