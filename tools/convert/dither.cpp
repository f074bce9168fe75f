// The palette: every pixel to the nearest of the game's sixteen colours, with or without
// spreading the error of each choice to its neighbours (Floyd-Steinberg).
#include <algorithm>
#include <array>
#include <cmath>
#include <utility>

#include "convert.h"
#include "program/palette.h"

namespace brazzel::convert {
namespace {

// Distance between colours, weighted by how strongly the eye tells red, green and blue
// apart; the weights shift with the amount of red ("redmean").
float distance(float r1, float g1, float b1, float r2, float g2, float b2) {
    const float mean = (r1 + r2) / 2, dr = r1 - r2, dg = g1 - g2, db = b1 - b2;
    return (2 + mean / 256) * dr * dr + 4 * dg * dg + (2 + (255 - mean) / 256) * db * db;
}

// A figure's pixel counts as see-through when less than half of it is covered.
bool transparent(const Rgba& p) {
    return p.a < 0.5f;
}
}  // namespace

int nearestAttribute(float r, float g, float b, bool allowBlack) {
    int best = allowBlack ? 0 : 1;
    float bestDistance = INFINITY;
    for (int a = allowBlack ? 0 : 1; a < 16; ++a) {
        const auto& p = kAttributeRgb[static_cast<size_t>(a)];
        const float d = distance(r, g, b, p[0], p[1], p[2]);
        if (d < bestDistance) bestDistance = d, best = a;
    }
    return best;
}

std::vector<uint8_t> toAttributes(const Picture& picture, bool dither, bool figure) {
    const int w = picture.width, h = picture.height;
    std::vector<uint8_t> out(static_cast<size_t>(w) * h, 0);
    // The error still to be spread, for this row and the next, with a pixel to spare on
    // either side so that the edges need no test.
    std::vector<std::array<float, 3>> here(static_cast<size_t>(w) + 2), below(here.size());
    for (int y = 0; y < h; ++y) {
        std::fill(below.begin(), below.end(), std::array<float, 3>{});
        // Every other row runs right to left, which keeps the error from streaking one way.
        const int dir = y % 2 == 0 ? 1 : -1;
        for (int i = 0; i < w; ++i) {
            const int x = dir > 0 ? i : w - 1 - i;
            const Rgba& p = picture.at(x, y);
            if (figure && transparent(p)) continue;   // stays 0; its share of error is dropped
            const float cover = figure ? 1.0f : p.a;  // a landscape lies on black
            std::array<float, 3> v{p.r * cover, p.g * cover, p.b * cover};
            const size_t e = static_cast<size_t>(x) + 1;
            if (dither)
                for (int k = 0; k < 3; ++k) v[k] = std::clamp(v[k] + here[e][k], 0.0f, 255.0f);
            int a = nearestAttribute(v[0], v[1], v[2]);
            // Black would not show in a figure: such a pixel takes the nearest other colour
            // to its own, and spreads no error, so that a black outline stays one even grey
            // and darkens nothing around it.
            const bool lifted = figure && a == 0;
            if (lifted) a = nearestAttribute(p.r, p.g, p.b, false);
            out[static_cast<size_t>(y) * w + x] = static_cast<uint8_t>(a);
            if (!dither || lifted) continue;
            for (int k = 0; k < 3; ++k) {
                const float err = v[k] - kAttributeRgb[static_cast<size_t>(a)][k];
                here[e + dir][k] += err * 7 / 16;
                below[e - dir][k] += err * 3 / 16;
                below[e][k] += err * 5 / 16;
                below[e + dir][k] += err * 1 / 16;
            }
        }
        std::swap(here, below);
    }
    return out;
}

}  // namespace brazzel::convert
