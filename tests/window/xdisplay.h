#pragma once
// A connection to an X display for looking at windows: Xlib stays in its own file, since its
// macros (None, Bool, Status) clash with every other header.
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

struct _XDisplay;

namespace brazzel::test {

struct Screenshot {
    int width = 0, height = 0;
    std::vector<uint32_t> rgb;  // 0xRRGGBB, rows from the top
    uint32_t at(int x, int y) const { return rgb[static_cast<size_t>(y) * width + x]; }
};

class XDisplay {
   public:
    explicit XDisplay(const std::string& name);
    ~XDisplay();
    XDisplay(const XDisplay&) = delete;
    XDisplay& operator=(const XDisplay&) = delete;
    bool open() const { return display_ != nullptr; }

    // The top-level window titled `title`, or 0.
    unsigned long find(const std::string& title);
    // The smallest size the window asks the window manager for, or nothing when it asks none.
    std::optional<std::pair<int, int>> minimumSize(unsigned long window);
    // The width and height of the first icon that the window gives the desktop
    // (_NET_WM_ICON), or nothing when it gives none.
    std::optional<std::pair<int, int>> iconSize(unsigned long window);
    // What the window shows now, or nothing while it is not on view.
    std::optional<Screenshot> shoot(unsigned long window);

   private:
    _XDisplay* display_;
};

}  // namespace brazzel::test
