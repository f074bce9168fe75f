// BURG: a castle with a keep, towers, battlements and a gate over the moat.
#include <vector>

#include "demo_scenery.h"

namespace brazzel::demo {

using namespace scenery;

namespace {

// Stone blocks shaded across a round or square body from the lit left to the shaded right.
Paint stone(int x0, int x1, int blockW, int blockH, uint32_t seed, int offsetY = 0) {
    const Paint shading = hgrad(x0, x1, {White, LightGrey, LightGrey, LightGrey, DarkGrey});
    const Paint blocks = masonry(blockW, blockH, DarkGrey, {0}, seed, 0, offsetY);
    // Captures by value, because the paint is called after stone has returned. The blocks paint is
    // only compared with DarkGrey to find the joints; its other colour is never painted.
    return [=](int x, int y) {
        if (blocks(x, y) == DarkGrey) return uint8_t(DarkGrey);
        const uint8_t v = shading(x, y);
        // The grain is asked with cell numbers, not pixels, so a whole cell is tinted together:
        // with 14 x 8 blocks, x 252 to 265 and y 48 to 55 are all cell (18, 6). Only LightGrey is
        // changed, which keeps the lit and shaded edges of the body.
        return grain(x / blockW, (y - offsetY) / blockH, seed) < 0.15 && v == LightGrey
                   ? mix(LightGrey, DarkGrey, 0.25)(x, y)
                   : v;
    };
}

// Draws both states of the castle, branching on s.ruined where they differ. The order runs from
// back to front, since later parts cover earlier ones; moving a block changes what hides what.
void burg(Scene& s) {
    const uint32_t seed = 37;
    sky(s, 200);
    cloud(s, 160, 30, 24, 7);
    cloud(s, 420, 46, 30, 8);
    // Mountains far off with snow on their peaks, then the hill the castle stands on.
    {
        // The first point is a corner on the base line, so the points from the loop start at index
        // 1: odd indexes are tops, even ones valleys. The loops below step by two from 1 and
        // depend on this. A grain of 0.5 gives a top at y 95, a valley at y 145 and a step of 55
        // columns.
        std::vector<Pt> peaks = {{0, 200}};
        for (int i = 0, x = -20; x < W + 60; ++i) {
            const bool top = i % 2 == 0;
            peaks.push_back(
                {double(x), top ? 70 + grain(i, 0, seed) * 50 : 130 + grain(i, 1, seed) * 30});
            x += 35 + static_cast<int>(grain(i, 2, seed) * 40);
        }
        // Closes the outline on the base line, to the right of the last point, and gives a final
        // top a right-hand neighbour for the shading loop.
        peaks.push_back({W + 60.0, 200});
        const Mask range = polygon(peaks);
        if (s.ruined) {
            // Black against the glow of the sky.
            s.fillUnburnt(range, vgrad(70, 200, {DarkRed, Black, Black}));
        } else {
            // Calling the mix at (0, 0) yields one fixed colour, as the ramp takes colours and not
            // paints. The ramp position is 0 at y 60, 0.5 at y 125 and 1 at y 190.
            s.fill(range, ramp({mix(LightGrey, SkyBlue, 0.5)(0, 0), SkyBlue, SkyBlue},
                               [](int, int y) { return (y - 60) / 130.0; }));
            // Shade on the right flank of every peak, snow on the tops.
            for (size_t i = 1; i + 1 < peaks.size(); i += 2) {
                // The shade runs from the top a to its right neighbour b, down to the base and
                // back to a point 30 percent of the way across: for a.x 100 and b.x 160 that
                // corner is at 118.
                const Pt a = peaks[i], b = peaks[i + 1];
                s.fill(range & polygon({a, b, {b.x, 200}, {a.x + (b.x - a.x) * 0.3, 200}}),
                       mix(SkyBlue, Blue, 0.35));
            }
            // Collects the caps of tops above y 110 only: a grain of 0.5 puts the top at 95 and
            // earns snow, 0.9 puts it at 115 and does not.
            Mask snow;
            for (size_t i = 1; i < peaks.size(); i += 2)
                if (peaks[i].y < 110)
                    snow = snow | polygon({{peaks[i].x, peaks[i].y - 1},
                                           {peaks[i].x + 24, peaks[i].y + 22},
                                           {peaks[i].x + 8, peaks[i].y + 16},
                                           {peaks[i].x, peaks[i].y + 24},
                                           {peaks[i].x - 10, peaks[i].y + 15},
                                           {peaks[i].x - 22, peaks[i].y + 20}});
            // The caps are wider than narrow peaks, so they are cut to the mountain outline.
            s.fill(snow & range, White);
        }
    }
    s.fill(hills(200, 40, 160, seed + 1),
           blotches(solid(LightGreen), mix(LightGreen, DarkGreen, 0.4), 10, 0.5, seed));
    s.fill(rect(0, 226, W - 1, H - 1),
           blotches(solid(LightGreen), mix(LightGreen, DarkGreen, 0.3), 9, 0.55, seed + 2));

    // The keep behind the wall, with its big window.
    {
        // Drawn on a layer of its own so that one mask can cut wall, window and flag together.
        Scene l = s.layer();
        l.draw(rect(246, 46, 352, 190), stone(246, 352, 14, 8, seed), DarkGrey);
        l.draw(battlements(242, 356, 46, 12, 7, 10), stone(242, 356, 14, 8, seed), DarkGrey);
        // The hole must hold a 50 x 70 figure. It is 59 columns wide, and the arch top at 84 - 20
        // = 64 gives 73 rows down to 136.
        const Mask hole = rect(270, 84, 328, 136) | ellipse(299, 84, 29, 20);
        l.draw(hole.grown(3), LightGrey, DarkGrey);
        opening(l, hole, 64, 136);
        l.draw(rect(264, 136, 334, 140), LightGrey, DarkGrey);
        l.draw(rect(255, 20, 257, 46), DarkYellow, DarkGrey);
        l.draw(polygon({{258, 20}, {286, 26}, {258, 32}}), Red, DarkGrey);
        l.fill(polygon({{258, 24}, {270, 26}, {258, 28}}), Yellow);
        // The joined rectangle keeps x 262 to 338 in the mask whatever remains returns. That
        // covers the window, its frame and its sill, where one of the targets stands.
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
        // The grid mask ends at y 204, so the bars stop there although their rectangles reach 208.
        // The light tips at 205 to 208 are added below without the mask.
        for (int x = 274; x <= 326; x += 7)
            l.fill(rect(x, 176, x + 1, 208) & grid.grown(0), DarkGrey);
        l.fill(rect(270, 190, 330, 191) & grid, DarkGrey);
        for (int x = 274; x <= 326; x += 7) l.fill(rect(x, 205, x + 1, 208), LightGrey);
        // Arrow slits.
        for (int x : {150, 200, 400, 450}) l.fill(rect(x, 180, x + 3, 200), DarkBlue);
        // The two rectangles hold the places of targets: the wall walk at columns 150 to 199 and
        // the gate at 275 to 324. The breach is taken away after this union and starts at column
        // 370, so it cuts neither of them.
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
        // A narrower triangle inside the roof, from the same tip, darkens the side away from the
        // light.
        l.fill(polygon({{80, 8}, {128, 102}, {110, 102}}), tiles(DarkBlue, DarkGrey, Blue, 5, 6));
        l.draw(rect(78, 0, 81, 8), DarkGrey, DarkGrey);
        l.draw(ellipse(80, 140, 8, 6) | rect(72, 140, 88, 172), DarkBlue, DarkGrey);
        l.fill(rect(79, 140, 80, 172), DarkGrey);
        l.draw(rect(470, 82, 560, 256), stone(470, 560, 14, 8, seed + 7), DarkGrey);
        l.draw(battlements(466, 564, 82, 12, 8, 12), stone(466, 564, 14, 8, seed + 7), DarkGrey);
        l.draw(rect(466, 82, 564, 86), LightGrey, DarkGrey);
        for (int y : {120, 190})
            l.draw(ellipse(515, y, 7, 5) | rect(508, y, 522, y + 24), DarkBlue, DarkGrey);
        // Both towers share this layer, so their masks are joined. Only the right one has a fixed
        // strip, x 486 to 546, under the figure that stands on its battlements at columns 491 to
        // 540.
        s.paste(l, remains(39, 121, 104, 24, seed + 8) | remains(460, 570, 70, 24, seed + 9) |
                       rect(486, 70, 546, H - 1));
    }

    // The moat, the drawbridge over it and the path up to it.
    s.fillUnburnt(rect(0, 256, W - 1, 272), s.ruined ? water(256, 272, {DarkRed, Black}, seed)
                                                     : water(256, 272, {Blue, DarkBlue}, seed));
    // Comes after the water and covers its first row and the feet of the towers, both at y 256.
    s.fill(rect(0, 254, W - 1, 256), DarkGreen);
    s.fill(polygon({{200, 289}, {268, 272}, {332, 272}, {410, 289}}),
           blotches(solid(DarkYellow), mix(DarkYellow, LightGrey, 0.4), 5, 0.5, seed));
    {
        Scene l = s.layer();
        l.draw(rect(266, 250, 334, 274), planks(DarkYellow, DarkGrey, Yellow, 6, seed), DarkGrey);
        l.fill(rect(266, 250, 334, 252), DarkGrey);
        l.fill(line(270, 250, 248, 190, 1) | line(330, 250, 352, 190, 1), DarkGrey);
        // The fixed part ends at y 260, so the end of the bridge near the gate stays in the mask,
        // while the outer end down to 274 depends on remains.
        s.paste(l, remains(260, 340, 246, 4, seed + 10) | rect(270, 246, 330, 260));
    }
    // Bushes along the moat.
    for (int x : {20, 150, 440, 590}) {
        // The burnt version below is cut off above y 250, which leaves a lower, flatter bush.
        const Mask bush = disc(x, 262, 18) | disc(x + 16, 266, 14) | disc(x - 14, 268, 12);
        if (s.ruined)
            s.fillUnburnt(bush & rect(0, 250, W, H), mix(Black, DarkGrey, 0.4));
        else
            s.draw(bush, blotches(solid(DarkGreen), solid(LightGreen), 5, 0.55, x), DarkGreen);
    }
    // Goes straight onto the scene after every layer is pasted, so no mask cuts it. The fires sit
    // on shapes drawn above: keep window, left tower, gate and breach. Move them along with those
    // shapes.
    if (s.ruined) {
        rubble(s, 380, 470, 254, 24, 9);
        rubble(s, 30, 130, 256, 14, 10);
        fire(s, 299, 136, 58, 60, 11);
        fire(s, 80, 104, 50, 60, 12);
        fire(s, 300, 252, 50, 40, 13);
        fire(s, 414, 220, 40, 46, 14);
        smoke(s, 300, 60, 26, 0, 14);
        smoke(s, 80, 70, 22, 0, 15);
        smoke(s, 520, 90, 18, 0, 16);
        crater(s, 150, 282, 40, 7);
        crater(s, 520, 280, 34, 7);
    }
}

}  // namespace

Landscape castle() {
    // The targets are tied to coordinates in burg: wall walk, keep window, right tower, gate and
    // the ground in front. For the window, left column 274 and a 50-pixel figure give columns 274
    // to 323, inside the hole at 270 to 328. A change to the drawing must be carried over here.
    return drawnTwice("BURG", burg, 303,
                      {{299, 130, 110}, {80, 100, 90}, {300, 250, 80}, {414, 215, 80}},
                      {onPicture(150, 152), onPicture(274, 136), onPicture(491, 82),
                       onPicture(275, 251), onPicture(470, 287)});
}

}  // namespace brazzel::demo
