/*
 * Narrows the areas a raster reports as changed down to the pixels that really differ from what
 * the display last took. A poll compares change counts without rendering, and an update renders
 * each area into fresh_, compares it row by row with colours_ and copies the differences over.
 */
#include "platform/shownpage.h"

#include <algorithm>
#include <cstring>

#include "platform/raster.h"

namespace brazzel {

ShownPage::ShownPage()
    : colours_(kPageWidth * kPageHeight, 0), fresh_(kPageWidth * kPageHeight, 0) {}

bool ShownPage::behind(const Raster& screen) const {
    return first_ || screen.changeCount() != seen_;
}

std::vector<PageArea> ShownPage::update(Raster& screen) {
    std::vector<PageArea> areas = screen.takeChanges();
    if (first_) areas.assign(1, {0, 0, kPageWidth - 1, kPageHeight - 1});
    first_ = false;
    seen_ = screen.changeCount();
    std::vector<PageArea> changed;
    for (const PageArea& area : areas) {
        screen.render(area, fresh_);
        PageArea box{kPageWidth, kPageHeight, -1, -1};
        for (int y = area.y1; y <= area.y2; ++y) {
            const uint32_t* now = &fresh_[static_cast<size_t>(y) * kPageWidth];
            uint32_t* shown = &colours_[static_cast<size_t>(y) * kPageWidth];
            int left = area.x1, right = area.x2;
            while (left <= right && now[left] == shown[left]) ++left;
            // Beyond this check now[left] differs, so the scan from the right stops at left at the
            // latest and needs no bound.
            if (left > right) continue;
            while (now[right] == shown[right]) --right;
            std::memcpy(shown + left, now + left, sizeof(uint32_t) * (right - left + 1));
            box = {std::min(box.x1, left), std::min(box.y1, y), std::max(box.x2, right), y};
        }
        if (!box.empty()) changed.push_back(box);
    }
    return changed;
}

}  // namespace brazzel
