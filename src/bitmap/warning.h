#pragma once
// The one screen that tells the player about a missing or unusable file.
#include <cstdint>
#include <string_view>

namespace brazzel {

struct Program;

enum class Warning : int16_t {
    HelpFileMissing = 0,
    // The bitmap loader's reasons, in the order of its checks.
    FileMissing = 1,  // or empty
    NotABitmap = 2,
    NotWindowsBitmap = 3,  // an info header of another size
    TooManyPlanes = 4,
    NotFourBit = 5,
    Compressed = 6,
    TooWide = 7,
    TooHigh = 8,
    // The catalogue's counts, read at start and before a round.
    NoFigures = 9,
    NoLandscapes = 10,
    NothingInstalled = 11,  // neither, or no catalogue
    // The help file is there, but of the wrong length.
    HelpFileFaulty = 12,
};

// The line that the screen shows for a code of 1 to 11 below the file's name.
std::string_view warningMessage(Warning code);

// Returns to the caller, ends the program or restarts it, depending on the code and on what
// the file is (a delivered file's entry says what becomes of the game without it).
void showWarning(Program& p, std::string_view fileName, Warning code);
// The warnings about the catalogue, which name no file.
void showWarning(Program& p, Warning code);

}  // namespace brazzel
