/*
 * Maps one finger event to a pointer position, a key or nothing, chosen by what the game awaits;
 * no state is kept between events.
 */
#include "platform/web/touch.h"

#include <algorithm>

#include "platform/raster.h"

namespace brazzel {

TouchAction touchAction(PagePoint finger, bool start, const AwaitedInput& awaited) {
    switch (awaited.what) {
        case Awaiting::Pointer:
            return {.pointer = finger, .key = std::nullopt};
        // Taking off the hot spot puts the crosshair's middle under the finger: x 100 with a hot
        // spot of 8 gives 92, while x 3 is clamped to 0.
        case Awaiting::Crosshair:
            // The driver reports only points of the page.
            return {
                .pointer = PagePoint{std::clamp(finger.x - awaited.hotSpotX, 0, kPageWidth - 1),
                                     std::clamp(finger.y - awaited.hotSpotY, 0, kPageHeight - 1)},
                .key = std::nullopt};
        case Awaiting::AnyKey:
            // Only putting the finger down counts, so moving it does not repeat the key.
            if (start) return {.pointer = std::nullopt, .key = keys::character(keys::kEnter)};
            return {};
        case Awaiting::Escape:
            if (start) return {.pointer = std::nullopt, .key = keys::character(keys::kEscape)};
            return {};
        case Awaiting::Keys:
        case Awaiting::Text:
            return {};
    }
    return {};
}

}  // namespace brazzel
