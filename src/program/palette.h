#pragma once
// The game's sixteen colours: which of the machine's 64 colour values the system check gives
// each attribute, and what that is in red, green and blue. Everything that draws for the game
// outside it (the delivered pictures, the demo content, the converter, the icon) takes its
// colours from here, so that a picture looks the same in a paint program as in the game.
#include <array>
#include <cstdint>

#include "platform/bytes.h"
#include "platform/raster.h"

namespace brazzel {

// The attributes by the colour they show.
enum Attribute : uint8_t {
    Black = 0,
    DarkRed = 1,
    DarkGreen = 2,
    DarkYellow = 3,
    DarkBlue = 4,
    DarkMagenta = 5,
    DarkCyan = 6,
    DarkGrey = 7,
    LightGrey = 8,
    Red = 9,
    LightGreen = 10,
    Yellow = 11,
    Blue = 12,
    LightMagenta = 13,
    SkyBlue = 14,
    White = 15,
};

// The colour value of each attribute once the palette is set. Six of them (0, 2, 5, 10, 13
// and 15) are the values that the graphics mode starts with.
inline constexpr std::array<uint8_t, 16> kGamePalette = {0, 4,  2,  6,  1, 5,  3,  56,
                                                         7, 36, 58, 54, 9, 61, 11, 63};

// Red, green and blue of each attribute, as the screen shows it.
inline constexpr std::array<std::array<uint8_t, 3>, 16> kAttributeRgb = [] {
    std::array<std::array<uint8_t, 3>, 16> rgb{};
    for (size_t a = 0; a < rgb.size(); ++a)
        writeBE(rgb[a], 0, colourValueToRgb(kGamePalette[a]), 3);
    return rgb;
}();

}  // namespace brazzel
