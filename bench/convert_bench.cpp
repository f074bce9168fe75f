// What brazzel-convert costs on a photo of today's cameras (12 megapixels, already decoded):
// scaling it down, and mapping it to the sixteen colours; and the destroyed landscape.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <random>

#include "convert.h"

namespace brazzel {
namespace {

const convert::Decoded& cameraPhoto() {
    // Built on the first call and then shared, so the 48 million bytes are filled only once per
    // run.
    static const convert::Decoded photo = [] {
        convert::Decoded d{4000, 3000, std::vector<uint8_t>(size_t(4000) * 3000 * 4)};
        // The fixed seed gives the same photo in every run, which keeps timings comparable.
        std::mt19937 random(1);
        for (size_t i = 0; i < d.rgba.size(); i += 4) {
            const size_t x = i / 4 % 4000, y = i / 4 / 4000;
            // Slow gradients with noise of up to 15 steps make neighbouring pixels differ, unlike
            // a flat picture.
            d.rgba[i] = uint8_t(x / 16 + random() % 16);
            d.rgba[i + 1] = uint8_t(y / 12 + random() % 16);
            d.rgba[i + 2] = uint8_t((x + y) / 28 + random() % 16);
            d.rgba[i + 3] = 255;
        }
        return d;
    }();
    return photo;
}

void BM_ConvertPhoto(benchmark::State& state) {
    const auto mode = static_cast<convert::Mode>(state.range(0));
    // Fetched before the loop, so building the photo is not timed.
    const convert::Decoded& photo = cameraPhoto();
    for (auto _ : state) benchmark::DoNotOptimize(convert::convertToBitmap(photo, mode, true));
}
// The modes travel as integers and are cast back from state.range(0), giving one result line per
// mode.
BENCHMARK(BM_ConvertPhoto)
    ->Arg(int(convert::Mode::Figure))
    ->Arg(int(convert::Mode::Landscape))
    ->Arg(int(convert::Mode::Destroyed))
    ->Unit(benchmark::kMillisecond);

void BM_DestroyLandscape(benchmark::State& state) {
    // Scaling the photo happens outside the loop, so only the destruction is measured.
    const convert::Picture before = convert::coverLandscape(cameraPhoto());
    for (auto _ : state) benchmark::DoNotOptimize(convert::destroyLandscape(before));
}
BENCHMARK(BM_DestroyLandscape)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace brazzel
