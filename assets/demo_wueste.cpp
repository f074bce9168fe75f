// WUESTE: a desert fort, pyramids and an oasis; the loose landscape.
#include <cmath>
#include <tuple>
#include <vector>

#include "demo_scenery.h"

namespace brazzel::demo {

using namespace scenery;

namespace {

// A palm: a curved trunk and drooping fronds; ruined, a bare burnt stem.
void palm(Scene& s, double x, double ground, double height, double lean, uint32_t seed) {
    std::vector<Pt> trunk;
    // The lean grows with the square of t, so the trunk leaves the ground upright and bends more
    // towards the crown: with a lean of 20 it is 5 pixels over at half height.
    for (int i = 0; i <= 8; ++i) {
        const double t = i / 8.0;
        trunk.push_back({x + lean * t * t, ground - height * t});
    }
    s.draw(path(trunk, 5), planks(DarkYellow, DarkGrey, Yellow, 3, seed), DarkGrey);
    for (int i = 0; i < 8; ++i)
        s.fill(line(trunk[i].x - 2, trunk[i].y, trunk[i].x + 2, trunk[i].y - 1, 1), DarkGrey);
    const Pt top = trunk.back();
    if (s.ruined) {
        // The stubs end at (-12, 8), (0, 5) and (12, 2) from the crown. Their black skips the burn
        // that the trunk has gone through.
        for (int i = 0; i < 3; ++i)
            s.fillUnburnt(line(top.x, top.y, top.x - 12 + i * 12, top.y + 8 - i * 3, 2),
                          solid(Black));
        return;
    }
    for (int i = 0; i < 7; ++i) {
        // Before the jitter the angles run from -3 to 0 radians. Rows count downwards, so negative
        // sines point up and the fronds fan from left over the top to right.
        const double a = -3.0 + i * 0.5 + grain(i, 0, seed) * 0.2;
        const double len = 30 + grain(i, 1, seed) * 10;
        std::vector<Pt> frond;
        for (int k = 0; k <= 6; ++k) {
            const double t = k / 6.0;
            // The last term is the droop: nothing at the crown, 3.5 rows halfway, 14 at the tip.
            frond.push_back({top.x + std::cos(a) * len * t,
                             top.y + std::sin(a) * len * t / kPixelAspect + 14 * t * t});
        }
        s.draw(path(frond, 4), i % 2 ? solid(LightGreen) : solid(DarkGreen), DarkGreen);
    }
    s.draw(disc(top.x - 3, top.y + 3, 3) | disc(top.x + 3, top.y + 4, 3), DarkYellow, DarkGrey);
}

// Later paint covers earlier paint, so the order of the steps is the depth of the scene, far to
// near.
void wueste(Scene& s) {
    const uint32_t seed = 41;
    if (s.ruined)
        sky(s, 200);
    else
        s.fillUnburnt(rect(0, 0, W - 1, 200),
                      ramp({SkyBlue, SkyBlue, White, Yellow},
                           [](int, int y) { return std::pow(y / 190.0, 1.5); }));
    if (!s.ruined) {
        s.fillUnburnt(disc(480, 46, 26), mix(Yellow, White, 0.5));
        s.fillUnburnt(disc(480, 46, 20), solid(White));
    } else {
        s.fillUnburnt(disc(480, 46, 22), mix(Red, Yellow, 0.4));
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
    // Taking away the dunes moved left and down leaves a strip on slopes that fall to the right,
    // away from the light. The hills() arguments must match the fill above.
    s.fill(hills(240, 40, 150, seed + 1) - hills(240, 40, 150, seed + 1).shifted(-10, 3),
           mix(Yellow, DarkYellow, 0.5));

    // The oasis: a pool and two palms on the left.
    s.fillUnburnt(ellipse(110, 262, 70, 12),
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
        // The ellipse is as wide as the gate and centred on its top edge, which makes an arch up
        // to row 176 - 18 = 158, where opening() starts.
        const Mask gate = rect(380, 176, 436, 246) | ellipse(408, 176, 28, 18);
        l.draw(gate.grown(3), Yellow, DarkGrey);
        opening(l, gate, 158, 246);
        l.draw(rect(500, 64, 588, 246), mud, DarkGrey);
        l.fill(rect(500, 64, 588, 246).rim(10, 0), DarkYellow);
        l.draw(battlements(496, 592, 64, 14, 10, 10), mud, DarkGrey);
        l.draw(rect(496, 64, 592, 68), Yellow, DarkGrey);
        // This local hides the scenery function window() until the block ends.
        const Mask window = rect(524, 120, 564, 156) | ellipse(544, 120, 20, 12);
        l.draw(window.grown(2), Yellow, DarkGrey);
        opening(l, window, 108, 156);
        for (int x : {330, 460, 610}) l.fill(rect(x, 190, x + 3, 206), DarkGrey);
        l.draw(rect(540, 20, 542, 64), DarkGrey, DarkGrey);
        l.draw(polygon({{543, 20}, {572, 27}, {543, 34}}), LightGreen, DarkGrey);
        const Mask towerColumns = rect(490, 0, 600, H - 1);
        // The rectangle keeps columns 325 to 385 from row 150 down, merlons included, wherever the
        // break runs. The target at (330, 160) in desert() lies on this piece.
        const Mask wall = remains(290, 629, 150, 22, seed + 2) | rect(325, 150, 385, H - 1);
        const Mask tower =
            (remains(490, 600, 40, 50, seed + 3) | rect(490, 92, 600, H - 1)) & towerColumns;
        // Within the tower's columns only the tower's break line counts, elsewhere only the
        // wall's.
        s.paste(l, (wall - towerColumns) | tower);
    }
    // Sand in front, with ripples.
    s.fill(rect(0, 272, W - 1, H - 1), [](int x, int y) {
        return std::sin(x * 0.09 + y * 0.7 + std::sin(x * 0.02) * 3) > 0.75 ? uint8_t(DarkYellow)
                                                                            : uint8_t(Yellow);
    });
    // The cut-out is slightly larger than the pool and its rim, so this sand leaves both visible.
    s.fill(polygon({{0, 246}, {629, 246}, {629, 272}, {0, 272}}) - ellipse(110, 262, 73, 14),
           [](int x, int y) {
               return std::sin(x * 0.1 + y * 0.8) > 0.8 ? uint8_t(DarkYellow)
                                                        : mix(Yellow, White, 0.15)(x, y);
           });
    // This comes after the sand, which would otherwise cover the crater and the foot of the
    // rubble.
    if (s.ruined) {
        rubble(s, 290, 629, 246, 14, 20);
        fire(s, 408, 246, 44, 46, 21);
        fire(s, 544, 156, 36, 40, 22);
        fire(s, 170, 166, 30, 40, 23);
        smoke(s, 544, 60, 20, 0, 24);
        smoke(s, 408, 150, 22, 10, 25);
        crater(s, 250, 280, 44, 8);
    }
}

}  // namespace

Landscape desert() {
    // The blazes only light their surroundings; wueste() draws the flames itself. Their columns
    // 408, 544 and 170 match its fire() calls and have to move with them.
    return drawnTwice("WUESTE", wueste, 404, {{408, 230, 90}, {544, 150, 80}, {170, 166, 60}},
                      {onPicture(330, 160), onPicture(383, 246), onPicture(519, 156),
                       onPicture(196, 276), onPicture(262, 287)});
}

}  // namespace brazzel::demo
