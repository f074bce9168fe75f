/*
 * Turns the browser's name for a pressed key into a DOS key, a full-screen request or nothing. The
 * rules are tried in a fixed order and the first match decides: browser shortcuts, Alt+Enter, the
 * table of named keys, and last single characters through code page 437. No state is kept between
 * calls; the caller acts on the result.
 */
#include "platform/web/webkeys.h"

#include <utility>

#include "platform/codepage.h"

namespace brazzel {

namespace {

using keys::character;
using keys::extended;

constexpr std::pair<std::string_view, DosKey> kNamedKeys[] = {
    {"Enter", character(keys::kEnter)},
    {"Escape", character(keys::kEscape)},
    {"Backspace", character(keys::kBackspace)},
    {"Tab", character('\t')},
    {"F1", keys::function(1)},
    {"F2", keys::function(2)},
    {"F3", keys::function(3)},
    {"F4", keys::function(4)},
    {"F5", keys::function(5)},
    {"F6", keys::function(6)},
    {"F7", keys::function(7)},
    {"F8", keys::function(8)},
    {"F9", keys::function(9)},
    {"F10", keys::function(10)},
    {"F11", keys::function(11)},
    {"F12", keys::function(12)},
    {"ArrowUp", extended(keys::kScanUp)},
    {"ArrowDown", extended(keys::kScanDown)},
    {"ArrowLeft", extended(keys::kScanLeft)},
    {"ArrowRight", extended(keys::kScanRight)},
    {"Home", extended(keys::kScanHome)},
    {"End", extended(keys::kScanEnd)},
    {"PageUp", extended(keys::kScanPageUp)},
    {"PageDown", extended(keys::kScanPageDown)},
    {"Insert", extended(keys::kScanInsert)},
    {"Delete", extended(keys::kScanDelete)},
};

// Full screen and the developer tools stay the browser's; the game reads neither key.
bool browsersOwn(std::string_view key) {
    return key == "F11" || key == "F12";
}

}  // namespace

WebKeyAction translateWebKey(std::string_view key, WebModifiers modifiers) {
    const bool altGr = modifiers.ctrl && modifiers.alt;
    // Has to come before the table and the characters: Ctrl+C arrives with the key "c" and would
    // otherwise be typed as a letter.
    if (modifiers.meta || (modifiers.ctrl && !altGr)) return {};
    // Tested before the table, which holds "Enter" too and would turn Alt+Enter into a plain
    // Enter.
    if (key == "Enter" && modifiers.alt && !altGr)
        return {.key = std::nullopt, .toggleFullscreen = true, .suppress = true};
    for (const auto& [name, dos] : kNamedKeys)
        if (name == key) return {.key = dos, .suppress = !browsersOwn(key)};
    // A character: one code point that code page 437 has. Names of other keys ("Shift",
    // "Dead", "Unidentified") are longer words and give nothing.
    const std::string text = utf8ToCp437(key);
    // One ASCII byte, or a lead byte from 0xC0 up with at most four bytes in all: "ä" is two bytes
    // in UTF-8 and one in code page 437, so it passes.
    const bool onePoint =
        !key.empty() && (key.size() == 1 || (static_cast<unsigned char>(key[0]) >= 0xC0 &&
                                             key.size() <= 4 && text.size() == 1));
    if (onePoint && text.size() == 1) return {.key = character(text[0]), .suppress = true};
    return {};
}

}  // namespace brazzel
