#pragma once
// The headless run's script: a timeline of input in virtual seconds, one command a line.
#include <string>
#include <string_view>
#include <vector>

#include "platform/keyboard.h"

namespace brazzel {

struct ScriptEvent {
    enum class Kind { Key, Move, Press, Release, RightPress, RightRelease, Shot, Close };
    double time = 0;  // seconds after the start of the run
    Kind kind = Kind::Key;
    DosKey key;
    int x = 0, y = 0;
    std::string name;  // shot
};

// Each key of a "type" line takes one frame of script time, as a typist would need.
inline constexpr double kTypeKeySeconds = 1.0 / 60.0;
// The longest whole timeline: far beyond any run, and short enough that a millisecond's
// pause still moves the virtual clock.
inline constexpr double kLongestScriptSeconds = 366 * 86400.0;

// Throws std::invalid_argument starting "script line N: " for anything it does not understand.
std::vector<ScriptEvent> parseScript(std::string_view text);

}  // namespace brazzel
