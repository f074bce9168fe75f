// The present step: the visible page through the palette into the window's pixel format,
// beside memcpy of the same output, the least that any present must do.
#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "platform/raster.h"
#include "side_by_side.h"

namespace brazzel {
namespace {

struct Screen {
    Screen() {
        trap.install([](const std::string&) {});
        r.setMode();
        for (int y = 0; y < kPageHeight; ++y)
            for (int x = 0; x < kPageWidth; ++x) r.pixelRef(0, x, y) = (x * 7 + y * 3) & 15;
    }
    Trap trap;
    Raster r{trap};
};

void BM_PageToArgb(benchmark::State& state) {
    Screen s;
    std::vector<uint32_t> rgb(kPageWidth * kPageHeight), copy(rgb.size()), from(rgb.size(), 7);
    sideBySide(state,
               [&] {
                   s.r.render(rgb);
                   benchmark::DoNotOptimize(rgb.data());
               },
               {{"x_memcpy", [&] {
                     std::memcpy(copy.data(), from.data(), copy.size() * sizeof(uint32_t));
                     benchmark::ClobberMemory();
                 }}});
}
BENCHMARK(BM_PageToArgb)->UseManualTime();

}  // namespace
}  // namespace brazzel
