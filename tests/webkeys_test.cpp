/*
 * A table of browser key events, each a key name with its modifiers, is run through
 * translateWebKey, and the whole resulting action is compared with the expected one. No state
 * passes from one row to the next, so rows can be added or reordered freely.
 */
#include "platform/web/webkeys.h"

#include <gtest/gtest.h>

namespace brazzel {
namespace {

struct Case {
    // UTF-8, so a single typed character may take several bytes: ä is C3 A4 here but must come out
    // as the one byte 84 hex.
    const char* key;
    WebModifiers modifiers;
    WebKeyAction action;
};

// The browser's key names become the window's DOS keys; the game's keys are kept from the
// browser (F5 would reload the page), its shortcuts and F11, F12 are left to it.
TEST(WebKeys, TheBrowsersKeysBecomeTheDosKeys) {
    using keys::character;
    using keys::extended;
    // AltGr is ctrl and alt together, so ctrl alone must not decide: "@" with both is typed text,
    // while "r" with ctrl yields no key.
    const WebModifiers none, ctrl{.ctrl = true}, alt{.alt = true}, altGr{.ctrl = true, .alt = true},
        meta{.meta = true};
    // Fields a row leaves out keep their defaults, and {} expects an action with no key. Named
    // keys such as "Shift" must not be taken for their first letter.
    const Case cases[] = {
        {"Enter", none, {.key = character(keys::kEnter), .suppress = true}},
        {"Escape", none, {.key = character(keys::kEscape), .suppress = true}},
        {"Backspace", none, {.key = character(keys::kBackspace), .suppress = true}},
        {"F1", none, {.key = keys::function(1), .suppress = true}},
        {"F5", none, {.key = keys::function(5), .suppress = true}},
        {"F11", none, {.key = keys::function(11), .suppress = false}},
        {"F12", none, {.key = keys::function(12), .suppress = false}},
        {"ArrowUp", none, {.key = extended(keys::kScanUp), .suppress = true}},
        {"ArrowDown", none, {.key = extended(keys::kScanDown), .suppress = true}},
        {"ArrowLeft", none, {.key = extended(keys::kScanLeft), .suppress = true}},
        {"ArrowRight", none, {.key = extended(keys::kScanRight), .suppress = true}},
        {"Delete", none, {.key = extended(keys::kScanDelete), .suppress = true}},
        {"a", none, {.key = character('a'), .suppress = true}},
        {"Z", none, {.key = character('Z'), .suppress = true}},
        {" ", none, {.key = character(' '), .suppress = true}},
        {"1", none, {.key = character('1'), .suppress = true}},
        {"\xC3\xA4", none, {.key = character('\x84'), .suppress = true}},  // ä
        {"@", altGr, {.key = character('@'), .suppress = true}},
        {"Enter", alt, {.key = std::nullopt, .toggleFullscreen = true, .suppress = true}},
        {"r", ctrl, {}},
        {"F5", ctrl, {}},
        {"x", meta, {}},
        {"\xE2\x82\xAC", none, {}},  // €, which code page 437 lacks
        {"Shift", none, {}},
        {"Dead", none, {}},
        {"Unidentified", none, {}},
        {"", none, {}},
    };
    // EXPECT_EQ lets the loop go on after a mismatch, so one run reports every failing row.
    for (const Case& c : cases)
        EXPECT_EQ(translateWebKey(c.key, c.modifiers), c.action) << "key \"" << c.key << "\"";
}

}  // namespace
}  // namespace brazzel
