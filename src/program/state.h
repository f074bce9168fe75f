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

// Slot 5 of the position and the name table: the current target, always a copy of one of
// the slots 0..4.
inline constexpr int kCurrentSlot = 5;

struct Point {
    int16_t x = 0, y = 0;
};

struct PositionTable {
    std::array<int16_t, 6> x{};  // left edges
    std::array<int16_t, 6> y{};  // bottom lines

    Point current() const { return {x[kCurrentSlot], y[kCurrentSlot]}; }
    void makeCurrent(int slot) {
        x[kCurrentSlot] = x[slot];
        y[kCurrentSlot] = y[slot];
    }
};

struct NameTable : std::array<FixedName, 6> {
    FixedName& current() { return (*this)[kCurrentSlot]; }
    const FixedName& current() const { return (*this)[kCurrentSlot]; }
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
    NameTable names{};
    std::array<SpriteStore<999>, kOpponents> figures{};
    Capture<999> targetBackground{};
    Capture<205> crosshairBackground{};
};

}  // namespace brazzel
