#include "platform/keyboard.h"

#include <gtest/gtest.h>

#include "harness.h"
#include "platform/ascii.h"

namespace brazzel {
namespace {

TEST(KeyNames, MapToDosKeys) {
    struct Case {
        const char* name;
        DosKey key;
    };
    for (auto [name, key] : {
             Case{"a", {'a', 0}},
             Case{"7", {'7', 0}},
             Case{"ENTER", {13, 0}},
             Case{"esc", {27, 0}},
             Case{"BACKSPACE", {8, 0}},
             Case{"SPACE", {' ', 0}},
             Case{"F1", {0, 59}},
             Case{"F5", {0, 63}},
             Case{"F10", {0, 68}},
             Case{"F11", {0, 133}},
             Case{"F12", {0, 134}},
             Case{"UP", {0, 72}},
             Case{"DOWN", {0, 80}},
             Case{"LEFT", {0, 75}},
             Case{"RIGHT", {0, 77}},
         })
        EXPECT_EQ(keyByName(name), key) << name;
    for (const char* bad : {"", "F0", "F13", "ENTRE", "ab"}) EXPECT_FALSE(keyByName(bad)) << bad;
}

TEST(KeyBuffer, HoldsFifteenKeysAndDropsTheRest) {
    KeyBuffer buffer;
    for (int i = 0; i < 20; ++i) buffer.push(keys::character(static_cast<char>('a' + i)));
    EXPECT_EQ(buffer.size(), 15);
    std::string order;
    while (!buffer.empty()) order += static_cast<char>(buffer.pop().ch);
    EXPECT_EQ(order, "abcdefghijklmno");
}

TEST(KeyReads, ExtendedKeysAreAZeroByteAndTheScanCode) {
    test::Harness h;
    Machine& m = *h.machine;
    m.keys().push(keys::function(5));
    m.keys().push(keys::character('x'));
    EXPECT_EQ(m.readKey(), std::string("\0?", 2));  // F5: scan code 63 = "?"
    m.keys().push(keys::extended(keys::kScanUp));
    EXPECT_EQ(m.readKey(), "x");
    EXPECT_EQ(m.waitKey(), '\0');
    EXPECT_EQ(m.waitKey(), 'H');  // scan code 72 at the next call
    EXPECT_EQ(m.readKey(), "");
}

TEST(KeyReads, AKeyPressedSinceTheLastReadSurvivesADiscardAndReachesTheNextRead) {
    // The key comes during the pause of a read that found nothing.
    test::Harness h("wait 0.0005\nkey a\n");
    Machine& m = *h.machine;
    EXPECT_EQ(m.readKey(), "");
    m.discardKeys();
    EXPECT_EQ(m.readKey(), "a");
    // What a read has taken into the buffer and left there is what a discard drops.
    m.postKey(keys::character('b'));
    m.postKey(keys::character('c'));
    EXPECT_EQ(m.readKey(), "b");
    m.discardKeys();
    EXPECT_EQ(m.readKey(), "");
}

TEST(KeyReads, ADrainTakesWhatHasArrivedAndTheRestOfAnExtendedKeyButNotALaterKey) {
    // The key comes during the pause of the drain's last read, which found nothing.
    test::Harness h("wait 0.0005\nkey c\n");
    Machine& m = *h.machine;
    m.keys().push(keys::function(1));
    EXPECT_EQ(m.waitKey(), '\0');  // its scan code waits for the next read
    m.postKey(keys::character('a'));
    m.postKey(keys::character('b'));
    m.drainKeys();
    EXPECT_EQ(m.readKey(), "c");
    EXPECT_EQ(m.readKey(), "");
}

TEST(UpperCase, OnlyAsciiLettersChange) {
    EXPECT_EQ(upperCase("abz AZ \x84\x81\x94 #?"), "ABZ AZ \x84\x81\x94 #?");
}

}  // namespace
}  // namespace brazzel
