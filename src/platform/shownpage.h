#pragma once
// The visible page as a display shows it, kept as colours, with the areas that changed since the
// display last took it: the window and the browser put only those.
#include <cstdint>
#include <vector>

#include "platform/pagechanges.h"

namespace brazzel {

class Raster;

// The visible page as a display shows it, 640 x 350 colours 0xRRGGBB, black at first.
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

}  // namespace brazzel
