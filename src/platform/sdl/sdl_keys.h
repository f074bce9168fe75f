#pragma once
// How the desktop's keyboard becomes the keys of a PC: SDL key-down events give the keys
// that type no text (ENTER, ESC, function and cursor keys), SDL text input the characters,
// in code page 437.
#include <SDL2/SDL_keycode.h>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/keyboard.h"

namespace brazzel {

struct KeyDownAction {
    std::optional<DosKey> key;      // the key for the buffer, if any
    bool toggleFullscreen = false;  // Alt+Enter: the window's business, not the game's
    bool operator==(const KeyDownAction&) const = default;
};

// What a key-down event does. Keys that type text give nothing here: their characters come
// with the text-input event that follows.
KeyDownAction translateKeyDown(SDL_Keycode key, uint16_t modifiers);

}  // namespace brazzel
