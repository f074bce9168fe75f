#pragma once
// A raster in the game's mode with both pages painted, for the benchmarks that draw or present.
#include <cstdint>
#include <string>

#include "platform/raster.h"

namespace brazzel {

struct BenchScreen {
    // `colour` gives the attribute of each pixel of each page.
    explicit BenchScreen(uint8_t (*colour)(int page, int x, int y)) {
        trap.install([](const std::string&) {});
        r.setMode();
        for (int page = 0; page < 2; ++page)
            for (int y = 0; y < kPageHeight; ++y)
                for (int x = 0; x < kPageWidth; ++x) r.pixelRef(page, x, y) = colour(page, x, y);
    }
    Trap trap;
    Raster r{trap};
};

}  // namespace brazzel
