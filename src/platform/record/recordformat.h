#pragma once
// What the recording's writer and its reader share: the kind bytes of the stream, the limits
// a reader holds a file to, and the forms in which numbers are stored.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "platform/record/recording.h"

namespace brazzel::recordformat {

// The kind bytes of the stream.
enum Record : uint8_t {
    kNow = 1,
    kMouse,
    kStill,
    kKeys,
    kNoKeys,
    kSeed,
    kFrame,
    kPause,
    kAwait,
    kDelay,
    kTone,
    kBeep,
    kNowOnGrid,
    kAwaitOnGrid,
    kHovers,
    kNoHover,
    kMark = 0x20,
    kFile,
    kEnd,
    kRepeat = 0x80,
};
constexpr int kMaxRepeat = 127;

// Limits that no play comes near, so that a damaged file cannot ask for all the memory.
constexpr size_t kMaxBody = 512u * 1024 * 1024;
constexpr size_t kMaxCalls = 64u * 1024 * 1024;

inline uint64_t bitsOf(double value) {
    uint64_t bits = 0;
    std::memcpy(&bits, &value, sizeof bits);
    return bits;
}

inline double doubleOf(uint64_t bits) {
    double value = 0;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

// A time on the grid of the clock that a window's recording hands the game: its number of
// steps, exactly; false for another time.
inline bool onGrid(double seconds, int64_t& steps) {
    const double s = seconds * kClockGrid;
    if (!(s >= 0 && s < 1e15) || s != std::floor(s)) return false;
    steps = static_cast<int64_t>(s);
    return true;
}

inline uint64_t zigzag(int64_t value) {
    return (static_cast<uint64_t>(value) << 1) ^ static_cast<uint64_t>(value >> 63);
}

inline int64_t unzigzag(uint64_t value) {
    return static_cast<int64_t>(value >> 1) ^ -static_cast<int64_t>(value & 1);
}

}  // namespace brazzel::recordformat
