#pragma once
// Pictures made by code for the tests of brazzel-convert, as the files a player would give
// it, and a run of the program with its output caught.
#include <stb_image_write.h>

#include <cstdio>
// After <cstdio>: it uses FILE and size_t without including them.
#include <jpeglib.h>
#include <png.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "convert.h"
#include "noise.h"
#include "program/palette.h"

namespace brazzel::test {

using convert::Decoded;

struct Rgb {
    float r, g, b;
};

inline Rgb mixed(Rgb a, Rgb b, float t) {
    t = std::clamp(t, 0.0f, 1.0f);
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t};
}

inline Decoded filled(int w, int h, std::array<uint8_t, 4> rgba) {
    Decoded d{w, h, {}};
    for (int i = 0; i < w * h; ++i) d.rgba.insert(d.rgba.end(), rgba.begin(), rgba.end());
    return d;
}

inline void put(Decoded& d, int x, int y, std::array<uint8_t, 4> rgba) {
    std::copy(rgba.begin(), rgba.end(), d.rgba.begin() + (size_t(y) * d.width + x) * 4);
}

inline Decoded paletteColour(int attribute, int w, int h) {
    const auto& c = kAttributeRgb[size_t(attribute)];
    return filled(w, h, {c[0], c[1], c[2], 255});
}

// A village under a blue sky, as a camera would see it: soft gradients, clouds, a sun,
// hills, two houses and a tree, and sensor noise over all of it.
inline Decoded photoLandscape(int w, int h) {
    std::mt19937 random(7);
    std::normal_distribution<float> grain(0, 7);
    Decoded d{w, h, std::vector<uint8_t>(size_t(w) * h * 4)};
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            const float u = float(x) / w, v = float(y) / h;
            Rgb c = mixed({50, 110, 210}, {180, 210, 240}, v / 0.5f);
            const float cloud =
                std::exp(-std::pow((u - 0.3f) / 0.12f, 2) - std::pow((v - 0.15f) / 0.05f, 2)) +
                std::exp(-std::pow((u - 0.6f) / 0.09f, 2) - std::pow((v - 0.22f) / 0.04f, 2));
            c = mixed(c, {245, 245, 245}, cloud * 1.3f);
            const float sun = std::hypot((u - 0.82f) * w, (v - 0.14f) * h) / (0.045f * w);
            if (sun < 1) c = {255, 240, 150};
            if (v > 0.47f + 0.05f * std::sin(u * 9 + 1))
                c = mixed({95, 140, 125}, {80, 120, 100}, v);
            if (v > 0.62f + 0.03f * std::sin(u * 5)) {
                c = mixed({70, 160, 55}, {30, 95, 30}, (v - 0.6f) / 0.4f);
                c.g += 12 * std::sin(u * 180 + v * 40);
            }
            const float path = std::abs(u - (0.5f - 0.22f * (1 - v) * 0.0f) - (v - 0.7f) * 0.3f);
            if (v > 0.7f && path < 0.015f + (v - 0.7f) * 0.12f) c = {175, 150, 110};
            // A house with a red roof and a taller white one.
            if (u > 0.18f && u < 0.34f && v > 0.5f && v < 0.74f) c = {225, 200, 160};
            if (v <= 0.5f && v > 0.5f - 0.14f * (1 - std::abs(u - 0.26f) / 0.09f) && u > 0.17f &&
                u < 0.35f)
                c = {175, 45, 35};
            if (u > 0.55f && u < 0.67f && v > 0.4f && v < 0.72f) c = {235, 235, 228};
            if (u > 0.545f && u < 0.675f && v > 0.34f && v <= 0.4f) c = {80, 90, 115};
            for (float wx : {0.21f, 0.29f, 0.58f, 0.63f})
                for (float wy : {0.55f, 0.46f})
                    if (std::abs(u - wx) < 0.017f && std::abs(v - wy) < 0.03f &&
                        (wx < 0.5f ? wy > 0.5f : true))
                        c = {40, 55, 85};
            if (std::abs(u - 0.26f) < 0.016f && v > 0.64f && v < 0.74f) c = {105, 65, 40};
            // A tree.
            if (std::hypot((u - 0.45f) * w, (v - 0.52f) * h) < 0.07f * w)
                c = {35.0f + 20 * std::sin(x * 0.9f), 95.0f + 25 * std::sin(y * 1.3f + x), 35};
            if (std::abs(u - 0.45f) < 0.008f && v > 0.6f && v < 0.72f) c = {90, 60, 35};
            uint8_t* p = &d.rgba[(size_t(y) * w + x) * 4];
            p[0] = uint8_t(std::clamp(c.r + grain(random), 0.0f, 255.0f));
            p[1] = uint8_t(std::clamp(c.g + grain(random), 0.0f, 255.0f));
            p[2] = uint8_t(std::clamp(c.b + grain(random), 0.0f, 255.0f));
            p[3] = 255;
        }
    }
    return d;
}

inline void setPixel(Decoded& d, int x, int y, Rgb c, std::normal_distribution<float>& grain,
                     std::mt19937& random) {
    uint8_t* p = &d.rgba[(size_t(y) * d.width + x) * 4];
    p[0] = uint8_t(std::clamp(c.r + grain(random), 0.0f, 255.0f));
    p[1] = uint8_t(std::clamp(c.g + grain(random), 0.0f, 255.0f));
    p[2] = uint8_t(std::clamp(c.b + grain(random), 0.0f, 255.0f));
    p[3] = 255;
}

// Soft value noise in [0, 1) over a few octaves, for clouds.
inline float cloudNoise(float x, float y, uint32_t seed) {
    float sum = 0, amplitude = 0.5f, total = 0;
    for (int octave = 0; octave < 5; ++octave) {
        sum += amplitude * noise::value(x, y, [&](int ix, int iy) {
                   return noise::unit<float>(noise::primeHash(ix, iy, seed + uint32_t(octave)));
               });
        total += amplitude;
        x *= 2, y *= 2, amplitude *= 0.5f;
    }
    return sum / total;
}

// A pale summer sky over hills, as a camera sees it: a smooth gradient from light blue at the
// top to a pinkish haze at the horizon, three ranges of hills, paler with the distance, and a
// little sensor noise.
inline Decoded skyOverHills(int w, int h) {
    std::mt19937 random(11);
    std::normal_distribution<float> grain(0, 2.5f);
    Decoded d{w, h, std::vector<uint8_t>(size_t(w) * h * 4)};
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const float u = float(x) / w, v = float(y) / h;
            Rgb c = mixed({120, 170, 225}, {235, 215, 215}, v / 0.6f);
            const Rgb ranges[3] = {{150, 170, 185}, {95, 135, 100}, {55, 100, 45}};
            const float tops[3] = {0.48f + 0.05f * std::sin(u * 7 + 2),
                                   0.6f + 0.07f * std::sin(u * 5) + 0.02f * std::sin(u * 23),
                                   0.75f + 0.06f * std::sin(u * 3 + 1)};
            for (int k = 0; k < 3; ++k)
                if (v > tops[k])
                    c = mixed(ranges[k],
                              {ranges[k].r * 0.7f, ranges[k].g * 0.7f, ranges[k].b * 0.7f},
                              (v - tops[k]) * 3);
            setPixel(d, x, y, c, grain, random);
        }
    return d;
}

// A dark, cloudy evening sky over a black land: grey-blue clouds of soft noise, with little
// light between them, and a band of faint light at the horizon.
inline Decoded darkCloudySky(int w, int h) {
    std::mt19937 random(13);
    std::normal_distribution<float> grain(0, 2.5f);
    Decoded d{w, h, std::vector<uint8_t>(size_t(w) * h * 4)};
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const float u = float(x) / w, v = float(y) / h;
            const float cloud = cloudNoise(u * 6, v * 10, 5);
            Rgb c = mixed({30, 34, 48}, {78, 82, 98}, (cloud - 0.3f) * 2.5f);
            c = mixed(c, {120, 100, 95}, (v - 0.55f) * 5 * (1 - cloud));
            if (v > 0.78f + 0.03f * std::sin(u * 13) + 0.02f * std::sin(u * 41))
                c = mixed({28, 30, 26}, {12, 14, 12}, (v - 0.78f) * 4);
            setPixel(d, x, y, c, grain, random);
        }
    return d;
}

// A cartoon character cut out on a transparent background, with black outlines and black
// eyes, its edges smoothed by partial coverage.
inline Decoded cutOutFigure(int w, int h) {
    struct Shape {
        std::function<bool(float, float)> inside;
        Rgb colour;
    };
    const float cx = w / 2.0f;
    auto circle = [](float x0, float y0, float r) {
        return [=](float x, float y) { return std::hypot(x - x0, y - y0) < r; };
    };
    auto box = [](float x0, float y0, float x1, float y1) {
        return [=](float x, float y) { return x >= x0 && x < x1 && y >= y0 && y < y1; };
    };
    const float s = w / 160.0f;
    const Rgb black{0, 0, 0};
    // Later shapes lie over earlier ones.
    const std::vector<Shape> shapes = {
        {box(cx - 38 * s, 95 * s, cx + 38 * s, 180 * s), black},
        {box(cx - 34 * s, 99 * s, cx + 34 * s, 176 * s), {205, 40, 40}},
        {box(cx - 32 * s, 176 * s, cx - 4 * s, 228 * s), {40, 60, 170}},
        {box(cx + 4 * s, 176 * s, cx + 32 * s, 228 * s), {40, 60, 170}},
        {box(cx - 36 * s, 226 * s, cx - 2 * s, 238 * s), black},
        {box(cx + 2 * s, 226 * s, cx + 36 * s, 238 * s), black},
        {circle(cx, 58 * s, 42 * s), black},
        {circle(cx, 58 * s, 37 * s), {245, 200, 160}},
        {circle(cx - 14 * s, 52 * s, 6 * s), black},
        {circle(cx + 14 * s, 52 * s, 6 * s), black},
        {box(cx - 16 * s, 76 * s, cx + 16 * s, 82 * s), {190, 30, 40}},
        {box(cx - 44 * s, 10 * s, cx + 44 * s, 24 * s), {250, 210, 30}},
    };
    Decoded d{w, h, std::vector<uint8_t>(size_t(w) * h * 4)};
    constexpr int kSamples = 4;
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            float r = 0, g = 0, b = 0, covered = 0;
            for (int sy = 0; sy < kSamples; ++sy)
                for (int sx = 0; sx < kSamples; ++sx) {
                    const float px = x + (sx + 0.5f) / kSamples, py = y + (sy + 0.5f) / kSamples;
                    for (auto it = shapes.rbegin(); it != shapes.rend(); ++it)
                        if (it->inside(px, py)) {
                            r += it->colour.r, g += it->colour.g, b += it->colour.b, ++covered;
                            break;
                        }
                }
            uint8_t* p = &d.rgba[(size_t(y) * w + x) * 4];
            if (covered > 0) {
                p[0] = uint8_t(r / covered), p[1] = uint8_t(g / covered),
                p[2] = uint8_t(b / covered);
            }
            p[3] = uint8_t(std::lround(255 * covered / (kSamples * kSamples)));
        }
    }
    return d;
}

inline void appendTo(void* context, void* data, int size) {
    static_cast<std::string*>(context)->append(static_cast<const char*>(data), size_t(size));
}

inline std::string png(const Decoded& d) {
    std::string out;
    stbi_write_png_to_func(appendTo, &out, d.width, d.height, 4, d.rgba.data(), d.width * 4);
    return out;
}

inline std::string jpeg(const Decoded& d) {
    std::string out;
    stbi_write_jpg_to_func(appendTo, &out, d.width, d.height, 4, d.rgba.data(), 95);
    return out;
}

// A PNG of the picture as libpng writes it: colour type, bit depth and interlacing as given.
// Grey takes the red channel's upper bits; a palette takes the picture's colours (at most
// 256) in their order, with their alpha; 16 bits repeat each byte.
inline std::string pngAs(const Decoded& d, int type, int depth, bool interlaced) {
    std::string out;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    png_set_write_fn(
        png, &out,
        [](png_structp p, png_bytep data, size_t n) {
            static_cast<std::string*>(png_get_io_ptr(p))->append(reinterpret_cast<char*>(data), n);
        },
        nullptr);
    png_set_IHDR(png, info, png_uint_32(d.width), png_uint_32(d.height), depth, type,
                 interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    std::vector<std::array<uint8_t, 4>> palette;
    auto indexOf = [&](const uint8_t* p) {
        const std::array<uint8_t, 4> c{p[0], p[1], p[2], p[3]};
        auto it = std::find(palette.begin(), palette.end(), c);
        if (it != palette.end()) return int(it - palette.begin());
        palette.push_back(c);
        return int(palette.size()) - 1;
    };
    const int channels = type == PNG_COLOR_TYPE_GRAY         ? 1
                         : type == PNG_COLOR_TYPE_GRAY_ALPHA ? 2
                         : type == PNG_COLOR_TYPE_RGB        ? 3
                         : type == PNG_COLOR_TYPE_RGB_ALPHA  ? 4
                                                             : 1;
    const bool alpha = type & PNG_COLOR_MASK_ALPHA;
    // One sample a byte (or two), packed by libpng for depths under 8.
    std::vector<std::vector<uint8_t>> rows(size_t(d.height));
    for (int y = 0; y < d.height; ++y)
        for (int x = 0; x < d.width; ++x) {
            const uint8_t* p = &d.rgba[(size_t(y) * d.width + x) * 4];
            std::vector<int> samples;
            if (type == PNG_COLOR_TYPE_PALETTE)
                samples = {indexOf(p)};
            else if (channels <= 2)
                samples = {p[0] >> (8 - std::min(depth, 8))};
            else
                samples = {p[0], p[1], p[2]};
            if (alpha) samples.push_back(p[3]);
            for (int v : samples) {
                if (depth == 16) rows[size_t(y)].push_back(uint8_t(v));
                rows[size_t(y)].push_back(uint8_t(v));
            }
        }
    if (type == PNG_COLOR_TYPE_PALETTE) {
        std::vector<png_color> colours;
        std::vector<png_byte> alphas;
        for (const auto& c : palette) colours.push_back({c[0], c[1], c[2]}), alphas.push_back(c[3]);
        png_set_PLTE(png, info, colours.data(), int(colours.size()));
        png_set_tRNS(png, info, alphas.data(), int(alphas.size()), nullptr);
    }
    png_write_info(png, info);
    if (depth < 8) png_set_packing(png);
    std::vector<png_bytep> pointers;
    for (auto& row : rows) pointers.push_back(row.data());
    png_write_image(png, pointers.data());  // interlaced, it makes the passes
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return out;
}

// A JPEG of the picture as libjpeg writes it, baseline or progressive.
inline std::string jpegAs(const Decoded& d, bool progressive) {
    jpeg_compress_struct info;
    jpeg_error_mgr errors;
    info.err = jpeg_std_error(&errors);
    jpeg_create_compress(&info);
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    jpeg_mem_dest(&info, &buffer, &size);
    info.image_width = JDIMENSION(d.width);
    info.image_height = JDIMENSION(d.height);
    info.input_components = 4;
    info.in_color_space = JCS_EXT_RGBA;
    jpeg_set_defaults(&info);
    jpeg_set_quality(&info, 90, TRUE);
    if (progressive) jpeg_simple_progression(&info);
    jpeg_start_compress(&info, TRUE);
    while (info.next_scanline < info.image_height) {
        JSAMPROW row = const_cast<uint8_t*>(&d.rgba[size_t(info.next_scanline) * d.width * 4]);
        jpeg_write_scanlines(&info, &row, 1);
    }
    jpeg_finish_compress(&info);
    jpeg_destroy_compress(&info);
    std::string out(reinterpret_cast<char*>(buffer), size);
    std::free(buffer);
    return out;
}

// A clear sky without any noise, from a deep blue above to a pale one at the horizon, its
// hue turning a little from left to right: nothing in it has an edge.
inline Decoded smoothSky(int w, int h) {
    Decoded d{w, h, std::vector<uint8_t>(size_t(w) * h * 4)};
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const float u = float(x) / float(w), v = float(y) / float(h);
            put(d, x, y,
                {uint8_t(40 + 160 * v * v + 30 * u), uint8_t(80 + 140 * v + 10 * u),
                 uint8_t(200 + 50 * v - 20 * u), 255});
        }
    return d;
}

// The two photos of skies, made once.
inline const Decoded& skyPhoto() {
    static const Decoded picture = skyOverHills(960, 640);
    return picture;
}

inline const Decoded& darkSkyPhoto() {
    static const Decoded picture = darkCloudySky(960, 640);
    return picture;
}

// The photo that the program tests convert, made once.
inline const std::string& photoPng() {
    static const std::string bytes = png(photoLandscape(900, 540));
    return bytes;
}

// What a run of the program gave: its exit status and what it wrote.
struct Outcome {
    int status;
    std::string out, err;
};

inline Outcome runConvert(const std::vector<std::string>& args) {
    std::ostringstream out, err;
    const int status = convert::run(args, out, err);
    return {status, out.str(), err.str()};
}

}  // namespace brazzel::test
