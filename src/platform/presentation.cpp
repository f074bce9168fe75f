#include "platform/presentation.h"

#include <algorithm>
#include <cmath>

#include "platform/raster.h"

namespace brazzel {

Rect pageRectInWindow(int windowWidth, int windowHeight, Aspect aspect) {
    // The shape the page is shown in: the 4:3 screen of an EGA monitor, or one window pixel
    // per page pixel.
    const int64_t shapeW = kPageWidth;
    const int64_t shapeH = aspect == Aspect::Display4x3 ? kPageWidth * 3 / 4 : kPageHeight;
    const int64_t w = std::max(windowWidth, 0), h = std::max(windowHeight, 0);

    Rect rect;
    if (w * shapeH <= h * shapeW) {  // the width limits: bars above and below
        rect.w = static_cast<int>(w);
        rect.h = static_cast<int>((w * shapeH + shapeW / 2) / shapeW);
    } else {  // the height limits: bars left and right
        rect.h = static_cast<int>(h);
        rect.w = static_cast<int>((h * shapeW + shapeH / 2) / shapeH);
    }
    rect.w = std::min<int64_t>(rect.w, w);
    rect.h = std::min<int64_t>(rect.h, h);
    rect.x = static_cast<int>((w - rect.w) / 2);
    rect.y = static_cast<int>((h - rect.h) / 2);
    return rect;
}

PagePoint windowToPage(double wx, double wy, const Rect& rect) {
    if (rect.w <= 0 || rect.h <= 0) return {};
    auto map = [](double v, int origin, int extent, int pixels) {
        double page = std::floor((v - origin) * pixels / extent);
        return static_cast<int>(std::clamp(page, 0.0, pixels - 1.0));
    };
    return {map(wx, rect.x, rect.w, kPageWidth), map(wy, rect.y, rect.h, kPageHeight)};
}

int integerScale(const Rect& rect) {
    return std::max(1, std::min(rect.w / kPageWidth, rect.h / kPageHeight));
}

int windowScale(int requested, int usableWidth, int usableHeight, Aspect aspect) {
    const int baseH = aspect == Aspect::Display4x3 ? kPageWidth * 3 / 4 : kPageHeight;
    const int fits =
        std::max(1, std::min(usableWidth / kPageWidth, (usableHeight - kWindowDecoration) / baseH));
    return requested > 0 ? std::min(requested, fits) : fits;
}

}  // namespace brazzel
