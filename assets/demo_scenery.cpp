// The scenery kit: the scene that draws a landscape twice, textures, sky, fire and smoke,
// ruins and pieces of buildings.
#include "demo_scenery.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace brazzel::demo::scenery {

namespace {

// What fire leaves of each colour: a little darker, or charred.
constexpr uint8_t kScorched[16] = {0, 7, 7, 7, 4, 4, 4, 0, 7, 1, 7, 3, 4, 5, 6, 8};
constexpr uint8_t kCharred[16] = {0, 0, 0, 7, 0, 0, 4, 0, 7, 7, 7, 7, 4, 7, 4, 7};
// What the glow of a fire nearby makes of a burnt colour.
constexpr uint8_t kGlowing[16] = {0, 9, 1, 1, 1, 1, 1, 1, 1, 9, 9, 9, 1, 9, 1, 9};

// The ground line of a range of hills: y at column x.
double ridge(int x, double base, double amplitude, double scale, uint32_t seed) {
    // The weights add up to 1, so with noise between 0 and 1 the line stays between base -
    // amplitude and base. The second term adds bumps a third as wide.
    return base -
           amplitude * (noise(x, 0, scale, seed) * 0.7 + noise(x, 0, scale / 3, seed + 1) * 0.3);
}

}  // namespace

Scene::Scene(bool r, uint32_t s, std::vector<Blaze> b)
    : ruined(r), seed_(s), blazes_(std::move(b)) {}

// The layer copies the seed and the blazes, so its pieces burn just as they would on the scene
// itself. It has the full canvas size and shares the scene's coordinates; pixels nobody paints
// stay kKeep.
Scene Scene::layer() const {
    Scene l(ruined, seed_, blazes_);
    l.canvas_ = Canvas(W, H, kKeep);
    return l;
}

// 1 at the heart of a blaze, falling evenly to 0 at its radius: 20 columns from a blaze of radius
// 80 gives 0.75. The strongest blaze counts, not the sum, so overlapping fires never exceed 1.
// Without blazes the result is 0.
double Scene::glow(int x, int y) const {
    double g = 0;
    for (const Blaze& b : blazes_) {
        const double dx = x - b.x, dy = (y - b.y) * kPixelAspect;
        g = std::max(g, 1 - std::sqrt(dx * dx + dy * dy) / b.radius);
    }
    return g;
}

// The returned paint holds a bare pointer to this scene and must not outlive it. An intact scene
// gets its paint back unchanged.
Paint Scene::burnt(Paint base) const {
    if (!ruined) return base;
    const Scene* self = this;
    return [base = std::move(base), self](int x, int y) {
        const uint8_t v = base(x, y);
        // kKeep means no paint; looked up in the tables it would turn into a colour.
        if (v == kKeep) return v;
        const double n = noise(x, y, 11, self->seed_) * 0.85 + grain(x, y, self->seed_) * 0.15;
        const uint8_t burnt = n < 0.36 ? kCharred[v & 15] : kScorched[v & 15];
        // The glow is dithered: the nearer the fire, the more pixels pass the threshold. kGlowing
        // is indexed by the burnt colour, not the original one, so the charring has to come first.
        return bayer(x, y) < self->glow(x, y) * 0.9 ? kGlowing[burnt] : burnt;
    };
}

void Scene::fill(const Mask& m, Paint paint) {
    canvas_.fill(m, burnt(std::move(paint)));
}

void Scene::fill(const Mask& m, uint8_t colour) {
    canvas_.fill(m, burnt(solid(colour)));
}

// The outline is the ring just outside the mask, so a drawn shape ends up one pixel larger on each
// side. Outline and inside both go through burnt().
void Scene::draw(const Mask& m, Paint paint, uint8_t outline) {
    canvas_.fill(m.grown(1) - m, burnt(solid(outline)));
    canvas_.fill(m, burnt(std::move(paint)));
}

void Scene::draw(const Mask& m, uint8_t colour, uint8_t outline) {
    draw(m, solid(colour), outline);
}

// For paint that already suits the scene's state, such as sky, water, flames and smoke; burnt()
// would char it.
void Scene::fillUnburnt(const Mask& m, const Paint& paint) {
    canvas_.fill(m, paint);
}

void Scene::drawUnburnt(const Mask& m, const Paint& paint, uint8_t outline) {
    canvas_.draw(m, paint, outline);
}

void Scene::paste(const Scene& l, const Mask& broken) {
    canvas_.paste(l.canvas_, ruined ? &broken : nullptr);
}

// The scene function must depend on nothing but the Scene it gets, or the two pictures would not
// line up. Only the second scene receives the fires, and one set of targets serves both pictures.
Landscape drawnTwice(std::string name, void (*scene)(Scene&), uint32_t seed,
                     std::vector<Blaze> fires, std::array<Target, 5> targets) {
    Scene before(false, seed), after(true, seed, std::move(fires));
    scene(before);
    scene(after);
    return {std::move(name), before.picture(), after.picture(), targets};
}

Paint masonry(int blockW, int blockH, uint8_t mortar, std::vector<uint8_t> shades, uint32_t seed,
              int offsetX, int offsetY) {
    return [=](int x, int y) {
        const int yy = y - offsetY;
        // floor, not integer division, keeps the pattern even at negative coordinates: with blocks
        // 8 high, y -1 belongs to row -1, not 0. Odd rows shift by half a block: at width 18 the
        // joint at x 17 in row 0 moves to x 8 in row 1.
        const int row = static_cast<int>(std::floor(yy / double(blockH)));
        const int xx = x - offsetX + (row & 1) * blockW / 2;
        const int col = static_cast<int>(std::floor(xx / double(blockW)));
        const int inY = yy - row * blockH, inX = xx - col * blockW;
        if (inY == blockH - 1 || inX == blockW - 1) return mortar;
        const double g = grain(col, row, seed);
        // The grain picks one shade for the whole block, and the remainder keeps the index in
        // range should it reach 1. The list must not be empty.
        const uint8_t base = shades[static_cast<size_t>(g * shades.size()) % shades.size()];
        // A lit top edge on larger blocks.
        if (blockH >= 6 && inY == 0 && shades.size() > 1) return shades.back();
        return base;
    };
}

Paint tiles(uint8_t tile, uint8_t shade, uint8_t light, int rowH, int tileW) {
    return [=](int x, int y) {
        const int row = static_cast<int>(std::floor(y / double(rowH)));
        const int xx = x + (row & 1) * tileW / 2;
        // The double remainder keeps inX between 0 and tileW - 1 for negative columns too.
        const int inY = y - row * rowH, inX = ((xx % tileW) + tileW) % tileW;
        if (inY == rowH - 1 || (inX == tileW - 1 && inY >= rowH - 3)) return shade;
        if (inY == 0 && inX < tileW - 2) return light;
        return tile;
    };
}

Paint planks(uint8_t wood, uint8_t gap, uint8_t grainColour, int boardW, uint32_t seed) {
    return [=](int x, int y) {
        // Boards are counted from canvas column 0, not from the edge of the shape. With boards 6
        // wide, a door starting at x 100 has its first gap at x 101, so moving the door shifts its
        // gaps.
        const int board = static_cast<int>(std::floor(x / double(boardW)));
        const int inX = x - board * boardW;
        if (inX == boardW - 1) return gap;
        // Stretching x and squeezing y draws the noise out into upright streaks; adding the board
        // number gives neighbouring boards different grain.
        if (noise(x * 3.0, y * 0.15, 4, seed + board) > 0.78) return grainColour;
        return wood;
    };
}

Paint cobbles(uint8_t stone, uint8_t gap, uint8_t light, uint32_t seed) {
    return [=](int x, int y) {
        const int row = static_cast<int>(std::floor(y / 6.0));
        const int xx = x + static_cast<int>(grain(row, 0, seed) * 9);
        const int col = static_cast<int>(std::floor(xx / 9.0));
        const int inY = y - row * 6, inX = xx - col * 9;
        // Besides the joints, the corner pixels of a stone count as gap, which rounds it.
        if (inY == 5 || inX == 8 || ((inY == 0 || inY == 4) && (inX == 0 || inX == 7))) return gap;
        if (inY == 1 && inX > 1 && inX < 6) return light;
        return grain(col, row, seed) < 0.3 ? mix(stone, gap, 0.25)(x, y) : stone;
    };
}

Paint water(double y0, double y1, std::vector<uint8_t> stops, uint32_t seed) {
    return [=](int x, int y) {
        // Here x is squeezed and y stretched, so the waves lie flat. They shift the gradient by up
        // to 0.175 of its height either way, about 20 rows for a sea from 140 to 252.
        const double wave = noise(x * 0.25, y * 2.0, 6, seed) - 0.5;
        const double t = std::clamp((y - y0) / (y1 - y0) + wave * 0.35, 0.0, 1.0);
        return ramp(stops, [t](int, int) { return t; })(x, y);
    };
}

void sky(Scene& s, int horizon) {
    if (s.ruined) {
        s.fillUnburnt(rect(0, 0, W - 1, horizon),
                      ramp({Black, DarkRed, DarkRed, DarkRed, Red, Yellow},
                           [horizon](int, int y) { return std::pow(y / double(horizon), 1.4); }));
    } else {
        s.fillUnburnt(rect(0, 0, W - 1, horizon),
                      ramp({Blue, SkyBlue, SkyBlue, White},
                           [horizon](int, int y) { return std::pow(y / double(horizon), 1.6); }));
    }
}

void cloud(Scene& s, double x, double y, double size, uint32_t seed) {
    Mask m;
    for (int i = 0; i < 6; ++i) {
        const double dx = (i - 2.5) * size * 0.55 + (grain(i, 1, seed) - 0.5) * size * 0.3;
        // The sine makes the middle puffs largest: about 0.54 of size at the ends and 0.79 in the
        // middle.
        const double r = size * (0.45 + 0.35 * std::sin(3.14159 * (i + 0.5) / 6));
        m = m | disc(x + dx, y - r * 0.35 + grain(i, 2, seed) * 3, r);
    }
    m = m - rect(0, static_cast<int>(y + size * 0.25), W, H);
    if (s.ruined) {
        s.fillUnburnt(m, mix(DarkGrey, Black, 0.4));
        s.fillUnburnt(m.rim(0, 3), mix(DarkGrey, DarkRed, 0.5));
    } else {
        s.fillUnburnt(m, solid(White));
        s.fillUnburnt(m.rim(0, 3), mix(White, LightGrey, 0.5));
    }
}

Mask hills(double base, double amplitude, double scale, uint32_t seed, int bottom) {
    Mask m(0, 0, W - 1, bottom);
    for (int x = 0; x < W; ++x)
        for (int y = static_cast<int>(std::ceil(ridge(x, base, amplitude, scale, seed)));
             y <= bottom; ++y)
            m.set(x, y);
    return m;
}

// Four flames are painted over each other, each narrower and lower than the one before, so the
// white core must come last. For w 40 and h 50 they measure 40 by 50, 32 by 37.5, 22 by 25 and 12
// by 12.5.
void fire(Scene& s, double cx, double base, double w, double h, uint32_t seed) {
    const double layers[4][2] = {{1.0, 1.0}, {0.8, 0.75}, {0.55, 0.5}, {0.3, 0.25}};
    const uint8_t colours[4] = {DarkRed, Red, Yellow, White};
    for (int l = 0; l < 4; ++l) {
        const double lw = w * layers[l][0], lh = h * layers[l][1];
        Mask m(static_cast<int>(cx - lw / 2) - 1, static_cast<int>(base - lh) - 1,
               static_cast<int>(cx + lw / 2) + 1, static_cast<int>(base));
        for (int x = m.x0(); x <= m.x1(); ++x) {
            const double u = (x - cx) / (lw / 2);
            if (std::abs(u) > 1) continue;
            const double envelope = std::sqrt(1 - u * u);
            const double tongue =
                0.55 + 0.45 * std::abs(std::sin(x * 0.9 + seed)) * noise(x, 0, 3, seed + l);
            const double top = base - lh * envelope * tongue;
            for (int y = static_cast<int>(std::ceil(top)); y <= base; ++y) m.set(x, y);
        }
        s.fillUnburnt(m, solid(colours[l]));
    }
}

void smoke(Scene& s, double x, double base, double width, double top, uint32_t seed, bool steam) {
    int i = 0;
    // Puffs run from the top down to the source, so lower ones cover higher ones. If top is not
    // above base, nothing is drawn and the division is never reached. The step depends on the
    // radius, so width must be positive.
    for (double y = top; y < base; ++i) {
        const double t = (base - y) / (base - top);  // 1 at the top, 0 at the source
        const double r = width * (0.45 + 1.1 * t);
        const double cx = x + 40 * t * t + (grain(i, 0, seed) - 0.5) * width * 0.6;
        const double cy = y;
        s.fillUnburnt(disc(cx, cy, r), [&](int px, int py) {
            const double dx = (px - cx) / r, dy = (py - cy) * kPixelAspect / r;
            const double d = std::sqrt(dx * dx + dy * dy);
            // Frays the rim: from 0.7 of the radius outwards ever more pixels are left out, nearly
            // all of them at the edge.
            if (d > 0.7 && bayer(px, py) < (d - 0.7) * 3.3) return kKeep;
            // Lit from the upper left: darker towards the lower right of each puff.
            const double shade = 0.5 + (dx + dy) * 0.25 + (noise(px, py, 10, seed) - 0.5) * 0.5;
            if (steam) return shade < 0.55 ? uint8_t(White) : mix(White, LightGrey, 0.5)(px, py);
            if (shade > 0.62) return uint8_t(Black);
            if (shade > 0.3) return mix(DarkGrey, Black, 0.3)(px, py);
            return t < 0.35 ? mix(DarkGrey, DarkRed, 0.5)(px, py) : uint8_t(DarkGrey);
        });
        y += r * 0.45 / kPixelAspect;
    }
}

// The mask reaches from a jagged top down to the last row. Columns outside x0 to x1 are not in it,
// so the range has to span the whole piece. With base 40 and depth 40 the pieces start between y
// 40 and 80, gaps between 80 and 120, before the slope is added.
Mask remains(int x0, int x1, double base, double depth, uint32_t seed) {
    Mask m(x0, 0, x1, H - 1);
    int x = x0, piece = 0;
    while (x <= x1) {
        const int width = 5 + static_cast<int>(grain(piece, 1, seed) * 14);
        double top = base + depth * grain(piece, 2, seed);
        if (grain(piece, 3, seed) < 0.12) top += depth;  // a gap
        const double slope = (grain(piece, 4, seed) - 0.5) * 1.2;
        for (int i = 0; i < width && x <= x1; ++i, ++x)
            for (int y = std::max(0, static_cast<int>(top + slope * i)); y < H; ++y) m.set(x, y);
        ++piece;
    }
    return m;
}

void rubble(Scene& s, int x0, int x1, int base, int height, uint32_t seed) {
    // A mound of dust and ash, then broken stones and bricks lying on it.
    Mask mound(x0, base - height, x1, base);
    for (int x = x0; x <= x1; ++x) {
        const double edge = std::min(1.0, std::min(x - x0, x1 - x) / 12.0);
        const int h = static_cast<int>(height * edge * (0.35 + 0.65 * noise(x, 0, 14, seed)));
        for (int y = base - h; y <= base; ++y) mound.set(x, y);
    }
    s.fillUnburnt(mound, mix(DarkGrey, Black, 0.45));
    // An upper limit, since stones whose centre misses the mound are skipped: 240 columns at
    // height 14 give 186 tries.
    const int stones = (x1 - x0) * height / 18;
    for (int i = 0; i < stones; ++i) {
        const double cx = x0 + grain(i, 1, seed) * (x1 - x0);
        const double cy = base - grain(i, 2, seed) * height;
        if (!mound.has(static_cast<int>(cx), static_cast<int>(cy))) continue;
        const double r = 2 + grain(i, 3, seed) * 4;
        std::vector<Pt> chunk;
        for (int k = 0; k < 5; ++k) {
            // Corners lie 72 degrees apart, about 1.26 radians, and each is turned by at most 1,
            // so they keep their order and the outline does not cross itself. The grain columns 4
            // to 8 are used here, 9 for the colour.
            const double a = k * 1.2566 + grain(i, 4 + k, seed);
            chunk.push_back({cx + std::cos(a) * r, cy + std::sin(a) * r / kPixelAspect});
        }
        const double g = grain(i, 9, seed);
        const Paint colour = g < 0.3   ? solid(DarkGrey)
                             : g < 0.6 ? mix(LightGrey, DarkGrey, 0.4)
                             : g < 0.8 ? solid(DarkRed)
                                       : solid(LightGrey);
        s.drawUnburnt(polygon(chunk), colour, Black);
    }
    // Embers glowing in the heap near a fire.
    s.fillUnburnt(mound, [&s, seed](int x, int y) {
        return grain(x, y, seed + 3) < s.glow(x, y) * 0.08 ? uint8_t(Red) : kKeep;
    });
}

void crater(Scene& s, double cx, double cy, double rx, double ry) {
    s.fillUnburnt(ellipse(cx, cy, rx + 3, ry + 2), mix(DarkGrey, LightGrey, 0.25));
    // One row lower than the rim, which leaves 3 rows of rim showing at the top and 1 at the
    // bottom.
    s.fillUnburnt(ellipse(cx, cy + 1, rx, ry), solid(Black));
    s.fillUnburnt(ellipse(cx - rx * 0.2, cy + ry * 0.3, rx * 0.5, ry * 0.35),
                  mix(Black, DarkRed, 0.4));
}

void window(Scene& s, Box b, uint8_t frame, bool shutters, uint8_t shutter) {
    if (shutters) {
        // Each shutter is half as wide as the window and stops 2 columns short of it, so both
        // outlines share the column between. A window from x 330 to 340 gets shutters at 324 to
        // 328 and 342 to 346.
        const int w = (b.x1 - b.x0) / 2;
        for (Box sh :
             {Box{b.x0 - w - 1, b.y0, b.x0 - 2, b.y1}, Box{b.x1 + 2, b.y0, b.x1 + w + 1, b.y1}})
            s.draw(rect(sh.x0, sh.y0, sh.x1, sh.y1), planks(shutter, DarkGrey, LightGreen, 4, 3),
                   DarkGrey);
    }
    s.draw(rect(b.x0, b.y0, b.x1, b.y1), frame, DarkGrey);
    const Mask glass = rect(b.x0 + 2, b.y0 + 2, b.x1 - 2, b.y1 - 2);
    if (s.ruined) {
        s.fillUnburnt(glass, vgrad(b.y0, b.y1, {Black, DarkRed, Red, Yellow}));
    } else {
        s.fillUnburnt(glass, vgrad(b.y0, b.y1, {SkyBlue, Blue}));
        for (int i = 0; i < 4; ++i)
            s.fillUnburnt(
                line(b.x0 + 4 + i, b.y1 - 4, b.x0 + 4 + i + (b.y1 - b.y0) / 2, b.y0 + 4, 1) & glass,
                solid(White));
    }
    const int mx = (b.x0 + b.x1) / 2, my = (b.y0 + b.y1) / 2;
    s.fill(rect(mx, b.y0, mx + 1, b.y1) | rect(b.x0, my, b.x1, my + 1), frame);
    s.draw(rect(b.x0 - 2, b.y1 + 1, b.x1 + 2, b.y1 + 3), LightGrey, DarkGrey);
}

void opening(Scene& s, const Mask& hole, int y0, int y1) {
    if (s.ruined)
        s.fillUnburnt(hole, vgrad(y0, y1, {Black, DarkRed, Red}));
    else
        s.fillUnburnt(hole, vgrad(y0, y1, {DarkBlue, DarkGrey, DarkGrey}));
}

void tree(Scene& s, double x, double ground, double size, uint32_t seed) {
    const double trunkTop = ground - size * 1.1;
    if (s.ruined) {
        s.drawUnburnt(polygon({{x - size * 0.12, ground},
                               {x + size * 0.12, ground},
                               {x + size * 0.06, trunkTop},
                               {x - size * 0.06, trunkTop}}),
                      solid(DarkGrey), Black);
        for (int i = 0; i < 5; ++i) {
            // Angles from about -2.6 to -0.3 all point upwards, since y grows downwards; the
            // branches fan from left to right.
            const double a = -2.6 + i * 0.5 + grain(i, 0, seed) * 0.3;
            const double len = size * (0.5 + grain(i, 1, seed) * 0.4);
            const double by = trunkTop + size * 0.1 * i;
            s.fillUnburnt(line(x, by, x + std::cos(a) * len, by + std::sin(a) * len, 2),
                          solid(Black));
        }
        return;
    }
    s.draw(polygon({{x - size * 0.12, ground},
                    {x + size * 0.12, ground},
                    {x + size * 0.08, trunkTop},
                    {x - size * 0.08, trunkTop}}),
           planks(DarkYellow, DarkGrey, DarkGrey, 5, seed), DarkGrey);
    Mask crown;
    for (int i = 0; i < 7; ++i) {
        const double a = i * 0.9 + seed;
        crown = crown | disc(x + std::cos(a) * size * 0.45,
                             trunkTop - size * 0.45 + std::sin(a) * size * 0.3,
                             size * (0.4 + grain(i, 3, seed) * 0.15));
    }
    s.draw(crown, blotches(solid(LightGreen), mix(LightGreen, DarkGreen, 0.5), 6, 0.45, seed),
           DarkGreen);
    s.fillUnburnt(crown.rim(6, 0) | crown.rim(0, 5), mix(DarkGreen, LightGreen, 0.3));
}

Mask battlements(int x0, int x1, int top, int merlon, int gap, int height) {
    Mask m;
    // A merlon is set only if it fits whole: from 0 to 29 with merlons of 8 and gaps of 4 they
    // start at 0 and 12, and the one at 24 is dropped.
    for (int x = x0; x + merlon - 1 <= x1; x += merlon + gap)
        m = m | rect(x, top - height, x + merlon - 1, top);
    return m;
}

}  // namespace brazzel::demo::scenery
