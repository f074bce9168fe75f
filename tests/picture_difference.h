#pragma once
// How far a converted picture, seen in the game's colours, lies from the picture it was made
// from, as an eye at some distance sees both: each blurred a little (a Gaussian of 1.5
// pixels), then compared pixel by pixel as the colour difference of CIE 1976 (Delta E in
// L*a*b*, D65). Dithering that mixes the right colour from dots comes out near the picture,
// stray dots and contours far from it.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <vector>

#include "convert.h"
#include "program/palette.h"

namespace brazzel::test {

using Rgbf = std::array<float, 3>;

// Red, green and blue of each pixel of a picture, 0..255, as the game shows a landscape.
inline std::vector<Rgbf> colours(const convert::Picture& p) {
    std::vector<Rgbf> c(p.pixels.size());
    for (size_t i = 0; i < c.size(); ++i)
        c[i] = {p.pixels[i].r * p.pixels[i].a, p.pixels[i].g * p.pixels[i].a,
                p.pixels[i].b * p.pixels[i].a};
    return c;
}

inline std::vector<Rgbf> colours(const std::vector<uint8_t>& attributes) {
    std::vector<Rgbf> c(attributes.size());
    for (size_t i = 0; i < c.size(); ++i) {
        const auto& p = kAttributeRgb[attributes[i]];
        c[i] = {float(p[0]), float(p[1]), float(p[2])};
    }
    return c;
}

inline std::vector<Rgbf> blurred(const std::vector<Rgbf>& in, int w, int h, float sigma = 1.5f) {
    const int radius = int(std::ceil(3 * sigma));
    std::vector<float> kernel(size_t(2 * radius + 1));
    float sum = 0;
    for (int i = -radius; i <= radius; ++i)
        sum += kernel[size_t(i + radius)] = std::exp(-float(i * i) / (2 * sigma * sigma));
    for (float& k : kernel) k /= sum;
    // Rows, then columns; the edge pixels stand in for those beyond the picture.
    auto pass = [&](const std::vector<Rgbf>& from, int dx, int dy) {
        std::vector<Rgbf> to(from.size());
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                Rgbf s{};
                for (int i = -radius; i <= radius; ++i) {
                    const int sx = std::clamp(x + i * dx, 0, w - 1);
                    const int sy = std::clamp(y + i * dy, 0, h - 1);
                    for (int k = 0; k < 3; ++k)
                        s[k] += kernel[size_t(i + radius)] * from[size_t(sy) * w + sx][k];
                }
                to[size_t(y) * w + x] = s;
            }
        return to;
    };
    return pass(pass(in, 1, 0), 0, 1);
}

inline Rgbf cieLab(const Rgbf& c) {
    auto linear = [](float v) {
        v /= 255;
        return v <= 0.04045f ? v / 12.92f : std::pow((v + 0.055f) / 1.055f, 2.4f);
    };
    const float r = linear(c[0]), g = linear(c[1]), b = linear(c[2]);
    const float x = (0.4124f * r + 0.3576f * g + 0.1805f * b) / 0.95047f;
    const float y = 0.2126f * r + 0.7152f * g + 0.0722f * b;
    const float z = (0.0193f * r + 0.1192f * g + 0.9505f * b) / 1.08883f;
    auto f = [](float t) { return t > 0.008856f ? std::cbrt(t) : 7.787f * t + 16.0f / 116; };
    return {116 * f(y) - 16, 500 * (f(x) - f(y)), 200 * (f(y) - f(z))};
}

struct Difference {
    double mean, p99;
};

inline Difference difference(const std::vector<Rgbf>& want, const std::vector<Rgbf>& got, int w,
                             int h) {
    const std::vector<Rgbf> a = blurred(want, w, h), b = blurred(got, w, h);
    std::vector<float> d(a.size());
    double sum = 0;
    for (size_t i = 0; i < d.size(); ++i) {
        const Rgbf p = cieLab(a[i]), q = cieLab(b[i]);
        d[i] = std::hypot(p[0] - q[0], p[1] - q[1], p[2] - q[2]);
        sum += d[i];
    }
    const auto at = d.begin() + long(d.size() * 99 / 100);
    std::nth_element(d.begin(), at, d.end());
    return {sum / double(d.size()), *at};
}

inline Difference difference(const convert::Picture& picture,
                             const std::vector<uint8_t>& attributes) {
    return difference(colours(picture), colours(attributes), picture.width, picture.height);
}

}  // namespace brazzel::test
