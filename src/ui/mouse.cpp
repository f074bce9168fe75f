#include "ui/mouse.h"

#include "program/program.h"

namespace brazzel {

namespace {

constexpr int16_t kLeftButton = 1;

// The pointer's top-left corner is kept so that its picture (and the saved area under it)
// stays inside the screen that asks: the menu pointer within the frame, the crosshair
// within the playfield.
struct Clamp {
    int16_t xMin, xMax, yMin, yMax;
};
constexpr Clamp kClamps[] = {
    {4, 617, 4, 331},   // 0: main menu
    {5, 605, 56, 321},  // 1: round
};

}  // namespace

int16_t pollMouse(Program& p, int16_t function, int16_t clampMode) {
    // One poll is one display frame: the backend shows the page and paces here.
    p.machine.frame();
    int16_t buttons = 0;
    Point& at = p.pointer;
    p.mouseRoutine.call(p.machine, function, buttons, at.x, at.y);
    int16_t result = (buttons & kLeftButton) ? -1 : 0;
    if (clampMode == 0 || clampMode == 1) {
        const Clamp& c = kClamps[clampMode];
        if (at.x > c.xMax) at.x = c.xMax;
        if (at.x < c.xMin) at.x = c.xMin;
        if (at.y > c.yMax) at.y = c.yMax;
        if (at.y < c.yMin) at.y = c.yMin;
    }
    return result;
}

}  // namespace brazzel
