// The demo figures: cartoon characters of 50 x 70 pixels on black, which the round makes
// transparent. Nothing inside a figure is black; dark parts are dark grey or dark blue.
// Shapes that should look round are drawn wider than tall (kPixelAspect).
#include <algorithm>
#include <cmath>

#include "demo_paint.h"
#include "flood.h"

namespace brazzel::demo {

using namespace paint;

namespace {

constexpr uint8_t kLine = DarkGrey;  // the outline of every part

// Skin in flat colours: on parts a few pixels across a checker of two colours shows as a
// pattern, never as the colour between them.
Paint skin() {
    return solid(Yellow);
}
Paint skinShade() {
    return solid(DarkYellow);
}
// Dark yellow and dark red side by side: the brown of leather and wood.
Paint brown() {
    return mix(DarkYellow, DarkRed, 0.5);
}

// Fills a part, then darkens its right-hand side and lights its upper left, as if the light
// came from the upper left.
void part(Canvas& c, const Mask& m, const Paint& base, const Paint& shade, int shadeWidth,
          const Paint& light = nullptr, int lightWidth = 0) {
    c.draw(m, base, kLine);
    if (shade && shadeWidth > 0) c.fill(m.rim(shadeWidth, 0), shade);
    if (light && lightWidth > 0)
        c.fill((m.rim(-lightWidth, 0) | m.rim(0, -lightWidth)) - m.rim(shadeWidth, 0), light);
}

// Slits of black that the outlines of two parts leave between them become outline too. A
// larger hole is a mistake in the drawing and stays, for the tests to find.
constexpr size_t kLargestSlit = 12;

// The figure drawn on the canvas, its slits closed.
Picture finished(const Canvas& c) {
    Picture f = take(c);
    std::vector<uint8_t> hole = holes(f);
    for (size_t start = 0; start < hole.size(); ++start) {
        if (!hole[start]) continue;
        const std::vector<uint8_t> slit =
            flood(f.width, f.height, {start}, [&hole](size_t i) { return hole[i] != 0; });
        const size_t size = static_cast<size_t>(std::count(slit.begin(), slit.end(), 1));
        for (size_t i = 0; i < slit.size(); ++i) {
            if (!slit[i]) continue;
            hole[i] = 0;
            if (size <= kLargestSlit) f.pixels[i] = kLine;
        }
    }
    return f;
}

// Two dark eyes with a glint, centred on (cx, y).
void eyes(Canvas& c, int cx, int y, int apart, uint8_t colour = DarkBlue) {
    for (int x : {cx - apart, cx + apart - 1}) {
        c.fill(rect(x - 1, y, x, y + 2), colour);
        c.set(x - 1, y, White);
    }
}

Picture soldier() {
    Canvas c(kFigureWidth, kFigureHeight);
    const Paint cloth = solid(DarkGreen);
    const Paint clothShade = mix(DarkGreen, DarkGrey, 0.5);

    // Boots, trousers, jacket with a belt and a pouch.
    part(c, rect(13, 63, 23, 68) | rect(26, 63, 36, 68), solid(DarkBlue), solid(DarkBlue), 0);
    c.fill(rect(14, 64, 17, 64) | rect(27, 64, 30, 64), solid(Blue));
    part(c, rect(15, 49, 23, 62) | rect(26, 49, 34, 62), cloth, clothShade, 3);
    part(c, polygon({{14, 31}, {35, 31}, {34, 50}, {15, 50}}), cloth, clothShade, 4);
    c.fill(rect(16, 35, 20, 39) | rect(29, 35, 33, 39), mix(DarkGreen, LightGreen, 0.3));
    c.fill(rect(15, 46, 34, 48), solid(DarkYellow));
    c.fill(rect(23, 46, 26, 48), solid(Yellow));
    // Rifle held across the chest: the stock low on the left, the barrel up to the right.
    part(c, line(8, 54, 27, 41, 4), brown(), solid(DarkRed), 0);
    part(c, line(26, 42, 44, 27, 2), solid(LightGrey), solid(LightGrey), 0);
    c.fill(line(27, 41, 43, 28, 1), solid(White));
    // Arms and hands on the rifle.
    part(c, path({{15, 33}, {12, 41}, {18, 47}}, 5), cloth, clothShade, 0);
    part(c, path({{34, 33}, {36, 38}, {31, 40}}, 5), cloth, clothShade, 0);
    part(c, disc(19, 47, 3), skin(), skinShade(), 1);
    part(c, disc(30, 40, 3), skin(), skinShade(), 1);
    // Head: face, chin strap, helmet with its brim.
    part(c, ellipse(24.5, 22, 8.5, 7.5), skin(), skinShade(), 3);
    eyes(c, 25, 20, 4);
    c.fill(rect(22, 26, 27, 26), solid(DarkRed));
    c.fill(line(16, 19, 20, 29, 1) | line(33, 19, 29, 29, 1), solid(DarkYellow));
    part(c, ellipse(24.5, 14, 13, 10) & rect(0, 0, 49, 14), cloth, clothShade, 4);
    c.fill(ellipse(19, 8, 5, 2.5), solid(LightGreen));
    part(c, rect(9, 14, 40, 16), clothShade, clothShade, 0);
    return finished(c);
}

Picture robot() {
    Canvas c(kFigureWidth, kFigureHeight);
    const Paint metal = solid(LightGrey);
    const Paint metalShade = mix(LightGrey, DarkGrey, 0.5);
    const Paint metalLight = solid(White);

    // Feet and piston legs.
    part(c, rect(11, 63, 22, 68) | rect(27, 63, 38, 68), metal, metalShade, 3);
    part(c, rect(14, 50, 19, 62) | rect(30, 50, 35, 62), solid(DarkCyan), solid(DarkBlue), 2);
    c.fill(rect(14, 55, 19, 55) | rect(30, 55, 35, 55), solid(SkyBlue));
    // Body with a panel of lights.
    part(c, rect(10, 29, 39, 50), metal, metalShade, 5, metalLight, 2);
    part(c, rect(15, 34, 34, 45), solid(DarkBlue), solid(DarkBlue), 0);
    c.fill(disc(19, 37, 2), solid(Red));
    c.fill(disc(25, 37, 2), solid(Yellow));
    c.fill(disc(31, 37, 2), solid(LightGreen));
    c.fill(rect(17, 41, 32, 42), hgrad(17, 32, {SkyBlue, Blue}));
    // Arms, bent at the elbow, with claws.
    part(c, path({{8, 31}, {4, 40}, {4, 47}}, 4), solid(DarkCyan), solid(DarkBlue), 0);
    part(c, path({{41, 31}, {45, 38}, {45.5, 45}}, 4), solid(DarkCyan), solid(DarkBlue), 0);
    part(c, polygon({{1, 48}, {6, 48}, {6, 53}, {4.5, 51}, {3, 53}, {1, 51}}), metal, metalShade,
         0);
    part(c, polygon({{43, 45}, {48, 45}, {48, 50}, {46.5, 48}, {45, 50}, {43, 48}}), metal,
         metalShade, 0);
    // Neck, head with a visor, antenna.
    part(c, rect(21, 25, 28, 28), solid(DarkCyan), solid(DarkBlue), 0);
    part(c, rect(12, 8, 37, 25), metal, metalShade, 5, metalLight, 2);
    part(c, rect(15, 12, 34, 18), solid(DarkBlue), solid(DarkBlue), 0);
    c.fill(rect(18, 14, 21, 16) | rect(28, 14, 31, 16), solid(SkyBlue));
    c.fill(rect(18, 14, 19, 14) | rect(28, 14, 29, 14), solid(White));
    c.fill(rect(19, 21, 30, 22), mix(DarkGrey, LightGrey, 0.5));
    part(c, rect(24, 3, 25, 7), solid(DarkGrey), solid(DarkGrey), 0);
    part(c, disc(24.5, 2, 2.5), solid(Red), solid(DarkRed), 1);
    part(c, rect(9, 13, 11, 19) | rect(38, 13, 40, 19), solid(DarkCyan), solid(DarkBlue), 0);
    return finished(c);
}

Picture ghost() {
    Canvas c(kFigureWidth, kFigureHeight);
    // The sheet: a dome, straight sides and a wavy hem whose tips reach the ground.
    std::vector<Pt> outline;
    for (int i = 0; i <= 20; ++i) {
        const double a = 3.14159265 * i / 20;
        outline.push_back({24.5 - 17 * std::cos(a), 24 - 21 * std::sin(a)});
    }
    outline.push_back({42, 50});
    for (int i = 0; i <= 24; ++i) {
        const double x = 42 - 35.0 * i / 24;
        outline.push_back({x, 64.5 + 5 * std::cos((x - 7) * 3.14159265 / 7)});
    }
    outline.push_back({7, 50});
    const Mask sheet = polygon(outline);
    c.draw(sheet, solid(White), kLine);
    c.fill(sheet.rim(6, 0) | sheet.rim(0, 4), mix(White, SkyBlue, 0.5));
    c.fill(sheet.rim(3, 0), solid(SkyBlue));
    // Arms raised to frighten.
    const Mask arms = polygon({{8, 32}, {0, 22}, {3, 20}, {11, 28}}) |
                      polygon({{41, 32}, {49, 22}, {46, 20}, {38, 28}});
    c.draw(arms, solid(White), kLine);
    c.fill(arms.rim(2, 0), solid(SkyBlue));
    // Big eyes and a round open mouth.
    c.fill(ellipse(18, 22, 4, 4.5) | ellipse(31, 22, 4, 4.5), solid(DarkBlue));
    c.fill(rect(17, 20, 18, 21) | rect(30, 20, 31, 21), solid(White));
    c.fill(ellipse(24.5, 34, 4, 5), solid(DarkBlue));
    c.fill(ellipse(24.5, 36, 2.5, 2), solid(DarkRed));
    c.fill(ellipse(13, 29, 2.5, 1.5) | ellipse(36, 29, 2.5, 1.5), mix(White, LightMagenta, 0.5));
    return finished(c);
}

Picture cowboy() {
    Canvas c(kFigureWidth, kFigureHeight);
    const Paint jeans = solid(Blue);
    const Paint jeansShade = solid(DarkBlue);
    // A checked shirt.
    const Paint shirt = [](int x, int y) {
        return ((x / 3) + (y / 3)) % 2 ? uint8_t(Red)
                                       : ((x / 3) % 2 ? uint8_t(DarkRed) : uint8_t(Red));
    };

    // Boots with heels, jeans, shirt and vest.
    part(c,
         polygon({{13, 61}, {22, 61}, {22, 69}, {9, 69}, {9, 66}, {13, 64}}) |
             polygon({{27, 61}, {36, 61}, {36, 64}, {40, 66}, {40, 69}, {27, 69}}),
         brown(), solid(DarkRed), 0);
    c.fill(rect(20, 67, 22, 68) | rect(27, 67, 29, 68), solid(DarkRed));
    part(c, rect(15, 48, 23, 61) | rect(26, 48, 34, 61), jeans, jeansShade, 3);
    part(c, polygon({{14, 30}, {35, 30}, {34, 49}, {15, 49}}), shirt, solid(DarkRed), 0);
    part(c,
         polygon({{14, 30}, {21, 30}, {22, 47}, {15, 47}}) |
             polygon({{28, 30}, {35, 30}, {34, 47}, {27, 47}}),
         solid(DarkYellow), solid(DarkYellow), 0);
    c.set(17, 36, Yellow);
    c.set(32, 36, Yellow);
    c.fill(rect(15, 46, 34, 48), brown());
    c.fill(rect(22, 46, 27, 48), solid(Yellow));
    // The left thumb in the belt; the right hand at the hip with the revolver drawn.
    part(c, path({{14, 32}, {11, 39}, {15, 45}}, 5), shirt, solid(DarkRed), 0);
    part(c, disc(16, 45, 3), skin(), skinShade(), 1);
    part(c, path({{35, 32}, {39, 38}, {38, 44}}, 5), shirt, solid(DarkRed), 0);
    part(c, polygon({{38, 41}, {47, 37}, {48, 40}, {41, 44}}), solid(LightGrey), solid(LightGrey),
         0);
    c.fill(rect(40, 41, 42, 42), solid(DarkGrey));
    part(c, disc(38, 45, 3), skin(), skinShade(), 1);
    part(c, rect(33, 48, 37, 55), brown(), solid(DarkRed), 0);
    // Face with a moustache, neckerchief, the hat with its dented crown and curled brim.
    part(c, ellipse(24.5, 22, 8.5, 7.5), skin(), skinShade(), 3);
    eyes(c, 25, 19, 4);
    c.fill(polygon({{19, 24}, {30, 24}, {32, 27}, {28, 25}, {21, 25}, {17, 27}}), brown());
    part(c, polygon({{17, 29}, {32, 29}, {24.5, 35}}), solid(Yellow), solid(DarkYellow), 0);
    part(c, ellipse(24.5, 15.5, 17, 2.5) | disc(7, 13.5, 2.5) | disc(42, 13.5, 2.5), brown(),
         solid(DarkRed), 0);
    part(c, polygon({{15, 14}, {16, 6}, {20, 3}, {24.5, 5}, {29, 3}, {33, 6}, {34, 14}}), brown(),
         solid(DarkRed), 3);
    c.fill(rect(16, 11, 33, 12), solid(DarkGrey));
    c.fill(line(18, 6, 19, 9, 1), solid(Yellow));
    return finished(c);
}

Picture monster() {
    Canvas c(kFigureWidth, kFigureHeight);
    const Paint hide = solid(LightGreen);
    const Paint hideShade = solid(DarkGreen);
    // Stumpy legs with claws, a pear-shaped body, long arms.
    part(c, rect(12, 56, 21, 66) | rect(28, 56, 37, 66), hide, hideShade, 3);
    part(c, rect(10, 66, 22, 68) | rect(27, 66, 39, 68), solid(White), solid(LightGrey), 0);
    for (int x : {13, 17, 30, 34}) c.set(x, 67, LightGrey);
    std::vector<Pt> body;
    for (int i = 0; i < 40; ++i) {
        const double a = 2 * 3.14159265 * i / 40;
        const double r = 1 + 0.18 * std::sin(a);  // wider below than above
        body.push_back(
            {24.5 + 19 * r * std::cos(a), 36 + 23 * std::sin(a) * (a < 3.14 ? 0.95 : 1.1)});
    }
    const Mask belly = polygon(body);
    part(c, belly, hide, hideShade, 6);
    c.fill(ellipse(24.5, 44, 10, 9) & belly, mix(LightGreen, Yellow, 0.5));
    // Horns, one big eye, a grin with teeth.
    part(c, polygon({{12, 17}, {7, 4}, {17, 13}}) | polygon({{37, 17}, {42, 4}, {32, 13}}),
         solid(White), solid(LightGrey), 2);
    part(c, ellipse(24.5, 24, 9, 7), solid(White), solid(LightGrey), 2);
    c.fill(ellipse(25.5, 25, 4.5, 4.5), solid(Red));
    c.fill(ellipse(25.5, 25, 2, 2.5), solid(DarkBlue));
    c.set(24, 23, White);
    const Mask mouth = ellipse(24.5, 35, 11, 5) & rect(0, 35, 49, 69);
    c.fill(mouth, solid(DarkRed));
    for (int x : {16, 22, 28})
        c.fill(polygon({{x - 0.5, 35}, {x + 3.5, 35}, {x + 1.5, 38}}), solid(White));
    for (int x : {19, 25})
        c.fill(polygon({{x - 0.5, 40}, {x + 3.5, 40}, {x + 1.5, 37}}), solid(White));
    part(c, path({{7, 34}, {2, 44}, {4, 52}}, 5), hide, hideShade, 0);
    part(c, path({{42, 34}, {47, 44}, {45, 52}}, 5), hide, hideShade, 0);
    c.fill(polygon({{1, 52}, {3, 57}, {5, 52}, {7, 56}, {7, 51}}), solid(White));
    c.fill(polygon({{42, 51}, {42, 56}, {44, 52}, {46, 57}, {48, 52}}), solid(White));
    return finished(c);
}

Picture clown() {
    Canvas c(kFigureWidth, kFigureHeight);
    // Big shoes, baggy trousers, a dotted suit, a ruff.
    part(c, ellipse(13.5, 65.5, 9, 3.5) | ellipse(35.5, 65.5, 9, 3.5), solid(Red), solid(DarkRed),
         0);
    c.fill(ellipse(8, 64.5, 3, 1) | ellipse(41, 64.5, 3, 1), solid(White));
    part(c, polygon({{13, 46}, {36, 46}, {40, 62}, {27, 62}, {24.5, 54}, {22, 62}, {9, 62}}),
         solid(Blue), solid(DarkBlue), 4);
    part(c, polygon({{14, 30}, {35, 30}, {37, 47}, {12, 47}}), solid(Yellow), solid(DarkYellow), 5);
    for (Pt d : {Pt{18, 35}, Pt{29, 34}, Pt{23, 41}, Pt{33, 43}, Pt{16, 44}})
        c.fill(disc(d.x, d.y, 2), solid(Red));
    part(c, disc(24.5, 39, 1.5), solid(LightGreen), solid(LightGreen), 0);
    for (Pt d : {Pt{24.5, 50}, Pt{17, 55}, Pt{32, 56}}) c.fill(disc(d.x, d.y, 2), solid(Yellow));
    // Arms flung out: ta-da!
    part(c, path({{14, 32}, {8, 36}, {4, 42}}, 5), solid(Yellow), solid(DarkYellow), 0);
    part(c, path({{35, 32}, {41, 36}, {45, 42}}, 5), solid(Yellow), solid(DarkYellow), 0);
    part(c, disc(4, 44, 3.5), solid(White), solid(LightGrey), 1);
    part(c, disc(45, 44, 3.5), solid(White), solid(LightGrey), 1);
    part(c, ellipse(24.5, 30, 13, 3), solid(White), solid(LightGrey), 0);
    for (int x = 13; x <= 36; x += 4) c.fill(rect(x, 30, x, 32), solid(LightGrey));
    // Hair tufts, white face, red nose and grin, a little hat.
    part(c, disc(13, 18, 6) | disc(36, 18, 6), solid(Red), solid(DarkRed), 2);
    part(c, ellipse(24.5, 20, 9, 8), solid(White), solid(LightGrey), 2);
    c.fill(rect(19, 14, 21, 14) | rect(28, 14, 30, 14), solid(Blue));
    eyes(c, 25, 16, 4);
    part(c, disc(24.5, 21, 3), solid(Red), solid(DarkRed), 1);
    c.set(23, 20, White);
    c.fill(path({{18, 23}, {20, 26}, {24.5, 27}, {29, 26}, {31, 23}}, 1.5), solid(Red));
    part(c, polygon({{18, 12}, {31, 12}, {24.5, 1}}), solid(LightGreen), solid(DarkGreen), 3);
    part(c, disc(24.5, 1.5, 2), solid(Yellow), solid(Yellow), 0);
    c.fill(rect(19, 10, 30, 11), solid(LightMagenta));
    return finished(c);
}

Picture pirate() {
    Canvas c(kFigureWidth, kFigureHeight);
    // A boot and a peg leg, striped shirt, sash, sabre.
    part(c, rect(13, 62, 23, 68), solid(DarkBlue), solid(DarkBlue), 0);
    part(c, polygon({{28, 54}, {33, 54}, {31.5, 68}, {29.5, 68}}), solid(DarkYellow),
         solid(DarkYellow), 0);
    part(c, rect(15, 48, 23, 61) | rect(26, 48, 34, 54), solid(DarkBlue), solid(DarkBlue), 0);
    const Mask shirt = polygon({{14, 30}, {35, 30}, {34, 49}, {15, 49}});
    part(
        c, shirt, [](int, int y) { return (y / 3) % 2 ? uint8_t(Red) : uint8_t(White); },
        solid(DarkRed), 0);
    c.fill(rect(15, 45, 34, 48), solid(Red));
    c.fill(polygon({{33, 45}, {36, 45}, {38, 54}, {35, 53}}), solid(Red));
    part(c, path({{36, 33}, {41, 40}, {43, 36}}, 5), solid(White), solid(LightGrey), 0);
    part(c, path({{44, 35}, {47, 26}, {48, 17}}, 2), solid(LightGrey), solid(LightGrey), 0);
    part(c, rect(41, 34, 46, 35), solid(Yellow), solid(Yellow), 0);
    part(c, disc(43, 37, 3), skin(), skinShade(), 1);
    part(c, path({{14, 33}, {9, 41}, {9, 47}}, 5), solid(White), solid(LightGrey), 0);
    part(c, disc(9, 48, 3), skin(), skinShade(), 1);
    // Face with a patch and a beard, a hat with a skull.
    part(c, ellipse(24.5, 21, 8.5, 7.5), skin(), skinShade(), 3);
    c.fill(polygon({{17, 24}, {32, 24}, {30, 30}, {24.5, 32}, {19, 30}}), solid(DarkRed));
    c.fill(rect(22, 26, 27, 26), solid(Red));
    c.fill(rect(27, 17, 31, 20), solid(DarkBlue));
    c.fill(line(16, 16, 33, 19, 1), solid(DarkBlue));
    c.fill(rect(20, 18, 21, 20), solid(DarkBlue));
    c.set(20, 18, White);
    part(c, polygon({{8, 14}, {16, 3}, {24.5, 6}, {33, 3}, {41, 14}, {24.5, 11}}), solid(DarkBlue),
         solid(DarkBlue), 0);
    c.fill(disc(24.5, 8, 2.5), solid(White));
    c.fill(rect(23, 8, 23, 8) | rect(26, 8, 26, 8), solid(DarkBlue));
    c.fill(polygon({{8, 14}, {24.5, 11}, {41, 14}, {24.5, 13}}), solid(Yellow));
    return finished(c);
}

}  // namespace

std::vector<uint8_t> holes(const Picture& figure) {
    auto black = [&figure](size_t i) { return figure.pixels[i] == Black; };
    std::vector<uint8_t> hole =
        flood(figure.width, figure.height, edges(figure.width, figure.height), black);
    for (size_t i = 0; i < hole.size(); ++i) hole[i] = black(i) && !hole[i];
    return hole;
}

// Drawn once per run: the installation, the previews and the tests all ask for them.
std::vector<Figure> figures() {
    static const std::vector<Figure> drawn = {{"SOLDAT", soldier()},  {"ROBOTER", robot()},
                                              {"GESPENST", ghost()},  {"COWBOY", cowboy()},
                                              {"MONSTER", monster()}, {"CLOWN", clown()}};
    return drawn;
}

Figure looseFigure() {
    static const Figure drawn = {"PIRAT", pirate()};
    return drawn;
}

}  // namespace brazzel::demo
