/*
 * Turns key names from a script into DOS keys, turns keys into the bytes that the game reads, and
 * keeps waiting keys in a bounded queue, oldest first. A character byte of 0 marks an extended key
 * in all of this, so its scan code has to travel with it.
 */
#include "platform/keyboard.h"

#include <algorithm>
#include <cctype>
#include <utility>

#include "platform/ascii.h"

namespace brazzel {

std::string DosKey::text() const {
    if (ch != 0) return std::string(1, static_cast<char>(ch));
    // The list form makes a string of two characters, which a C string would end at the zero: UP
    // gives the bytes 0 and 72.
    return std::string{'\0', static_cast<char>(scan)};
}

std::optional<DosKey> keyByName(std::string_view name) {
    // Taken before the upper-casing, so "a" and "A" stay different keys.
    if (name.size() == 1) return keys::character(name[0]);
    const std::string upper = upperCase(name);
    static const std::pair<const char*, DosKey> kNamed[] = {
        {"ENTER", keys::character(keys::kEnter)},
        {"ESC", keys::character(keys::kEscape)},
        {"BACKSPACE", keys::character(keys::kBackspace)},
        {"SPACE", keys::character(' ')},
        {"TAB", keys::character('\t')},
        {"UP", keys::extended(keys::kScanUp)},
        {"DOWN", keys::extended(keys::kScanDown)},
        {"LEFT", keys::extended(keys::kScanLeft)},
        {"RIGHT", keys::extended(keys::kScanRight)},
        {"HOME", keys::extended(keys::kScanHome)},
        {"END", keys::extended(keys::kScanEnd)},
        {"PGUP", keys::extended(keys::kScanPageUp)},
        {"PGDN", keys::extended(keys::kScanPageDown)},
        {"INS", keys::extended(keys::kScanInsert)},
        {"DEL", keys::extended(keys::kScanDelete)},
    };
    for (const auto& [n, key] : kNamed)
        if (upper == n) return key;
    // At most two digits: a longer number names no key and need not fit an int.
    if (upper.size() >= 2 && upper.size() <= 3 && upper[0] == 'F' &&
        std::all_of(upper.begin() + 1, upper.end(), [](char c) { return std::isdigit(c); })) {
        int n = std::stoi(upper.substr(1));
        if (n >= 1 && n <= 12) return keys::function(n);
    }
    return std::nullopt;
}

bool KeyBuffer::push(DosKey key) {
    if (size() >= kCapacity) return false;
    keys_.push_back(key);
    return true;
}

// Must not be called on an empty buffer, since front() of an empty deque is undefined.
DosKey KeyBuffer::pop() {
    DosKey key = keys_.front();
    keys_.pop_front();
    return key;
}

}  // namespace brazzel
