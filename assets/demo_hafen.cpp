// HAFEN: a harbour with a warehouse, a fishing boat and a harbour light.
#include <vector>

#include "demo_scenery.h"

namespace brazzel::demo {

using namespace scenery;

namespace {

// A gull: two short curved wings.
void gull(Scene& s, double x, double y, double span) {
    s.fillUnburnt(path({{x - span, y - 1}, {x - span / 2, y - 3}, {x, y}}, 1) |
                      path({{x, y}, {x + span / 2, y - 3}, {x + span, y - 1}}, 1),
                  solid(White));
}

// drawnTwice runs this once intact and once ruined, so the same numbers place a piece in both
// pictures and only the parts that test s.ruined differ. Later pieces cover earlier ones, which is
// why the order runs from the sky to the quay.
void hafen(Scene& s) {
    // Fixes the textures and the broken edges. The 202 passed in harbour() is another seed, used
    // by the scene itself for its burn marks.
    const uint32_t seed = 23;
    sky(s, 140);
    cloud(s, 300, 36, 26, 4);
    cloud(s, 420, 60, 18, 5);
    if (!s.ruined) {
        gull(s, 270, 80, 6);
        gull(s, 300, 96, 5);
        gull(s, 460, 30, 7);
    }
    // The sea, from the horizon to the quay, and a steamer far out.
    if (s.ruined)
        s.fillUnburnt(rect(0, 140, W - 1, 252),
                      water(140, 252, {Red, DarkRed, DarkRed, Black, Black}, seed));
    else
        s.fillUnburnt(rect(0, 140, W - 1, 252),
                      water(140, 252, {SkyBlue, Blue, Blue, DarkBlue}, seed));
    {
        // The steamer gets its own layer so that remains() breaks the ship and not the sea already
        // painted behind it. Scene::paste heeds that mask only in the ruined scene, so one call
        // serves both pictures.
        Scene l = s.layer();
        l.fill(polygon({{236, 140}, {240, 133}, {320, 133}, {316, 140}}), DarkGrey);
        l.fill(rect(262, 124, 300, 133), LightGrey);
        l.fill(rect(280, 112, 288, 124), Red);
        l.fill(rect(280, 112, 288, 114), DarkGrey);
        s.paste(l, remains(230, 330, 128, 8, seed));
        smoke(s, 284, 110, s.ruined ? 8 : 5, s.ruined ? 40 : 76, 9, !s.ruined);
    }

    // The harbour light on its pier at the right, red and white.
    {
        s.draw(rect(488, 232, 629, 258),
               masonry(18, 8, DarkGrey, {LightGrey, White, LightGrey}, seed), DarkGrey);
        Scene l = s.layer();
        const Mask tower = polygon({{522, 234}, {588, 234}, {578, 122}, {532, 122}});
        // Bands of 24 rows counted from the top of the tower: y 122 to 145 is red, 146 to 169
        // white, and so on down.
        l.draw(
            tower, [](int, int y) { return ((y - 122) / 24) % 2 ? uint8_t(White) : uint8_t(Red); },
            DarkGrey);
        // The strip repeats the band formula above; the two must stay alike or the shading slips
        // against the bands. The mix is asked at column 0, which gives a row one shade across the
        // strip.
        l.fill(tower.rim(8, 0), [](int, int y) {
            return ((y - 122) / 24) % 2 ? mix(White, LightGrey, 0.5)(0, y) : uint8_t(DarkRed);
        });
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
        // The lantern may break off, but the added rectangle keeps the tower from y 98 down, and
        // with it the gallery where harbour() puts a target at (530, 121).
        s.paste(l, remains(500, 629, 60, 30, seed + 3) | rect(505, 98, 605, H - 1));
        if (s.ruined) {
            s.fillUnburnt(polygon({{566, 62}, {590, 40}, {584, 62}}), solid(DarkGrey));
            fire(s, 555, 118, 36, 50, 4);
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
        // The rectangle keeps hull and deck whole from x 300 to 380, where the target at (316,
        // 200) lies.
        s.paste(l, remains(280, 500, 120, 60, seed + 5) | rect(300, 196, 380, H - 1));
        if (s.ruined) {
            fire(s, 442, 190, 56, 70, 7);
        }
    }
    // The waterline of the boat; after the bomb it lies deeper, holed and listing.
    if (s.ruined) {
        // Same colours, range and seed as the burning sea: water() depends on nothing else but the
        // pixel, so the patch joins without a seam. Its top edge runs from y 222 on the left to
        // 212 on the right, which sinks the right end further.
        s.fillUnburnt(polygon({{296, 222}, {492, 212}, {492, 242}, {296, 242}}),
                      water(140, 252, {Red, DarkRed, DarkRed, Black, Black}, seed));
        s.fillUnburnt(polygon({{420, 204}, {436, 208}, {446, 203}, {452, 214}, {430, 218}}),
                      solid(Black));
    } else {
        s.fillUnburnt(rect(306, 236, 470, 240), mix(Blue, SkyBlue, 0.3));
    }

    // The warehouse on the left: brick, a stepped gable, loading doors above each other and a
    // hoist at the top.
    {
        Scene l = s.layer();
        std::vector<Pt> gable = {{0, 252}, {0, 70}};
        // Each turn adds a flat step 22 wide, 14 higher than the last: (0, 70) to (22, 70), then
        // (22, 56) to (44, 56), up to (110, 14). The second loop mirrors them about x 118, the
        // middle of the wall.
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
        // Red is listed twice, so about two bricks in three are red. Bricks of 4 rows are too low
        // for the lit top edge that masonry() adds from 6 rows on.
        l.draw(polygon(stepped), masonry(8, 4, DarkRed, {Red, Red, DarkRed}, seed), DarkGrey);
        // Loading doors in the middle, the open one for a figure.
        l.draw(rect(100, 18, 136, 56), planks(DarkGreen, DarkGrey, LightGreen, 6, 2), DarkGrey);
        const Mask loft = rect(90, 84, 146, 152);
        // The frame is painted over the whole grown shape; opening() must come after it to cover
        // the middle again.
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
                l.fillUnburnt(ellipse(x + 16, y + 1, 13, 8) | rect(x + 3, y + 1, x + 29, y + 37),
                              l.ruined ? vgrad(y - 8, y + 38, {DarkRed, Red, Yellow})
                                       : vgrad(y - 8, y + 38, {SkyBlue, Blue}));
                l.fill(rect(x + 15, y - 8, x + 17, y + 38) | rect(x + 3, y + 14, x + 29, y + 16),
                       White);
            }
        for (int y : {70, 160}) l.fill(rect(0, y, 236, y + 3), LightGrey);
        s.paste(l, remains(0, 250, 40, 40, seed + 6));
        if (s.ruined) {
            fire(s, 36, 120, 40, 50, 1);
            fire(s, 200, 210, 40, 50, 2);
        }
    }

    // The quay: big slabs, its edge, bollards, crates and barrels.
    s.draw(rect(0, 252, W - 1, 258), masonry(30, 7, DarkGrey, {LightGrey, White}, seed + 1),
           DarkGrey);
    // masonry() takes plain colours, so the mix is evaluated once, at (0, 0), and yields one fixed
    // shade. Being last in the list, it is also the lit top edge of the slabs.
    s.fill(rect(0, 260, W - 1, H - 1),
           masonry(40, 10, DarkGrey, {LightGrey, LightGrey, mix(LightGrey, White, 0.3)(0, 0)},
                   seed + 2));
    for (int x : {280, 470, 600}) {
        s.draw(rect(x, 238, x + 14, 256) | ellipse(x + 7, 238, 10, 4), DarkGrey, DarkGrey);
        s.fill(ellipse(x + 7, 238, 8, 2.5), LightGrey);
    }
    s.fill(path({{294, 242}, {310, 250}, {330, 238}}, 2), DarkYellow);
    {
        Scene l = s.layer();
        // The first crate stands on the other two, whose tops are at y 214 and 218. The left edge
        // doubles as plank seed, so the grain differs from crate to crate.
        for (Box b : {Box{172, 176, 222, 214}, Box{160, 214, 206, 256}, Box{208, 218, 250, 256}}) {
            l.draw(rect(b.x0, b.y0, b.x1, b.y1), planks(DarkYellow, DarkGrey, Yellow, 7, b.x0),
                   DarkGrey);
            l.fill(rect(b.x0, b.y0 + 3, b.x1, b.y0 + 5) | rect(b.x0, b.y1 - 5, b.x1, b.y1 - 3),
                   DarkGrey);
            l.fill(line(b.x0 + 2, b.y1 - 6, b.x1 - 2, b.y0 + 6, 3), DarkYellow);
        }
        for (int x : {256, 236}) {
            const int y0 = x == 256 ? 224 : 232;
            // The ellipse reaches 2 rows beyond the rectangle at both ends, so the cut gives
            // bulging sides with a flat top and bottom. The barrel at x 236 stands lower and
            // overlaps the other, so it is drawn second.
            l.draw(ellipse(x + 12, y0 + 16, 12, 18) & rect(x, y0, x + 24, y0 + 32),
                   planks(DarkRed, DarkGrey, Red, 5, x), DarkGrey);
            l.fill(rect(x, y0 + 7, x + 24, y0 + 8) | rect(x, y0 + 24, x + 24, y0 + 25), DarkGrey);
        }
        // Columns 170 to 224 stay whole from y 170 down, so the upper crate keeps its support and
        // the target at (173, 176) its ground.
        s.paste(l, remains(150, 290, 176, 20, seed + 7) | rect(170, 170, 224, H - 1));
    }

    if (s.ruined) {
        smoke(s, 200, 60, 26, 0, 11);
        smoke(s, 444, 120, 24, 0, 12);
        smoke(s, 555, 50, 14, 0, 13);
        fire(s, 250, 256, 40, 40, 9);
        crater(s, 400, 276, 44, 9);
        rubble(s, 0, 240, 256, 14, 7);
    }
}

}  // namespace

Landscape harbour() {
    // The blazes (x, y, radius) feed Scene::glow and follow the fires drawn in hafen(): (442, 180)
    // belongs to the boat's fire at (442, 190). Move a fire and its blaze has to move too. The
    // targets likewise follow drawn surfaces: loft sill, crate, deck, gallery and quay.
    return drawnTwice(
        "HAFEN", hafen, 202,
        {{442, 180, 110}, {555, 110, 80}, {36, 120, 90}, {200, 210, 90}, {250, 250, 70}},
        {onPicture(93, 152), onPicture(173, 176), onPicture(316, 200), onPicture(530, 121),
         onPicture(330, 287)});
}

}  // namespace brazzel::demo
