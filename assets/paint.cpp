/*
 * Draws pictures in palette attributes from three parts: a paint picks the attribute of a pixel, a
 * mask says which pixels a shape covers, and a canvas stores the result. Masks are built by the
 * shape functions, combined with the operators and handed with a paint to Canvas::fill, which asks
 * the paint about the covered pixels and writes through Canvas::set. Paints get canvas
 * coordinates, not shape coordinates, so dither and noise run on unbroken across neighbouring
 * shapes. Later calls overwrite earlier ones, so their order decides what stays visible.
 */
#include "paint.h"

#include <algorithm>
#include <cmath>

#include "noise.h"

namespace brazzel::paint {

namespace {

// Holds each rank from 0 to 63 once, with low and high ranks alternating, so any threshold picks
// pixels spread over the tile.
constexpr int kBayer[8][8] = {
    {0, 32, 8, 40, 2, 34, 10, 42},  {48, 16, 56, 24, 50, 18, 58, 26},
    {12, 44, 4, 36, 14, 46, 6, 38}, {60, 28, 52, 20, 62, 30, 54, 22},
    {3, 35, 11, 43, 1, 33, 9, 41},  {51, 19, 59, 27, 49, 17, 57, 25},
    {15, 47, 7, 39, 13, 45, 5, 37}, {63, 31, 55, 23, 61, 29, 53, 21},
};

}  // namespace

double bayer(int x, int y) {
    // The half step keeps results between 1/128 and 127/128, so a fraction of 0 selects no pixel
    // and 1 selects all. The bit mask also tiles correctly for negative coordinates.
    return (kBayer[y & 7][x & 7] + 0.5) / 64.0;
}

double noise(double x, double y, double scale, uint32_t seed) {
    // Before `::` the lookup skips functions, so this reaches the namespace although the function
    // here has the same name.
    return noise::value(x / scale, y / scale, [seed](int ix, int iy) {
        return noise::unit<double>(noise::murmurHash(ix, iy, seed));
    });
}

double grain(int x, int y, uint32_t seed) {
    // The offset separates these values from the lattice of noise(), so one seed can serve both.
    return noise::unit<double>(noise::murmurHash(x, y, seed + 7919));
}

Paint solid(uint8_t c) {
    return [c](int, int) { return c; };
}

Paint mix(uint8_t a, uint8_t b, double t) {
    // With t = 0.25 the ranks 0 to 15 pass, 16 of every 64 pixels; with 0.5 the result is a
    // checkerboard.
    return [a, b, t](int x, int y) { return bayer(x, y) < t ? b : a; };
}

// Needs at least one stop. The closure owns both arguments, so the paint may outlive the call that
// made it.
Paint ramp(std::vector<uint8_t> stops, std::function<double(int, int)> value) {
    return [stops = std::move(stops), value = std::move(value)](int x, int y) {
        const int n = static_cast<int>(stops.size());
        if (n == 1) return stops[0];
        const double s = std::clamp(value(x, y), 0.0, 1.0) * (n - 1);
        // The cap keeps stops[i + 1] in range at the far end. With three stops, 0.75 gives s = 1.5
        // and an even mix of stops 1 and 2; 1.0 gives s = 2, i = 1 and purely stop 2.
        const int i = std::min(static_cast<int>(s), n - 2);
        return bayer(x, y) < s - i ? stops[i + 1] : stops[i];
    };
}

// y0 and y1 must differ, since their difference is the divisor; ramp clamps whatever lies beyond
// them.
Paint vgrad(double y0, double y1, std::vector<uint8_t> stops) {
    return ramp(std::move(stops), [y0, y1](int, int y) { return (y - y0) / (y1 - y0); });
}

Paint hgrad(double x0, double x1, std::vector<uint8_t> stops) {
    return ramp(std::move(stops), [x0, x1](int x, int) { return (x - x0) / (x1 - x0); });
}

Paint blotches(Paint a, Paint b, double scale, double threshold, uint32_t seed) {
    return [a = std::move(a), b = std::move(b), scale, threshold, seed](int x, int y) {
        return noise(x, y, scale, seed) < threshold ? a(x, y) : b(x, y);
    };
}

// --- masks ---

Mask::Mask(int x0, int y0, int x1, int y1)
    : x0_(x0),
      y0_(y0),
      w_(std::max(0, x1 - x0 + 1)),
      h_(std::max(0, y1 - y0 + 1)),
      on_(static_cast<size_t>(w_) * h_, 0) {}

// Points outside the box count as not covered, so callers may probe neighbours without checking
// bounds.
bool Mask::has(int x, int y) const {
    const int cx = x - x0_, cy = y - y0_;
    return cx >= 0 && cy >= 0 && cx < w_ && cy < h_ && on_[static_cast<size_t>(cy) * w_ + cx];
}

// The box never grows: a point outside it is dropped, so a mask must be created large enough.
void Mask::set(int x, int y, bool on) {
    const int cx = x - x0_, cy = y - y0_;
    if (cx >= 0 && cy >= 0 && cx < w_ && cy < h_) on_[static_cast<size_t>(cy) * w_ + cx] = on;
}

Mask Mask::operator|(const Mask& o) const {
    // Without these returns the box of a default mask at (0, 0) would stretch the union to the
    // origin.
    if (o.empty()) return *this;
    if (empty()) return o;
    Mask m(std::min(x0(), o.x0()), std::min(y0(), o.y0()), std::max(x1(), o.x1()),
           std::max(y1(), o.y1()));
    for (int y = m.y0(); y <= m.y1(); ++y)
        for (int x = m.x0(); x <= m.x1(); ++x)
            if (has(x, y) || o.has(x, y)) m.set(x, y);
    return m;
}

Mask Mask::operator-(const Mask& o) const {
    // The box keeps its size even when no pixel is left, and empty() looks at the box alone.
    Mask m = *this;
    for (int y = y0(); y <= y1(); ++y)
        for (int x = x0(); x <= x1(); ++x)
            if (o.has(x, y)) m.set(x, y, false);
    return m;
}

Mask Mask::operator&(const Mask& o) const {
    // Boxes that do not meet give a negative extent, which the constructor turns into an empty
    // mask.
    Mask m(std::max(x0(), o.x0()), std::max(y0(), o.y0()), std::min(x1(), o.x1()),
           std::min(y1(), o.y1()));
    for (int y = m.y0(); y <= m.y1(); ++y)
        for (int x = m.x0(); x <= m.x1(); ++x)
            if (has(x, y) && o.has(x, y)) m.set(x, y);
    return m;
}

Mask Mask::shifted(int dx, int dy) const {
    Mask m = *this;
    m.x0_ += dx;
    m.y0_ += dy;
    return m;
}

Mask Mask::grown(int r) const {
    Mask m = *this;
    for (int i = 0; i < r; ++i) {
        // Each pass reads the previous mask and writes a fresh one, or new pixels would spread
        // further within the same pass. Only the four direct neighbours count, so one pixel grown
        // by 2 becomes a diamond of 13.
        Mask g(m.x0() - 1, m.y0() - 1, m.x1() + 1, m.y1() + 1);
        for (int y = g.y0(); y <= g.y1(); ++y)
            for (int x = g.x0(); x <= g.x1(); ++x)
                if (m.has(x, y) || m.has(x - 1, y) || m.has(x + 1, y) || m.has(x, y - 1) ||
                    m.has(x, y + 1))
                    g.set(x, y);
        m = g;
    }
    return m;
}

Mask rect(int x0, int y0, int x1, int y1) {
    Mask m(std::min(x0, x1), std::min(y0, y1), std::max(x0, x1), std::max(y0, y1));
    for (int y = m.y0(); y <= m.y1(); ++y)
        for (int x = m.x0(); x <= m.x1(); ++x) m.set(x, y);
    return m;
}

// Both radii must be above zero, as they are divisors.
Mask ellipse(double cx, double cy, double rx, double ry) {
    Mask m(static_cast<int>(std::floor(cx - rx)), static_cast<int>(std::floor(cy - ry)),
           static_cast<int>(std::ceil(cx + rx)), static_cast<int>(std::ceil(cy + ry)));
    for (int y = m.y0(); y <= m.y1(); ++y)
        for (int x = m.x0(); x <= m.x1(); ++x) {
            const double u = (x - cx) / rx, v = (y - cy) / ry;
            if (u * u + v * v <= 1.0) m.set(x, y);
        }
    return m;
}

Mask disc(double cx, double cy, double r) {
    // For r = 48 the vertical radius is 35.
    return ellipse(cx, cy, r, r / kPixelAspect);
}

Mask polygon(const std::vector<Pt>& points) {
    if (points.size() < 3) return {};
    double minX = points[0].x, maxX = minX, minY = points[0].y, maxY = minY;
    for (const Pt& p : points) {
        minX = std::min(minX, p.x);
        maxX = std::max(maxX, p.x);
        minY = std::min(minY, p.y);
        maxY = std::max(maxY, p.y);
    }
    Mask m(static_cast<int>(std::floor(minX)), static_cast<int>(std::floor(minY)),
           static_cast<int>(std::ceil(maxX)), static_cast<int>(std::ceil(maxY)));
    std::vector<double> cuts;
    for (int y = m.y0(); y <= m.y1(); ++y) {
        cuts.clear();
        for (size_t i = 0; i < points.size(); ++i) {
            const Pt& a = points[i];
            const Pt& b = points[(i + 1) % points.size()];
            // Each edge includes its upper end and excludes its lower one, so a corner between two
            // edges is not counted twice, the cuts come in pairs, and horizontal edges never
            // divide by zero.
            if ((a.y <= y && y < b.y) || (b.y <= y && y < a.y))
                cuts.push_back(a.x + (y - a.y) * (b.x - a.x) / (b.y - a.y));
        }
        std::sort(cuts.begin(), cuts.end());
        // Pairs of cuts enclose the inside, so overlapping parts cancel out. Cuts at 2.3 and 5.6
        // fill pixels 2 to 6.
        for (size_t i = 0; i + 1 < cuts.size(); i += 2)
            for (int x = static_cast<int>(std::ceil(cuts[i] - 0.5));
                 x <= static_cast<int>(std::floor(cuts[i + 1] + 0.5)); ++x)
                m.set(x, y);
    }
    return m;
}

Mask line(double x0, double y0, double x1, double y1, double width) {
    const double r = width / 2;
    Mask m(static_cast<int>(std::floor(std::min(x0, x1) - r)),
           static_cast<int>(std::floor(std::min(y0, y1) - r)),
           static_cast<int>(std::ceil(std::max(x0, x1) + r)),
           static_cast<int>(std::ceil(std::max(y0, y1) + r)));
    const double dx = x1 - x0, dy = y1 - y0, len2 = dx * dx + dy * dy;
    for (int y = m.y0(); y <= m.y1(); ++y)
        for (int x = m.x0(); x <= m.x1(); ++x) {
            // Finds the nearest point on the segment; clamping t rounds the ends, and a segment of
            // no length becomes a dot.
            double t = len2 > 0 ? ((x - x0) * dx + (y - y0) * dy) / len2 : 0;
            t = std::clamp(t, 0.0, 1.0);
            const double ex = x0 + t * dx - x, ey = y0 + t * dy - y;
            // The small tolerance keeps pixels exactly r away despite rounding. A horizontal line
            // of width 2 on a whole row thus covers three rows.
            if (ex * ex + ey * ey <= r * r + 1e-9) m.set(x, y);
        }
    return m;
}

// The round ends of the segments close the joints; fewer than two points give an empty mask.
Mask path(const std::vector<Pt>& points, double width) {
    Mask m;
    for (size_t i = 0; i + 1 < points.size(); ++i)
        m = m | line(points[i].x, points[i].y, points[i + 1].x, points[i + 1].y, width);
    return m;
}

// --- canvas ---

Canvas::Canvas(int width, int height, uint8_t fill)
    : width_(width), height_(height), px_(static_cast<size_t>(width) * height, fill) {}

void Canvas::set(int x, int y, uint8_t c) {
    // Skipping kKeep here is what lets a paint leave holes in any drawing call.
    if (inside(x, y) && c != kKeep) px_[static_cast<size_t>(y) * width_ + x] = c;
}

void Canvas::fill(const Mask& m, const Paint& p) {
    // Clipping first means the paint is never asked about a pixel off the canvas.
    const int ya = std::max(0, m.y0()), yb = std::min(height_ - 1, m.y1());
    const int xa = std::max(0, m.x0()), xb = std::min(width_ - 1, m.x1());
    for (int y = ya; y <= yb; ++y)
        for (int x = xa; x <= xb; ++x)
            if (m.has(x, y)) set(x, y, p(x, y));
}

void Canvas::draw(const Mask& m, const Paint& p, uint8_t outline) {
    // The ring excludes the shape itself, so a kKeep from the paint shows the old pixel, not the
    // outline.
    fill(m.grown(1) - m, outline);
    fill(m, p);
}

void Canvas::all(const Paint& p) {
    for (int y = 0; y < height_; ++y)
        for (int x = 0; x < width_; ++x) set(x, y, p(x, y));
}

void Canvas::replace(const Mask& m, uint8_t from, uint8_t to) {
    // Reading the canvas while filling it works because each pixel is visited once and the paint
    // looks only at that pixel.
    fill(m, [this, from, to](int x, int y) { return at(x, y) == from ? to : kKeep; });
}

// Both canvases are aligned at their top left corners, and only their common area is copied.
void Canvas::paste(const Canvas& layer, const Mask* clip) {
    for (int y = 0; y < std::min(height_, layer.height_); ++y)
        for (int x = 0; x < std::min(width_, layer.width_); ++x)
            if (!clip || clip->has(x, y)) set(x, y, layer.at(x, y));
}

// Tells painted pixels apart only on a canvas that was created with kKeep as its fill.
Mask Canvas::drawn() const {
    Mask m(0, 0, width_ - 1, height_ - 1);
    for (int y = 0; y < height_; ++y)
        for (int x = 0; x < width_; ++x)
            if (at(x, y) != kKeep) m.set(x, y);
    return m;
}

}  // namespace brazzel::paint
