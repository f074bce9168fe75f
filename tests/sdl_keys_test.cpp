/*
 * Checks the two ways keyboard input reaches the game. A key-down event with its modifiers becomes
 * a DOS key, a fullscreen toggle or nothing, and typed text goes from UTF-8 to code page 437 and
 * back. The two share the keyboard: a key that types a character must give nothing on key-down, or
 * it would arrive a second time as text. The tests call the functions directly with values from
 * tables, so they need no window or event queue.
 */
#include "platform/sdl/sdl_keys.h"

#include <SDL2/SDL_keyboard.h>
#include <gtest/gtest.h>

#include <string>

#include "platform/codepage.h"

namespace brazzel {
namespace {

using keys::character;
using keys::extended;

TEST(TranslateKeyDown, GivesTheKeysThatTypeNoText) {
    // Neither a key nor a toggle: the result expected for keys that are left to text input.
    const KeyDownAction none{};
    auto key = [](DosKey k) { return KeyDownAction{.key = k}; };
    // The key is empty on purpose, so Alt+Enter must not also hand the game a 13.
    const KeyDownAction toggle{.key = std::nullopt, .toggleFullscreen = true};
    struct Case {
        SDL_Keycode sym;
        uint16_t mod;
        KeyDownAction expected;
    } cases[] = {
        {SDLK_RETURN, KMOD_NONE, key(character(13))},
        {SDLK_KP_ENTER, KMOD_NUM, key(character(13))},
        {SDLK_ESCAPE, KMOD_NONE, key(character(27))},
        {SDLK_BACKSPACE, KMOD_NONE, key(character(8))},
        {SDLK_TAB, KMOD_NONE, key(character(9))},
        {SDLK_F1, KMOD_NONE, key(extended(59))},
        {SDLK_F5, KMOD_NONE, key(extended(63))},
        {SDLK_F10, KMOD_NONE, key(extended(68))},
        {SDLK_F11, KMOD_NONE, key(extended(133))},
        {SDLK_F12, KMOD_NONE, key(extended(134))},
        {SDLK_F1, KMOD_LSHIFT, key(extended(59))},
        {SDLK_UP, KMOD_NONE, key(extended(72))},
        {SDLK_DOWN, KMOD_NONE, key(extended(80))},
        {SDLK_LEFT, KMOD_NONE, key(extended(75))},
        {SDLK_RIGHT, KMOD_NONE, key(extended(77))},
        {SDLK_HOME, KMOD_NONE, key(extended(71))},
        {SDLK_END, KMOD_NONE, key(extended(79))},
        {SDLK_PAGEUP, KMOD_NONE, key(extended(73))},
        {SDLK_PAGEDOWN, KMOD_NONE, key(extended(81))},
        {SDLK_INSERT, KMOD_NONE, key(extended(82))},
        {SDLK_DELETE, KMOD_NONE, key(extended(83))},
        // The keypad: cursor keys without Num Lock, digits (as text) with it.
        {SDLK_KP_8, KMOD_NONE, key(extended(72))},
        {SDLK_KP_2, KMOD_NONE, key(extended(80))},
        {SDLK_KP_4, KMOD_NONE, key(extended(75))},
        {SDLK_KP_6, KMOD_NONE, key(extended(77))},
        {SDLK_KP_PERIOD, KMOD_NONE, key(extended(83))},
        {SDLK_KP_8, KMOD_NUM, none},
        // Alt+Enter belongs to the window.
        {SDLK_RETURN, KMOD_LALT, toggle},
        {SDLK_RETURN, KMOD_RALT, toggle},
        {SDLK_KP_ENTER, KMOD_LALT, toggle},
        // Printable keys arrive as text input.
        {SDLK_a, KMOD_NONE, none},
        {SDLK_SPACE, KMOD_NONE, none},
        {SDLK_1, KMOD_LSHIFT, none},
        {SDLK_LSHIFT, KMOD_NONE, none},
        {SDLK_ESCAPE, KMOD_LALT, key(character(27))},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(SDL_GetKeyName(c.sym)) + " mod " + std::to_string(c.mod));
        KeyDownAction got = translateKeyDown(c.sym, c.mod);
        EXPECT_EQ(got.toggleFullscreen, c.expected.toggleFullscreen);
        // ASSERT rather than EXPECT, because the lines below read both optionals. A mismatch here
        // ends the test, leaving later rows unchecked.
        ASSERT_EQ(got.key.has_value(), c.expected.key.has_value());
        if (got.key) {
            EXPECT_EQ(got.key->text(), c.expected.key->text());
        }
    }
}

// A dropped character leaves no substitute and its neighbours stay, so a face between a and b
// gives "ab". The literal for "Straße" is split because "\xE1e" would be read as one longer hex
// escape.
TEST(Utf8ToCp437, KeepsWhatTheCodePageHasAndDropsTheRest) {
    struct Case {
        const char* utf8;
        std::string cp437;
    } cases[] = {
        {"Hallo 12!", "Hallo 12!"},
        {"\u00e4\u00f6\u00fc\u00c4\u00d6\u00dc\u00df", "\x84\x94\x81\x8E\x99\x9A\xE1"},
        {"Stra\u00dfe",
         "Stra\xE1"
         "e"},
        {"\u00e9\u00a3\u00b0", "\x82\x9C\xF8"},
        {"\u20ac", ""},          // the euro sign came after the code page
        {"a\U0001F600b", "ab"},  // four-byte sequences the code page lacks
        {"\t\r\x7f", ""},        // control characters are no text
        {"\xC3", ""},            // a cut-off sequence
        {"\xFF"
         "x",
         "x"},  // a byte that starts nothing
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.utf8);
        EXPECT_EQ(utf8ToCp437(c.utf8), c.cp437);
    }
}

TEST(Cp437ToUtf8, EveryPrintableByteComesBackThroughUtf8) {
    std::string all;
    // The counter is an int, since a byte could never pass 0xFF and end the loop. 0x7F is left out
    // because utf8ToCp437 drops it as a control character.
    for (int b = 0x20; b <= 0xFF; ++b)
        if (b != 0x7F) all.push_back(static_cast<char>(b));
    EXPECT_EQ(utf8ToCp437(cp437ToUtf8(all)), all);
    // The round trip would also pass if both directions shared the same wrong mapping, so this
    // pins one byte to its character.
    EXPECT_EQ(cp437ToUtf8("K\x99NNEN"), "K\u00d6NNEN");
    // The length 3 keeps the zero byte in the string. Control bytes become one space each here,
    // while the other direction drops them.
    EXPECT_EQ(cp437ToUtf8(std::string("a\0\x1b", 3)), "a  ");
}

}  // namespace
}  // namespace brazzel
