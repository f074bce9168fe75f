// The palette: every pixel to the nearest of the game's sixteen colours, or a mix of them.
// Both figures and landscapes spread the error of each choice to the neighbours
// (Floyd-Steinberg), which keeps every area's colour and draws no contour where the picture
// has none. A landscape's dots are only of colours whose hue lies near their pixel's own, so
// that no dots of a far colour show in a calm sky.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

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

using Colour = std::array<float, 3>;

// A pixel's colour as the game is to show it: a landscape lies on black.
Colour shown(const Rgba& p) {
    return {p.r * p.a, p.g * p.a, p.b * p.a};
}

// sRGB's encoding undone, for values 0..255 in quarter steps, between which it is nearly a
// straight line: the landscape's every pixel needs it three times.
float linearLight(float v) {
    static const std::array<float, 1022> table = [] {
        std::array<float, 1022> t{};
        for (size_t i = 0; i < t.size(); ++i) {
            const double u = std::min(255.0, double(i) / 4) / 255;
            t[i] = float(u <= 0.04045 ? u / 12.92 : std::pow((u + 0.055) / 1.055, 2.4));
        }
        return t;
    }();
    const float at = std::clamp(v, 0.0f, 255.0f) * 4;
    const size_t i = size_t(at);
    return table[i] + (table[i + 1] - table[i]) * (at - float(i));
}

// The cube root of x >= 0 to float precision: a first guess from the exponent's bits, then
// two of Newton's steps. The library's is several times slower, and a landscape needs three
// for every pixel.
float cubeRoot(float x) {
    if (x <= 0) return 0;
    uint32_t bits;
    std::memcpy(&bits, &x, sizeof bits);
    bits = bits / 3 + 709921077u;
    float y;
    std::memcpy(&y, &bits, sizeof y);
    y = (2 * y + x / (y * y)) / 3;
    y = (2 * y + x / (y * y)) / 3;
    return (2 * y + x / (y * y)) / 3;
}

// A colour in Oklab (Björn Ottosson's), in which distances follow how different colours look,
// hue included: a magenta dot stands out in a blue sky even where the mix would match.
Colour oklab(const Colour& c) {
    const float r = linearLight(c[0]), g = linearLight(c[1]), b = linearLight(c[2]);
    const float l = cubeRoot(0.4122214708f * r + 0.5363325363f * g + 0.0514459929f * b);
    const float m = cubeRoot(0.2119034982f * r + 0.6806995451f * g + 0.1073969566f * b);
    const float s = cubeRoot(0.0883024619f * r + 0.2817188376f * g + 0.6299787005f * b);
    return {0.2104542553f * l + 0.7936177850f * m - 0.0040720468f * s,
            1.9779984951f * l - 2.4285922050f * m + 0.4505937099f * s,
            0.0259040371f * l + 0.7827717662f * m - 0.8086757660f * s};
}

// A palette colour at least this pure (in Oklab's chroma) has a hue; the greys, black and
// white have none.
constexpr float kHued = 0.05f;
// A dot of a hued colour costs more the farther its hue turns from its pixel's: nothing up
// to the first angle, the whole kFarDot from the second on. The sixteen colours lie far
// apart, and plain error diffusion makes up a pale blue from white, blue and pink: the pink
// dots stand out in a calm sky. The cost grows gradually, so that where the picture's hue
// turns slowly the colours taken change as slowly, and draw no contour.
constexpr float kNearTurn = 40.0f, kFarTurn = 80.0f;
// In units of distance(): more than a dot of a colour beside the pixel's own costs, less
// than an error that has grown over many pixels.
constexpr float kFarDot = 250000.0f;
// A colour this near the pixel's own (in units of distance(), about twenty steps in each
// channel) costs less the nearer it is, and nothing when it is the pixel's own: an exact
// palette colour stays itself beside any other.
constexpr float kOwnColour = 9 * 20 * 20;
// Below this chroma a pixel's hue is less and less certain, and any hued dot costs more: a
// grey takes its dots from the greys.
constexpr float kSureHue = 0.015f;

// The palette's colours in Oklab: how pure each is, and the direction of its hue.
struct Hues {
    std::array<float, 16> chroma;
    std::array<std::array<float, 2>, 16> direction;
};

const Hues& paletteHues() {
    static const Hues hues = [] {
        Hues h{};
        for (size_t a = 0; a < 16; ++a) {
            const auto& p = kAttributeRgb[a];
            const Colour lab = oklab({float(p[0]), float(p[1]), float(p[2])});
            h.chroma[a] = std::hypot(lab[1], lab[2]);
            if (h.chroma[a] > 0) h.direction[a] = {lab[1] / h.chroma[a], lab[2] / h.chroma[a]};
        }
        return h;
    }();
    return hues;
}

// What a dot of each attribute costs beside its distance, in a pixel of colour c.
using DotCosts = std::array<float, 16>;

DotCosts dotCosts(const Colour& c) {
    static const float kNear = std::cos(kNearTurn * 3.14159265f / 180),
                       kFar = std::cos(kFarTurn * 3.14159265f / 180);
    const Hues& hues = paletteHues();
    const Colour lab = oklab(c);
    const float chroma = std::sqrt(lab[1] * lab[1] + lab[2] * lab[2]);
    const float sure = std::min(1.0f, chroma / kSureHue);
    const float a0 = chroma > 0 ? lab[1] / chroma : 0, b0 = chroma > 0 ? lab[2] / chroma : 0;
    DotCosts costs{};
    for (size_t a = 0; a < 16; ++a) {
        if (hues.chroma[a] < kHued) continue;
        const float turn = a0 * hues.direction[a][0] + b0 * hues.direction[a][1];
        const float far = std::clamp((kNear - turn) / (kNear - kFar), 0.0f, 1.0f);
        costs[a] = kFarDot * (sure * far + (1 - sure));
    }
    return costs;
}

// The dot costs of each pixel of row y of a landscape, by the mean colour of the pixel and
// its eight neighbours: a camera's noise turns single pixels' hues, but hardly those of the
// mean.
void rowDotCosts(const Picture& picture, int y, std::vector<DotCosts>& costs) {
    const int w = picture.width, h = picture.height;
    const int y0 = std::max(0, y - 1), y1 = std::min(h - 1, y + 1);
    // The sums of each column's three pixels, then of three columns.
    std::vector<Colour> columns(static_cast<size_t>(w), Colour{});
    for (int x = 0; x < w; ++x)
        for (int sy = y0; sy <= y1; ++sy) {
            const Colour c = shown(picture.at(x, sy));
            for (int k = 0; k < 3; ++k) columns[size_t(x)][k] += c[k];
        }
    for (int x = 0; x < w; ++x) {
        const int x0 = std::max(0, x - 1), x1 = std::min(w - 1, x + 1);
        Colour mean{};
        for (int sx = x0; sx <= x1; ++sx)
            for (int k = 0; k < 3; ++k) mean[k] += columns[size_t(sx)][k];
        const float n = float((x1 - x0 + 1) * (y1 - y0 + 1));
        for (int k = 0; k < 3; ++k) mean[k] /= n;
        costs[size_t(x)] = dotCosts(mean);
    }
}

// The most error that a landscape's pixel takes from its neighbours, in each channel. Where
// the colours that a pixel may take cannot make up its own, the error would grow without end
// and run on into the next part of the picture.
constexpr float kErrorLimit = 255.0f;

// Floyd-Steinberg, every other row from right to left, which keeps the error from streaking
// one way. A figure's pixel keeps to the picture's range; a landscape's carries what its dot
// leaves out at full strength, so that an area keeps its colour where the sixteen lie far
// from it, and with byHue its dot weighs the dot costs beside the distance.
void diffuse(const Picture& picture, bool figure, bool byHue, std::vector<uint8_t>& out) {
    const int w = picture.width, h = picture.height;
    std::vector<DotCosts> costs(byHue ? size_t(w) : 0);
    // The error still to be spread, for this row and the next, with a pixel to spare on
    // either side so that the edges need no test.
    std::vector<std::array<float, 3>> here(static_cast<size_t>(w) + 2), below(here.size());
    for (int y = 0; y < h; ++y) {
        std::fill(below.begin(), below.end(), std::array<float, 3>{});
        const int dir = y % 2 == 0 ? 1 : -1;
        if (byHue) rowDotCosts(picture, y, costs);
        for (int i = 0; i < w; ++i) {
            const int x = dir > 0 ? i : w - 1 - i;
            const size_t at = static_cast<size_t>(y) * w + x;
            const Rgba& p = picture.at(x, y);
            if (figure && transparent(p)) continue;  // stays 0; its share of error is dropped
            std::array<float, 3> v = figure ? Colour{p.r, p.g, p.b} : shown(p);
            const size_t e = static_cast<size_t>(x) + 1;
            int a = 0;
            if (figure) {
                for (int k = 0; k < 3; ++k) v[k] = std::clamp(v[k] + here[e][k], 0.0f, 255.0f);
                a = nearestAttribute(v[0], v[1], v[2]);
            } else {
                for (int k = 0; k < 3; ++k)
                    v[k] += std::clamp(here[e][k], -kErrorLimit, kErrorLimit);
                const Colour own = shown(p);
                float best = INFINITY;
                for (int c = 0; c < 16; ++c) {
                    const auto& q = kAttributeRgb[size_t(c)];
                    float d = distance(v[0], v[1], v[2], q[0], q[1], q[2]);
                    if (byHue && costs[size_t(x)][size_t(c)] > 0)
                        d += costs[size_t(x)][size_t(c)] *
                             std::min(1.0f, distance(own[0], own[1], own[2], q[0], q[1], q[2]) /
                                                kOwnColour);
                    if (d < best) best = d, a = c;
                }
            }
            // Black would not show in a figure: such a pixel takes the nearest other colour
            // to its own, and spreads no error, so that a black outline stays one even grey
            // and darkens nothing around it.
            const bool lifted = figure && a == 0;
            if (lifted) a = nearestAttribute(p.r, p.g, p.b, false);
            out[at] = static_cast<uint8_t>(a);
            if (lifted) continue;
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

std::vector<uint8_t> diffused(const Picture& picture, bool figure) {
    std::vector<uint8_t> out(static_cast<size_t>(picture.width) * picture.height, 0);
    diffuse(picture, figure, false, out);
    return out;
}

std::vector<uint8_t> landscapeDithered(const Picture& picture) {
    std::vector<uint8_t> out(static_cast<size_t>(picture.width) * picture.height, 0);
    diffuse(picture, false, true, out);
    return out;
}

std::vector<uint8_t> toAttributes(const Picture& picture, bool dither, bool figure) {
    if (dither) return figure ? diffused(picture, true) : landscapeDithered(picture);
    std::vector<uint8_t> out(static_cast<size_t>(picture.width) * picture.height, 0);
    for (size_t i = 0; i < out.size(); ++i) {
        const Rgba& p = picture.pixels[i];
        if (figure && transparent(p)) continue;
        const Colour v = figure ? Colour{p.r, p.g, p.b} : shown(p);
        int a = nearestAttribute(v[0], v[1], v[2]);
        if (figure && a == 0) a = nearestAttribute(p.r, p.g, p.b, false);
        out[i] = static_cast<uint8_t>(a);
    }
    return out;
}

}  // namespace brazzel::convert
