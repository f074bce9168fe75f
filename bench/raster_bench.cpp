// How much a pass of the round loop and a presented frame cost on the raster alone.
#include <benchmark/benchmark.h>

#include <vector>

#include "platform/raster.h"

namespace brazzel {
namespace {

struct Screen {
    Screen() {
        trap.install([](const std::string&) {});
        r.setMode();
        for (int y = 0; y < kPageHeight; ++y)
            for (int x = 0; x < kPageWidth; ++x) r.pixelRef(0, x, y) = (x ^ y) & 15;
    }
    Trap trap;
    Raster r{trap};
};

// Taking a crosshair off, saving the area at the new place and drawing it masked.
void BM_CrosshairMove(benchmark::State& state) {
    Screen s;
    std::vector<int16_t> image(205), mask(205), background(205);
    s.r.capture(0, 0, 29, 24, image);
    s.r.capture(40, 0, 69, 24, mask);
    int x = 100;
    s.r.capture(x, 100, x + 30, 124, background);
    for (auto _ : state) {
        s.r.put(x, 100, background, PutMode::Copy);
        x = x == 100 ? 101 : 100;
        s.r.capture(x, 100, x + 30, 124, background);
        s.r.put(x, 100, image, PutMode::Or);
        s.r.put(x, 100, mask, PutMode::And);
    }
}
BENCHMARK(BM_CrosshairMove);

// The visible page through the palette, once per presented frame.
void BM_RenderPage(benchmark::State& state) {
    Screen s;
    std::vector<uint32_t> rgb(kPageWidth * kPageHeight);
    for (auto _ : state) {
        s.r.render(rgb);
        benchmark::DoNotOptimize(rgb.data());
    }
}
BENCHMARK(BM_RenderPage);

// The main menu's logo: 250 x 122 drawn with OR then AND.
void BM_LogoDraw(benchmark::State& state) {
    Screen s;
    std::vector<int16_t> logo(static_cast<size_t>(captureWords(250, 122)));
    s.r.capture(5, 56, 254, 177, logo);
    for (auto _ : state) {
        s.r.put(274, 113, logo, PutMode::Or);
        s.r.put(274, 113, logo, PutMode::And);
    }
}
BENCHMARK(BM_LogoDraw);

}  // namespace
}  // namespace brazzel
