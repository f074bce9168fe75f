// The present step: the visible page through the palette into colours, beside memcpy of the
// same output, the least that any present must do; and the way of changed areas into a
// window that is drawn in software, scaled by the same rule as the whole page.
#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "platform/pagescaler.h"
#include "platform/presentation.h"
#include "platform/raster.h"
#include "platform/shownpage.h"
#include "screen_fixture.h"
#include "side_by_side.h"

namespace brazzel {
namespace {

// Every attribute in every row, different on the two pages.
struct Screen : BenchScreen {
    Screen()
        : BenchScreen([](int page, int x, int y) {
              return static_cast<uint8_t>((x * 7 + y * 3 + page) & 15);
          }) {}
};

// The crosshair's rectangle, where a round changes the page at almost every frame.
constexpr PageArea kCrosshair{300, 150, 330, 174};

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

void BM_PageToArgbCrosshair(benchmark::State& state) {
    Screen s;
    std::vector<uint32_t> rgb(kPageWidth * kPageHeight), copy(rgb.size()), from(rgb.size(), 7);
    const size_t width = kCrosshair.x2 - kCrosshair.x1 + 1;
    sideBySide(state,
               [&] {
                   s.r.render(kCrosshair, rgb);
                   benchmark::DoNotOptimize(rgb.data());
               },
               {{"x_memcpy", [&] {
                     for (int y = kCrosshair.y1; y <= kCrosshair.y2; ++y) {
                         const size_t at = static_cast<size_t>(y) * kPageWidth + kCrosshair.x1;
                         std::memcpy(&copy[at], &from[at], width * sizeof(uint32_t));
                     }
                     benchmark::ClobberMemory();
                 }}});
}
BENCHMARK(BM_PageToArgbCrosshair)->UseManualTime();

// A window of N times 640 x 480, as --scale N opens it.
struct Window {
    explicit Window(int scale)
        : width(kPageWidth * scale),
          height(kPageWidth * 3 / 4 * scale),
          pixels(static_cast<size_t>(width) * static_cast<size_t>(height)),
          scaler(pageRectInWindow(width, height, Aspect::Display4x3)) {}
    int width, height;
    std::vector<uint32_t> pixels;
    PageScaler scaler;
};

// The crosshair's rectangle scaled into the window.
void BM_ScaleCrosshair(benchmark::State& state) {
    Screen s;
    const std::vector<uint32_t> colours = s.r.render();
    Window w(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        w.scaler.scale(colours.data(), kCrosshair, w.pixels.data(), w.width);
        benchmark::DoNotOptimize(w.pixels.data());
    }
}
BENCHMARK(BM_ScaleCrosshair)->Arg(2)->Arg(4);

// A present in software after the whole page has changed (the other page on view, say):
// the page through the palette, compared with what the window shows, and scaled into it.
void BM_PresentFullPage(benchmark::State& state) {
    Screen s;
    Window w(static_cast<int>(state.range(0)));
    ShownPage shown;
    int visible = 0;
    for (auto _ : state) {
        visible = 1 - visible;
        s.r.setPages(0, visible);
        for (const PageArea& area : shown.update(s.r))
            w.scaler.scale(shown.colours(), area, w.pixels.data(), w.width);
        benchmark::DoNotOptimize(w.pixels.data());
    }
}
BENCHMARK(BM_PresentFullPage)->Arg(2)->Arg(4)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace brazzel
