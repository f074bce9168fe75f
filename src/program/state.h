#pragma once
// What the procedures of a round share; it lives for the whole run.
#include <array>
#include <cstdint>
#include <string>

#include "program/stores.h"

namespace brazzel {

inline constexpr int kNameLength = 15;
inline constexpr int kOpponents = 5;
inline constexpr int kWeapons = 5;

using FixedName = std::string;  // always kNameLength bytes, blank-padded

struct PositionTable {
    std::array<int16_t, 6> x{};  // left edges; entry 5 is the current position
    std::array<int16_t, 6> y{};  // bottom lines
};

enum class EndReason : int16_t { None = 0, AtomBomb = 1, Escape = 2 };

struct GameState {
    int16_t weapon = 0;
    int16_t currentFigure = 0;
    int16_t remarkShown = 0;
    float hits = 0;
    float roundStartTime = 0;
    float lastEventTime = 0;
    std::string timeText;

    PositionTable positions;
    std::array<FixedName, 6> names{};  // slot 5: the current target
    std::array<SpriteStore<999>, kOpponents> figures{};
    Capture<999> targetBackground{};
    Capture<205> crosshairBackground{};
};

}  // namespace brazzel
