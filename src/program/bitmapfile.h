#pragma once
// The game's bitmaps as files: 16 colours with the game's own in the colour table.
#include <cstdint>
#include <string>
#include <vector>

#include "platform/bmpwriter.h"
#include "program/palette.h"

namespace brazzel {

// A complete file of width x height attributes, row 0 at the top (see bmp16 in bmpwriter.h).
inline std::string bmp16(int width, int height, const std::vector<uint8_t>& pixels) {
    BmpFields fields;
    fields.width = width;
    fields.height = height;
    return bmp16(fields, pixels, kAttributeRgb);
}

// The same from explicit header fields, for files that the loader must refuse.
inline std::string bmp16(const BmpFields& fields, const std::vector<uint8_t>& pixels) {
    return bmp16(fields, pixels, kAttributeRgb);
}

}  // namespace brazzel
