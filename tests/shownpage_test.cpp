// The present step in software: which parts of the page changed, what a display shows, and
// the page scaled to the window by the same rule as a graphics card's texture.
#include "platform/shownpage.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "platform/pagescaler.h"
#include "platform/raster.h"
#include "trap_fixture.h"

namespace brazzel {
namespace {

// Both corners belong to the area, so one with x1 equal to x2 is one column wide, not empty.
bool inside(const PageArea& a, int x, int y) {
    return x >= a.x1 && x <= a.x2 && y >= a.y1 && y <= a.y2;
}

// Areas may overlap, so the first hit is enough; an empty list covers nothing.
bool covered(const std::vector<PageArea>& areas, int x, int y) {
    for (const PageArea& a : areas)
        if (inside(a, x, y)) return true;
    return false;
}

// The first two boxes share no column, 40 being next to 41, yet they come back as one area, the
// box around both: 10 to 60 across and 10 to 34 down. The others are cut to the page or have their
// corners put in order, and keep the order in which they were added.
TEST(PageChanges, JoinsWhatTouchesKeepsWhatLiesApartAndFoldsTheRestIn) {
    PageChanges c(640, 350);
    c.add(10, 10, 40, 34);
    c.add(41, 20, 60, 30);  // touches the first on the right
    c.add(300, 5, 330, 20);
    c.add(-5, 340, 3, 400);    // partly outside the page
    c.add(50, 50, 40, 40);     // corners in any order
    // The count follows the calls and not the areas: five additions leave only four areas.
    EXPECT_EQ(c.count(), 5u);  // one step for every change
    EXPECT_EQ(c.take(),
              (std::vector<PageArea>{
                  {10, 10, 60, 34}, {300, 5, 330, 20}, {0, 340, 3, 349}, {40, 40, 50, 50}}));
    // Taking the areas also empties the list, so each change is handed out once.
    EXPECT_TRUE(c.take().empty());

    // Beyond its room, an area joins the one that grows least by it: nothing is lost.
    for (int i = 0; i < 8; ++i) c.add(i * 70, 100, i * 70 + 10, 110);
    // Column 221 lies between this area and the one from 210 to 220, so the two do not touch.
    // Joining them widens that one from 11 to 16 columns, where the area at 280 would have to grow
    // to 69.
    c.add(222, 100, 225, 110);
    const std::vector<PageArea> folded = c.take();
    EXPECT_EQ(folded.size(), 8u);
    EXPECT_TRUE(covered(folded, 222, 105) && covered(folded, 225, 105));
    for (int i = 0; i < 8; ++i) EXPECT_TRUE(covered(folded, i * 70 + 5, 105));

    // Once the whole page is marked, the small areas added before and after it are swallowed, and
    // a single area comes back.
    c.add(5, 5, 6, 6);
    c.addAll();
    c.add(7, 7, 8, 8);
    EXPECT_EQ(c.take(), (std::vector<PageArea>{{0, 0, 639, 349}}));
    const uint64_t count = c.count();
    c.add(700, 10, 800, 20);  // wholly outside: no change
    EXPECT_EQ(c.count(), count);
}

// The base class is constructed before the member, so the trap exists by the time the raster is
// given it.
class RasterChanges : public ::testing::Test, protected test::CountingTrap {
   protected:
    RasterChanges() { r.setMode(); }
    Raster r{trap};
};

// A picture to draw over and to capture from.
void scribble(Raster& r) {
    // Colours 0 to 15 in cells of 3 x 5 pixels, so that neighbouring cells differ: (31, 24) gives
    // 10 + 4 = 14.
    for (int y = 0; y < kPageHeight; ++y)
        for (int x = 0; x < kPageWidth; ++x) r.pixelRef(0, x, y) = (x / 3 + y / 5) & 15;
}

// Compares the picture as rendered before and after each way of drawing, pixel by pixel, with the
// areas reported. Areas may be larger than the change, but a changed pixel outside them would stay
// stale in the window.
TEST_F(RasterChanges, EveryPixelThatChangesOnViewLiesInAChangedArea) {
    // Room for the 31 x 25 pixels that the put case captures, corners 0, 0 and 30, 24 included.
    std::vector<int16_t> store(captureWords(31, 25));
    struct Case {
        const char* name;
        std::function<void(Raster&)> setUp, draw;
    } cases[] = {
        {"fill box", {}, [](Raster& s) { s.fillBox(600, 300, 700, 400, 9); }},
        {"outline box", {}, [](Raster& s) { s.outlineBox(3.4f, 3, 636, 346.6f, 15); }},
        {"plot", {}, [](Raster& s) { s.plot(639, 0, 14); }},
        {"plot row",
         {},
         [](Raster& s) {
             // Eight pixels from column 636 on would reach 643, so only the first four lie on the
             // page.
             const std::vector<uint8_t> row{1, 2, 3, 4, 5, 6, 7, 8};
             s.plotRow(636, 200, row);
         }},
        {"circle of the explosion", [](Raster& s) { s.setViewport(4, 56, 634, 346); },
         [](Raster& s) { s.circle(320, 145, 310, 11); }},
        {"draw string in a viewport", [](Raster& s) { s.setViewport(100, 100, 300, 200); },
         [](Raster& s) { s.draw("BM5,5 C12 R50 D20 L50 U20"); }},
        {"put",
         [&](Raster& s) {
             scribble(s);
             s.capture(0, 0, 30, 24, store);
         },
         [&](Raster& s) { s.put(400, 30, store, PutMode::Copy); }},
        {"text cells", {}, [](Raster& s) { s.locate(25, 78), s.write("ABC"); }},
        {"text mode", [](Raster& s) { s.setTextMode(); }, [](Raster& s) { s.write("FEHLER"); }},
        {"palette", {}, [](Raster& s) { s.setPalette(0, 1); }},
        {"page flip", [](Raster& s) { s.setPages(1, 0), s.fillBox(0, 0, 9, 9, 4); },
         [](Raster& s) { s.setPages(1, 1); }},
        {"page copy", [](Raster& s) { s.setPages(1, 0), s.fillBox(0, 0, 9, 9, 4); },
         [](Raster& s) { s.copyPage(1, 0); }},
        {"mode", [](Raster& s) { s.fillBox(0, 0, 9, 9, 4); }, [](Raster& s) { s.setMode(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The cases share one raster, and some leave it in text mode, with another visible page or
        // with a changed palette or viewport.
        r.setMode();
        // Calling an empty std::function throws, and most cases have no preparation.
        if (c.setUp) c.setUp(r);
        // Throws away the areas of the preparation; left in, they could cover a pixel that the
        // drawing itself failed to report.
        r.takeChanges();
        const uint64_t before = r.changeCount();
        const std::vector<uint32_t> was = r.render();
        c.draw(r);
        const std::vector<uint32_t> now = r.render();
        const std::vector<PageArea> areas = r.takeChanges();
        int differing = 0, missed = 0;
        for (int y = 0; y < kPageHeight; ++y) {
            for (int x = 0; x < kPageWidth; ++x) {
                if (was[y * kPageWidth + x] == now[y * kPageWidth + x]) continue;
                ++differing;
                if (!covered(areas, x, y)) ++missed;
            }
        }
        // Guards the check below: a drawing that changed nothing on view would have no pixel to
        // miss and would pass unnoticed.
        EXPECT_GT(differing, 0);
        EXPECT_EQ(missed, 0);
        EXPECT_GT(r.changeCount(), before);
    }
}

// The first argument of setPages is the page drawn on, the second the page on view. Page 0 stays
// on view throughout, so neither the drawing on page 1 nor the return to page 0 counts as a
// change.
TEST_F(RasterChanges, NothingChangesOnViewWhileTheHiddenPageIsDrawnOrThePaletteStays) {
    r.takeChanges();
    const uint64_t before = r.changeCount();
    r.setPages(1, 0);
    r.fillBox(0, 0, 639, 349, 3);
    r.circle(100, 100, 50, 2);
    r.setPalette(8, r.palette(8));
    r.setPages(0, 0);
    EXPECT_EQ(r.changeCount(), before);
    EXPECT_TRUE(r.takeChanges().empty());
}

// Being behind and looking different are separate questions: the first asks whether anything was
// drawn since the last update, the second compares colours. A new ShownPage is therefore behind,
// yet its first update finds nothing to report.
TEST_F(RasterChanges, TheShownPageReportsOnlyWhatLooksDifferent) {
    ShownPage shown;
    EXPECT_TRUE(shown.behind(r));
    EXPECT_TRUE(shown.update(r).empty());  // black, as the window starts
    EXPECT_FALSE(shown.behind(r));

    r.fillBox(100, 50, 130, 74, 8);
    r.fillBox(110, 60, 115, 65, 0);  // a hole of black in it, which was black before
    EXPECT_TRUE(shown.behind(r));
    // The hole does not split the area: what comes back is the box around the pixels that differ.
    EXPECT_EQ(shown.update(r), (std::vector<PageArea>{{100, 50, 130, 74}}));
    EXPECT_EQ(shown.colours()[50 * kPageWidth + 100], colourValueToRgb(r.palette(8)));

    // For a moment this fills the hole with colour 8, but the update compares only the final
    // state, where the hole is black again.
    r.fillBox(100, 50, 130, 74, 8);  // the same again, as the time in every pass
    r.fillBox(110, 60, 115, 65, 0);
    EXPECT_TRUE(shown.behind(r));
    EXPECT_TRUE(shown.update(r).empty());

    r.plot(129, 73, 15);
    r.plot(101, 51, 14);
    r.fillBox(0, 0, 639, 10, 0);  // black on black
    // The areas come in the order of drawing, not from top to bottom, and the black box drops out
    // because none of its pixels differ.
    EXPECT_EQ(shown.update(r), (std::vector<PageArea>{{129, 73, 129, 73}, {101, 51, 101, 51}}));
}

// ---- the scaling rule ------------------------------------------------------------------

std::vector<uint32_t> noisyPage(unsigned seed) {
    // A fixed seed gives the same page in every run, so a failure can be repeated. Noise makes
    // neighbouring pixels differ, which shows up a wrong weight or a sample taken one pixel off.
    std::mt19937 random(seed);
    std::vector<uint32_t> page(kPageWidth * kPageHeight);
    for (uint32_t& c : page) c = random() & 0xFFFFFF;
    return page;
}

int channel(uint32_t c, int shift) {
    return static_cast<int>(c >> shift & 0xFF);
}

// The rule as a graphics card carries it out: the page enlarged by the whole factor into a
// picture of its own, which is sampled linearly at the centre of every window pixel, with
// the edges held.
uint32_t reference(const std::vector<uint32_t>& page, const Rect& target, int wx, int wy) {
    // With a factor of 1 and a target of 640 x 480 at the origin, window row 240 gives v = 240.5 *
    // 350 / 480 - 0.5, about 174.86: row 174 counts for 14 percent and row 175 for 86. Across, u
    // is a whole number, so the columns are not mixed.
    const int k = integerScale(target);
    const int w = kPageWidth * k, h = kPageHeight * k;
    const double u = (wx - target.x + 0.5) * w / target.w - 0.5;
    const double v = (wy - target.y + 0.5) * h / target.h - 0.5;
    // Rounds down and not towards zero, because the first pixels can fall below 0: v = -0.135 must
    // give row -1 and a fraction of 0.865, where a plain cast would give row 0 and a negative
    // weight.
    const int u0 = static_cast<int>(std::floor(u)), v0 = static_cast<int>(std::floor(v));
    const double fu = u - u0, fv = v - v0;
    auto texel = [&](int tu, int tv) {
        // Holds the edges: texel -1 reads as 0 and texel w as w - 1. The division by k then leads
        // from the enlarged picture back to the page pixel that was repeated k times.
        tu = std::clamp(tu, 0, w - 1);
        tv = std::clamp(tv, 0, h - 1);
        return page[static_cast<size_t>(tv / k) * kPageWidth + tu / k];
    };
    uint32_t out = 0;
    for (int shift : {0, 8, 16}) {
        const double value = (1 - fv) * ((1 - fu) * channel(texel(u0, v0), shift) +
                                         fu * channel(texel(u0 + 1, v0), shift)) +
                             fv * ((1 - fu) * channel(texel(u0, v0 + 1), shift) +
                                   fu * channel(texel(u0 + 1, v0 + 1), shift));
        // The weights add up to 1, so the value stays within 0 to 255 and cannot spill into the
        // next channel.
        out |= static_cast<uint32_t>(std::lround(value)) << shift;
    }
    return out;
}

// The size is that of the whole window; the page's rectangle in it may be smaller and leave bars.
struct Target {
    int windowW, windowH;
    Aspect aspect;
};

const Target kTargets[] = {
    {640, 480, Aspect::Display4x3},      // the window at --scale 1: rows smoothed only
    {1280, 960, Aspect::Display4x3},     // --scale 2
    {900, 600, Aspect::Display4x3},      // a resized window: both ways smoothed, bars
    {1280, 700, Aspect::SquarePixels},   // pixel for pixel
    {320, 240, Aspect::Display4x3},      // the smallest window: made smaller
    {1920, 1080, Aspect::SquarePixels},  // a factor of 3 and a little
};

TEST(PageScaler, FollowsTheWholeFactorThenSmoothRuleToItsRounding) {
    const std::vector<uint32_t> page = noisyPage(1);
    for (const Target& t : kTargets) {
        const Rect target = pageRectInWindow(t.windowW, t.windowH, t.aspect);
        SCOPED_TRACE(std::to_string(t.windowW) + "x" + std::to_string(t.windowH));
        // The filling colour marks pixels that were not written, so that the bars can be checked
        // afterwards.
        std::vector<uint32_t> window(static_cast<size_t>(t.windowW) * t.windowH, 0x123456);
        const PageScaler scaler(target);
        const Rect shown = scaler.scale(page.data(), {0, 0, kPageWidth - 1, kPageHeight - 1},
                                        window.data(), t.windowW);
        EXPECT_EQ(shown, target);
        int worst = 0;
        for (int y = 0; y < t.windowH; ++y) {
            for (int x = 0; x < t.windowW; ++x) {
                const uint32_t got = window[static_cast<size_t>(y) * t.windowW + x];
                if (x < target.x || x >= target.x + target.w || y < target.y ||
                    y >= target.y + target.h) {
                    ASSERT_EQ(got, 0x123456u) << "a bar is drawn over at " << x << "," << y;
                    continue;
                }
                const uint32_t want = reference(page, target, x, y);
                // Compared channel by channel, since a difference of 1 in red would be 65536 in
                // the packed colour.
                for (int shift : {0, 8, 16})
                    worst = std::max(worst, std::abs(channel(got, shift) - channel(want, shift)));
            }
        }
        // Exact equality is asked only for the same whole factor both ways. 1280 x 700 qualifies
        // with 2 and 2; 640 x 480 has equal quotients of 1 but leaves 130 rows over, so its rows
        // are blended and may round differently by 1.
        const bool pixelForPixel = target.w % kPageWidth == 0 &&
                                   target.w / kPageWidth == target.h / kPageHeight &&
                                   target.h % kPageHeight == 0;
        EXPECT_LE(worst, pixelForPixel ? 0 : 1);
    }
}

TEST(PageScaler, AChangedAreaRedrawsExactlyTheWindowPixelsThatShowIt) {
    // Opposite corners, where the edges are held, a box in the middle, and a full row and column
    // one pixel thick.
    const PageArea changes[] = {
        {0, 0, 0, 0},       {639, 349, 639, 349}, {300, 150, 330, 174},
        {0, 100, 639, 100}, {5, 0, 5, 349},
    };
    for (const Target& t : kTargets) {
        const Rect target = pageRectInWindow(t.windowW, t.windowH, t.aspect);
        const PageScaler scaler(target);
        const size_t size = static_cast<size_t>(t.windowW) * t.windowH;
        const PageArea whole{0, 0, kPageWidth - 1, kPageHeight - 1};
        for (const PageArea& change : changes) {
            SCOPED_TRACE(std::to_string(t.windowW) + "x" + std::to_string(t.windowH) + " area " +
                         std::to_string(change.x1) + "," + std::to_string(change.y1));
            std::vector<uint32_t> page = noisyPage(2), updated(size), fresh(size);
            scaler.scale(page.data(), whole, updated.data(), t.windowW);
            const std::vector<uint32_t> before = updated;
            const std::vector<uint32_t> other = noisyPage(3);
            for (int y = change.y1; y <= change.y2; ++y)
                for (int x = change.x1; x <= change.x2; ++x)
                    page[y * kPageWidth + x] = other[y * kPageWidth + x];

            const Rect redrawn = scaler.scale(page.data(), change, updated.data(), t.windowW);
            EXPECT_EQ(redrawn, scaler.windowArea(change));
            scaler.scale(page.data(), whole, fresh.data(), t.windowW);
            // Redrawing only the area must end in the same window as drawing the whole page anew;
            // a neighbouring pixel blended with the area but left out would differ here.
            EXPECT_TRUE(updated == fresh);
            // Nothing outside the area's window pixels depends on it.
            int outside = 0;
            // Looks from the other side: a pixel that the change altered outside the returned
            // rectangle is counted, even if the scaler did redraw it, because callers know only
            // the rectangle.
            for (int y = 0; y < t.windowH; ++y)
                for (int x = 0; x < t.windowW; ++x)
                    if (before[static_cast<size_t>(y) * t.windowW + x] !=
                            fresh[static_cast<size_t>(y) * t.windowW + x] &&
                        (x < redrawn.x || x >= redrawn.x + redrawn.w || y < redrawn.y ||
                         y >= redrawn.y + redrawn.h))
                        ++outside;
            EXPECT_EQ(outside, 0);
        }
    }
}

}  // namespace
}  // namespace brazzel
