// The demo landscapes, 630 x 290 each. Every scene is drawn twice by the same code: as it
// stands, and after the atom bomb, when the same paints come out burnt, roofs and walls are
// broken off, fires burn and smoke rises into a red sky. Each has five places for a figure.
#include <algorithm>
#include <cmath>
#include <tuple>

#include "demo.h"
#include "paint.h"

namespace brazzel::demo {

using namespace paint;

namespace {

constexpr int W = kLandscapeWidth;
constexpr int H = kLandscapeHeight;

Picture take(const Canvas& c) {
    return {c.width(), c.height(), c.pixels()};
}

// What fire leaves of each colour: a little darker, or charred.
constexpr uint8_t kScorched[16] = {0, 7, 7, 7, 4, 4, 4, 0, 7, 1, 7, 3, 4, 5, 6, 8};
constexpr uint8_t kCharred[16] = {0, 0, 0, 7, 0, 0, 4, 0, 7, 7, 7, 7, 4, 7, 4, 7};
// What the glow of a fire nearby makes of a burnt colour.
constexpr uint8_t kGlowing[16] = {0, 9, 1, 1, 1, 1, 1, 1, 1, 9, 9, 9, 1, 9, 1, 9};

struct Blaze {
    double x, y, radius;
};

// One picture being drawn, whole or ruined. Every paint of the scene goes through `p`, which
// burns it in the ruined version, so the two versions share all their drawing code.
struct Scene {
    explicit Scene(bool r, uint32_t s, std::vector<Blaze> b = {})
        : ruined(r), seed(s), blazes(std::move(b)) {}
    Canvas c{W, H};
    bool ruined;
    uint32_t seed;
    std::vector<Blaze> blazes;  // the fires of the ruined version, which light what is near

    // An empty layer of the same scene, for a building that breaks off as a whole.
    Scene layer() const {
        Scene l(ruined, seed, blazes);
        l.c = Canvas(W, H, kKeep);
        return l;
    }
    double glow(int x, int y) const {
        double g = 0;
        for (const Blaze& b : blazes) {
            const double dx = x - b.x, dy = (y - b.y) * kPixelAspect;
            g = std::max(g, 1 - std::sqrt(dx * dx + dy * dy) / b.radius);
        }
        return g;
    }
    Paint p(Paint base) const {
        if (!ruined) return base;
        const Scene* self = this;
        return [base = std::move(base), self](int x, int y) {
            const uint8_t v = base(x, y);
            if (v == kKeep) return v;
            const double n = noise(x, y, 11, self->seed) * 0.85 + grain(x, y, self->seed) * 0.15;
            const uint8_t burnt = n < 0.36 ? kCharred[v & 15] : kScorched[v & 15];
            return bayer(x, y) < self->glow(x, y) * 0.9 ? kGlowing[burnt] : burnt;
        };
    }
    Paint p(uint8_t colour) const { return p(solid(colour)); }
    void fill(const Mask& m, Paint paint) { c.fill(m, p(std::move(paint))); }
    void fill(const Mask& m, uint8_t colour) { c.fill(m, p(colour)); }
    void draw(const Mask& m, Paint paint, uint8_t outline) {
        c.fill(m.grown(1) - m, p(outline));
        c.fill(m, p(std::move(paint)));
    }
    void draw(const Mask& m, uint8_t colour, uint8_t outline) { draw(m, solid(colour), outline); }
    // Puts a layer into the scene; in the ruined version only what lies below `broken`.
    void paste(const Scene& l, const Mask& broken) { c.paste(l.c, ruined ? &broken : nullptr); }
};

// --- textures ---

// Courses of bricks or stone blocks with mortar between them; every block has its own shade.
Paint masonry(int blockW, int blockH, uint8_t mortar, std::vector<uint8_t> shades, uint32_t seed,
              int offsetX = 0, int offsetY = 0) {
    return [=](int x, int y) {
        const int yy = y - offsetY;
        const int row = static_cast<int>(std::floor(yy / double(blockH)));
        const int xx = x - offsetX + (row & 1) * blockW / 2;
        const int col = static_cast<int>(std::floor(xx / double(blockW)));
        const int inY = yy - row * blockH, inX = xx - col * blockW;
        if (inY == blockH - 1 || inX == blockW - 1) return mortar;
        const double g = grain(col, row, seed);
        const uint8_t base = shades[static_cast<size_t>(g * shades.size()) % shades.size()];
        // A lit top edge on larger blocks.
        if (blockH >= 6 && inY == 0 && shades.size() > 1) return shades.back();
        return base;
    };
}

// Roof tiles: rows of rounded tiles, each row's lower edge in shadow.
Paint tiles(uint8_t tile, uint8_t shade, uint8_t light, int rowH = 5, int tileW = 6) {
    return [=](int x, int y) {
        const int row = static_cast<int>(std::floor(y / double(rowH)));
        const int xx = x + (row & 1) * tileW / 2;
        const int inY = y - row * rowH, inX = ((xx % tileW) + tileW) % tileW;
        if (inY == rowH - 1 || (inX == tileW - 1 && inY >= rowH - 3)) return shade;
        if (inY == 0 && inX < tileW - 2) return light;
        return tile;
    };
}

// Vertical boards.
Paint planks(uint8_t wood, uint8_t gap, uint8_t grainColour, int boardW, uint32_t seed) {
    return [=](int x, int y) {
        const int board = static_cast<int>(std::floor(x / double(boardW)));
        const int inX = x - board * boardW;
        if (inX == boardW - 1) return gap;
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
        if (inY == 5 || inX == 8 || ((inY == 0 || inY == 4) && (inX == 0 || inX == 7))) return gap;
        if (inY == 1 && inX > 1 && inX < 6) return light;
        return grain(col, row, seed) < 0.3 ? mix(stone, gap, 0.25)(x, y) : stone;
    };
}

// Rippled water: bands of two colours that break up in waves.
Paint water(double y0, double y1, std::vector<uint8_t> stops, uint32_t seed) {
    return [=](int x, int y) {
        const double wave = noise(x * 0.25, y * 2.0, 6, seed) - 0.5;
        const double t = std::clamp((y - y0) / (y1 - y0) + wave * 0.35, 0.0, 1.0);
        return ramp(stops, [t](int, int) { return t; })(x, y);
    };
}

// --- sky and weather ---

void sky(Scene& s, int horizon) {
    if (s.ruined) {
        s.c.fill(rect(0, 0, W - 1, horizon),
                 ramp({Black, DarkRed, DarkRed, DarkRed, Red, Yellow},
                      [horizon](int, int y) { return std::pow(y / double(horizon), 1.4); }));
    } else {
        s.c.fill(rect(0, 0, W - 1, horizon),
                 ramp({Blue, SkyBlue, SkyBlue, White},
                      [horizon](int, int y) { return std::pow(y / double(horizon), 1.6); }));
    }
}

// A cartoon cloud of discs with a grey underside; in the ruined version a smoke cloud.
void cloud(Scene& s, double x, double y, double size, uint32_t seed) {
    Mask m;
    for (int i = 0; i < 6; ++i) {
        const double dx = (i - 2.5) * size * 0.55 + (grain(i, 1, seed) - 0.5) * size * 0.3;
        const double r = size * (0.45 + 0.35 * std::sin(3.14159 * (i + 0.5) / 6));
        m = m | disc(x + dx, y - r * 0.35 + grain(i, 2, seed) * 3, r);
    }
    m = m - rect(0, static_cast<int>(y + size * 0.25), W, H);
    if (s.ruined) {
        s.c.fill(m, mix(DarkGrey, Black, 0.4));
        s.c.fill(m.rim(0, 3), mix(DarkGrey, DarkRed, 0.5));
    } else {
        s.c.fill(m, solid(White));
        s.c.fill(m.rim(0, 3), mix(White, LightGrey, 0.5));
    }
}

// The ground line of a range of hills: y at column x.
double ridge(int x, double base, double amplitude, double scale, uint32_t seed) {
    return base -
           amplitude * (noise(x, 0, scale, seed) * 0.7 + noise(x, 0, scale / 3, seed + 1) * 0.3);
}

Mask hills(double base, double amplitude, double scale, uint32_t seed, int bottom = H - 1) {
    Mask m(0, 0, W - 1, bottom);
    for (int x = 0; x < W; ++x)
        for (int y = static_cast<int>(std::ceil(ridge(x, base, amplitude, scale, seed)));
             y <= bottom; ++y)
            m.set(x, y);
    return m;
}

// Flames from a base line: tongues of dark red, red, yellow and white at the core.
void fire(Canvas& c, double cx, double base, double w, double h, uint32_t seed) {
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
        c.fill(m, solid(colours[l]));
    }
}

// A column of smoke rising from (x, base) to `top`: puffs that grow and drift as they rise,
// their edges dithered into the sky. Dark smoke from fires, or white steam.
void smoke(Canvas& c, double x, double base, double width, double top, uint32_t seed,
           bool steam = false) {
    int i = 0;
    for (double y = top; y < base; ++i) {
        const double t = (base - y) / (base - top);  // 1 at the top, 0 at the source
        const double r = width * (0.45 + 1.1 * t);
        const double cx = x + 40 * t * t + (grain(i, 0, seed) - 0.5) * width * 0.6;
        const double cy = y;
        c.fill(disc(cx, cy, r), [&](int px, int py) {
            const double dx = (px - cx) / r, dy = (py - cy) * kPixelAspect / r;
            const double d = std::sqrt(dx * dx + dy * dy);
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

// The broken top of a wall: what is below it remains. It runs in short level pieces with
// steps between them, as masonry breaks, with a deep gap here and there.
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

// Heaps of rubble along a base line.
void rubble(Scene& s, int x0, int x1, int base, int height, uint32_t seed) {
    // A mound of dust and ash, then broken stones and bricks lying on it.
    Mask mound(x0, base - height, x1, base);
    for (int x = x0; x <= x1; ++x) {
        const double edge = std::min(1.0, std::min(x - x0, x1 - x) / 12.0);
        const int h = static_cast<int>(height * edge * (0.35 + 0.65 * noise(x, 0, 14, seed)));
        for (int y = base - h; y <= base; ++y) mound.set(x, y);
    }
    s.c.fill(mound, mix(DarkGrey, Black, 0.45));
    const int stones = (x1 - x0) * height / 18;
    for (int i = 0; i < stones; ++i) {
        const double cx = x0 + grain(i, 1, seed) * (x1 - x0);
        const double cy = base - grain(i, 2, seed) * height;
        if (!mound.has(static_cast<int>(cx), static_cast<int>(cy))) continue;
        const double r = 2 + grain(i, 3, seed) * 4;
        std::vector<Pt> chunk;
        for (int k = 0; k < 5; ++k) {
            const double a = k * 1.2566 + grain(i, 4 + k, seed);
            chunk.push_back({cx + std::cos(a) * r, cy + std::sin(a) * r / kPixelAspect});
        }
        const double g = grain(i, 9, seed);
        const Paint colour = g < 0.3   ? solid(DarkGrey)
                             : g < 0.6 ? mix(LightGrey, DarkGrey, 0.4)
                             : g < 0.8 ? solid(DarkRed)
                                       : solid(LightGrey);
        s.c.draw(polygon(chunk), colour, Black);
    }
    // Embers glowing in the heap near a fire.
    s.c.fill(mound, [&s, seed](int x, int y) {
        return grain(x, y, seed + 3) < s.glow(x, y) * 0.08 ? uint8_t(Red) : kKeep;
    });
}

// A bomb crater in the ground.
void crater(Canvas& c, double cx, double cy, double rx, double ry) {
    c.fill(ellipse(cx, cy, rx + 3, ry + 2), mix(DarkGrey, LightGrey, 0.25));
    c.fill(ellipse(cx, cy + 1, rx, ry), solid(Black));
    c.fill(ellipse(cx - rx * 0.2, cy + ry * 0.3, rx * 0.5, ry * 0.35), mix(Black, DarkRed, 0.4));
}

// --- pieces of buildings ---

struct Box {
    int x0, y0, x1, y1;
};

// A window with frame and cross bars, glass with a reflection; ruined: glass gone, fire within.
void window(Scene& s, Box b, uint8_t frame, bool shutters, uint8_t shutter = DarkGreen) {
    if (shutters) {
        const int w = (b.x1 - b.x0) / 2;
        for (Box sh :
             {Box{b.x0 - w - 1, b.y0, b.x0 - 2, b.y1}, Box{b.x1 + 2, b.y0, b.x1 + w + 1, b.y1}})
            s.draw(rect(sh.x0, sh.y0, sh.x1, sh.y1), planks(shutter, DarkGrey, LightGreen, 4, 3),
                   DarkGrey);
    }
    s.draw(rect(b.x0, b.y0, b.x1, b.y1), frame, DarkGrey);
    const Mask glass = rect(b.x0 + 2, b.y0 + 2, b.x1 - 2, b.y1 - 2);
    if (s.ruined) {
        s.c.fill(glass, vgrad(b.y0, b.y1, {Black, DarkRed, Red, Yellow}));
    } else {
        s.c.fill(glass, vgrad(b.y0, b.y1, {SkyBlue, Blue}));
        for (int i = 0; i < 4; ++i)
            s.c.fill(
                line(b.x0 + 4 + i, b.y1 - 4, b.x0 + 4 + i + (b.y1 - b.y0) / 2, b.y0 + 4, 1) & glass,
                solid(White));
    }
    const int mx = (b.x0 + b.x1) / 2, my = (b.y0 + b.y1) / 2;
    s.fill(rect(mx, b.y0, mx + 1, b.y1) | rect(b.x0, my, b.x1, my + 1), frame);
    s.draw(rect(b.x0 - 2, b.y1 + 1, b.x1 + 2, b.y1 + 3), LightGrey, DarkGrey);
}

// An open opening: a dark room, lit from the front.
void opening(Scene& s, const Mask& hole, int y0, int y1) {
    if (s.ruined)
        s.c.fill(hole, vgrad(y0, y1, {Black, DarkRed, Red}));
    else
        s.c.fill(hole, vgrad(y0, y1, {DarkBlue, DarkGrey, DarkGrey}));
}

// A tree: a trunk and a round crown; ruined, bare charred branches.
void tree(Scene& s, double x, double ground, double size, uint32_t seed) {
    const double trunkTop = ground - size * 1.1;
    if (s.ruined) {
        s.c.draw(polygon({{x - size * 0.12, ground},
                          {x + size * 0.12, ground},
                          {x + size * 0.06, trunkTop},
                          {x - size * 0.06, trunkTop}}),
                 DarkGrey, Black);
        for (int i = 0; i < 5; ++i) {
            const double a = -2.6 + i * 0.5 + grain(i, 0, seed) * 0.3;
            const double len = size * (0.5 + grain(i, 1, seed) * 0.4);
            const double by = trunkTop + size * 0.1 * i;
            s.c.fill(line(x, by, x + std::cos(a) * len, by + std::sin(a) * len, 2), solid(Black));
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
    s.c.fill(crown.rim(6, 0) | crown.rim(0, 5), mix(DarkGreen, LightGreen, 0.3));
}

// --- DORF: a village street ---

void dorf(Scene& s) {
    const uint32_t seed = 11;
    sky(s, 150);
    cloud(s, 300, 40, 30, 1);
    cloud(s, 470, 26, 22, 2);
    cloud(s, 590, 66, 16, 3);
    // Hills, and the church on them.
    s.fill(hills(150, 50, 140, seed),
           ramp({LightGreen, DarkGreen}, [](int, int y) { return (y - 100) / 70.0; }));
    s.fill(hills(165, 30, 90, seed + 3),
           blotches(solid(DarkGreen), mix(DarkGreen, LightGreen, 0.3), 8, 0.5, seed));
    {
        Scene l = s.layer();
        const Paint wall = mix(White, LightGrey, 0.25);
        l.draw(rect(330, 120, 410, 175), wall, DarkGrey);
        l.draw(polygon({{326, 122}, {370, 96}, {414, 122}}),
               tiles(Red, DarkRed, LightMagenta, 4, 5), DarkGrey);
        l.draw(rect(300, 80, 330, 175), wall, DarkGrey);
        l.draw(polygon({{297, 82}, {315, 18}, {333, 82}}), vgrad(18, 82, {DarkCyan, DarkGreen}),
               DarkGrey);
        l.draw(disc(315, 96, 6), White, DarkYellow);
        l.fill(line(315, 96, 315, 92, 1) | line(315, 96, 318, 97, 1), DarkBlue);
        for (int x : {345, 368, 391})
            l.c.fill(ellipse(x + 3, 138, 4, 4) | rect(x, 138, x + 6, 156),
                     l.ruined ? vgrad(134, 156, {DarkRed, Red, Yellow}) : solid(DarkBlue));
        l.c.fill(ellipse(315, 120, 5, 5) | rect(310, 120, 320, 136),
                 l.ruined ? vgrad(114, 136, {DarkRed, Red, Yellow}) : solid(DarkBlue));
        s.paste(l, remains(290, 420, 96, 30, seed + 7));
    }
    tree(s, 440, 200, 55, 4);
    tree(s, 262, 205, 40, 9);

    // Street.
    s.fill(rect(0, 246, W - 1, H - 1), cobbles(LightGrey, DarkGrey, White, seed));
    s.fill(rect(0, 246, W - 1, 250), mix(DarkGrey, LightGrey, 0.4));

    // The stone wall in the middle, with capping stones.
    {
        Scene l = s.layer();
        l.draw(rect(236, 208, 432, 252),
               masonry(14, 7, DarkGrey, {LightGrey, LightGrey, White}, seed), DarkGrey);
        l.draw(rect(233, 203, 435, 207), mix(LightGrey, White, 0.5), DarkGrey);
        s.paste(l, remains(230, 440, 206, 14, seed + 2) | rect(286, 200, 366, H - 1));
    }

    // The big half-timbered house on the left, gable to the street.
    {
        Scene h = s.layer();
        const Paint plaster = mix(White, LightGrey, 0.12);
        h.draw(rect(16, 82, 232, 252), plaster, DarkGrey);
        h.draw(polygon({{8, 84}, {124, 8}, {240, 84}}), tiles(Red, DarkRed, LightMagenta),
               DarkGrey);
        h.draw(polygon({{30, 80}, {124, 22}, {218, 80}}), plaster, DarkGrey);
        // Timber frame: posts, rails, braces.
        const uint8_t beam = DarkRed;
        for (int x : {18, 104, 144, 226}) h.fill(rect(x, 82, x + 4, 252), beam);
        for (int y : {82, 160, 164}) h.fill(rect(16, y, 232, y + 3), beam);
        h.fill(line(20, 160, 104, 86, 4) | line(228, 160, 146, 86, 4), beam);
        h.fill(line(124, 24, 124, 80, 4) | line(32, 80, 216, 80, 4), beam);
        h.fill(line(50, 78, 124, 34, 3) | line(198, 78, 124, 34, 3), beam);
        h.draw(disc(124, 58, 12), DarkRed, DarkGrey);
        h.c.fill(disc(124, 58, 9),
                 h.ruined ? vgrad(50, 66, {DarkRed, Red, Yellow}) : vgrad(50, 66, {SkyBlue, Blue}));
        // Ground floor: the open door and a window with a flower box.
        const Mask door = rect(42, 186, 96, 252) | ellipse(69, 186, 27, 18);
        h.draw(door.grown(2), DarkRed, DarkGrey);
        opening(h, door, 170, 252);
        h.draw(rect(36, 250, 102, 254), LightGrey, DarkGrey);
        window(h, {160, 184, 210, 226}, White, false);
        h.draw(rect(156, 229, 214, 236), planks(DarkYellow, DarkGrey, DarkYellow, 6, 3), DarkGrey);
        if (!h.ruined)
            for (int x = 160; x < 212; x += 7) {
                h.c.fill(disc(x + 3, 226, 3.5), mix(LightGreen, DarkGreen, 0.3));
                h.c.fill(disc(x + 3, 224, 1.5), solid((x / 7) % 2 ? Red : LightMagenta));
            }
        // Upper floor: an open window for a figure, a closed one with shutters.
        const Mask upper = rect(150, 88, 206, 156);
        h.draw(upper.grown(2), White, DarkGrey);
        opening(h, upper, 88, 156);
        h.draw(rect(146, 156, 210, 160), LightGrey, DarkGrey);
        window(h, {48, 98, 84, 140}, White, true);
        s.paste(h, remains(0, 240, 64, 40, seed + 4));
    }

    // The barn on the right with its hay loft.
    {
        Scene b = s.layer();
        b.draw(rect(596, 20, 612, 60), masonry(6, 4, DarkGrey, {Red, DarkRed}, 5), DarkGrey);
        b.draw(polygon({{430, 100}, {470, 42}, {629, 42}, {629, 100}}),
               tiles(Red, DarkRed, LightMagenta), DarkGrey);
        b.draw(rect(444, 96, 629, 176), planks(DarkYellow, DarkGrey, Yellow, 8, seed), DarkGrey);
        b.draw(rect(444, 176, 629, 252),
               masonry(16, 8, DarkGrey, {LightGrey, White, LightGrey}, seed + 9), DarkGrey);
        const Mask loft = rect(512, 104, 568, 172);
        b.draw(loft.grown(2), White, DarkGrey);
        opening(b, loft, 104, 172);
        b.draw(rect(508, 172, 572, 176), planks(DarkYellow, DarkGrey, DarkYellow, 6, 7), DarkGrey);
        b.draw(rect(538, 96, 542, 100) | rect(520, 100, 560, 101), DarkGrey, DarkGrey);
        // The loft door stands open beside the hole; the big barn door below.
        b.draw(polygon({{574, 104}, {592, 98}, {592, 178}, {574, 172}}),
               planks(Red, DarkRed, DarkRed, 5, 2), DarkGrey);
        b.draw(rect(470, 190, 600, 252), planks(Red, DarkRed, DarkRed, 8, 4), DarkGrey);
        b.fill(line(470, 190, 534, 252, 4) | line(534, 190, 470, 252, 4) |
                   line(536, 190, 600, 252, 4) | line(600, 190, 536, 252, 4),
               White);
        b.fill(rect(533, 190, 536, 252), DarkGrey);
        s.paste(b, remains(420, 629, 92, 50, seed + 6));
    }

    // A well on the street, with a little roof on two posts.
    {
        s.draw(rect(139, 222, 142, 270) | rect(188, 222, 191, 270),
               planks(DarkYellow, DarkGrey, DarkYellow, 4, 1), DarkGrey);
        Scene l = s.layer();
        l.draw(polygon({{129, 226}, {165, 206}, {201, 226}}),
               tiles(Red, DarkRed, LightMagenta, 4, 5), DarkGrey);
        l.draw(rect(141, 232, 189, 233), DarkYellow, DarkGrey);
        l.fill(rect(164, 234, 165, 246), DarkGrey);
        l.draw(rect(160, 246, 169, 254), DarkYellow, DarkGrey);
        s.paste(l, remains(125, 205, 214, 30, seed + 8));
        s.draw(ellipse(165, 274, 30, 8) | rect(135, 262, 195, 274),
               masonry(10, 6, DarkGrey, {LightGrey, White}, 4), DarkGrey);
        s.c.fill(ellipse(165, 262, 29, 5),
                 s.ruined ? solid(Black) : vgrad(257, 267, {DarkBlue, Blue}));
    }

    if (s.ruined) {
        rubble(s, 16, 236, 252, 14, 3);
        rubble(s, 436, 629, 252, 16, 4);
        rubble(s, 236, 432, 252, 8, 5);
        smoke(s.c, 180, 90, 24, 0, 1);
        smoke(s.c, 520, 80, 28, 0, 2);
        smoke(s.c, 360, 110, 16, 20, 3);
        fire(s.c, 178, 156, 56, 64, 8);
        fire(s.c, 540, 172, 56, 70, 6);
        fire(s.c, 70, 200, 50, 56, 3);
        fire(s.c, 360, 124, 40, 30, 5);
        fire(s.c, 480, 252, 40, 44, 2);
        crater(s.c, 330, 274, 40, 8);
    }
}

Landscape village() {
    const std::vector<Blaze> fires = {
        {178, 150, 110}, {540, 160, 120}, {70, 200, 80}, {360, 124, 70}, {480, 250, 80}};
    Scene before(false, 101), after(true, 101, fires);
    dorf(before);
    dorf(after);
    return {"DORF",
            take(before.c),
            take(after.c),
            {onPicture(46, 251), onPicture(153, 156), onPicture(300, 203), onPicture(515, 172),
             onPicture(380, 287)}};
}

// --- HAFEN: a harbour with a warehouse, a fishing boat and a harbour light ---

// A gull: two short curved wings.
void gull(Canvas& c, double x, double y, double span) {
    c.fill(path({{x - span, y - 1}, {x - span / 2, y - 3}, {x, y}}, 1) |
               path({{x, y}, {x + span / 2, y - 3}, {x + span, y - 1}}, 1),
           solid(White));
}

void hafen(Scene& s) {
    const uint32_t seed = 23;
    sky(s, 140);
    cloud(s, 300, 36, 26, 4);
    cloud(s, 420, 60, 18, 5);
    if (!s.ruined) {
        gull(s.c, 270, 80, 6);
        gull(s.c, 300, 96, 5);
        gull(s.c, 460, 30, 7);
    }
    // The sea, from the horizon to the quay, and a steamer far out.
    if (s.ruined)
        s.c.fill(rect(0, 140, W - 1, 252),
                 water(140, 252, {Red, DarkRed, DarkRed, Black, Black}, seed));
    else
        s.c.fill(rect(0, 140, W - 1, 252), water(140, 252, {SkyBlue, Blue, Blue, DarkBlue}, seed));
    {
        Scene l = s.layer();
        l.fill(polygon({{236, 140}, {240, 133}, {320, 133}, {316, 140}}), DarkGrey);
        l.fill(rect(262, 124, 300, 133), LightGrey);
        l.fill(rect(280, 112, 288, 124), Red);
        l.fill(rect(280, 112, 288, 114), DarkGrey);
        s.paste(l, remains(230, 330, 128, 8, seed));
        smoke(s.c, 284, 110, s.ruined ? 8 : 5, s.ruined ? 40 : 76, 9, !s.ruined);
    }

    // The harbour light on its pier at the right, red and white.
    {
        s.draw(rect(488, 232, 629, 258),
               masonry(18, 8, DarkGrey, {LightGrey, White, LightGrey}, seed), DarkGrey);
        Scene l = s.layer();
        const Mask tower = polygon({{522, 234}, {588, 234}, {578, 122}, {532, 122}});
        l.draw(
            tower, [](int, int y) { return ((y - 122) / 24) % 2 ? uint8_t(White) : uint8_t(Red); },
            DarkGrey);
        l.c.fill(tower.rim(8, 0), l.p([](int, int y) {
            return ((y - 122) / 24) % 2 ? mix(White, LightGrey, 0.5)(0, y) : uint8_t(DarkRed);
        }));
        l.draw(rect(550, 200, 560, 222) | ellipse(555, 200, 5, 4), DarkBlue, DarkGrey);
        l.draw(rect(548, 150, 562, 164), SkyBlue, DarkGrey);
        // The lantern behind the gallery, its cupola and the ball on top.
        l.draw(rect(536, 62, 574, 118),
               l.ruined ? vgrad(62, 118, {Black, DarkRed, Red})
                        : vgrad(62, 118, {Yellow, White, Yellow}),
               DarkGrey);
        for (int x : {536, 548, 561, 573}) l.fill(rect(x, 62, x + 1, 118), DarkGrey);
        l.draw(ellipse(555, 62, 24, 16) & rect(0, 0, W, 62), Red, DarkGrey);
        l.draw(disc(555, 42, 4), DarkGrey, DarkGrey);
        l.draw(rect(512, 120, 598, 124), DarkGrey, DarkGrey);
        l.fill(rect(514, 104, 596, 105), LightGrey);
        for (int x = 514; x <= 596; x += 8) l.fill(rect(x, 104, x, 120), LightGrey);
        s.paste(l, remains(500, 629, 60, 30, seed + 3) | rect(505, 98, 605, H - 1));
        if (s.ruined) {
            s.c.fill(polygon({{566, 62}, {590, 40}, {584, 62}}), solid(DarkGrey));
            fire(s.c, 555, 118, 36, 50, 4);
        }
    }

    // The fishing boat moored at the quay, with its wheelhouse and mast.
    {
        Scene l = s.layer();
        const Mask hull =
            polygon({{292, 200}, {492, 200}, {478, 232}, {462, 240}, {318, 240}, {304, 228}});
        l.draw(hull, Blue, DarkGrey);
        l.fill(hull & rect(0, 226, W, 240), Red);
        l.fill(hull & rect(0, 206, W, 209), White);
        l.fill(rect(292, 199, 492, 202), White);
        for (int x : {330, 360, 390}) l.draw(disc(x, 216, 3.5), White, DarkGrey);
        l.draw(rect(412, 150, 472, 199), White, DarkGrey);
        l.draw(polygon({{406, 152}, {478, 152}, {472, 142}, {412, 142}}), Red, DarkGrey);
        for (int x : {420, 440, 458}) window(l, {x, 160, x + 10, 176}, White, false);
        l.draw(rect(388, 54, 391, 199), DarkYellow, DarkGrey);
        l.draw(rect(370, 90, 410, 92), DarkYellow, DarkGrey);
        l.fill(line(390, 56, 296, 198, 1) | line(390, 56, 490, 198, 1), DarkGrey);
        l.draw(polygon({{392, 56}, {414, 61}, {392, 66}}), Yellow, DarkGrey);
        s.paste(l, remains(280, 500, 120, 60, seed + 5) | rect(300, 196, 380, H - 1));
        if (s.ruined) {
            fire(s.c, 442, 190, 56, 70, 7);
        }
    }
    // The waterline of the boat; after the bomb it lies deeper, holed and listing.
    if (s.ruined) {
        s.c.fill(polygon({{296, 222}, {492, 212}, {492, 242}, {296, 242}}),
                 water(140, 252, {Red, DarkRed, DarkRed, Black, Black}, seed));
        s.c.fill(polygon({{420, 204}, {436, 208}, {446, 203}, {452, 214}, {430, 218}}),
                 solid(Black));
    } else {
        s.c.fill(rect(306, 236, 470, 240), mix(Blue, SkyBlue, 0.3));
    }

    // The warehouse on the left: brick, a stepped gable, loading doors above each other and a
    // hoist at the top.
    {
        Scene l = s.layer();
        std::vector<Pt> gable = {{0, 252}, {0, 70}};
        for (int i = 0; i < 5; ++i) {
            gable.push_back({i * 22.0, 70.0 - i * 14});
            gable.push_back({i * 22.0 + 22, 70.0 - i * 14});
        }
        gable.push_back({110, 0});
        gable.push_back({126, 0});
        for (int i = 4; i >= 0; --i) {
            gable.push_back({236 - i * 22.0 - 22, 70.0 - i * 14});
            gable.push_back({236 - i * 22.0, 70.0 - i * 14});
        }
        gable.push_back({236, 252});
        // The polygon climbs in steps: the rises are the vertical edges between the points.
        std::vector<Pt> stepped;
        for (size_t i = 0; i < gable.size(); ++i) {
            stepped.push_back(gable[i]);
            if (i + 1 < gable.size() && gable[i].y != gable[i + 1].y &&
                gable[i].x != gable[i + 1].x)
                stepped.push_back({gable[i].x, gable[i + 1].y});
        }
        l.draw(polygon(stepped), masonry(8, 4, DarkRed, {Red, Red, DarkRed}, seed), DarkGrey);
        // Loading doors in the middle, the open one for a figure.
        l.draw(rect(100, 18, 136, 56), planks(DarkGreen, DarkGrey, LightGreen, 6, 2), DarkGrey);
        const Mask loft = rect(90, 84, 146, 152);
        l.draw(loft.grown(3), LightGrey, DarkGrey);
        opening(l, loft, 84, 152);
        l.draw(rect(84, 152, 152, 156), planks(DarkYellow, DarkGrey, DarkYellow, 6, 3), DarkGrey);
        l.draw(polygon({{150, 84}, {166, 78}, {166, 160}, {150, 154}}),
               planks(DarkGreen, DarkGrey, LightGreen, 5, 4), DarkGrey);
        l.draw(rect(84, 178, 152, 252), planks(DarkGreen, DarkGrey, LightGreen, 8, 5), DarkGrey);
        l.fill(rect(84, 212, 152, 214), DarkGrey);
        // The hoist: a beam out of the top, a rope and a hook.
        l.draw(rect(112, 4, 156, 8), DarkYellow, DarkGrey);
        l.fill(rect(152, 9, 152, 60), DarkGrey);
        l.fill(path({{152, 60}, {152, 64}, {149, 66}, {147, 63}}, 2), LightGrey);
        // Arched windows left and right on each floor.
        for (int y : {100, 190})
            for (int x : {20, 184}) {
                l.draw(ellipse(x + 16, y, 16, 10) | rect(x, y, x + 32, y + 40), White, DarkGrey);
                l.c.fill(ellipse(x + 16, y + 1, 13, 8) | rect(x + 3, y + 1, x + 29, y + 37),
                         l.ruined ? vgrad(y - 8, y + 38, {DarkRed, Red, Yellow})
                                  : vgrad(y - 8, y + 38, {SkyBlue, Blue}));
                l.fill(rect(x + 15, y - 8, x + 17, y + 38) | rect(x + 3, y + 14, x + 29, y + 16),
                       White);
            }
        for (int y : {70, 160}) l.fill(rect(0, y, 236, y + 3), LightGrey);
        s.paste(l, remains(0, 250, 40, 40, seed + 6));
        if (s.ruined) {
            fire(s.c, 36, 120, 40, 50, 1);
            fire(s.c, 200, 210, 40, 50, 2);
        }
    }

    // The quay: big slabs, its edge, bollards, crates and barrels.
    s.draw(rect(0, 252, W - 1, 258), masonry(30, 7, DarkGrey, {LightGrey, White}, seed + 1),
           DarkGrey);
    s.fill(rect(0, 260, W - 1, H - 1),
           masonry(40, 10, DarkGrey, {LightGrey, LightGrey, mix(LightGrey, White, 0.3)(0, 0)},
                   seed + 2));
    for (int x : {280, 470, 600}) {
        s.draw(rect(x, 238, x + 14, 256) | ellipse(x + 7, 238, 10, 4), DarkGrey, DarkGrey);
        s.c.fill(ellipse(x + 7, 238, 8, 2.5), s.p(LightGrey));
    }
    s.fill(path({{294, 242}, {310, 250}, {330, 238}}, 2), DarkYellow);
    {
        Scene l = s.layer();
        for (Box b : {Box{172, 176, 222, 214}, Box{160, 214, 206, 256}, Box{208, 218, 250, 256}}) {
            l.draw(rect(b.x0, b.y0, b.x1, b.y1), planks(DarkYellow, DarkGrey, Yellow, 7, b.x0),
                   DarkGrey);
            l.fill(rect(b.x0, b.y0 + 3, b.x1, b.y0 + 5) | rect(b.x0, b.y1 - 5, b.x1, b.y1 - 3),
                   DarkGrey);
            l.fill(line(b.x0 + 2, b.y1 - 6, b.x1 - 2, b.y0 + 6, 3), DarkYellow);
        }
        for (int x : {256, 236}) {
            const int y0 = x == 256 ? 224 : 232;
            l.draw(ellipse(x + 12, y0 + 16, 12, 18) & rect(x, y0, x + 24, y0 + 32),
                   planks(DarkRed, DarkGrey, Red, 5, x), DarkGrey);
            l.fill(rect(x, y0 + 7, x + 24, y0 + 8) | rect(x, y0 + 24, x + 24, y0 + 25), DarkGrey);
        }
        s.paste(l, remains(150, 290, 176, 20, seed + 7) | rect(170, 170, 224, H - 1));
    }

    if (s.ruined) {
        smoke(s.c, 200, 60, 26, 0, 11);
        smoke(s.c, 444, 120, 24, 0, 12);
        smoke(s.c, 555, 50, 14, 0, 13);
        fire(s.c, 250, 256, 40, 40, 9);
        crater(s.c, 400, 276, 44, 9);
        rubble(s, 0, 240, 256, 14, 7);
    }
}

Landscape harbour() {
    const std::vector<Blaze> fires = {
        {442, 180, 110}, {555, 110, 80}, {36, 120, 90}, {200, 210, 90}, {250, 250, 70}};
    Scene before(false, 202), after(true, 202, fires);
    hafen(before);
    hafen(after);
    return {"HAFEN",
            take(before.c),
            take(after.c),
            {onPicture(93, 152), onPicture(173, 176), onPicture(316, 200), onPicture(530, 121),
             onPicture(330, 287)}};
}

// --- BURG: a castle with a keep, towers, battlements and a gate over the moat ---

// Stone blocks shaded across a round or square body from the lit left to the shaded right.
Paint stone(int x0, int x1, int blockW, int blockH, uint32_t seed, int offsetY = 0) {
    const Paint shading = hgrad(x0, x1, {White, LightGrey, LightGrey, LightGrey, DarkGrey});
    const Paint blocks = masonry(blockW, blockH, DarkGrey, {0}, seed, 0, offsetY);
    return [=](int x, int y) {
        if (blocks(x, y) == DarkGrey) return uint8_t(DarkGrey);
        const uint8_t v = shading(x, y);
        return grain(x / blockW, (y - offsetY) / blockH, seed) < 0.15 && v == LightGrey
                   ? mix(LightGrey, DarkGrey, 0.25)(x, y)
                   : v;
    };
}

// Merlons along the top of a wall from x0 to x1, standing on row `top`.
Mask battlements(int x0, int x1, int top, int merlon = 12, int gap = 8, int height = 12) {
    Mask m;
    for (int x = x0; x + merlon - 1 <= x1; x += merlon + gap)
        m = m | rect(x, top - height, x + merlon - 1, top);
    return m;
}

void burg(Scene& s) {
    const uint32_t seed = 37;
    sky(s, 200);
    cloud(s, 160, 30, 24, 7);
    cloud(s, 420, 46, 30, 8);
    // Mountains far off with snow on their peaks, then the hill the castle stands on.
    {
        std::vector<Pt> peaks = {{0, 200}};
        for (int i = 0, x = -20; x < W + 60; ++i) {
            const bool top = i % 2 == 0;
            peaks.push_back(
                {double(x), top ? 70 + grain(i, 0, seed) * 50 : 130 + grain(i, 1, seed) * 30});
            x += 35 + static_cast<int>(grain(i, 2, seed) * 40);
        }
        peaks.push_back({W + 60.0, 200});
        const Mask range = polygon(peaks);
        if (s.ruined) {
            // Black against the glow of the sky.
            s.c.fill(range, vgrad(70, 200, {DarkRed, Black, Black}));
        } else {
            s.fill(range, ramp({mix(LightGrey, SkyBlue, 0.5)(0, 0), SkyBlue, SkyBlue},
                               [](int, int y) { return (y - 60) / 130.0; }));
            // Shade on the right flank of every peak, snow on the tops.
            for (size_t i = 1; i + 1 < peaks.size(); i += 2) {
                const Pt a = peaks[i], b = peaks[i + 1];
                s.fill(range & polygon({a, b, {b.x, 200}, {a.x + (b.x - a.x) * 0.3, 200}}),
                       mix(SkyBlue, Blue, 0.35));
            }
            Mask snow;
            for (size_t i = 1; i < peaks.size(); i += 2)
                if (peaks[i].y < 110)
                    snow = snow | polygon({{peaks[i].x, peaks[i].y - 1},
                                           {peaks[i].x + 24, peaks[i].y + 22},
                                           {peaks[i].x + 8, peaks[i].y + 16},
                                           {peaks[i].x, peaks[i].y + 24},
                                           {peaks[i].x - 10, peaks[i].y + 15},
                                           {peaks[i].x - 22, peaks[i].y + 20}});
            s.fill(snow & range, White);
        }
    }
    s.fill(hills(200, 40, 160, seed + 1),
           blotches(solid(LightGreen), mix(LightGreen, DarkGreen, 0.4), 10, 0.5, seed));
    s.fill(rect(0, 226, W - 1, H - 1),
           blotches(solid(LightGreen), mix(LightGreen, DarkGreen, 0.3), 9, 0.55, seed + 2));

    // The keep behind the wall, with its big window.
    {
        Scene l = s.layer();
        l.draw(rect(246, 46, 352, 190), stone(246, 352, 14, 8, seed), DarkGrey);
        l.draw(battlements(242, 356, 46, 12, 7, 10), stone(242, 356, 14, 8, seed), DarkGrey);
        const Mask hole = rect(270, 84, 328, 136) | ellipse(299, 84, 29, 20);
        l.draw(hole.grown(3), LightGrey, DarkGrey);
        opening(l, hole, 64, 136);
        l.draw(rect(264, 136, 334, 140), LightGrey, DarkGrey);
        l.draw(rect(255, 20, 257, 46), DarkYellow, DarkGrey);
        l.draw(polygon({{258, 20}, {286, 26}, {258, 32}}), Red, DarkGrey);
        l.fill(polygon({{258, 24}, {270, 26}, {258, 28}}), Yellow);
        s.paste(l, remains(240, 360, 36, 26, seed + 1) | rect(262, 60, 338, H - 1));
    }

    // The curtain wall with its wall walk, the gate in the middle.
    {
        Scene l = s.layer();
        l.draw(rect(100, 152, 500, 252), stone(100, 500, 18, 9, seed + 3), DarkGrey);
        l.draw(battlements(100, 500, 152), stone(100, 500, 18, 9, seed + 3), DarkGrey);
        const Mask gate = rect(270, 200, 330, 252) | ellipse(300, 200, 30, 22);
        l.draw(gate.grown(3), LightGrey, DarkGrey);
        opening(l, gate, 178, 252);
        // The raised portcullis in the top of the arch.
        const Mask grid =
            (ellipse(300, 200, 30, 22) | rect(270, 200, 330, 204)) - rect(0, 205, W, H);
        for (int x = 274; x <= 326; x += 7)
            l.fill(rect(x, 176, x + 1, 208) & grid.grown(0), DarkGrey);
        l.fill(rect(270, 190, 330, 191) & grid, DarkGrey);
        for (int x = 274; x <= 326; x += 7) l.fill(rect(x, 205, x + 1, 208), LightGrey);
        // Arrow slits.
        for (int x : {150, 200, 400, 450}) l.fill(rect(x, 180, x + 3, 200), DarkBlue);
        Mask keep = remains(90, 520, 140, 34, seed + 5) | rect(140, 120, 210, H - 1) |
                    rect(245, 150, 355, H - 1);
        // After the bomb a breach runs down the wall at the right.
        if (s.ruined)
            keep = keep - polygon({{370, 140}, {468, 140}, {456, 196}, {424, 232}, {392, 206}});
        s.paste(l, keep);
    }

    // The round tower on the left with a pointed roof, the square one on the right.
    {
        Scene l = s.layer();
        l.draw(rect(40, 100, 120, 256), stone(40, 120, 14, 8, seed + 6), DarkGrey);
        l.draw(polygon({{32, 102}, {80, 8}, {128, 102}}), tiles(Blue, DarkBlue, SkyBlue, 5, 6),
               DarkGrey);
        l.fill(polygon({{80, 8}, {128, 102}, {110, 102}}), tiles(DarkBlue, DarkGrey, Blue, 5, 6));
        l.draw(rect(78, 0, 81, 8), DarkGrey, DarkGrey);
        l.draw(ellipse(80, 140, 8, 6) | rect(72, 140, 88, 172), DarkBlue, DarkGrey);
        l.fill(rect(79, 140, 80, 172), DarkGrey);
        l.draw(rect(470, 82, 560, 256), stone(470, 560, 14, 8, seed + 7), DarkGrey);
        l.draw(battlements(466, 564, 82, 12, 8, 12), stone(466, 564, 14, 8, seed + 7), DarkGrey);
        l.draw(rect(466, 82, 564, 86), LightGrey, DarkGrey);
        for (int y : {120, 190})
            l.draw(ellipse(515, y, 7, 5) | rect(508, y, 522, y + 24), DarkBlue, DarkGrey);
        s.paste(l, remains(39, 121, 104, 24, seed + 8) | remains(460, 570, 70, 24, seed + 9) |
                       rect(486, 70, 546, H - 1));
    }

    // The moat, the drawbridge over it and the path up to it.
    s.c.fill(rect(0, 256, W - 1, 272), s.ruined ? water(256, 272, {DarkRed, Black}, seed)
                                                : water(256, 272, {Blue, DarkBlue}, seed));
    s.fill(rect(0, 254, W - 1, 256), DarkGreen);
    s.fill(polygon({{200, 289}, {268, 272}, {332, 272}, {410, 289}}),
           blotches(solid(DarkYellow), mix(DarkYellow, LightGrey, 0.4), 5, 0.5, seed));
    {
        Scene l = s.layer();
        l.draw(rect(266, 250, 334, 274), planks(DarkYellow, DarkGrey, Yellow, 6, seed), DarkGrey);
        l.fill(rect(266, 250, 334, 252), DarkGrey);
        l.fill(line(270, 250, 248, 190, 1) | line(330, 250, 352, 190, 1), DarkGrey);
        s.paste(l, remains(260, 340, 246, 4, seed + 10) | rect(270, 246, 330, 260));
    }
    // Bushes along the moat.
    for (int x : {20, 150, 440, 590}) {
        const Mask bush = disc(x, 262, 18) | disc(x + 16, 266, 14) | disc(x - 14, 268, 12);
        if (s.ruined)
            s.c.fill(bush & rect(0, 250, W, H), mix(Black, DarkGrey, 0.4));
        else
            s.draw(bush, blotches(solid(DarkGreen), solid(LightGreen), 5, 0.55, x), DarkGreen);
    }
    if (s.ruined) {
        rubble(s, 380, 470, 254, 24, 9);
        rubble(s, 30, 130, 256, 14, 10);
        fire(s.c, 299, 136, 58, 60, 11);
        fire(s.c, 80, 104, 50, 60, 12);
        fire(s.c, 300, 252, 50, 40, 13);
        fire(s.c, 414, 220, 40, 46, 14);
        smoke(s.c, 300, 60, 26, 0, 14);
        smoke(s.c, 80, 70, 22, 0, 15);
        smoke(s.c, 520, 90, 18, 0, 16);
        crater(s.c, 150, 282, 40, 7);
        crater(s.c, 520, 280, 34, 7);
    }
}

Landscape castle() {
    const std::vector<Blaze> fires = {
        {299, 130, 110}, {80, 100, 90}, {300, 250, 80}, {414, 215, 80}};
    Scene before(false, 303), after(true, 303, fires);
    burg(before);
    burg(after);
    return {"BURG",
            take(before.c),
            take(after.c),
            {onPicture(150, 152), onPicture(274, 136), onPicture(491, 82), onPicture(275, 251),
             onPicture(470, 287)}};
}

// --- WUESTE: a desert fort, pyramids and an oasis (the loose landscape) ---

// A palm: a curved trunk and drooping fronds; ruined, a bare burnt stem.
void palm(Scene& s, double x, double ground, double height, double lean, uint32_t seed) {
    std::vector<Pt> trunk;
    for (int i = 0; i <= 8; ++i) {
        const double t = i / 8.0;
        trunk.push_back({x + lean * t * t, ground - height * t});
    }
    s.draw(path(trunk, 5), planks(DarkYellow, DarkGrey, Yellow, 3, seed), DarkGrey);
    for (int i = 0; i < 8; ++i)
        s.fill(line(trunk[i].x - 2, trunk[i].y, trunk[i].x + 2, trunk[i].y - 1, 1), DarkGrey);
    const Pt top = trunk.back();
    if (s.ruined) {
        for (int i = 0; i < 3; ++i)
            s.c.fill(line(top.x, top.y, top.x - 12 + i * 12, top.y + 8 - i * 3, 2), solid(Black));
        return;
    }
    for (int i = 0; i < 7; ++i) {
        const double a = -3.0 + i * 0.5 + grain(i, 0, seed) * 0.2;
        const double len = 30 + grain(i, 1, seed) * 10;
        std::vector<Pt> frond;
        for (int k = 0; k <= 6; ++k) {
            const double t = k / 6.0;
            frond.push_back({top.x + std::cos(a) * len * t,
                             top.y + std::sin(a) * len * t / kPixelAspect + 14 * t * t});
        }
        s.draw(path(frond, 4), i % 2 ? solid(LightGreen) : solid(DarkGreen), DarkGreen);
    }
    s.draw(disc(top.x - 3, top.y + 3, 3) | disc(top.x + 3, top.y + 4, 3), DarkYellow, DarkGrey);
}

void wueste(Scene& s) {
    const uint32_t seed = 41;
    if (s.ruined)
        sky(s, 200);
    else
        s.c.fill(rect(0, 0, W - 1, 200), ramp({SkyBlue, SkyBlue, White, Yellow},
                                              [](int, int y) { return std::pow(y / 190.0, 1.5); }));
    if (!s.ruined) {
        s.c.fill(disc(480, 46, 26), mix(Yellow, White, 0.5));
        s.c.fill(disc(480, 46, 20), solid(White));
    } else {
        s.c.fill(disc(480, 46, 22), mix(Red, Yellow, 0.4));
    }
    // Pyramids far off, lit from the left.
    for (auto [x, base, half] : {std::tuple{150.0, 170.0, 70.0}, std::tuple{260.0, 170.0, 48.0}}) {
        const Pt apex{x, base - half * 1.05};
        s.fill(polygon({{x - half, base}, apex, {x + half, base}}), mix(Yellow, White, 0.3));
        s.fill(polygon({apex, {x + half, base}, {x + half * 0.25, base}}), DarkYellow);
    }
    // Dunes, far to near.
    s.fill(hills(190, 30, 120, seed), ramp({Yellow, mix(Yellow, DarkYellow, 0.5)(0, 0)},
                                           [](int, int y) { return (y - 160) / 60.0; }));
    s.fill(hills(240, 40, 150, seed + 1),
           blotches(solid(Yellow), mix(Yellow, White, 0.3), 20, 0.5, seed));
    s.fill(hills(240, 40, 150, seed + 1) - hills(240, 40, 150, seed + 1).shifted(-10, 3),
           mix(Yellow, DarkYellow, 0.5));

    // The oasis: a pool and two palms on the left.
    s.c.fill(ellipse(110, 262, 70, 12),
             s.ruined ? mix(Black, DarkRed, 0.3) : vgrad(250, 274, {SkyBlue, Blue}));
    s.fill(ellipse(110, 262, 70, 12).grown(2) - ellipse(110, 262, 70, 12), DarkYellow);
    palm(s, 60, 258, 120, 20, 1);
    palm(s, 170, 262, 95, -18, 2);

    // The mud-brick fort on the right: a wall, a gate, a tower with a lookout.
    {
        Scene l = s.layer();
        // Mud plaster, smooth with a few darker patches where it has worn.
        const Paint mud =
            blotches(mix(DarkYellow, Yellow, 0.15), mix(DarkYellow, Yellow, 0.45), 9, 0.75, seed);
        l.draw(rect(300, 160, 629, 246), mud, DarkGrey);
        l.draw(battlements(300, 629, 160, 14, 10, 10), mud, DarkGrey);
        const Mask gate = rect(380, 176, 436, 246) | ellipse(408, 176, 28, 18);
        l.draw(gate.grown(3), Yellow, DarkGrey);
        opening(l, gate, 158, 246);
        l.draw(rect(500, 64, 588, 246), mud, DarkGrey);
        l.fill(rect(500, 64, 588, 246).rim(10, 0), DarkYellow);
        l.draw(battlements(496, 592, 64, 14, 10, 10), mud, DarkGrey);
        l.draw(rect(496, 64, 592, 68), Yellow, DarkGrey);
        const Mask window = rect(524, 120, 564, 156) | ellipse(544, 120, 20, 12);
        l.draw(window.grown(2), Yellow, DarkGrey);
        opening(l, window, 108, 156);
        for (int x : {330, 460, 610}) l.fill(rect(x, 190, x + 3, 206), DarkGrey);
        l.draw(rect(540, 20, 542, 64), DarkGrey, DarkGrey);
        l.draw(polygon({{543, 20}, {572, 27}, {543, 34}}), LightGreen, DarkGrey);
        const Mask towerColumns = rect(490, 0, 600, H - 1);
        const Mask wall = remains(290, 629, 150, 22, seed + 2) | rect(325, 150, 385, H - 1);
        const Mask tower =
            (remains(490, 600, 40, 50, seed + 3) | rect(490, 92, 600, H - 1)) & towerColumns;
        s.paste(l, (wall - towerColumns) | tower);
    }
    // Sand in front, with ripples.
    s.fill(rect(0, 272, W - 1, H - 1), [](int x, int y) {
        return std::sin(x * 0.09 + y * 0.7 + std::sin(x * 0.02) * 3) > 0.75 ? uint8_t(DarkYellow)
                                                                            : uint8_t(Yellow);
    });
    s.fill(polygon({{0, 246}, {629, 246}, {629, 272}, {0, 272}}) - ellipse(110, 262, 73, 14),
           [](int x, int y) {
               return std::sin(x * 0.1 + y * 0.8) > 0.8 ? uint8_t(DarkYellow)
                                                        : mix(Yellow, White, 0.15)(x, y);
           });
    if (s.ruined) {
        rubble(s, 290, 629, 246, 14, 20);
        fire(s.c, 408, 246, 44, 46, 21);
        fire(s.c, 544, 156, 36, 40, 22);
        fire(s.c, 170, 166, 30, 40, 23);
        smoke(s.c, 544, 60, 20, 0, 24);
        smoke(s.c, 408, 150, 22, 10, 25);
        crater(s.c, 250, 280, 44, 8);
    }
}

Landscape desert() {
    const std::vector<Blaze> fires = {{408, 230, 90}, {544, 150, 80}, {170, 166, 60}};
    Scene before(false, 404), after(true, 404, fires);
    wueste(before);
    wueste(after);
    return {"WUESTE",
            take(before.c),
            take(after.c),
            {onPicture(330, 160), onPicture(383, 246), onPicture(519, 156), onPicture(196, 276),
             onPicture(262, 287)}};
}

}  // namespace

// Drawn once per run: the installation, the previews and the tests all ask for them.
std::vector<Landscape> landscapes() {
    static const std::vector<Landscape> drawn = {village(), harbour(), castle()};
    return drawn;
}

Landscape looseLandscape() {
    static const Landscape drawn = desert();
    return drawn;
}

}  // namespace brazzel::demo
