#pragma once
// The fixed stores that pictures are captured into, and the rectangles they come from.
#include <array>
#include <cstdint>

namespace brazzel {

// One capture: a fixed array of words, reserved once and never resized.
template <int Words>
using Capture = std::array<int16_t, Words>;

// An image and its mask (mask = image with black turned into white).
template <int Words>
struct SpriteStore {
    Capture<Words> image{};
    Capture<Words> mask{};
};

struct Box {
    int x1, y1, x2, y2;  // inclusive corners
};

}  // namespace brazzel
