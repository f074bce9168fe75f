// Scaling: averaging in linear light with colours weighted by their coverage, so that a
// shrunk picture keeps its brightness and transparent pixels lend no colour to their
// neighbours.
#include <algorithm>
#include <array>
#include <cmath>
#include <utility>

#include "convert.h"

namespace brazzel::convert {
namespace {

float toLinear(float v) {
    v /= 255.0f;
    return v <= 0.04045f ? v / 12.92f : std::pow((v + 0.055f) / 1.055f, 2.4f);
}

float fromLinear(float v) {
    v = std::clamp(v, 0.0f, 1.0f);
    return 255.0f * (v <= 0.0031308f ? v * 12.92f : 1.055f * std::pow(v, 1 / 2.4f) - 0.055f);
}

struct Tap {
    int index;
    float weight;
};

// For each of n outputs the source samples of the window [start, start + length) of a line
// of size samples: the exact area each output covers when shrinking, a linear blend of the
// two nearest samples when enlarging.
std::vector<std::vector<Tap>> taps(double start, double length, int n, int size) {
    std::vector<std::vector<Tap>> result(static_cast<size_t>(n));
    const double step = length / n;
    auto add = [&](std::vector<Tap>& list, long i, double w) {
        if (w <= 1e-9) return;
        list.push_back({static_cast<int>(std::clamp<long>(i, 0, size - 1)), static_cast<float>(w)});
    };
    for (int o = 0; o < n; ++o) {
        auto& list = result[static_cast<size_t>(o)];
        if (step >= 1) {
            const double a = start + o * step, b = a + step;
            for (long i = static_cast<long>(std::floor(a)); i < static_cast<long>(std::ceil(b));
                 ++i)
                add(list, i, (std::min(b, i + 1.0) - std::max(a, double(i))) / step);
        } else {
            const double c = start + (o + 0.5) * step - 0.5;
            const long i = static_cast<long>(std::floor(c));
            const double f = c - i;
            add(list, i, 1 - f);
            add(list, i + 1, f);
        }
    }
    return result;
}

// The window (x, y, w, h) of the input, in source pixels, scaled to width x height.
Picture resample(const Decoded& in, double x, double y, double w, double h, int width, int height) {
    std::array<float, 256> linear{};
    for (int v = 0; v < 256; ++v) linear[static_cast<size_t>(v)] = toLinear(float(v));
    const auto columns = taps(x, w, width, in.width);
    const auto rows = taps(y, h, height, in.height);
    // Which output rows each source row feeds, so that the source is read once, row by row.
    std::vector<std::vector<std::pair<int, float>>> feeds(static_cast<size_t>(in.height));
    for (int o = 0; o < height; ++o)
        for (const Tap& t : rows[static_cast<size_t>(o)])
            feeds[static_cast<size_t>(t.index)].push_back({o, t.weight});

    std::vector<std::array<float, 4>> sum(static_cast<size_t>(width) * height);
    std::vector<std::array<float, 4>> line(static_cast<size_t>(width));
    for (int sy = 0; sy < in.height; ++sy) {
        if (feeds[static_cast<size_t>(sy)].empty()) continue;
        const uint8_t* src = &in.rgba[static_cast<size_t>(sy) * in.width * 4];
        for (int o = 0; o < width; ++o) {
            std::array<float, 4> acc{};
            for (const Tap& t : columns[static_cast<size_t>(o)]) {
                const uint8_t* p = src + static_cast<size_t>(t.index) * 4;
                const float a = p[3] / 255.0f * t.weight;
                for (int c = 0; c < 3; ++c) acc[c] += linear[p[c]] * a;
                acc[3] += a;
            }
            line[static_cast<size_t>(o)] = acc;
        }
        for (auto [o, weight] : feeds[static_cast<size_t>(sy)])
            for (int c = 0; c < width; ++c)
                for (int k = 0; k < 4; ++k)
                    sum[static_cast<size_t>(o) * width + c][k] +=
                        line[static_cast<size_t>(c)][k] * weight;
    }

    Picture out(width, height);
    for (size_t i = 0; i < sum.size(); ++i) {
        const auto& s = sum[i];
        Rgba& p = out.pixels[i];
        p.a = std::clamp(s[3], 0.0f, 1.0f);
        if (s[3] > 1e-6f) {
            p.r = fromLinear(s[0] / s[3]);
            p.g = fromLinear(s[1] / s[3]);
            p.b = fromLinear(s[2] / s[3]);
        }
    }
    return out;
}
}  // namespace

Picture fitFigure(const Decoded& in) {
    // The bounding box of everything that is not fully transparent.
    int x0 = in.width, y0 = in.height, x1 = -1, y1 = -1;
    for (int y = 0; y < in.height; ++y)
        for (int x = 0; x < in.width; ++x)
            if (in.rgba[(static_cast<size_t>(y) * in.width + x) * 4 + 3] > 0) {
                x0 = std::min(x0, x), x1 = std::max(x1, x);
                y0 = std::min(y0, y), y1 = std::max(y1, y);
            }
    if (x1 < 0) x0 = 0, y0 = 0, x1 = in.width - 1, y1 = in.height - 1;
    const int w = x1 - x0 + 1, h = y1 - y0 + 1;
    const double scale = std::min(double(kFigureWidth) / w, double(kFigureHeight) / h);
    const int fw = std::clamp(static_cast<int>(std::lround(w * scale)), 1, kFigureWidth);
    const int fh = std::clamp(static_cast<int>(std::lround(h * scale)), 1, kFigureHeight);
    const Picture scaled = resample(in, x0, y0, w, h, fw, fh);

    Picture out(kFigureWidth, kFigureHeight);
    const int left = (kFigureWidth - fw) / 2, top = (kFigureHeight - fh) / 2;
    for (int y = 0; y < fh; ++y)
        for (int x = 0; x < fw; ++x) out.at(left + x, top + y) = scaled.at(x, y);
    return out;
}

Picture coverLandscape(const Decoded& in) {
    const double scale =
        std::max(double(kLandscapeWidth) / in.width, double(kLandscapeHeight) / in.height);
    const double w = kLandscapeWidth / scale, h = kLandscapeHeight / scale;
    return resample(in, (in.width - w) / 2, (in.height - h) / 2, w, h, kLandscapeWidth,
                    kLandscapeHeight);
}

}  // namespace brazzel::convert
