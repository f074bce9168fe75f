#include "convert.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <exception>
#include <filesystem>
#include <fstream>
#include <new>
#include <ostream>
#include <random>
#include <string_view>
#include <utility>

#include "bmpwriter.h"

#define STB_IMAGE_IMPLEMENTATION
#define STB_IMAGE_STATIC
#define STBI_NO_STDIO
#define STBI_ONLY_PNG
#define STBI_ONLY_JPEG
#define STBI_ONLY_GIF
#define STBI_ONLY_BMP
#include <stb_image.h>

namespace brazzel::convert {
namespace {

// ---------------------------------------------------------------------------------------
// Decoding

uint32_t bigOrLittle(const uint8_t* p, int bytes, bool big) {
    uint32_t v = 0;
    for (int i = 0; i < bytes; ++i)
        v |= uint32_t(p[big ? i : bytes - 1 - i]) << 8 * (bytes - 1 - i);
    return v;
}

// The kind of picture, from the first bytes of its file; null when it is none of the four.
const char* formatOf(const std::string& bytes) {
    auto starts = [&](std::string_view magic) {
        return bytes.compare(0, magic.size(), magic) == 0;
    };
    if (starts("\x89PNG\r\n\x1a\n")) return "PNG";
    if (starts("\xFF\xD8\xFF")) return "JPEG";
    if (starts("GIF87a") || starts("GIF89a")) return "GIF";
    if (starts("BM")) return "BMP";
    return nullptr;
}

// The orientation tag (1..8) of a JPEG's Exif block; 1, upright, when there is none. Phones
// store a portrait photo sideways and say so here.
int jpegOrientation(const std::string& bytes) {
    const auto* d = reinterpret_cast<const uint8_t*>(bytes.data());
    const size_t n = bytes.size();
    if (n < 4 || d[0] != 0xFF || d[1] != 0xD8) return 1;
    size_t at = 2;
    while (at + 4 <= n && d[at] == 0xFF) {
        const uint8_t marker = d[at + 1];
        const size_t length = bigOrLittle(d + at + 2, 2, true);
        if (marker == 0xDA || length < 2 || at + 2 + length > n) break;  // image data begins
        const uint8_t* seg = d + at + 4;
        const size_t segLength = length - 2;
        if (marker == 0xE1 && segLength >= 14 && std::memcmp(seg, "Exif\0\0", 6) == 0) {
            const uint8_t* tiff = seg + 6;
            const size_t tiffLength = segLength - 6;
            const bool big = tiff[0] == 'M';
            if ((tiff[0] != 'M' && tiff[0] != 'I') || tiff[1] != tiff[0]) return 1;
            const size_t ifd = bigOrLittle(tiff + 4, 4, big);
            if (ifd + 2 > tiffLength) return 1;
            const size_t entries = bigOrLittle(tiff + ifd, 2, big);
            for (size_t e = 0; e < entries; ++e) {
                const size_t entry = ifd + 2 + 12 * e;
                if (entry + 12 > tiffLength) break;
                if (bigOrLittle(tiff + entry, 2, big) != 0x0112) continue;
                const uint32_t value = bigOrLittle(tiff + entry + 8, 2, big);
                return value >= 1 && value <= 8 ? static_cast<int>(value) : 1;
            }
            return 1;
        }
        at += 2 + length;
    }
    return 1;
}

// Turns a picture stored with the given Exif orientation upright.
Decoded upright(Decoded in, int orientation) {
    if (orientation <= 1) return in;
    const int w = in.width, h = in.height;
    const bool turned = orientation >= 5;
    Decoded out;
    out.width = turned ? h : w;
    out.height = turned ? w : h;
    out.rgba.resize(in.rgba.size());
    for (int y = 0; y < out.height; ++y) {
        for (int x = 0; x < out.width; ++x) {
            int sx = x, sy = y;
            switch (orientation) {
                case 2:
                    sx = w - 1 - x;
                    break;
                case 3:
                    sx = w - 1 - x, sy = h - 1 - y;
                    break;
                case 4:
                    sy = h - 1 - y;
                    break;
                case 5:
                    sx = y, sy = x;
                    break;
                case 6:
                    sx = y, sy = h - 1 - x;
                    break;
                case 7:
                    sx = w - 1 - y, sy = h - 1 - x;
                    break;
                case 8:
                    sx = w - 1 - y, sy = x;
                    break;
            }
            std::memcpy(&out.rgba[(static_cast<size_t>(y) * out.width + x) * 4],
                        &in.rgba[(static_cast<size_t>(sy) * w + sx) * 4], 4);
        }
    }
    return out;
}

// ---------------------------------------------------------------------------------------
// Scaling: averaging in linear light with colours weighted by their coverage, so that a
// shrunk picture keeps its brightness and transparent pixels lend no colour to their
// neighbours.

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

// ---------------------------------------------------------------------------------------
// The palette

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

// ---------------------------------------------------------------------------------------
// The destroyed landscape. Every random choice comes from a hash of the position, so that
// the same picture gives the same file every time.

uint32_t hash(int x, int y, uint32_t seed) {
    uint32_t h = uint32_t(x) * 374761393u + uint32_t(y) * 668265263u + seed * 2246822519u;
    h = (h ^ (h >> 13)) * 1274126177u;
    return h ^ (h >> 16);
}

float random01(int x, int y, uint32_t seed) {
    return float(hash(x, y, seed) & 0xFFFFFF) / 16777216.0f;
}

float smooth(float t) {
    return t * t * (3 - 2 * t);
}

float smoothstep(float a, float b, float v) {
    return smooth(std::clamp((v - a) / (b - a), 0.0f, 1.0f));
}

// Value noise in 0..1 with features about one unit apart, and its sum over octaves.
float noise(float x, float y, uint32_t seed) {
    const int ix = static_cast<int>(std::floor(x)), iy = static_cast<int>(std::floor(y));
    const float fx = smooth(x - ix), fy = smooth(y - iy);
    const float top = random01(ix, iy, seed) * (1 - fx) + random01(ix + 1, iy, seed) * fx;
    const float bottom =
        random01(ix, iy + 1, seed) * (1 - fx) + random01(ix + 1, iy + 1, seed) * fx;
    return top * (1 - fy) + bottom * fy;
}

float fractal(float x, float y, uint32_t seed) {
    float sum = 0, amplitude = 0.5f, total = 0;
    for (int octave = 0; octave < 4; ++octave) {
        sum += amplitude * noise(x, y, seed + octave);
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
    std::vector<uint8_t> ground(n, 0);
    std::vector<size_t> stack;
    for (int x = 0; x < w; ++x)
        if (!sky[at(x, h - 1)]) ground[at(x, h - 1)] = 1, stack.push_back(at(x, h - 1));
    while (!stack.empty()) {
        const size_t i = stack.back();
        stack.pop_back();
        const int x = static_cast<int>(i % w), y = static_cast<int>(i / w);
        const std::pair<int, int> next[4] = {{x - 1, y}, {x + 1, y}, {x, y - 1}, {x, y + 1}};
        for (auto [nx, ny] : next) {
            if (nx < 0 || nx >= w || ny < 0 || ny >= h) continue;
            const size_t j = at(nx, ny);
            if (ground[j] || sky[j]) continue;
            ground[j] = 1;
            stack.push_back(j);
        }
    }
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
        const float flicker = 0.75f + 0.5f * noise(y * 0.35f, f.x * 0.1f, seed);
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

// ---------------------------------------------------------------------------------------

bool decode(const std::string& bytes, Decoded& out, std::string& error) {
    const auto* data = reinterpret_cast<const stbi_uc*>(bytes.data());
    const int length = static_cast<int>(std::min<size_t>(bytes.size(), kMaxFileBytes));
    const char* format = formatOf(bytes);
    if (!format) {
        error = "not a PNG, JPEG, GIF or BMP picture";
        return false;
    }
    auto damaged = [&] {
        error = std::string("a damaged ") + format + " picture that cannot be read";
        if (const char* why = stbi_failure_reason()) error += std::string(" (") + why + ")";
        return false;
    };
    auto tooLarge = [&](int64_t w, int64_t h) {
        error = "the picture is " + std::to_string(w) + " x " + std::to_string(h) +
                " pixels, too large to convert";
        return false;
    };
    int w = 0, h = 0, channels = 0;
    if (!stbi_info_from_memory(data, length, &w, &h, &channels)) {
        // The decoder refuses a picture far beyond its means without saying so; a PNG says
        // its size in its first chunk.
        if (bytes.size() >= 24 && std::string_view(format) == "PNG" &&
            bytes.compare(12, 4, "IHDR") == 0) {
            const auto* ihdr = reinterpret_cast<const uint8_t*>(bytes.data()) + 16;
            const int64_t pw = bigOrLittle(ihdr, 4, true), ph = bigOrLittle(ihdr + 4, 4, true);
            if (pw > kMaxSide || ph > kMaxSide || pw * ph > kMaxPixels) return tooLarge(pw, ph);
        }
        return damaged();
    }
    if (w <= 0 || h <= 0 || w > kMaxSide || h > kMaxSide || int64_t(w) * h > kMaxPixels)
        return tooLarge(w, h);
    stbi_uc* pixels = stbi_load_from_memory(data, length, &w, &h, &channels, 4);
    if (!pixels) return damaged();
    Decoded d;
    d.width = w;
    d.height = h;
    d.rgba.assign(pixels, pixels + static_cast<size_t>(w) * h * 4);
    stbi_image_free(pixels);
    out = upright(std::move(d), jpegOrientation(bytes));
    return true;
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

std::string convertToBitmap(const Decoded& in, Mode mode, bool dither) {
    Picture picture;
    switch (mode) {
        case Mode::Figure:
            picture = fitFigure(in);
            break;
        case Mode::Landscape:
            picture = coverLandscape(in);
            break;
        case Mode::Destroyed:
            picture = destroyLandscape(coverLandscape(in));
            break;
    }
    const auto attributes = toAttributes(picture, dither, mode == Mode::Figure);
    return bmp16(picture.width, picture.height, attributes);
}

// ---------------------------------------------------------------------------------------
// The program

namespace {

constexpr char kProgram[] = "brazzel-convert";

constexpr char kHelp[] =
    "usage: brazzel-convert --figure|--landscape|--destroyed [--no-dither] [--force]\n"
    "                       INPUT OUTPUT.bmp\n"
    "\n"
    "Turns a picture (PNG, JPEG, GIF or BMP) into a 16-colour bitmap that brazzel shows.\n"
    "\n"
    "  --figure      a figure to shoot at, 50 x 70 pixels. The whole picture is fitted in\n"
    "                and centred; the rest is black. Black is the see-through colour of a\n"
    "                figure: transparent parts of the picture become black, and black parts\n"
    "                become the nearest other colour, so that they stay visible.\n"
    "  --landscape   a landscape, 630 x 290 pixels. The picture is scaled to cover it and\n"
    "                its middle is cut out.\n"
    "  --destroyed   the same landscape after the atom bomb: burnt, broken and dark under a\n"
    "                red sky. Give it the landscape's picture, or the bitmap that\n"
    "                --landscape made of it.\n"
    "  --no-dither   every pixel takes the nearest of the sixteen colours, with no mixing of\n"
    "                neighbouring pixels: flat areas, for drawings and pixel art. Without it\n"
    "                the colours between are mixed from dots, which suits photos.\n"
    "  --force       replace OUTPUT if it exists.\n"
    "  --help        show this text.\n"
    "\n"
    "The game takes DOS file names: up to 8 letters or digits, then .bmp. Put the files in\n"
    "the game's directory and install them in the game through OPTIONEN, 4 (FIGUR,\n"
    "LANDSCHAFT INSTALLIEREN), typing the name without .bmp.\n"
    "\n"
    "Examples:\n"
    "  brazzel-convert --figure foto.jpg tank.bmp\n"
    "      then install TANK through OPTIONEN, 4, 1 (FIGUR).\n"
    "  brazzel-convert --landscape strand.png strand.bmp\n"
    "  brazzel-convert --destroyed strand.png strandx.bmp\n"
    "      then install STRAND (before) and STRANDX (after) through OPTIONEN, 4,\n"
    "      2 (LANDSCHAFT). It asks for five target positions in the picture: X is a\n"
    "      figure's left edge (0 to 580), Y its bottom row (69 to 289).\n"
    "  brazzel-convert --figure --no-dither pixelart.gif robot.bmp\n"
    "\n"
    "Exit status: 0 when the bitmap was written, 1 on an error.\n";

// The one line of an error; the caller returns 1.
int fail(std::ostream& err, const std::string& message) {
    err << kProgram << ": " << message << "\n";
    return 1;
}

int usage(std::ostream& err, const std::string& message) {
    return fail(err, message + " (see brazzel-convert --help)");
}

std::string reason() {
    return errno ? std::strerror(errno) : "unknown error";
}

// Whether the installation screen can take the name: 8 letters or digits and .bmp.
bool gameName(const std::filesystem::path& path) {
    std::string ext = path.extension().string();
    for (char& ch : ext) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
    const std::string stem = path.stem().string();
    if (ext != ".bmp" || stem.empty() || stem.size() > 8) return false;
    return std::all_of(stem.begin(), stem.end(),
                       [](char ch) { return std::isalnum(static_cast<unsigned char>(ch)); });
}

std::string upper(std::string s) {
    for (char& ch : s) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
    return s;
}

int convertFile(const std::filesystem::path& input, const std::filesystem::path& output, Mode mode,
                bool dither, bool force, std::ostream& out, std::ostream& err) {
    namespace fs = std::filesystem;
    std::error_code ec;
    const fs::file_status target = fs::symlink_status(output, ec);
    if (fs::is_directory(target)) return fail(err, output.string() + " is a directory");
    if (fs::exists(target) && !force)
        return fail(err, output.string() + " exists already; add --force to replace it");

    const fs::file_status source = fs::status(input, ec);
    if (!fs::exists(source)) return fail(err, input.string() + ": no such file");
    if (fs::is_directory(source)) return fail(err, input.string() + " is a directory");
    std::ifstream file(input, std::ios::binary);
    if (!file) return fail(err, input.string() + ": cannot be read: " + reason());
    const auto size = fs::file_size(input, ec);
    if (!ec && size > static_cast<uintmax_t>(kMaxFileBytes))
        return fail(err, input.string() + ": too large a file to be a picture to convert");
    std::string bytes((std::istreambuf_iterator<char>(file)), {});
    if (file.bad()) return fail(err, input.string() + ": cannot be read: " + reason());

    Decoded decoded;
    std::string why;
    if (!decode(bytes, decoded, why)) return fail(err, input.string() + ": " + why);
    bytes.clear();
    const std::string bitmap = convertToBitmap(decoded, mode, dither);

    // Written beside the target and renamed over it, so that a failed write never leaves half
    // a bitmap, nor destroys the file that --force was to replace.
    std::random_device random;
    fs::path part = output;
    part += ".part" + std::to_string(random() % 1000000);
    if (!writeFileBytes(part.string(), bitmap)) {
        const std::string cause = reason();
        fs::remove(part, ec);
        return fail(err, "cannot write " + output.string() + ": " + cause);
    }
    fs::rename(part, output, ec);
    if (ec) {
        fs::remove(part, ec);
        return fail(err, "cannot write " + output.string() + ": " + ec.message());
    }

    const std::string name = upper(output.stem().string());
    const char* what = mode == Mode::Figure ? "a figure of 50 x 70 pixels; install it as "
                       : mode == Mode::Landscape
                           ? "a landscape of 630 x 290 pixels; install it as the picture before "
                             "the explosion, "
                           : "a destroyed landscape of 630 x 290 pixels; install it as the "
                             "picture after the explosion, ";
    out << "wrote " << output.string() << ", " << what << name << ", through OPTIONEN, 4, "
        << (mode == Mode::Figure ? "1" : "2") << "\n";
    if (!gameName(output))
        err << kProgram << ": note: the game installs only names of up to 8 letters or digits "
            << "with .bmp, so rename " << output.filename().string() << " before installing it\n";
    return 0;
}

}  // namespace

int run(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
    std::vector<std::string> files;
    int modes = 0;
    Mode mode = Mode::Figure;
    bool dither = true, force = false, optionsEnd = false;
    for (const std::string& a : args) {
        if (optionsEnd || a.empty() || a[0] != '-' || a == "-") {
            files.push_back(a);
        } else if (a == "--") {
            optionsEnd = true;
        } else if (a == "--help" || a == "-h") {
            out << kHelp;
            return 0;
        } else if (a == "--figure" || a == "--landscape" || a == "--destroyed") {
            ++modes;
            mode = a == "--figure"      ? Mode::Figure
                   : a == "--landscape" ? Mode::Landscape
                                        : Mode::Destroyed;
        } else if (a == "--no-dither") {
            dither = false;
        } else if (a == "--force") {
            force = true;
        } else {
            return usage(err, "unknown option " + a);
        }
    }
    if (modes == 0) return usage(err, "say what to make: --figure, --landscape or --destroyed");
    if (modes > 1) return usage(err, "give only one of --figure, --landscape and --destroyed");
    if (files.size() != 2)
        return usage(err, files.size() < 2 ? "name the input picture and the output bitmap"
                                           : "too many file names");
    try {
        return convertFile(files[0], files[1], mode, dither, force, out, err);
    } catch (const std::bad_alloc&) {
        return fail(err, files[0] + ": not enough memory to convert it");
    } catch (const std::exception& e) {
        return fail(err, e.what());
    }
}

}  // namespace brazzel::convert
