#pragma once
// The page scaled in software to the size of a window that no graphics card draws, computed
// only where something changed.
#include <cstdint>
#include <vector>

#include "platform/pagechanges.h"
#include "platform/presentation.h"

namespace brazzel {

// The rule by which the page fills the rectangle of the window that shows it: enlarged by
// the whole factor integerScale() pixel for pixel, then scaled the rest of the way with
// linear smoothing, sampled at the centres of the window's pixels as a graphics card samples
// a texture. Each window pixel is computed straight from the one or two page pixels it
// shows in each direction, so that no intermediate picture is needed.
class PageScaler {
   public:
    explicit PageScaler(const Rect& target = {});
    const Rect& target() const { return target_; }
    // The window pixels that show any part of `area`: an empty Rect when none does.
    Rect windowArea(const PageArea& area) const;
    // Writes those window pixels from the page's colours (640 x 350, 0xRRGGBB) into
    // `window`, 32-bit pixels 0x00RRGGBB with `pitch` pixels a row from the window's top-left
    // corner; returns windowArea(area).
    Rect scale(const uint32_t* page, const PageArea& area, uint32_t* window, int pitch) const;

   private:
    // One window row or column: the page row or column `a` it shows, blended with the next
    // one by weight/256 when the weight is not 0.
    struct Tap {
        int a = 0, weight = 0;
    };
    struct Axis {
        std::vector<Tap> taps;
        std::vector<int> first, last;  // per page pixel: the window pixels that show it
        int factor = 1;
        bool whole = true;  // pixel for pixel only: window pixel d shows page pixel d / factor
    };
    static Axis makeAxis(int pagePixels, int windowPixels, int factor);
    void scaleRow(const uint32_t* page, const Tap& row, const Rect& span, uint32_t* out) const;

    Rect target_;
    Axis x_, y_;
};

}  // namespace brazzel
