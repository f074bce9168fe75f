// A row of points at once leaves the page and the pen as the single points would.
#include <gtest/gtest.h>

#include <vector>

#include "platform/raster.h"

namespace brazzel {
namespace {

// Draws the same 24 colours into two fresh rasters, once with plotRow and once point by point, at
// places inside the page, across its edges, off it and with a viewport set.
TEST(PlotRow, SameAsPlottingEveryPoint) {
    struct Case {
        int x, y;
        bool viewport;
    };
    const Case cases[] = {
        {5, 56, false},    {-3, 10, false}, {630, 349, false}, {100, -1, false},
        {100, 350, false}, {-20, 5, true},  {195, 40, true},   {10, 90, true},
    };
    std::vector<uint8_t> row;
    // Steps of 5 modulo 16 give 0, 5, 10, 15, 4 and so on, so neighbours differ and a row shifted
    // by one point shows.
    for (int i = 0; i < 24; ++i) row.push_back(static_cast<uint8_t>((i * 5) % 16));
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.x << "," << c.y << (c.viewport ? " viewport" : ""));
        Trap trap;
        Raster rows(trap), points(trap);
        for (Raster* r : {&rows, &points}) {
            r->setPages(1, 0);
            r->fillBox(0, 0, 639, 349, 9);
            if (c.viewport) r->setViewport(40, 30, 219, 99);
        }
        rows.plotRow(c.x, c.y, row);
        for (size_t i = 0; i < row.size(); ++i) points.plot(c.x + static_cast<int>(i), c.y, row[i]);
        // Both pages are compared, so a point that strays to the other page is found too.
        for (int page : {0, 1})
            for (int y = 0; y < kPageHeight; ++y)
                for (int x = 0; x < kPageWidth; ++x)
                    ASSERT_EQ(rows.pixel(page, x, y), points.pixel(page, x, y)) << x << "," << y;
        EXPECT_EQ(rows.pen().x, points.pen().x);
        EXPECT_EQ(rows.pen().y, points.pen().y);
        EXPECT_EQ(rows.pen().colour, points.pen().colour);
    }
}

}  // namespace
}  // namespace brazzel
