#pragma once
// The procedures of a round and what they share on the screen: the status panel above the
// playfield, where the remaining time, the hits, the target's name and its remark stand.
#include <array>
#include <cstdint>
#include <string>

#include "files/pictures.h"
#include "program/screen.h"
#include "program/state.h"
#include "program/stores.h"

namespace brazzel {

struct Program;

inline constexpr char kStatusFrame[] = "BM3,52 C7 U49 R633 C15 D49 L633 ";
inline constexpr Colours kStatusColours{12, 4};
inline constexpr int kTimeTextX = 599, kTimeTextY = 5;  // just behind "ZEIT "
inline constexpr int kWeaponNameX = 200, kWeaponNameY = 21;
inline constexpr int kHitsX = 562, kHitsY = 21;  // just behind "TREFFER "
inline constexpr int kHitsDigits = 6;
inline constexpr Box kRemarkLine{5, 37, 629, 50};
inline constexpr int16_t kAtomBomb = 4;

// A figure is 50 x 70 pixels with its position at the bottom-left corner; the crosshair is
// 30 x 25 with its hot spot at (15, 12).
inline constexpr int kCrosshairWidth = 30, kCrosshairHeight = 25;
inline constexpr int kHotSpotX = 15, kHotSpotY = 12;

// The weapons of F1 to F5, blank-padded to one length, so that a shorter name drawn over a
// longer one erases it.
inline constexpr std::array<const char*, kWeapons> kWeaponNames = {
    "MASCHINENGEWEHR", "SCHROTT-FLINTE ", "KARABINER      ", "JAGDGEWEHR     ", "ATOMBOMBE      ",
};

// Every figure picture lands at (5, 56) on page 1 and is captured from there.
inline constexpr Box kFigureCapture{kPictureLeft, kPictureTop, kPictureLeft + kFigureWidth - 1,
                                    kPictureTop + kFigureHeight - 1};

// The rectangle under the figure at the current position, and under the crosshair at the
// pointer: one pixel wider (and the figure's one higher) than the pictures.
Box targetRect(const GameState& g);
Box crosshairRect(Program& p);

// The mouse kept inside the playfield.
inline constexpr int16_t kRoundClamp = 1;

// Page 1 as the round begins it: grey, the status panel's frame, the landscape's name, the
// first weapon, the game time and no hits. Drawing is left on page 1, for the landscape.
void drawPlayfield(Program& p, const std::string& landscape);

// 0: the round is ready; 1: nothing to play (the warning has been shown).
int16_t initRound(Program& p);
void placeTarget(Program& p);
void showRemark(Program& p);
void resolveShot(Program& p, EndReason& reason);
void endRound(Program& p, EndReason reason);

// Keeps a step of an animation at least `seconds` long, counted from `start` (the machine's
// continuous time of day), so that it stays visible at the display's frame rate.
void paceStep(Program& p, double start, double seconds);

}  // namespace brazzel
