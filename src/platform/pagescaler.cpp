/*
 * Scales the page by tables that depend on the target alone, so another rectangle needs another
 * PageScaler. The constructor works out, for each window column and row, which page pixels it
 * shows and at what weight, and for each page pixel which window pixels it reaches. scale() finds
 * the window pixels of a changed area with windowArea(), then fills them row by row, through
 * scaleRow() or as a copy of the row above.
 */
#include "platform/pagescaler.h"

#include <algorithm>
#include <cstring>

#include "platform/raster.h"

namespace brazzel {

namespace {

// c0 and c1 mixed channel by channel, c1 weighing weight/256, rounded to the nearest.
inline uint32_t mix(uint32_t c0, uint32_t c1, int weight) {
    // Red and blue go through one multiplication: a channel reaches at most 255 * 256 + 128, which
    // fits in 16 bits and so never runs into the next. The weights add up to 256, so equal colours
    // come out unchanged.
    const uint32_t w1 = static_cast<uint32_t>(weight), w0 = 256 - w1;
    const uint32_t redBlue = ((c0 & 0xFF00FF) * w0 + (c1 & 0xFF00FF) * w1 + 0x800080) >> 8;
    const uint32_t green = ((c0 & 0x00FF00) * w0 + (c1 & 0x00FF00) * w1 + 0x008000) >> 8;
    return (redBlue & 0xFF00FF) | (green & 0x00FF00);
}

// Division in C++ rounds towards zero. On an enlarged picture the first window pixels lie before
// the centre of the first texel, where -1 / 4 has to give -1.
int64_t floorDiv(int64_t a, int64_t b) {
    return a / b - (a % b != 0 && (a < 0) != (b < 0));
}

}  // namespace

PageScaler::PageScaler(const Rect& target) : target_(target) {
    const int factor = integerScale(target);
    // A negative size counts as 0 and gives empty tables, which windowArea() answers with an empty
    // Rect.
    x_ = makeAxis(kPageWidth, std::max(target.w, 0), factor);
    y_ = makeAxis(kPageHeight, std::max(target.h, 0), factor);
}

PageScaler::Axis PageScaler::makeAxis(int pagePixels, int windowPixels, int factor) {
    Axis axis;
    axis.factor = factor;
    const int64_t enlarged = int64_t{pagePixels} * factor, shown = windowPixels;
    axis.whole = enlarged == shown;
    axis.taps.resize(static_cast<size_t>(windowPixels));
    for (int64_t d = 0; d < shown; ++d) {
        // The centre of window pixel d on the enlarged picture, less half a pixel: the texel
        // before it and the fraction of the way to the next, in units of 1 / (2 * shown).
        const int64_t at = (2 * d + 1) * enlarged - shown;
        // Example: 640 page pixels on 960 window pixels, factor 1. For d = 1, at is 3 * 640 - 960
        // = 960, so texel is 0 and fraction 960 of 1920, half way. The weight below becomes 128:
        // columns 0 and 1 in equal parts.
        const int64_t texel = floorDiv(at, 2 * shown), fraction = at - texel * 2 * shown;
        const int64_t t0 = std::clamp<int64_t>(texel, 0, enlarged - 1);
        const int64_t t1 = std::clamp<int64_t>(texel + 1, 0, enlarged - 1);
        const int a = static_cast<int>(t0 / factor), b = static_cast<int>(t1 / factor);
        Tap tap{a, 0};
        // Two texels within one page pixel, or both held at the edge of the picture, need no
        // blending.
        if (a != b) {
            const int weight = static_cast<int>((fraction * 512 + 2 * shown) / (4 * shown));
            // A full weight becomes the plain pixel b, so that a weight of 0 is the only sign of
            // an unblended tap.
            if (weight >= 256)
                tap = {b, 0};
            else
                tap.weight = weight;
        }
        axis.taps[static_cast<size_t>(d)] = tap;
    }
    // The window pixels that show page pixel p: from the first whose second page pixel
    // reaches p to the last whose first is still p or before.
    axis.first.assign(static_cast<size_t>(pagePixels), windowPixels);
    axis.last.assign(static_cast<size_t>(pagePixels), -1);
    int reached = -1;
    for (int d = 0; d < windowPixels; ++d) {
        const Tap& t = axis.taps[static_cast<size_t>(d)];
        for (int p = reached + 1; p <= t.a + (t.weight ? 1 : 0); ++p)
            axis.first[static_cast<size_t>(p)] = d;
        reached = std::max(reached, t.a + (t.weight ? 1 : 0));
    }
    int below = pagePixels;
    for (int d = windowPixels - 1; d >= 0; --d) {
        const Tap& t = axis.taps[static_cast<size_t>(d)];
        for (int p = t.a; p < below; ++p) axis.last[static_cast<size_t>(p)] = d;
        below = std::min(below, t.a);
    }
    return axis;
}

Rect PageScaler::windowArea(const PageArea& area) const {
    const int x1 = std::max(area.x1, 0), x2 = std::min(area.x2, kPageWidth - 1);
    const int y1 = std::max(area.y1, 0), y2 = std::min(area.y2, kPageHeight - 1);
    if (x1 > x2 || y1 > y2 || x_.taps.empty() || y_.taps.empty()) return {};
    const int left = x_.first[static_cast<size_t>(x1)], right = x_.last[static_cast<size_t>(x2)];
    const int top = y_.first[static_cast<size_t>(y1)], bottom = y_.last[static_cast<size_t>(y2)];
    // A page pixel that a reduced picture skips has its first window pixel just after its last, so
    // an area of such pixels alone ends here.
    if (left > right || top > bottom) return {};
    return {target_.x + left, target_.y + top, right - left + 1, bottom - top + 1};
}

void PageScaler::scaleRow(const uint32_t* page, const Tap& row, const Rect& span,
                          uint32_t* out) const {
    const uint32_t* first = page + static_cast<size_t>(row.a) * kPageWidth;
    // The last page row has weight 0 in the table, as it has no next row to blend with, so nothing
    // is read beyond the page.
    const uint32_t* second = row.weight ? first + kPageWidth : first;
    const int from = span.x, to = span.x + span.w - 1;
    if (x_.whole) {
        // The horizontal factor is whole: one colour for each run of `factor` pixels.
        const int k = x_.factor;
        for (int c = from / k; c <= to / k; ++c) {
            const uint32_t colour = row.weight ? mix(first[c], second[c], row.weight) : first[c];
            // The span may begin or end inside a run, which is then cut to it.
            for (int d = std::max(c * k, from), end = std::min(c * k + k - 1, to); d <= end; ++d)
                out[d] = colour;
        }
        return;
    }
    for (int d = from; d <= to; ++d) {
        const Tap& t = x_.taps[static_cast<size_t>(d)];
        uint32_t colour = t.weight ? mix(first[t.a], first[t.a + 1], t.weight) : first[t.a];
        if (row.weight) {
            const uint32_t below =
                t.weight ? mix(second[t.a], second[t.a + 1], t.weight) : second[t.a];
            colour = mix(colour, below, row.weight);
        }
        out[d] = colour;
    }
}

Rect PageScaler::scale(const uint32_t* page, const PageArea& area, uint32_t* window,
                       int pitch) const {
    const Rect shown = windowArea(area);
    if (shown.w <= 0) return shown;
    const Rect span{shown.x - target_.x, 0, shown.w, 1};
    // Null for the first row: the window row above it was not written by this call and may show an
    // older picture.
    const Tap* previous = nullptr;
    for (int d = shown.y - target_.y; d < shown.y - target_.y + shown.h; ++d) {
        const Tap& row = y_.taps[static_cast<size_t>(d)];
        uint32_t* out = window + static_cast<ptrdiff_t>(target_.y + d) * pitch + target_.x;
        // Most rows of an enlarged page repeat the row above them.
        if (previous && previous->weight == 0 && row.weight == 0 && previous->a == row.a)
            std::memcpy(out + span.x, out - pitch + span.x, sizeof(uint32_t) * span.w);
        else
            scaleRow(page, row, span, out);
        previous = &row;
    }
    return shown;
}

}  // namespace brazzel
