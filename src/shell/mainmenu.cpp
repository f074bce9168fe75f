#include <string>

#include "program/program.h"
#include "program/screen.h"
#include "shell/screens.h"
#include "ui/credits.h"
#include "ui/effects.h"
#include "ui/mouse.h"
#include "ui/sprites.h"
#include "ui/text.h"

namespace brazzel {

namespace {

// Each button's frame is drawn from its bottom-left corner (20, 50k + 10); the inside is
// left as it is.
constexpr int kButtonLeft = 20;
constexpr int buttonBottom(int k) {
    return 50 * k + 10;
}
// The last stroke is 109, not 110, so it stops at x 21 and leaves the corner at x 20 in colour 15.
constexpr char kButtonFrame[] = "C15 U40 R110 C7 D40 L 109";
constexpr int kButtons = 6;

constexpr Line kLabels[kButtons] = {
    {"SPIEL", 45, 34, kTitleColours},     {"HILFE", 45, 84, kTitleColours},
    {"OPTIONEN", 27, 134, kTitleColours}, {"INFO", 51, 184, kTitleColours},
    {"HISCORE", 33, 234, kTitleColours},  {"ENDE", 51, 284, kTitleColours},
};

constexpr int kLogoX = 274, kLogoY = 113;
constexpr int kCreditX = 445, kCreditY = 339;

// The pointer's top-left corner chooses, not the frames: x from 11 to 120 and, for button
// k, y from 50k - 37 to 50k + 2.
constexpr int kZoneLeft = 11, kZoneRight = 120;
// The pointer's middle lies 9 right of and 7 below its corner, so button 1's zone, x 11 to 120 and
// y 13 to 52, puts that middle on 20 to 129 and 20 to 59, inside the frame. Rows 53 to 62 belong
// to no button.
constexpr int zoneTop(int k) {
    return 50 * k - 37;
}
constexpr int zoneBottom(int k) {
    return 50 * k + 2;
}

constexpr int kPointerWidth = 19, kPointerHeight = 15;
constexpr int16_t kMenuClamp = 0;
constexpr int16_t kMissEffect = 1;

void drawMenu(Program& p) {
    Raster& s = p.screen;
    fillBox(s, kWholePage, kBackground);
    s.draw(kOuterFrame);
    for (int k = 1; k <= kButtons; ++k) {
        s.plot(kButtonLeft, buttonBottom(k));  // puts the pen there
        s.draw(kButtonFrame);
    }
    drawSprite(p, kLogoX, kLogoY, p.logo);
    for (const Line& label : kLabels) draw(p, label);
    const std::string creditLine = kSmallFontMark + std::string(kCreditLine);
    draw(p, Line{creditLine, kCreditX, kCreditY, kCreditLineColours});
}

void drawPointer(Program& p) {
    Point at = p.pointer;
    // Must come before the sprite is drawn, or the pointer itself would be saved as background.
    saveBackground(p, {at.x, at.y, at.x + kPointerWidth - 1, at.y + kPointerHeight - 1},
                   p.pointerBackground);
    drawSprite(p, at.x, at.y, p.pointerSprite);
}

// The button whose zone holds the pointer, or 0.
int buttonAt(Point at) {
    if (at.x < kZoneLeft || at.x > kZoneRight) return 0;
    for (int k = 1; k <= kButtons; ++k)
        if (at.y >= zoneTop(k) && at.y <= zoneBottom(k)) return k;
    return 0;
}

}  // namespace

int mainMenu(Program& p) {
    drawMenu(p);
    AwaitingInput pointing(p.machine, Awaiting::Pointer);
    p.machine.drainKeys();
    pollMouse(p, kPositionAndButtons, kMenuClamp);
    // Where no pointer hovers (a touch screen), none is drawn: it would stand where no finger
    // is. It comes as soon as a mouse moves.
    bool shown = p.machine.pointerHovers();
    if (shown) drawPointer(p);
    for (;;) {
        p.machine.drainKeys();
        Point old = p.pointer;
        int chosen = 0;
        if (pollMouse(p, kPositionAndButtons, kMenuClamp) != 0) {
            chosen = buttonAt(p.pointer);
            if (chosen == 0) playEffect(p, kMissEffect);
        }
        const bool hovers = p.machine.pointerHovers();
        if (p.pointer.x != old.x || p.pointer.y != old.y || hovers != shown) {
            if (shown) restoreBackground(p, old.x, old.y, p.pointerBackground);
            shown = hovers;
            if (shown) drawPointer(p);
        }
        if (chosen != 0) return chosen;
    }
}

}  // namespace brazzel
