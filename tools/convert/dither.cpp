// The palette: every pixel to the nearest of the game's sixteen colours, or a mix of them.
// Figures spread the error of each choice to the neighbours (Floyd-Steinberg). Landscapes
// choose by region: where the picture is calm (a sky, a wall, a lake) an ordered pattern of
// the few colours that mix to it, which stays as calm as the picture; elsewhere error
// diffusion, with the error it carries limited, so that no stray dots of far colours appear.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <unordered_map>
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

float luminance(const std::array<uint8_t, 3>& c) {
    return 0.299f * c[0] + 0.587f * c[1] + 0.114f * c[2];
}

using Colour = std::array<float, 3>;

// A pixel's colour as the game is to show it: a landscape lies on black.
Colour shown(const Rgba& p) {
    return {p.r * p.a, p.g * p.a, p.b * p.a};
}

// A colour in Oklab (Björn Ottosson's), in which distances follow how different colours look,
// hue included: a magenta dot stands out in a blue sky even where the mix would match.
Colour oklab(const Colour& c) {
    auto linear = [](float v) {
        v /= 255.0f;
        return v <= 0.04045f ? v / 12.92f : std::pow((v + 0.055f) / 1.055f, 2.4f);
    };
    const float r = linear(c[0]), g = linear(c[1]), b = linear(c[2]);
    const float l = std::cbrt(0.4122214708f * r + 0.5363325363f * g + 0.0514459929f * b);
    const float m = std::cbrt(0.2119034982f * r + 0.6806995451f * g + 0.1073969566f * b);
    const float s = std::cbrt(0.0883024619f * r + 0.2817188376f * g + 0.6299787005f * b);
    return {0.2104542553f * l + 0.7936177850f * m - 0.0040720468f * s,
            1.9779984951f * l - 2.4285922050f * m + 0.4505937099f * s,
            0.0259040371f * l + 0.7827717662f * m - 0.8086757660f * s};
}

float squaredDistance(const Colour& p, const Colour& q) {
    return (p[0] - q[0]) * (p[0] - q[0]) + (p[1] - q[1]) * (p[1] - q[1]) +
           (p[2] - q[2]) * (p[2] - q[2]);
}

const std::array<Colour, 16>& paletteLab() {
    static const std::array<Colour, 16> lab = [] {
        std::array<Colour, 16> l{};
        for (size_t a = 0; a < 16; ++a) {
            const auto& p = kAttributeRgb[a];
            l[a] = oklab({float(p[0]), float(p[1]), float(p[2])});
        }
        return l;
    }();
    return lab;
}

// Colours purer than this (in Oklab's chroma) have a hue that a dot's may shift from, and
// a shift of hue counts that many times over.
constexpr float kGrey = 0.02f;
constexpr float kHueShift = 4.0f;

// The attributes by how much a dot of each stands out among the colour c, the least first: a
// shift of its hue counts more than one of its light or of how pure its colour is.
struct Looks {
    Colour lab;
    std::array<float, 16> dot;
    std::array<int, 16> order;
};

Looks looksAmong(const Colour& c) {
    Looks l;
    l.lab = oklab(c);
    const float chroma = std::hypot(l.lab[1], l.lab[2]);
    for (size_t a = 0; a < 16; ++a) {
        const Colour& q = paletteLab()[a];
        const float dl = q[0] - l.lab[0], da = q[1] - l.lab[1], db = q[2] - l.lab[2];
        if (chroma < kGrey) {
            l.dot[a] = dl * dl + da * da + db * db;
            continue;
        }
        const float along = (da * l.lab[1] + db * l.lab[2]) / chroma;
        const float across = (db * l.lab[1] - da * l.lab[2]) / chroma;
        l.dot[a] = dl * dl + along * along + kHueShift * across * across;
    }
    for (size_t a = 0; a < 16; ++a) l.order[a] = int(a);
    std::stable_sort(l.order.begin(), l.order.end(),
                     [&](int a, int b) { return l.dot[size_t(a)] < l.dot[size_t(b)]; });
    return l;
}

// Floyd-Steinberg over the pixels not marked in `skip`. With a limit, the error that a pixel
// takes from its neighbours is at most that in each channel, and its dot is one of the
// kDiffusedColours colours that look nearest to its own. Marked pixels keep what `out`
// holds, and their share of the error is dropped.
constexpr int kDiffusedColours = 4;

void diffuse(const Picture& picture, bool figure, float limit, const std::vector<uint8_t>* skip,
             std::vector<uint8_t>& out) {
    const int w = picture.width, h = picture.height;
    // The error still to be spread, for this row and the next, with a pixel to spare on
    // either side so that the edges need no test.
    std::vector<std::array<float, 3>> here(static_cast<size_t>(w) + 2), below(here.size());
    for (int y = 0; y < h; ++y) {
        std::fill(below.begin(), below.end(), std::array<float, 3>{});
        // Every other row runs right to left, which keeps the error from streaking one way.
        const int dir = y % 2 == 0 ? 1 : -1;
        for (int i = 0; i < w; ++i) {
            const int x = dir > 0 ? i : w - 1 - i;
            const size_t at = static_cast<size_t>(y) * w + x;
            if (skip && (*skip)[at]) continue;
            const Rgba& p = picture.at(x, y);
            if (figure && transparent(p)) continue;  // stays 0; its share of error is dropped
            std::array<float, 3> v = figure ? Colour{p.r, p.g, p.b} : shown(p);
            const size_t e = static_cast<size_t>(x) + 1;
            for (int k = 0; k < 3; ++k)
                v[k] = std::clamp(v[k] + std::clamp(here[e][k], -limit, limit), 0.0f, 255.0f);
            int a = nearestAttribute(v[0], v[1], v[2]);
            if (limit < INFINITY) {
                // Only the few colours that look nearest to the pixel's own may take its dot.
                const Looks looks = looksAmong(figure ? Colour{p.r, p.g, p.b} : shown(p));
                float best = INFINITY;
                for (int n = 0; n < kDiffusedColours; ++n) {
                    const auto& q = kAttributeRgb[size_t(looks.order[size_t(n)])];
                    const float d = distance(v[0], v[1], v[2], q[0], q[1], q[2]);
                    if (d < best) best = d, a = looks.order[size_t(n)];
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

// The picture around each pixel, over the square of (2 kRadius + 1)² pixels: its mean colour,
// and how much it varies there, the standard deviation of red, green and blue averaged over
// the three.
constexpr int kRadius = 2;

struct Surroundings {
    Colour mean;
    float contrast;
};

std::vector<Surroundings> surroundings(const Picture& picture) {
    const int w = picture.width, h = picture.height;
    // Sums over the columns of the square, then over its rows, of each channel and its square.
    std::vector<std::array<double, 6>> columns(static_cast<size_t>(w) * h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            std::array<double, 6> s{};
            for (int sy = std::max(0, y - kRadius); sy <= std::min(h - 1, y + kRadius); ++sy) {
                const Colour c = shown(picture.at(x, sy));
                for (int k = 0; k < 3; ++k) s[k] += c[k], s[3 + k] += double(c[k]) * c[k];
            }
            columns[static_cast<size_t>(y) * w + x] = s;
        }
    std::vector<Surroundings> result(columns.size());
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            std::array<double, 6> s{};
            for (int sx = std::max(0, x - kRadius); sx <= std::min(w - 1, x + kRadius); ++sx)
                for (int k = 0; k < 6; ++k) s[k] += columns[static_cast<size_t>(y) * w + sx][k];
            const int n = (std::min(h - 1, y + kRadius) - std::max(0, y - kRadius) + 1) *
                          (std::min(w - 1, x + kRadius) - std::max(0, x - kRadius) + 1);
            Surroundings& r = result[static_cast<size_t>(y) * w + x];
            double variance = 0;
            for (int k = 0; k < 3; ++k) {
                const double mean = s[k] / n;
                r.mean[k] = float(mean);
                variance += std::max(0.0, s[3 + k] / n - mean * mean);
            }
            r.contrast = float(std::sqrt(variance / 3));
        }
    return result;
}

// The 8 x 8 threshold matrix of ordered dithering (Bayer's): neighbouring thresholds lie far
// apart, so that each mix is spread evenly over the square.
constexpr int kPatternSide = 8;
constexpr int kPatternSize = kPatternSide * kPatternSide;
constexpr std::array<std::array<uint8_t, kPatternSide>, kPatternSide> kBayer = [] {
    std::array<std::array<uint8_t, kPatternSide>, kPatternSide> m{};
    for (int y = 0; y < kPatternSide; ++y)
        for (int x = 0; x < kPatternSide; ++x) {
            // The bits of x ^ y and y, interleaved and read backwards.
            int v = 0;
            for (int bit = 0, xy = x ^ y, yy = y; bit < 3; ++bit, xy >>= 1, yy >>= 1)
                v = v << 2 | (xy & 1) << 1 | (yy & 1);
            m[size_t(y)][size_t(x)] = uint8_t(v);
        }
    return m;
}();

// The mixes tried for a colour are of one, two or three of the palette's colours nearest to
// it, in shares of the pattern's cells.
constexpr int kNearest = 8;
// How much the distance of its colours from the colour wanted counts against a mix, beside
// how far the mix is from it: far colours make dots that show, so a near mix is worth a
// small error.
constexpr float kSpreadCost = 0.07f;

// The attributes of the mix that comes nearest to the colour, one for each cell of the
// pattern, darkest first, so that the threshold matrix spreads each evenly.
std::array<uint8_t, kPatternSize> mixFor(const Colour& c) {
    auto rgb = [](int a) {
        const auto& p = kAttributeRgb[size_t(a)];
        return Colour{float(p[0]), float(p[1]), float(p[2])};
    };
    const Looks looks = looksAmong(c);
    const Colour& lab = looks.lab;
    const auto& dot = looks.dot;
    const auto& order = looks.order;
    std::array<int, 3> bestColours{order[0], order[0], order[0]};
    std::array<int, 3> bestCells{kPatternSize, 0, 0};
    float bestCost =
        squaredDistance(lab, paletteLab()[size_t(order[0])]) + kSpreadCost * dot[size_t(order[0])];
    // The cost of the mix of those colours with those weights, once they are whole cells.
    auto consider = [&](std::array<int, 3> colours, std::array<double, 3> weights) {
        std::array<int, 3> cells{};
        int given = 0;
        for (int i = 0; i < 3; ++i) {
            cells[size_t(i)] = int(std::floor(weights[size_t(i)] * kPatternSize));
            given += cells[size_t(i)];
        }
        // The cells left go to the largest remainders.
        while (given < kPatternSize) {
            int most = 0;
            double remainder = -1;
            for (int i = 0; i < 3; ++i) {
                const double r = weights[size_t(i)] * kPatternSize - cells[size_t(i)];
                if (r > remainder) remainder = r, most = i;
            }
            ++cells[size_t(most)], ++given;
            weights[size_t(most)] = 0;  // once only
        }
        Colour mix{};
        float spread = 0;
        for (int i = 0; i < 3; ++i) {
            const Colour p = rgb(colours[size_t(i)]);
            const float share = float(cells[size_t(i)]) / kPatternSize;
            for (int k = 0; k < 3; ++k) mix[k] += p[k] * share;
            spread += share * dot[size_t(colours[size_t(i)])];
        }
        const float cost = squaredDistance(lab, oklab(mix)) + kSpreadCost * spread;
        if (cost < bestCost) bestCost = cost, bestColours = colours, bestCells = cells;
    };
    for (int i = 0; i < kNearest; ++i)
        for (int j = i + 1; j < kNearest; ++j) {
            const Colour a = rgb(order[size_t(i)]), b = rgb(order[size_t(j)]);
            // The point of the line between the two nearest to the colour.
            double along = 0, length = 0;
            for (int k = 0; k < 3; ++k)
                along += double(c[k] - a[k]) * (b[k] - a[k]),
                    length += double(b[k] - a[k]) * (b[k] - a[k]);
            const double t = std::clamp(along / length, 0.0, 1.0);
            consider({order[size_t(i)], order[size_t(j)], order[size_t(j)]}, {1 - t, t, 0});
            for (int l = j + 1; l < kNearest; ++l) {
                // The weights of three whose plane holds the point nearest to the colour.
                const Colour d = rgb(order[size_t(l)]);
                double m[2][2] = {}, v[2] = {};
                for (int k = 0; k < 3; ++k) {
                    const double e1 = b[k] - a[k], e2 = d[k] - a[k], q = c[k] - a[k];
                    m[0][0] += e1 * e1, m[0][1] += e1 * e2, m[1][1] += e2 * e2;
                    v[0] += e1 * q, v[1] += e2 * q;
                }
                const double det = m[0][0] * m[1][1] - m[0][1] * m[0][1];
                if (std::abs(det) < 1e-6) continue;
                const double u = (v[0] * m[1][1] - v[1] * m[0][1]) / det;
                const double w = (v[1] * m[0][0] - v[0] * m[0][1]) / det;
                if (u < 0 || w < 0 || u + w > 1) continue;  // outside: two of them do better
                consider({order[size_t(i)], order[size_t(j)], order[size_t(l)]}, {1 - u - w, u, w});
            }
        }

    // The colours by their light, each in as many cells as it has.
    std::array<int, 3> byLight{0, 1, 2};
    std::sort(byLight.begin(), byLight.end(), [&](int a, int b) {
        return luminance(kAttributeRgb[size_t(bestColours[size_t(a)])]) <
               luminance(kAttributeRgb[size_t(bestColours[size_t(b)])]);
    });
    std::array<uint8_t, kPatternSize> mix{};
    size_t at = 0;
    for (int i : byLight)
        for (int n = 0; n < bestCells[size_t(i)]; ++n) mix[at++] = uint8_t(bestColours[size_t(i)]);
    return mix;
}

// Below this local contrast a region counts as calm. The noise of a camera's sensor stays
// under it; edges and texture lie far above.
constexpr float kCalm = 12.0f;
// The most error that a pixel takes from its neighbours, in each channel: enough to mix any
// colour between two neighbouring levels of the palette, too little to call up a far colour.
constexpr float kErrorLimit = 48.0f;

std::vector<uint8_t> byRegion(const Picture& picture) {
    const int w = picture.width, h = picture.height;
    std::vector<uint8_t> out(static_cast<size_t>(w) * h, 0);
    const std::vector<Surroundings> around = surroundings(picture);
    std::vector<uint8_t> calm(out.size());
    // A calm region takes the mix of its mean colour, which the camera's noise does not
    // disturb. Each mix is found once for colours two steps apart, finer than the pattern's
    // cells can tell.
    std::unordered_map<uint32_t, std::array<uint8_t, kPatternSize>> mixes;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const size_t at = static_cast<size_t>(y) * w + x;
            if (around[at].contrast >= kCalm) continue;
            calm[at] = 1;
            Colour c;
            uint32_t key = 0;
            for (int k = 0; k < 3; ++k) {
                c[k] = std::min(255.0f, 2 * std::round(around[at].mean[k] / 2));
                key = key << 8 | uint32_t(c[k] / 2);
            }
            auto it = mixes.find(key);
            if (it == mixes.end()) it = mixes.emplace(key, mixFor(c)).first;
            out[at] = it->second[kBayer[size_t(y % kPatternSide)][size_t(x % kPatternSide)]];
        }
    diffuse(picture, false, kErrorLimit, &calm, out);
    return out;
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
    diffuse(picture, figure, INFINITY, nullptr, out);
    return out;
}

std::vector<uint8_t> toAttributes(const Picture& picture, bool dither, bool figure) {
    if (dither) return figure ? diffused(picture, true) : byRegion(picture);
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
