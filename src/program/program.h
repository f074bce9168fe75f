#pragma once
// The program's context: every table that the original keeps globally lives here, one object
// passed by reference to every procedure. A restart builds a fresh one.
#include <array>
#include <cstdint>
#include <optional>
#include <string>

#include "platform/files.h"
#include "platform/machine.h"
#include "platform/numbers.h"
#include "program/state.h"
#include "program/stores.h"

namespace brazzel {

struct Settings {
    int16_t sound = 0;     // 1 on, 0 off
    int16_t gameTime = 0;  // seconds, 30..999
    int16_t comments = 0;  // 1 on, 0 off
    // On is 1, as the options screen shows it ("AN"); a hand-edited value other than 0 or 1
    // shows "AUS" and is silent everywhere.
    bool soundOn() const { return sound == 1; }
};

// 41 glyphs of 5 x 6 values, room for 141 values each; value k of glyph g is glyphs[g][k].
using GlyphTable = std::array<std::array<int16_t, 141>, 41>;

// The mouse driver call as the original made it: 57 bytes of real-mode code, built from hex
// texts at start. We keep the bytes as data and reach the driver through the machine.
class MouseRoutine {
   public:
    static const std::array<const char*, 4> kHexLines;
    void build();
    const std::string& bytes() const { return bytes_; }
    // Loads AX..DX from the four integers, raises interrupt 33h, stores the registers back.
    void call(Machine& machine, int16_t& ax, int16_t& bx, int16_t& cx, int16_t& dx) const;

   private:
    std::string bytes_;
};

// The screen that a restart runs again from its start-up.
struct Restart {};

struct Program {
    explicit Program(Machine& machine);
    ~Program();
    Program(const Program&) = delete;
    Program& operator=(const Program&) = delete;

    Machine& machine;
    Raster& screen;
    FileService files;
    Random random;
    Settings settings;
    Point pointer;
    MouseRoutine mouseRoutine;

    // The tables reserved at start.
    GameState game;
    std::array<SpriteStore<205>, kWeapons> crosshairs{};
    SpriteStore<95> pointerSprite{};
    Capture<95> pointerBackground{};
    SpriteStore<7813> logo{};
    GlyphTable glyphs{};
    std::array<Capture<89>, 12> alarmFrames{};
    // Reserved the first time the error trap runs.
    std::optional<Capture<9856>> errorBoxBackground;
    bool inErrorTrap = false;
};

// The end step: sets the text colours back and ends the run.
[[noreturn]] void endProgram(Program& p);

}  // namespace brazzel
