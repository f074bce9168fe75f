// How close a converted landscape comes to its picture, beside ImageMagick's Floyd-Steinberg
// into the same sixteen colours, and what each costs, for a photo and a smooth sky made by
// code. The closeness is the colour difference of the two blurred a little (see
// tests/picture_difference.h): counters delta_e_mean and delta_e_p99, and im_delta_e_mean,
// im_delta_e_p99 and im_ms (ImageMagick's whole command on the same 630 x 290 picture, PPM in
// and out) where `convert` is on the PATH. The time of the benchmark itself is the dithering
// alone.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "convert.h"
#include "convert_fixture.h"
#include "picture_difference.h"

namespace brazzel {
namespace {

namespace fs = std::filesystem;
using test::Rgbf;

void writePpm(const fs::path& path, const std::vector<Rgbf>& pixels, int w, int h) {
    std::ofstream out(path, std::ios::binary);
    out << "P6\n" << w << ' ' << h << "\n255\n";
    for (const Rgbf& c : pixels)
        for (float v : c) out.put(char(std::lround(std::clamp(v, 0.0f, 255.0f))));
}

std::vector<Rgbf> readPpm(const fs::path& path, int w, int h) {
    std::ifstream in(path, std::ios::binary);
    std::string magic;
    int width = 0, height = 0, most = 0;
    in >> magic >> width >> height >> most;
    in.get();
    if (magic != "P6" || width != w || height != h || most != 255) return {};
    std::vector<Rgbf> pixels(size_t(w) * h);
    for (Rgbf& c : pixels)
        for (float& v : c) v = float(static_cast<unsigned char>(in.get()));
    return in ? pixels : std::vector<Rgbf>{};
}

struct ImageMagick {
    test::Difference difference;
    double milliseconds;
};

// The picture through `convert IN -dither FloydSteinberg -remap PALETTE OUT`, or nothing where
// ImageMagick is not installed.
std::optional<ImageMagick> imageMagick(const convert::Picture& picture) {
    if (std::system("command -v convert >/dev/null 2>&1") != 0) return std::nullopt;
    const fs::path dir = fs::temp_directory_path() / ("brazzel-dither-" + std::to_string(getpid()));
    fs::create_directories(dir);
    const int w = picture.width, h = picture.height;
    writePpm(dir / "in.ppm", test::colours(picture), w, h);
    std::vector<Rgbf> palette;
    for (const auto& c : kAttributeRgb) palette.push_back({float(c[0]), float(c[1]), float(c[2])});
    writePpm(dir / "palette.ppm", palette, 16, 1);
    const std::string command =
        "convert '" + (dir / "in.ppm").string() + "' -dither FloydSteinberg -remap '" +
        (dir / "palette.ppm").string() + "' '" + (dir / "out.ppm").string() + "'";
    const auto start = std::chrono::steady_clock::now();
    const int status = std::system(command.c_str());
    const double ms =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    const std::vector<Rgbf> out = readPpm(dir / "out.ppm", w, h);
    fs::remove_all(dir);
    if (status != 0 || out.empty()) return std::nullopt;
    return ImageMagick{test::difference(test::colours(picture), out, w, h), ms};
}

const convert::Picture& scene(int which) {
    static const convert::Picture photo = convert::coverLandscape(test::photoLandscape(630, 290));
    static const convert::Picture sky = convert::coverLandscape(test::smoothSky(630, 290));
    return which == 0 ? photo : sky;
}

void BM_DitherLandscape(benchmark::State& state) {
    const convert::Picture& picture = scene(int(state.range(0)));
    std::vector<uint8_t> attributes;
    for (auto _ : state)
        benchmark::DoNotOptimize(attributes = convert::toAttributes(picture, true, false));
    const test::Difference ours = test::difference(picture, attributes);
    state.counters["delta_e_mean"] = ours.mean;
    state.counters["delta_e_p99"] = ours.p99;
    if (const auto im = imageMagick(picture)) {
        state.counters["im_delta_e_mean"] = im->difference.mean;
        state.counters["im_delta_e_p99"] = im->difference.p99;
        state.counters["im_ms"] = im->milliseconds;
    }
    state.SetLabel(state.range(0) == 0 ? "photo" : "smooth sky");
}
BENCHMARK(BM_DitherLandscape)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace brazzel
