// The landscape after the atom bomb, made from the one before: the sky turns red, the ground
// burns, walls crack and break off along the skyline, fires burn and smoke rises. Every
// random choice comes from a hash of the position, so that the same picture gives the same
// file every time.
#include <algorithm>
#include <cmath>
#include <utility>

#include "convert.h"
#include "flood.h"
#include "noise.h"

namespace brazzel::convert {
namespace {

float random01(int x, int y, uint32_t seed) {
    return noise::unit<float>(noise::primeHash(x, y, seed));
}

float smoothstep(float a, float b, float v) {
    return noise::smooth(std::clamp((v - a) / (b - a), 0.0f, 1.0f));
}

// Value noise in 0..1 with features about one unit apart, and its sum over octaves.
float valueNoise(float x, float y, uint32_t seed) {
    return noise::value(x, y, [seed](int ix, int iy) { return random01(ix, iy, seed); });
}

float fractal(float x, float y, uint32_t seed) {
    float sum = 0, amplitude = 0.5f, total = 0;
    for (int octave = 0; octave < 4; ++octave) {
        sum += amplitude * valueNoise(x, y, seed + octave);
        total += amplitude;
        x *= 2;
        y *= 2;
        amplitude *= 0.5f;
    }
    return sum / total;
}

struct Colour {
    float r, g, b;
};

Colour mix(Colour a, Colour b, float t) {
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t};
}

float luminance(Colour c) {
    return 0.299f * c.r + 0.587f * c.g + 0.114f * c.b;
}

// Sky: blue, or bright and grey (clouds, haze).
bool looksLikeSky(Colour c) {
    const float mx = std::max({c.r, c.g, c.b}), mn = std::min({c.r, c.g, c.b});
    const bool blue = c.b > 0.25f && c.b >= c.r + 0.06f && c.b >= c.g - 0.02f;
    const bool pale = luminance(c) > 0.65f && mx - mn < 0.25f;
    return blue || pale;
}

float difference(Colour a, Colour b) {
    return std::abs(a.r - b.r) + std::abs(a.g - b.g) + std::abs(a.b - b.b);
}

// The picture averaged over 5 x 5 pixels, which smooths sensor noise and the dots of a
// dithered bitmap alike.
std::vector<Colour> blurred(const std::vector<Colour>& c, int w, int h) {
    constexpr int kRadius = 2;
    auto pass = [&](const std::vector<Colour>& in, int dx, int dy) {
        std::vector<Colour> out(in.size());
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                Colour sum{0, 0, 0};
                int n = 0;
                for (int k = -kRadius; k <= kRadius; ++k) {
                    const int sx = x + k * dx, sy = y + k * dy;
                    if (sx < 0 || sx >= w || sy < 0 || sy >= h) continue;
                    const Colour& p = in[static_cast<size_t>(sy) * w + sx];
                    sum = {sum.r + p.r, sum.g + p.g, sum.b + p.b};
                    ++n;
                }
                out[static_cast<size_t>(y) * w + x] = {sum.r / n, sum.g / n, sum.b / n};
            }
        return out;
    };
    return pass(pass(c, 1, 0), 0, 1);
}

// Pixels that are sky, judged on the blurred picture. It grows down from the top edge, row by row,
// through pixels that look like sky and are near the colour of the sky just above them, so that it
// stops at a white wall or a blue roof. Then everything that is not joined to the bottom edge
// through the rest (the sun, clouds, birds) is sky too, so that no hole stays in it.
std::vector<uint8_t> skyMask(const std::vector<Colour>& c, int w, int h) {
    constexpr float kNearSky = 0.3f;  // summed over red, green and blue
    const size_t n = static_cast<size_t>(w) * h;
    std::vector<uint8_t> sky(n, 0);
    auto at = [w](int x, int y) { return static_cast<size_t>(y) * w + x; };
    for (int y = 0; y < h; ++y) {
        // The sky's colour in the row above, and which pixels of this row may belong to it.
        Colour reference{0, 0, 0};
        int count = 0;
        if (y > 0)
            for (int x = 0; x < w; ++x)
                if (sky[at(x, y - 1)]) {
                    const Colour& p = c[at(x, y - 1)];
                    reference = {reference.r + p.r, reference.g + p.g, reference.b + p.b};
                    ++count;
                }
        if (y > 0 && count == 0) break;
        if (count) reference = {reference.r / count, reference.g / count, reference.b / count};
        std::vector<uint8_t> candidate(static_cast<size_t>(w));
        for (int x = 0; x < w; ++x) {
            const Colour& p = c[at(x, y)];
            candidate[static_cast<size_t>(x)] =
                looksLikeSky(p) && (y == 0 || difference(p, reference) < kNearSky);
        }
        // Candidates below the sky, and those joined to them along the row.
        for (int x = 0; x < w; ++x)
            sky[at(x, y)] = candidate[static_cast<size_t>(x)] && (y == 0 || sky[at(x, y - 1)]);
        for (int x = 1; x < w; ++x)
            if (candidate[static_cast<size_t>(x)] && sky[at(x - 1, y)]) sky[at(x, y)] = 1;
        for (int x = w - 2; x >= 0; --x)
            if (candidate[static_cast<size_t>(x)] && sky[at(x + 1, y)]) sky[at(x, y)] = 1;
    }
    if (std::count(sky.begin(), sky.begin() + w, 1) < w / 20) return std::vector<uint8_t>(n, 0);

    // The ground: everything joined to the bottom edge without crossing the sky.
    const std::vector<uint8_t> ground =
        flood(w, h, bottomRow(w, h), [&sky](size_t i) { return !sky[i]; });
    for (size_t i = 0; i < n; ++i) sky[i] = !ground[i];
    return sky;
}

constexpr Colour kCharcoal{0.05f, 0.035f, 0.03f};
constexpr Colour kSmoke{0.13f, 0.1f, 0.09f};

// Darker and redder, with its light and shade kept so that the shapes still read; grass
// and trees (green all around) are burnt to charcoal.
Colour burntGround(Colour c, Colour around) {
    const float l = luminance(c);
    Colour out =
        mix({c.r * 0.45f, c.g * 0.4f, c.b * 0.4f}, {l * 0.9f + 0.03f, l * 0.5f, l * 0.33f}, 0.6f);
    const bool green = around.g > around.r + 0.04f && around.g > around.b + 0.04f;
    if (green) out = mix(out, {0.03f + 0.5f * l, 0.02f + 0.28f * l, 0.01f + 0.16f * l}, 0.75f);
    return {out.r * 0.85f, out.g * 0.8f, out.b * 0.8f};
}

Colour redSky(Colour original, float t, float smoke) {
    // Dark red at the top, glowing orange at the horizon; clouds light up, smoke drifts.
    Colour base = t < 0.55f ? mix({0.28f, 0.02f, 0.02f}, {0.72f, 0.06f, 0.02f}, t / 0.55f)
                            : mix({0.72f, 0.06f, 0.02f}, {1.0f, 0.45f, 0.08f}, (t - 0.55f) / 0.45f);
    const float glow = 0.7f + 0.5f * luminance(original);
    base = {std::min(1.0f, base.r * glow), base.g * glow, base.b * glow};
    return mix(base, kSmoke, smoke * 0.75f);
}

struct Flame {
    int x, base, width, height;
};

void drawFlame(std::vector<Colour>& c, int w, int h, const Flame& f, uint32_t seed) {
    for (int y = f.base - f.height; y <= f.base; ++y) {
        if (y < 0 || y >= h) continue;
        const float up = float(f.base - y) / f.height;  // 0 at the base, 1 at the tip
        const float flicker = 0.75f + 0.5f * valueNoise(y * 0.35f, f.x * 0.1f, seed);
        const float half = f.width * 0.5f * std::pow(1 - up, 0.6f) * flicker;
        for (int x = f.x - f.width; x <= f.x + f.width; ++x) {
            if (x < 0 || x >= w || half <= 0) continue;
            const float across = std::abs(x - f.x) / half;
            if (across > 1) continue;
            const float heat = (1 - across) * (1 - 0.6f * up);
            const Colour colour = heat > 0.55f  ? Colour{1.0f, 0.95f, 0.35f}
                                  : heat > 0.3f ? Colour{1.0f, 0.5f, 0.05f}
                                                : Colour{0.85f, 0.1f, 0.02f};
            c[static_cast<size_t>(y) * w + x] = colour;
        }
    }
}

// A dark column of smoke that widens and drifts as it rises from (x, base) to the top.
void drawSmoke(std::vector<Colour>& c, int w, int x0, int base, uint32_t seed) {
    for (int y = base; y >= 0; --y) {
        const float rise = float(base - y);
        const float centre = x0 + rise * 0.18f + 3 * std::sin(rise * 0.08f);
        const float half = 3 + rise * 0.22f;
        const float fade = std::clamp(1 - rise / (base + 40.0f), 0.0f, 1.0f);
        for (int x = static_cast<int>(centre - half); x <= static_cast<int>(centre + half); ++x) {
            if (x < 0 || x >= w) continue;
            const float across = std::abs(x - centre) / half;
            const float puff = fractal(x * 0.07f, y * 0.07f + rise * 0.02f, seed);
            const float density = (1 - across * across) * fade * smoothstep(0.3f, 0.7f, puff);
            Colour& p = c[static_cast<size_t>(y) * w + x];
            p = mix(p, kSmoke, std::clamp(density * 0.85f, 0.0f, 1.0f));
        }
    }
}

}  // namespace

Picture destroyLandscape(const Picture& before) {
    const int w = before.width, h = before.height;
    std::vector<Colour> c(before.pixels.size());
    for (size_t i = 0; i < c.size(); ++i) {
        const Rgba& p = before.pixels[i];  // a transparent part counts as black
        c[i] = {p.r / 255 * p.a, p.g / 255 * p.a, p.b / 255 * p.a};
    }
    const std::vector<Colour> soft = blurred(c, w, h);
    std::vector<uint8_t> sky = skyMask(soft, w, h);
    auto isSky = [&](int x, int y) { return sky[static_cast<size_t>(y) * w + x] != 0; };

    // The skyline: the first row below the sky in each column, or -1 where the sky does not
    // reach down. Roofs and walls there get bites knocked out of them.
    std::vector<int> skyline(static_cast<size_t>(w), -1);
    for (int x = 0; x < w; ++x) {
        if (!isSky(x, 0)) continue;
        int y = 0;
        while (y < h && isSky(x, y)) ++y;
        if (y < h) skyline[static_cast<size_t>(x)] = y;
    }
    for (int x = 0; x < w; ++x) {
        const int top = skyline[static_cast<size_t>(x)];
        if (top < 0 || top > h * 4 / 5) continue;
        const float damage = smoothstep(0.5f, 0.75f, fractal(x / 30.0f, 0.5f, 11));
        const int bite = static_cast<int>(damage * (8 + 10 * random01(x / 3, 0, 12)));
        for (int y = top; y < std::min(h, top + bite); ++y) sky[static_cast<size_t>(y) * w + x] = 1;
        if (bite > 0) skyline[static_cast<size_t>(x)] = top + bite;
    }
    int horizon = 0;  // the lowest sky row, where the glow is brightest
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            if (isSky(x, y)) horizon = std::max(horizon, y);
    horizon = std::max(horizon, h / 3);

    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            Colour& p = c[static_cast<size_t>(y) * w + x];
            if (isSky(x, y)) {
                const float smoke = smoothstep(0.5f, 0.72f, fractal(x / 70.0f, y / 20.0f, 21));
                p = redSky(p, float(y) / horizon, smoke);
                continue;
            }
            // Half the blurred colour, so that the dots of a dithered bitmap burn as the
            // colour they stand for.
            p = burntGround(mix(p, soft[static_cast<size_t>(y) * w + x], 0.5f),
                            soft[static_cast<size_t>(y) * w + x]);
            // Fires behind the skyline light the ground near it.
            const int top = skyline[static_cast<size_t>(x)];
            if (top >= 0 && y >= top && y < top + 40) {
                const float light = 0.22f * (1 - float(y - top) / 40);
                p = {std::min(1.0f, p.r + light), p.g + light * 0.2f, p.b};
            }
            const float scorch = smoothstep(0.58f, 0.72f, fractal(x / 40.0f, y / 26.0f, 31));
            p = mix(p, kCharcoal, scorch * 0.85f);
            if (scorch > 0.3f && random01(x, y, 32) < 0.012f)
                p = random01(x, y, 33) < 0.5f ? Colour{1.0f, 0.55f, 0.1f}
                                              : Colour{1.0f, 0.9f, 0.2f};
        }
    }

    // Cracks: jagged dark lines running down walls from the skyline, and across the ground.
    for (int k = 0; k < 14; ++k) {
        float x = random01(k, 0, 41) * w;
        const int top = skyline[static_cast<size_t>(std::clamp(static_cast<int>(x), 0, w - 1))];
        const bool wall = k % 2 == 0 && top >= 0;
        float y = wall ? top + 1.0f : h * (0.5f + 0.5f * random01(k, 1, 41));
        float angle = wall ? 1.57f : random01(k, 2, 41) * 6.2832f;
        const int length = 15 + static_cast<int>(random01(k, 3, 41) * 35);
        for (int s = 0; s < length; ++s) {
            if (s % 5 == 0) {
                // A sharp turn every few pixels, back towards the crack's own direction.
                const float base = wall ? 1.57f : random01(k, 2, 41) * 6.2832f;
                angle = base + (random01(k, s, 42) - 0.5f) * 1.8f;
            }
            const int ix = static_cast<int>(x), iy = static_cast<int>(y);
            if (ix < 0 || ix >= w || iy < 0 || iy >= h || isSky(ix, iy)) break;
            c[static_cast<size_t>(iy) * w + ix] = kCharcoal;
            if (s < length / 2 && ix + 1 < w && !isSky(ix + 1, iy))
                c[static_cast<size_t>(iy) * w + ix + 1] = kCharcoal;
            x += std::cos(angle);
            y += std::sin(angle);
        }
    }

    // Fires along the skyline (or on the ground when there is no sky), each with its smoke.
    std::vector<Flame> flames;
    const int count = 4 + w / 120;
    for (int k = 0; k < count; ++k) {
        const int x = static_cast<int>((k + 0.2f + 0.6f * random01(k, 0, 51)) * w / count);
        const int top = skyline[static_cast<size_t>(std::clamp(x, 0, w - 1))];
        const int base = top >= 0
                             ? std::min(h - 1, top + 2 + static_cast<int>(random01(k, 1, 51) * 8))
                             : static_cast<int>(h * (0.55f + 0.4f * random01(k, 1, 51)));
        const int height = (16 + static_cast<int>(random01(k, 2, 51) * 22)) * h / 290;
        const int width = 9 + static_cast<int>(random01(k, 3, 51) * 9);
        flames.push_back({x, base, width, height});
    }
    for (size_t k = 0; k < flames.size(); ++k)
        drawSmoke(c, w, flames[k].x, flames[k].base - flames[k].height / 2, 61 + uint32_t(k));
    for (size_t k = 0; k < flames.size(); ++k) drawFlame(c, w, h, flames[k], 71 + uint32_t(k));

    Picture out(w, h);
    for (size_t i = 0; i < c.size(); ++i)
        out.pixels[i] = {std::clamp(c[i].r, 0.0f, 1.0f) * 255, std::clamp(c[i].g, 0.0f, 1.0f) * 255,
                         std::clamp(c[i].b, 0.0f, 1.0f) * 255, 1};
    return out;
}

}  // namespace brazzel::convert
