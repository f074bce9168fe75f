#pragma once
// The window's pixels made in software, for a window that is not drawn by a graphics card:
// what the window shows of the page, kept as colours, and the page's way to the window's
// size, computed only where something changed.
#include <cstdint>
#include <vector>

#include "platform/pagechanges.h"
#include "platform/presentation.h"

namespace brazzel {

class Raster;

// The visible page as the window shows it, 640 x 350 colours 0xRRGGBB, black at first.
class ShownPage {
   public:
    ShownPage();
    // Whether the screen has changed since the last update: cheap, for every poll.
    bool behind(const Raster& screen) const;
    // Takes the screen's changes and returns the areas whose colours did change (within
    // each area, the smallest box around the pixels that differ), which it now shows. The
    // game often draws what is there already, as the time of a round in every pass.
    std::vector<PageArea> update(Raster& screen);
    const uint32_t* colours() const { return colours_.data(); }

   private:
    uint64_t seen_ = 0;
    bool first_ = true;
    std::vector<uint32_t> colours_, fresh_;
};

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
