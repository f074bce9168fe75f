/*
 * Turns one SDL key-down into a DOS key, a fullscreen toggle or nothing, by searching two constant
 * tables in order. Keys that ignore Num Lock are tried first, the keypad's cursor keys only while
 * Num Lock is off. No state is kept between calls, so the modifiers must come from the same event
 * as the key.
 */
#include "platform/sdl/sdl_keys.h"

#include <algorithm>
#include <array>
#include <utility>

namespace brazzel {

namespace {

using keys::character;
using keys::extended;

// Keys that mean the same with or without Num Lock.
constexpr std::pair<SDL_Keycode, DosKey> kKeys[] = {
    {SDLK_RETURN, character(keys::kEnter)},
    {SDLK_KP_ENTER, character(keys::kEnter)},
    {SDLK_ESCAPE, character(keys::kEscape)},
    {SDLK_BACKSPACE, character(keys::kBackspace)},
    {SDLK_TAB, character('\t')},
    {SDLK_F1, keys::function(1)},
    {SDLK_F2, keys::function(2)},
    {SDLK_F3, keys::function(3)},
    {SDLK_F4, keys::function(4)},
    {SDLK_F5, keys::function(5)},
    {SDLK_F6, keys::function(6)},
    {SDLK_F7, keys::function(7)},
    {SDLK_F8, keys::function(8)},
    {SDLK_F9, keys::function(9)},
    {SDLK_F10, keys::function(10)},
    {SDLK_F11, keys::function(11)},
    {SDLK_F12, keys::function(12)},
    {SDLK_UP, extended(keys::kScanUp)},
    {SDLK_DOWN, extended(keys::kScanDown)},
    {SDLK_LEFT, extended(keys::kScanLeft)},
    {SDLK_RIGHT, extended(keys::kScanRight)},
    {SDLK_HOME, extended(keys::kScanHome)},
    {SDLK_END, extended(keys::kScanEnd)},
    {SDLK_PAGEUP, extended(keys::kScanPageUp)},
    {SDLK_PAGEDOWN, extended(keys::kScanPageDown)},
    {SDLK_INSERT, extended(keys::kScanInsert)},
    {SDLK_DELETE, extended(keys::kScanDelete)},
};

// The keypad without Num Lock is a second set of cursor keys; with it, it types digits.
constexpr std::pair<SDL_Keycode, DosKey> kKeypadCursorKeys[] = {
    {SDLK_KP_8, extended(keys::kScanUp)},     {SDLK_KP_2, extended(keys::kScanDown)},
    {SDLK_KP_4, extended(keys::kScanLeft)},   {SDLK_KP_6, extended(keys::kScanRight)},
    {SDLK_KP_7, extended(keys::kScanHome)},   {SDLK_KP_1, extended(keys::kScanEnd)},
    {SDLK_KP_9, extended(keys::kScanPageUp)}, {SDLK_KP_3, extended(keys::kScanPageDown)},
    {SDLK_KP_0, extended(keys::kScanInsert)}, {SDLK_KP_PERIOD, extended(keys::kScanDelete)},
};

}  // namespace

KeyDownAction translateKeyDown(SDL_Keycode key, uint16_t modifiers) {
    const bool enter = key == SDLK_RETURN || key == SDLK_KP_ENTER;
    // Has to come before the table search: kKeys lists both Enter keys and would hand the game an
    // ENTER as well. KMOD_ALT covers the left and the right Alt.
    if (enter && (modifiers & KMOD_ALT)) return {.key = std::nullopt, .toggleFullscreen = true};
    // Modifiers play no part in this search, so Shift+F1 gives the same key as F1.
    for (const auto& [k, dos] : kKeys)
        if (k == key) return {.key = dos};
    // With Num Lock off, SDLK_KP_8 gives kScanUp; with it on, the result is empty and the digit
    // comes as text input.
    if (!(modifiers & KMOD_NUM))
        for (const auto& [k, dos] : kKeypadCursorKeys)
            if (k == key) return {.key = dos};
    return {};
}

}  // namespace brazzel
