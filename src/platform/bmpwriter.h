// Writer for the one bitmap flavour the game reads: 16 colours, 4 bits per pixel, no compression.
// The asset generator, the converter and the page use it for pictures, and tests to make
// fixtures, including deliberately broken ones through BmpFields. The game itself never reads
// the colour table; program/bitmapfile.h writes the game's colours into it, so that paint
// programs show a picture as the game will.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace brazzel {

// Red, green and blue of each of the sixteen attributes.
using BmpColours = std::array<std::array<uint8_t, 3>, 16>;

// Header fields as they are written. The defaults make a correct file; tests change single
// fields to get files that the loader must refuse.
struct BmpFields {
    int32_t width = 0;
    int32_t height = 0;    // positive: rows stored bottom-up, as the game expects
    int32_t offset = 118;  // where the pixel data starts (14 + 40 + 16 * 4)
    int32_t headerSize = 40;
    int16_t planes = 1;
    int16_t bpp = 4;
    int32_t compression = 0;
    std::string signature = "BM";  // the first two characters are written, missing ones as 0
};

// Bytes per stored pixel row of a 4-bit picture: two pixels a byte, padded to 4 bytes.
int bmpRowBytes(int width);

// A 16-colour file from its header fields. pixels holds attributes 0..15, row 0 at the top,
// width values a row; a pixel that the vector does not reach is written as 0, and only the low
// 4 bits count. The pixel data goes at fields.offset (never into the first 54 header bytes),
// with the colour table written as far as it fits before it. The rows written are |height|
// rows of |width| pixels laid out as for a positive width and height.
std::string bmp16(const BmpFields& fields, const std::vector<uint8_t>& pixels,
                  const BmpColours& colours);

}  // namespace brazzel
