// DORF: a village street, with a church on the hills, a half-timbered house, a barn and a
// well.
#include "demo_scenery.h"

namespace brazzel::demo {

using namespace scenery;

namespace {

// One function draws the intact and the ruined village, so both share the same geometry. It paints
// from the far hills to the street; each building gets a layer that is cut by its own mask before
// it lands on the scene.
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
        // The glow or the dark glass is chosen from the layer's own ruined flag. For x 345 the
        // pane spans columns 345 to 351 and its arch is centred on 348.
        for (int x : {345, 368, 391})
            l.fillUnburnt(ellipse(x + 3, 138, 4, 4) | rect(x, 138, x + 6, 156),
                          l.ruined ? vgrad(134, 156, {DarkRed, Red, Yellow}) : solid(DarkBlue));
        l.fillUnburnt(ellipse(315, 120, 5, 5) | rect(310, 120, 320, 136),
                      l.ruined ? vgrad(114, 136, {DarkRed, Red, Yellow}) : solid(DarkBlue));
        s.paste(l, remains(290, 420, 96, 30, seed + 7));
    }
    // The trees follow the church so that they stand in front of it, and precede the street and
    // the houses, which may cover them.
    tree(s, 440, 200, 55, 4);
    tree(s, 262, 205, 40, 9);

    // Street.
    s.fill(rect(0, 246, W - 1, H - 1), cobbles(LightGrey, DarkGrey, White, seed));
    // A kerb over the first rows of the cobbles, so it has to follow them.
    s.fill(rect(0, 246, W - 1, 250), mix(DarkGrey, LightGrey, 0.4));

    // The stone wall in the middle, with capping stones.
    {
        Scene l = s.layer();
        l.draw(rect(236, 208, 432, 252),
               masonry(14, 7, DarkGrey, {LightGrey, LightGrey, White}, seed), DarkGrey);
        l.draw(rect(233, 203, 435, 207), mix(LightGrey, White, 0.5), DarkGrey);
        // A figure stands on the capping at columns 300 to 349. The rectangle from 286 to 366
        // keeps that stretch of wall in the mask, whatever remains returns for the rest.
        s.paste(l, remains(230, 440, 206, 14, seed + 2) | rect(286, 200, 366, H - 1));
    }

    // The big half-timbered house on the left, gable to the street.
    {
        Scene h = s.layer();
        const Paint plaster = mix(White, LightGrey, 0.12);
        h.draw(rect(16, 82, 232, 252), plaster, DarkGrey);
        h.draw(polygon({{8, 84}, {124, 8}, {240, 84}}), tiles(Red, DarkRed, LightMagenta),
               DarkGrey);
        // A smaller triangle over the roof leaves a band of tiles showing along both slopes.
        h.draw(polygon({{30, 80}, {124, 22}, {218, 80}}), plaster, DarkGrey);
        // Timber frame: posts, rails, braces.
        const uint8_t beam = DarkRed;
        // The frame is painted before the door and the windows, which then cover any beam in their
        // way.
        for (int x : {18, 104, 144, 226}) h.fill(rect(x, 82, x + 4, 252), beam);
        // Each rail is four rows high, so those at 160 and 164 join into one beam from 160 to 167
        // between the floors.
        for (int y : {82, 160, 164}) h.fill(rect(16, y, 232, y + 3), beam);
        h.fill(line(20, 160, 104, 86, 4) | line(228, 160, 146, 86, 4), beam);
        h.fill(line(124, 24, 124, 80, 4) | line(32, 80, 216, 80, 4), beam);
        h.fill(line(50, 78, 124, 34, 3) | line(198, 78, 124, 34, 3), beam);
        h.draw(disc(124, 58, 12), DarkRed, DarkGrey);
        h.fillUnburnt(disc(124, 58, 9), h.ruined ? vgrad(50, 66, {DarkRed, Red, Yellow})
                                                 : vgrad(50, 66, {SkyBlue, Blue}));
        // Ground floor: the open door and a window with a flower box.
        const Mask door = rect(42, 186, 96, 252) | ellipse(69, 186, 27, 18);
        h.draw(door.grown(2), DarkRed, DarkGrey);
        opening(h, door, 170, 252);
        h.draw(rect(36, 250, 102, 254), LightGrey, DarkGrey);
        window(h, {160, 184, 210, 226}, White, false);
        h.draw(rect(156, 229, 214, 236), planks(DarkYellow, DarkGrey, DarkYellow, 6, 3), DarkGrey);
        // Flowers are left out of the ruined picture. They come after window and box, so they
        // overlap both.
        if (!h.ruined)
            for (int x = 160; x < 212; x += 7) {
                h.fillUnburnt(disc(x + 3, 226, 3.5), mix(LightGreen, DarkGreen, 0.3));
                // The step of 7 raises x / 7 by exactly one, so the colours alternate: 160 / 7 =
                // 22 gives LightMagenta, 167 / 7 = 23 gives Red. Another step would break the
                // pattern.
                h.fillUnburnt(disc(x + 3, 224, 1.5), solid((x / 7) % 2 ? Red : LightMagenta));
            }
        // Upper floor: an open window for a figure, a closed one with shutters.
        const Mask upper = rect(150, 88, 206, 156);
        // The frame goes first and the opening is set into it. The figure here takes columns 153
        // to 202 of 150 to 206, and its bottom row, 156, is the first row of the sill.
        h.draw(upper.grown(2), White, DarkGrey);
        opening(h, upper, 88, 156);
        h.draw(rect(146, 156, 210, 160), LightGrey, DarkGrey);
        window(h, {48, 98, 84, 140}, White, true);
        // No fixed rectangle is joined here, unlike the stone wall, so what the mask holds of the
        // door and the upper window rests on these arguments alone.
        s.paste(h, remains(0, 240, 64, 40, seed + 4));
    }

    // The barn on the right with its hay loft.
    {
        Scene b = s.layer();
        // The chimney comes before the roof, which hides its lower part from y 42 on.
        b.draw(rect(596, 20, 612, 60), masonry(6, 4, DarkGrey, {Red, DarkRed}, 5), DarkGrey);
        b.draw(polygon({{430, 100}, {470, 42}, {629, 42}, {629, 100}}),
               tiles(Red, DarkRed, LightMagenta), DarkGrey);
        // The boards start at y 96 and so overlap the lower edge of the roof, which ends at 100.
        b.draw(rect(444, 96, 629, 176), planks(DarkYellow, DarkGrey, Yellow, 8, seed), DarkGrey);
        b.draw(rect(444, 176, 629, 252),
               masonry(16, 8, DarkGrey, {LightGrey, White, LightGrey}, seed + 9), DarkGrey);
        // 57 columns wide, for a figure at columns 515 to 564 whose bottom row is the first row of
        // the ledge at 172.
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
        // The dark gap between the two door leaves is drawn last, over the ends of the white
        // braces that meet there.
        b.fill(rect(533, 190, 536, 252), DarkGrey);
        s.paste(b, remains(420, 629, 92, 50, seed + 6));
    }

    // A well on the street, with a little roof on two posts.
    {
        // The posts go straight onto the scene, so the mask for the little roof, the winch and the
        // bucket does not touch them.
        s.draw(rect(139, 222, 142, 270) | rect(188, 222, 191, 270),
               planks(DarkYellow, DarkGrey, DarkYellow, 4, 1), DarkGrey);
        Scene l = s.layer();
        l.draw(polygon({{129, 226}, {165, 206}, {201, 226}}),
               tiles(Red, DarkRed, LightMagenta, 4, 5), DarkGrey);
        l.draw(rect(141, 232, 189, 233), DarkYellow, DarkGrey);
        l.fill(rect(164, 234, 165, 246), DarkGrey);
        l.draw(rect(160, 246, 169, 254), DarkYellow, DarkGrey);
        s.paste(l, remains(125, 205, 214, 30, seed + 8));
        // Follows the posts so that the stone ring hides their feet from y 262 down.
        s.draw(ellipse(165, 274, 30, 8) | rect(135, 262, 195, 274),
               masonry(10, 6, DarkGrey, {LightGrey, White}, 4), DarkGrey);
        // One pixel narrower on each side than the ring, which leaves a stone rim around the
        // water.
        s.fillUnburnt(ellipse(165, 262, 29, 5),
                      s.ruined ? solid(Black) : vgrad(257, 267, {DarkBlue, Blue}));
    }

    // Added after all pasting, so no mask cuts it. The rubble shares its columns and its foot
    // line, y 252, with the house, the barn and the wall. Smoke comes before fire here, which
    // keeps the flames in front.
    if (s.ruined) {
        rubble(s, 16, 236, 252, 14, 3);
        rubble(s, 436, 629, 252, 16, 4);
        rubble(s, 236, 432, 252, 8, 5);
        smoke(s, 180, 90, 24, 0, 1);
        smoke(s, 520, 80, 28, 0, 2);
        smoke(s, 360, 110, 16, 20, 3);
        fire(s, 178, 156, 56, 64, 8);
        fire(s, 540, 172, 56, 70, 6);
        fire(s, 70, 200, 50, 56, 3);
        fire(s, 360, 124, 40, 30, 5);
        fire(s, 480, 252, 40, 44, 2);
        crater(s, 330, 274, 40, 8);
    }
}

}  // namespace

Landscape village() {
    // The targets name the house door, the upper window, the wall capping, the hay loft and the
    // open street, in that order. Each gives the left column and bottom row of a figure, so they
    // must follow any change to those shapes in dorf: moving the loft by 10 columns means moving
    // 515 as well.
    return drawnTwice(
        "DORF", dorf, 101,
        {{178, 150, 110}, {540, 160, 120}, {70, 200, 80}, {360, 124, 70}, {480, 250, 80}},
        {onPicture(46, 251), onPicture(153, 156), onPicture(300, 203), onPicture(515, 172),
         onPicture(380, 287)});
}

}  // namespace brazzel::demo
