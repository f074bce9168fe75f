/*
 * Gathers the changed rectangles of the page into a short list. add() cuts each one to the page
 * and joins it to another where it can, addAll() sets one mark that stands for the whole page
 * instead, and take() hands out what has gathered and begins anew. The two counters only go up and
 * take() leaves them alone, so that several readers can each compare them.
 */
#include "platform/pagechanges.h"

#include <algorithm>

namespace brazzel {

namespace {

PageArea unite(const PageArea& a, const PageArea& b) {
    return {std::min(a.x1, b.x1), std::min(a.y1, b.y1), std::max(a.x2, b.x2), std::max(a.y2, b.y2)};
}

int64_t size(const PageArea& a) {
    return int64_t{a.x2 - a.x1 + 1} * (a.y2 - a.y1 + 1);
}

// The + 1 lets neighbours touch without a shared pixel: columns 0..9 and columns 10..19 do.
bool touch(const PageArea& a, const PageArea& b) {
    return a.x1 <= b.x2 + 1 && b.x1 <= a.x2 + 1 && a.y1 <= b.y2 + 1 && b.y1 <= a.y2 + 1;
}

}  // namespace

void PageChanges::add(int x1, int y1, int x2, int y2) {
    const PageArea area{std::max(std::min(x1, x2), 0), std::max(std::min(y1, y2), 0),
                        std::min(std::max(x1, x2), width_ - 1),
                        std::min(std::max(y1, y2), height_ - 1)};
    if (area.empty()) return;
    ++count_;
    // On a page of 640 x 350, an area of 320 x 350 is just enough.
    if (2 * size(area) >= int64_t{width_} * height_) ++whole_;
    if (all_) return;
    for (int i = 0; i < size_; ++i) {
        if (touch(areas_[i], area)) {
            areas_[i] = unite(areas_[i], area);
            return;
        }
    }
    if (size_ < kMaxAreas) {
        areas_[size_++] = area;
        return;
    }
    // No room: the area joins the one that grows least by it.
    int best = 0;
    int64_t growth = INT64_MAX;
    for (int i = 0; i < size_; ++i) {
        const int64_t g = size(unite(areas_[i], area)) - size(areas_[i]);
        if (g < growth) {
            growth = g;
            best = i;
        }
    }
    areas_[best] = unite(areas_[best], area);
}

void PageChanges::addAll() {
    ++count_;
    ++whole_;
    all_ = true;
}

std::vector<PageArea> PageChanges::take() {
    std::vector<PageArea> out;
    if (all_)
        out.push_back({0, 0, width_ - 1, height_ - 1});
    else
        out.assign(areas_.begin(), areas_.begin() + size_);
    all_ = false;
    size_ = 0;
    return out;
}

}  // namespace brazzel
