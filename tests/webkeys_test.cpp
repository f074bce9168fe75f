#include "platform/web/webkeys.h"

#include <gtest/gtest.h>

#include "platform/web/touch.h"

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
    const WebModifiers none, ctrl{.ctrl = true}, alt{.alt = true}, altGr{.ctrl = true, .alt = true},
        meta{.meta = true};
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
        {"\xC3\x96", none, {.key = character('\x99'), .suppress = true}},  // Ö
        {"\xC3\x9F", none, {.key = character('\xE1'), .suppress = true}},  // ß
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
    for (const Case& c : cases)
        EXPECT_EQ(translateWebKey(c.key, c.modifiers), c.action) << "key \"" << c.key << "\"";
}

}  // namespace
}  // namespace brazzel

namespace brazzel {
namespace {

// Where the game reads the mouse a finger points; where it waits for a key that goes on, a
// tap is that key, once, when the finger comes down; elsewhere a finger does nothing.
TEST(WebTouch, AFingerPointsOrGivesTheKeyTheScreenWaitsFor) {
    using keys::character;
    const PagePoint finger{300, 200};
    const struct {
        AwaitedInput awaited;
        bool start;
        TouchAction action;
    } cases[] = {
        {{Awaiting::Pointer}, true, {.pointer = finger, .key = std::nullopt}},
        {{Awaiting::Pointer}, false, {.pointer = finger, .key = std::nullopt}},
        {{Awaiting::Crosshair, 15, 12},
         true,
         {.pointer = PagePoint{285, 188}, .key = std::nullopt}},
        {{Awaiting::AnyKey}, true, {.pointer = std::nullopt, .key = character(keys::kEnter)}},
        {{Awaiting::AnyKey}, false, {}},
        {{Awaiting::Escape}, true, {.pointer = std::nullopt, .key = character(keys::kEscape)}},
        {{Awaiting::Keys}, true, {}},
        {{Awaiting::Text}, true, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << static_cast<int>(c.awaited.what) << " " << c.start);
        EXPECT_EQ(touchAction(finger, c.start, c.awaited), c.action);
    }
    // The driver reports only points of the page, however near the edge the finger is.
    EXPECT_EQ(touchAction({3, 2}, true, {Awaiting::Crosshair, 15, 12}).pointer, (PagePoint{0, 0}));
}

}  // namespace
}  // namespace brazzel
