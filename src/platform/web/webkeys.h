#pragma once
// How the browser's keyboard becomes the keys of a PC: a key-down event names its key (the
// DOM's `key` value), and the names of the keys that type no text become the same DOS keys as
// in the window; a key that types one character gives it in code page 437.
#include <optional>
#include <string_view>

#include "platform/keyboard.h"

namespace brazzel {

struct WebKeyAction {
    std::optional<DosKey> key;      // the key for the buffer, if any
    bool toggleFullscreen = false;  // Alt+Enter, as in the window
    // The browser does nothing of its own with the key (F5 would reload the page, F1 open
    // help, the arrows scroll); the keys the browser needs for itself pass on.
    bool suppress = false;
    bool operator==(const WebKeyAction&) const = default;
};

struct WebModifiers {
    bool ctrl = false, alt = false, meta = false;
};

// What a key-down event with that `key` value does. A key held with Ctrl (and not AltGr, which
// browsers report as Ctrl and Alt) or the Meta key is a shortcut of the browser's.
WebKeyAction translateWebKey(std::string_view key, WebModifiers modifiers);

}  // namespace brazzel
