#pragma once
// What a finger on the picture does, by what the game waits for: where the game reads the
// mouse, it points (with a crosshair's middle where the game aims with one); where it waits
// for a key that goes on, the tap is that key; elsewhere it does nothing.
#include <optional>

#include "platform/keyboard.h"
#include "platform/machine.h"
#include "platform/presentation.h"

namespace brazzel {

struct TouchAction {
    std::optional<PagePoint> pointer;  // the mouse driver's new position, if the finger points
    std::optional<DosKey> key;         // the key a tap gives, if any
    bool operator==(const TouchAction&) const = default;
};

// A finger put down (`start`) or moved at `finger`, a point of the page.
TouchAction touchAction(PagePoint finger, bool start, const AwaitedInput& awaited);

}  // namespace brazzel
