#pragma once
// What the demo figures and landscapes are drawn with: the paint kit, and a finished canvas
// taken as a picture.
#include "demo.h"
#include "paint.h"

namespace brazzel::demo {

inline Picture take(const paint::Canvas& canvas) {
    return {canvas.width(), canvas.height(), canvas.pixels()};
}

}  // namespace brazzel::demo
