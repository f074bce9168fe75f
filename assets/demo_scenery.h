#pragma once
// The scenery kit of the demo landscapes. Every landscape is one scene function, drawn twice
// by drawnTwice(): as it stands, and after the atom bomb, when the same paints come out
// burnt, roofs and walls are broken off, fires burn and smoke rises into a red sky.
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "demo_paint.h"

namespace brazzel::demo::scenery {

using namespace paint;

inline constexpr int W = kLandscapeWidth;
inline constexpr int H = kLandscapeHeight;

// A fire of the ruined version, which lights what is near it.
struct Blaze {
    double x, y, radius;
};

// One picture being drawn, whole or ruined. fill() and draw() go through the burn of the
// ruined version, so that the two versions share all their drawing code; fillUnburnt() and
// drawUnburnt() put their paint down as given in both versions, for what a scene draws
// differently itself after the bomb (the sky, glass, fire, smoke, rubble).
class Scene {
   public:
    Scene(bool ruined, uint32_t seed, std::vector<Blaze> blazes = {});

    const bool ruined;

    void fill(const Mask& m, Paint paint);
    void fill(const Mask& m, uint8_t colour);
    // The shape with a ring of `outline` around it, outside its pixels.
    void draw(const Mask& m, Paint paint, uint8_t outline);
    void draw(const Mask& m, uint8_t colour, uint8_t outline);
    void fillUnburnt(const Mask& m, const Paint& paint);
    void drawUnburnt(const Mask& m, const Paint& paint, uint8_t outline);

    // An empty layer of the same scene, for a building that breaks off as a whole.
    Scene layer() const;
    // Puts a layer into the scene; in the ruined version only what lies below `broken`.
    void paste(const Scene& layer, const Mask& broken);
    // How near (x, y) is to a fire of the ruined version: 1 in it, 0 far away.
    double glow(int x, int y) const;

    Picture picture() const { return take(canvas_); }

   private:
    // The paint as this version shows it: burnt and lit by the fires in the ruined one.
    Paint burnt(Paint base) const;

    Canvas canvas_{W, H};
    uint32_t seed_;
    std::vector<Blaze> blazes_;
};

// A landscape of two pictures that `scene` draws: before the bomb, and after it with fires.
Landscape drawnTwice(std::string name, void (*scene)(Scene&), uint32_t seed,
                     std::vector<Blaze> fires, std::array<Target, 5> targets);

// --- textures ---

// Courses of bricks or stone blocks with mortar between them; every block has its own shade.
Paint masonry(int blockW, int blockH, uint8_t mortar, std::vector<uint8_t> shades, uint32_t seed,
              int offsetX = 0, int offsetY = 0);
// Roof tiles: rows of rounded tiles, each row's lower edge in shadow.
Paint tiles(uint8_t tile, uint8_t shade, uint8_t light, int rowH = 5, int tileW = 6);
// Vertical boards.
Paint planks(uint8_t wood, uint8_t gap, uint8_t grainColour, int boardW, uint32_t seed);
Paint cobbles(uint8_t stone, uint8_t gap, uint8_t light, uint32_t seed);
// Rippled water: bands of two colours that break up in waves.
Paint water(double y0, double y1, std::vector<uint8_t> stops, uint32_t seed);

// --- sky, land and weather ---

void sky(Scene& s, int horizon);
// A cartoon cloud of discs with a grey underside; in the ruined version a smoke cloud.
void cloud(Scene& s, double x, double y, double size, uint32_t seed);
// The land below a range of hills.
Mask hills(double base, double amplitude, double scale, uint32_t seed, int bottom = H - 1);
// Flames from a base line: tongues of dark red, red, yellow and white at the core.
void fire(Scene& s, double cx, double base, double w, double h, uint32_t seed);
// A column of smoke rising from (x, base) to `top`: puffs that grow and drift as they rise,
// their edges dithered into the sky. Dark smoke from fires, or white steam.
void smoke(Scene& s, double x, double base, double width, double top, uint32_t seed,
           bool steam = false);

// --- ruins ---

// The broken top of a wall: what is below it remains. It runs in short level pieces with
// steps between them, as masonry breaks, with a deep gap here and there.
Mask remains(int x0, int x1, double base, double depth, uint32_t seed);
// Heaps of rubble along a base line.
void rubble(Scene& s, int x0, int x1, int base, int height, uint32_t seed);
// A bomb crater in the ground.
void crater(Scene& s, double cx, double cy, double rx, double ry);

// --- pieces of buildings ---

struct Box {
    int x0, y0, x1, y1;
};

// A window with frame and cross bars, glass with a reflection; ruined: glass gone, fire within.
void window(Scene& s, Box b, uint8_t frame, bool shutters, uint8_t shutter = DarkGreen);
// An open opening: a dark room, lit from the front.
void opening(Scene& s, const Mask& hole, int y0, int y1);
// Merlons along the top of a wall from x0 to x1, standing on row `top`.
Mask battlements(int x0, int x1, int top, int merlon = 12, int gap = 8, int height = 12);
// A tree: a trunk and a round crown; ruined, bare charred branches.
void tree(Scene& s, double x, double ground, double size, uint32_t seed);

}  // namespace brazzel::demo::scenery

namespace brazzel::demo {

// One file each.
Landscape village();
Landscape harbour();
Landscape castle();
Landscape desert();

}  // namespace brazzel::demo
