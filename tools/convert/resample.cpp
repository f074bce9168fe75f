// Scaling: averaging in linear light with colours weighted by their coverage, fed one source
// row at a time so that the source need never be held whole.
#include <algorithm>
#include <array>
#include <cmath>
#include <utility>

#include "convert.h"

namespace brazzel::convert {
namespace {

// Undoes the sRGB curve: a 0 to 255 value becomes linear light from 0 to 1. Averaging the stored
// values directly would darken fine light and dark detail.
float toLinear(float v) {
    v /= 255.0f;
    return v <= 0.04045f ? v / 12.92f : std::pow((v + 0.055f) / 1.055f, 2.4f);
}

// The inverse of toLinear, back to 0 to 255 but unrounded. The clamp keeps small rounding
// overshoots in the sums from leaving the range.
float fromLinear(float v) {
    v = std::clamp(v, 0.0f, 1.0f);
    return 255.0f * (v <= 0.0031308f ? v * 12.92f : 1.055f * std::pow(v, 1 / 2.4f) - 0.055f);
}

// Built once on first use, so that row() looks each channel up instead of calling pow for it.
const std::array<float, 256>& linearTable() {
    static const std::array<float, 256> table = [] {
        std::array<float, 256> t{};
        for (int v = 0; v < 256; ++v) t[static_cast<size_t>(v)] = toLinear(float(v));
        return t;
    }();
    return table;
}

using Tap = Resampler::Tap;

// For each of n outputs the source samples of the window [start, start + length) of a line
// of size samples: the exact area each output covers when shrinking, a linear blend of the
// two nearest samples when enlarging.
std::vector<std::vector<Tap>> taps(double start, double length, int n, int size) {
    std::vector<std::vector<Tap>> result(static_cast<size_t>(n));
    const double step = length / n;
    auto add = [&](std::vector<Tap>& list, long i, double w) {
        // Drops the slivers that rounding leaves when a window edge falls almost exactly on a
        // sample border.
        if (w <= 1e-9) return;
        // Beyond the picture the edge sample is repeated. An index may then occur twice in a list,
        // which is harmless because the weights add up.
        list.push_back({static_cast<int>(std::clamp<long>(i, 0, size - 1)), static_cast<float>(w)});
    };
    for (int o = 0; o < n; ++o) {
        auto& list = result[static_cast<size_t>(o)];
        if (step >= 1) {
            // Shrinking 5 samples to 2 gives a step of 2.5: output 0 takes samples 0, 1 and 2 with
            // weights 0.4, 0.4 and 0.2, and output 1 takes the other half of sample 2.
            const double a = start + o * step, b = a + step;
            for (long i = static_cast<long>(std::floor(a)); i < static_cast<long>(std::ceil(b));
                 ++i)
                add(list, i, (std::min(b, i + 1.0) - std::max(a, double(i))) / step);
        } else {
            // Sample centres lie at half positions, hence both halves. Enlarging 2 samples to 4,
            // output 1 has c = 0.25, so 0.75 of sample 0 and 0.25 of sample 1.
            const double c = start + (o + 0.5) * step - 0.5;
            const long i = static_cast<long>(std::floor(c));
            const double f = c - i;
            add(list, i, 1 - f);
            add(list, i + 1, f);
        }
    }
    return result;
}

// Feeds every row of a decoded picture to the scaling.
Picture resampled(const Decoded& in, const Placement& placement) {
    Resampler r(in.width, in.height, placement);
    for (int y = 0; y < in.height; ++y) r.row(y, &in.rgba[static_cast<size_t>(y) * in.width * 4]);
    return r.finish();
}

}  // namespace

Resampler::Resampler(int sourceWidth, int sourceHeight, const Placement& placement)
    : sourceWidth_(sourceWidth),
      placement_(placement),
      columns_(taps(placement.x, placement.w, placement.width, sourceWidth)),
      feeds_(static_cast<size_t>(sourceHeight)),
      sum_(static_cast<size_t>(placement.width) * placement.height),
      line_(static_cast<size_t>(placement.width)) {
    // The row taps are turned round: taps() lists the sources of each output row, while feeds_
    // lists the output rows that a source row adds to, as row() needs when rows arrive one by one.
    const auto rows = taps(placement.y, placement.h, placement.height, sourceHeight);
    for (int o = 0; o < placement.height; ++o)
        for (const auto& t : rows[static_cast<size_t>(o)])
            feeds_[static_cast<size_t>(t.index)].push_back({o, t.weight});
}

// Adds one source row, or the part of it holding columns x0, x0 + dx and so on, to the sums. Since
// it only adds, parts and rows may come in any order, but each pixel must come once.
void Resampler::row(int y, const uint8_t* rgba, int x0, int dx, int count) {
    if (y < 0 || y >= static_cast<int>(feeds_.size()) || feeds_[static_cast<size_t>(y)].empty())
        return;
    const auto& linear = linearTable();
    const int width = placement_.width;
    const bool whole = x0 == 0 && dx == 1 && count == sourceWidth_;
    for (int o = 0; o < width; ++o) {
        std::array<float, 4> acc{};
        for (const Tap& t : columns_[static_cast<size_t>(o)]) {
            int i = t.index;
            if (!whole) {
                // Only the columns that this part of the row holds.
                if (i < x0 || (i - x0) % dx != 0 || (i - x0) / dx >= count) continue;
                // From column to place in the part: with x0 = 1 and dx = 2, column 5 is pixel 2.
                i = (i - x0) / dx;
            }
            const uint8_t* p = rgba + static_cast<size_t>(i) * 4;
            // Colour counts by its alpha, so the hidden colour of transparent pixels does not
            // bleed into the edges.
            const float a = p[3] / 255.0f * t.weight;
            for (int c = 0; c < 3; ++c) acc[c] += linear[p[c]] * a;
            acc[3] += a;
        }
        line_[static_cast<size_t>(o)] = acc;
    }
    for (auto [o, weight] : feeds_[static_cast<size_t>(y)])
        for (int c = 0; c < width; ++c)
            for (int k = 0; k < 4; ++k)
                sum_[static_cast<size_t>(o) * width + c][k] +=
                    line_[static_cast<size_t>(c)][k] * weight;
}

// Call it after the last row; rows not yet fed are missing from the coverage.
Picture Resampler::finish() const {
    Picture out(placement_.frameWidth, placement_.frameHeight);
    for (int y = 0; y < placement_.height; ++y)
        for (int x = 0; x < placement_.width; ++x) {
            const auto& s = sum_[static_cast<size_t>(y) * placement_.width + x];
            Rgba& p = out.at(placement_.left + x, placement_.top + y);
            p.a = std::clamp(s[3], 0.0f, 1.0f);
            // Dividing by the summed coverage takes the alpha weighting out again; without
            // coverage there is no colour to recover.
            if (s[3] > 1e-6f) {
                p.r = fromLinear(s[0] / s[3]);
                p.g = fromLinear(s[1] / s[3]);
                p.b = fromLinear(s[2] / s[3]);
            }
        }
    return out;
}

// The corners are inclusive. The smaller ratio makes the whole box fit, centred in the frame.
Placement figurePlacement(int x0, int y0, int x1, int y1) {
    const int w = x1 - x0 + 1, h = y1 - y0 + 1;
    const double scale = std::min(double(kFigureWidth) / w, double(kFigureHeight) / h);
    Placement p;
    p.x = x0, p.y = y0, p.w = w, p.h = h;
    // A very thin box could round to 0 pixels, and taps() divides by this count.
    p.width = std::clamp(static_cast<int>(std::lround(w * scale)), 1, kFigureWidth);
    p.height = std::clamp(static_cast<int>(std::lround(h * scale)), 1, kFigureHeight);
    p.left = (kFigureWidth - p.width) / 2, p.top = (kFigureHeight - p.height) / 2;
    p.frameWidth = kFigureWidth, p.frameHeight = kFigureHeight;
    return p;
}

// The larger ratio fills the frame and the surplus is cut equally from both sides. A source twice
// as wide and three times as high as the frame gets scale 1/2 and loses a sixth of its height at
// top and bottom.
Placement landscapePlacement(int width, int height) {
    const double scale =
        std::max(double(kLandscapeWidth) / width, double(kLandscapeHeight) / height);
    Placement p;
    p.w = kLandscapeWidth / scale, p.h = kLandscapeHeight / scale;
    p.x = (width - p.w) / 2, p.y = (height - p.h) / 2;
    p.width = p.frameWidth = kLandscapeWidth;
    p.height = p.frameHeight = kLandscapeHeight;
    return p;
}

// True when the scale is at most 1, so nothing is enlarged: one side suffices for a figure, which
// takes the smaller ratio, but a landscape needs both.
bool coversResult(Mode mode, int width, int height) {
    if (mode == Mode::Figure) return width >= kFigureWidth || height >= kFigureHeight;
    return width >= kLandscapeWidth && height >= kLandscapeHeight;
}

Picture fitFigure(const Decoded& in) {
    // The bounding box of everything that is not fully transparent.
    int x0 = in.width, y0 = in.height, x1 = -1, y1 = -1;
    for (int y = 0; y < in.height; ++y)
        for (int x = 0; x < in.width; ++x)
            if (in.rgba[(static_cast<size_t>(y) * in.width + x) * 4 + 3] > 0) {
                x0 = std::min(x0, x), x1 = std::max(x1, x);
                y0 = std::min(y0, y), y1 = std::max(y1, y);
            }
    // A fully transparent picture has no box, so all of it is used.
    if (x1 < 0) x0 = 0, y0 = 0, x1 = in.width - 1, y1 = in.height - 1;
    return resampled(in, figurePlacement(x0, y0, x1, y1));
}

Picture coverLandscape(const Decoded& in) {
    return resampled(in, landscapePlacement(in.width, in.height));
}

}  // namespace brazzel::convert
