// A small drawing kit for the demo pictures: a canvas of palette attributes (named in
// program/palette.h), shapes as masks, and paints that mix two attributes with an ordered
// dither so that sixteen colours give gradients, skies and textures.
#pragma once

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <vector>

#include "program/palette.h"

namespace brazzel::paint {

// The monitors of the game showed 640 x 350 pixels at 4:3, so a pixel is this much taller
// than wide. A shape meant to look round is drawn this much wider than tall.
inline constexpr double kPixelAspect = 480.0 / 350.0;

// A paint gives the attribute of a pixel; kKeep leaves the pixel as it is.
inline constexpr uint8_t kKeep = 0xFF;
using Paint = std::function<uint8_t(int x, int y)>;

// The 8 x 8 ordered-dither threshold of a pixel, in [0, 1).
double bayer(int x, int y);
// Smooth value noise in [0, 1): features about `scale` pixels apart.
double noise(double x, double y, double scale, uint32_t seed);
// A hash of a pixel in [0, 1), for scattered dots.
double grain(int x, int y, uint32_t seed);

Paint solid(uint8_t c);
// `b` on the fraction t of the pixels, `a` on the rest, spread evenly.
Paint mix(uint8_t a, uint8_t b, double t);
// `value(x, y)` runs from 0 to 1 across the stops; between two stops they are dithered.
Paint ramp(std::vector<uint8_t> stops, std::function<double(int, int)> value);
// Top to bottom from y0 to y1 (beyond them the end stops), and left to right.
Paint vgrad(double y0, double y1, std::vector<uint8_t> stops);
Paint hgrad(double x0, double x1, std::vector<uint8_t> stops);
// Patches of noise: below `threshold` the first paint, else the second.
Paint blotches(Paint a, Paint b, double scale, double threshold, uint32_t seed);

// Pixels that a shape covers, inside a bounding box.
class Mask {
   public:
    Mask() = default;
    Mask(int x0, int y0, int x1, int y1);  // empty, covering the box inclusively
    bool has(int x, int y) const;
    void set(int x, int y, bool on = true);
    int x0() const { return x0_; }
    int y0() const { return y0_; }
    int x1() const { return x0_ + w_ - 1; }
    int y1() const { return y0_ + h_ - 1; }
    bool empty() const { return w_ <= 0 || h_ <= 0; }

    Mask operator|(const Mask& o) const;
    Mask operator-(const Mask& o) const;
    Mask operator&(const Mask& o) const;
    // Moved by (dx, dy); grown by r pixels in every direction (eight neighbours).
    Mask shifted(int dx, int dy) const;
    Mask grown(int r = 1) const;
    // The pixels of this mask whose neighbour (dx, dy) is outside it: a rim on that side.
    Mask rim(int dx, int dy) const { return *this - shifted(-dx, -dy); }

   private:
    int x0_ = 0, y0_ = 0, w_ = 0, h_ = 0;
    std::vector<uint8_t> on_;
};

struct Pt {
    double x, y;
};

// Shapes; coordinates are pixel centres, rectangles inclusive.
Mask rect(int x0, int y0, int x1, int y1);
Mask ellipse(double cx, double cy, double rx, double ry);
// An ellipse that looks like a circle of radius r on the screen.
Mask disc(double cx, double cy, double r);
Mask polygon(const std::vector<Pt>& points);
Mask line(double x0, double y0, double x1, double y1, double width = 1);
// A thick line through the points.
Mask path(const std::vector<Pt>& points, double width = 1);

class Canvas {
   public:
    Canvas(int width, int height, uint8_t fill = Black);
    int width() const { return width_; }
    int height() const { return height_; }
    const std::vector<uint8_t>& pixels() const { return px_; }
    bool inside(int x, int y) const { return x >= 0 && y >= 0 && x < width_ && y < height_; }
    uint8_t at(int x, int y) const { return px_[static_cast<size_t>(y) * width_ + x]; }
    void set(int x, int y, uint8_t c);

    void fill(const Mask& m, const Paint& p);
    void fill(const Mask& m, uint8_t c) { fill(m, solid(c)); }
    // The shape with a ring of `outline` around it, outside its pixels.
    void draw(const Mask& m, const Paint& p, uint8_t outline);
    void draw(const Mask& m, uint8_t c, uint8_t outline) { draw(m, solid(c), outline); }
    void all(const Paint& p);
    // Pixels of one attribute anywhere in the mask become another.
    void replace(const Mask& m, uint8_t from, uint8_t to);
    // Copies the pixels of `layer` that are not kKeep, inside the mask (or everywhere).
    void paste(const Canvas& layer, const Mask* clip = nullptr);
    // The pixels that are not kKeep.
    Mask drawn() const;

   private:
    int width_, height_;
    std::vector<uint8_t> px_;
};

}  // namespace brazzel::paint
