#pragma once
// The PC keyboard as the game sees it: a BIOS buffer of keys, each one character or, for
// function and cursor keys, a zero byte followed by the scan code.
#include <cstdint>
#include <deque>
#include <optional>
#include <string>
#include <string_view>

namespace brazzel {

struct DosKey {
    uint8_t ch = 0;    // 0 for an extended key
    uint8_t scan = 0;  // the scan code of an extended key
    bool operator==(const DosKey&) const = default;
    // As the game reads it: one character, or a zero byte and the scan code.
    std::string text() const;
};

namespace keys {
inline constexpr uint8_t kBackspace = 8;
inline constexpr uint8_t kEnter = 13;
inline constexpr uint8_t kEscape = 27;
inline constexpr uint8_t kScanF1 = 59;    // F1..F10 are 59..68
inline constexpr uint8_t kScanF11 = 133;  // F11, F12 are 133, 134
inline constexpr uint8_t kScanUp = 72;
inline constexpr uint8_t kScanDown = 80;
inline constexpr uint8_t kScanLeft = 75;
inline constexpr uint8_t kScanRight = 77;
inline constexpr uint8_t kScanHome = 71;
inline constexpr uint8_t kScanEnd = 79;
inline constexpr uint8_t kScanPageUp = 73;
inline constexpr uint8_t kScanPageDown = 81;
inline constexpr uint8_t kScanInsert = 82;
inline constexpr uint8_t kScanDelete = 83;
constexpr DosKey character(char c) {
    return {static_cast<uint8_t>(c), 0};
}
constexpr DosKey extended(uint8_t scan) {
    return {0, scan};
}
constexpr DosKey function(int n) {  // F1..F12
    return extended(static_cast<uint8_t>(n <= 10 ? kScanF1 + n - 1 : kScanF11 + n - 11));
}
}  // namespace keys

// A key by its script name: a single character, or ENTER ESC BACKSPACE SPACE TAB UP DOWN
// LEFT RIGHT HOME END PGUP PGDN INS DEL F1..F12 (any case).
std::optional<DosKey> keyByName(std::string_view name);

class KeyBuffer {
   public:
    static constexpr int kCapacity = 15;  // like a PC's: the 16th key is dropped

    // False (and the key dropped) when the buffer is full.
    bool push(DosKey key);
    bool empty() const { return keys_.empty(); }
    int size() const { return static_cast<int>(keys_.size()); }
    DosKey pop();
    void clear() { keys_.clear(); }

   private:
    std::deque<DosKey> keys_;
};

}  // namespace brazzel
