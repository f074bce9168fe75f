#pragma once
// A page checked at a few meaningful points rather than as a whole picture: each probe names
// a point and the attribute that the page must have there.
#include <gtest/gtest.h>

#include <vector>

#include "platform/raster.h"

namespace brazzel::test {

struct PixelProbe {
    int x, y, attribute;
};

inline void expectPixels(const Raster& screen, int page, const std::vector<PixelProbe>& probes) {
    for (const PixelProbe& p : probes)
        EXPECT_EQ(screen.pixel(page, p.x, p.y), p.attribute) << "at (" << p.x << ", " << p.y << ")";
}

}  // namespace brazzel::test
