#pragma once
// Where the 640 x 350 page lands in a window, and where a point of the window lands on the
// page: the page is shown at the 4:3 aspect of the monitors it was made for (or with square
// pixels), as large as fits, centred with black bars.
namespace brazzel {

struct Rect {
    int x = 0, y = 0, w = 0, h = 0;
    bool operator==(const Rect&) const = default;
};

enum class Aspect { Display4x3, SquarePixels };

// The rectangle of the window that shows the page.
Rect pageRectInWindow(int windowWidth, int windowHeight, Aspect aspect);

struct PagePoint {
    int x = 0, y = 0;
    bool operator==(const PagePoint&) const = default;
};
// The page pixel under the window point (wx, wy) for the page drawn at `rect`, clamped to
// 0..639 x 0..349.
PagePoint windowToPage(double wx, double wy, const Rect& rect);

// The largest whole factor by which the page can be enlarged without exceeding `rect`
// (at least 1): the nearest-neighbour step before the smooth scale to the window.
int integerScale(const Rect& rect);

// Room for a window's title bar and frame on the desktop.
constexpr int kWindowDecoration = 48;
// The factor of the window's base size (640 x 480, or 640 x 350 with square pixels) for a
// desktop whose usable area is `usableWidth` x `usableHeight`: the largest that fits with
// its title bar (at least 1), and never more than `requested` when that is above 0.
int windowScale(int requested, int usableWidth, int usableHeight, Aspect aspect);

}  // namespace brazzel
