#pragma once
// Pictures that move or lie on top of others: captured once into fixed stores as an image and
// a mask, drawn with OR then AND so that black lets the background through, and taken off
// again by putting back the screen area saved under them.
#include <array>
#include <cstdint>
#include <span>

#include "platform/raster.h"
#include "program/stores.h"

namespace brazzel {

struct Program;

// Turns every black pixel of the box on the drawing page white, rows from the top and each
// row from the left: what lies there afterwards is the mask of what lay there before.
void maskRectangle(Program& p, Box box);
void captureSprite(Program& p, Box box, std::span<int16_t> image, std::span<int16_t> mask);
template <int Words>
void captureSprite(Program& p, Box box, SpriteStore<Words>& store) {
    captureSprite(p, box, store.image, store.mask);
}
void captureImage(Program& p, Box box, std::span<int16_t> image);
void drawSprite(Program& p, int x, int y, std::span<const int16_t> image,
                std::span<const int16_t> mask);
template <int Words>
void drawSprite(Program& p, int x, int y, const SpriteStore<Words>& store) {
    drawSprite(p, x, y, store.image, store.mask);
}
void putImage(Program& p, int x, int y, std::span<const int16_t> image);
void saveBackground(Program& p, Box box, std::span<int16_t> background);
void restoreBackground(Program& p, int x, int y, std::span<const int16_t> background);

}  // namespace brazzel
