// What the raster operations of a round and of every screen cost: a pass of the round loop
// must fit well inside a display frame.
#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "platform/raster.h"
#include "screen_fixture.h"
#include "side_by_side.h"

namespace brazzel {
namespace {

// A pattern of every attribute, the same on both pages.
struct Screen : BenchScreen {
    Screen() : BenchScreen([](int, int x, int y) { return static_cast<uint8_t>((x ^ y) & 15); }) {}
};

// The whole page, as every screen begins, and the round's remark line.
void BM_FillBox(benchmark::State& state) {
    Screen s;
    const int x2 = static_cast<int>(state.range(0)), y2 = static_cast<int>(state.range(1));
    for (auto _ : state) s.r.fillBox(x2 == 629 ? 5 : 0, y2 == 50 ? 37 : 0, x2, y2, 8);
}
BENCHMARK(BM_FillBox)->Args({639, 349})->Args({629, 50});

// A screen's sunken outer frame and a raised button.
void BM_DrawString(benchmark::State& state) {
    Screen s;
    for (auto _ : state) {
        s.r.draw("BM3,346 C7 U343 R633 C15 D343 L633 ");
        s.r.draw("BM247,209 C15 U70 R144 C7 D70 L143");
    }
}
BENCHMARK(BM_DrawString);

// The largest rings of the explosion reach past the edges of the page.
void BM_Circle300(benchmark::State& state) {
    Screen s;
    for (auto _ : state) s.r.circle(320, 175, 300, 14);
}
BENCHMARK(BM_Circle300);

// The background under the crosshair, 31 x 25.
void BM_Capture(benchmark::State& state) {
    Screen s;
    std::vector<int16_t> store(static_cast<size_t>(captureWords(31, 25)));
    for (auto _ : state) {
        s.r.capture(100, 100, 130, 124, store);
        benchmark::DoNotOptimize(store.data());
    }
}
BENCHMARK(BM_Capture);

// A capture of 31 x 25 put back in each mode; beside it, copying the same pixels as bytes.
void BM_Put(benchmark::State& state) {
    Screen s;
    const auto mode = static_cast<PutMode>(state.range(0));
    std::vector<int16_t> store(static_cast<size_t>(captureWords(31, 25)));
    s.r.capture(100, 100, 130, 124, store);
    std::vector<uint8_t> bytes(31 * 25);
    sideBySide(state, [&] { s.r.put(200, 150, store, mode); },
               {{"x_bytes", [&] {
                     for (int row = 0; row < 25; ++row)
                         std::memcpy(&s.r.pixelRef(0, 200, 150 + row), &bytes[row * 31], 31);
                     benchmark::ClobberMemory();
                 }}});
}
BENCHMARK(BM_Put)
    ->Arg(int(PutMode::Copy))
    ->Arg(int(PutMode::Or))
    ->Arg(int(PutMode::And))
    ->UseManualTime();

// A crosshair move as the round makes it: the old place restored, the background at the new
// place saved, the crosshair drawn there with OR and AND.
void BM_CrosshairMove(benchmark::State& state) {
    Screen s;
    std::vector<int16_t> image(205), mask(205),
        background(static_cast<size_t>(captureWords(31, 25)));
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

// The atom bomb copies page 1 to page 0; beside it, memcpy of the same bytes.
void BM_CopyPage(benchmark::State& state) {
    Screen s;
    std::vector<uint8_t> from(kPageWidth * kPageHeight, 3), to(kPageWidth * kPageHeight);
    sideBySide(state, [&] { s.r.copyPage(1, 0); }, {{"x_memcpy", [&] {
                                                         std::memcpy(to.data(), from.data(),
                                                                     to.size());
                                                         benchmark::ClobberMemory();
                                                     }}});
}
BENCHMARK(BM_CopyPage)->UseManualTime();

}  // namespace
}  // namespace brazzel
