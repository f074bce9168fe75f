/*
 * Looks at the windows of an X server through one Xlib connection, opened in the constructor and
 * closed in the destructor. A caller checks open() first, since the other methods hand display_ to
 * Xlib unchecked, then gets a window id from find() and passes it to the queries. A window may
 * vanish between two calls, so failures come back as 0 or nullopt.
 */
#include "window/xdisplay.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace brazzel::test {

namespace {

int ignoreErrors(Display*, XErrorEvent*) {
    return 0;  // a window that went away while we looked: the next poll sees it
}

// The 0..255 value of the channel that `mask` selects.
unsigned channel(unsigned long pixel, unsigned long mask) {
    // Without this, the loop below would find no set bit to stop at.
    if (!mask) return 0;
    int shift = 0;
    while (!((mask >> shift) & 1)) ++shift;
    // Scales by the mask's own maximum: mask 0xF800 gives shift 11 and maximum 31, so 31 becomes
    // 255 and 16 becomes 131.
    return static_cast<unsigned>(((pixel & mask) >> shift) * 255 / (mask >> shift));
}

}  // namespace

XDisplay::XDisplay(const std::string& name) : display_(XOpenDisplay(name.c_str())) {
    // The handler holds for the whole process, not for one display; Xlib's default one would end
    // the program on a BadWindow.
    XSetErrorHandler(ignoreErrors);
}

XDisplay::~XDisplay() {
    if (display_) XCloseDisplay(display_);
}

unsigned long XDisplay::find(const std::string& title) {
    Window root = DefaultRootWindow(display_), parent = 0, *children = nullptr;
    unsigned count = 0;
    Window found = 0;
    // Searches only the direct children of the root; the first exact match ends the loop.
    if (XQueryTree(display_, root, &root, &parent, &children, &count)) {
        for (unsigned i = 0; i < count && !found; ++i) {
            char* name = nullptr;
            if (XFetchName(display_, children[i], &name) && name) {
                if (title == name) found = children[i];
                XFree(name);
            }
        }
        if (children) XFree(children);
    }
    return found;
}

std::optional<std::pair<int, int>> XDisplay::minimumSize(unsigned long window) {
    XSizeHints hints{};
    long supplied = 0;
    if (!XGetWMNormalHints(display_, window, &hints, &supplied) || !(hints.flags & PMinSize))
        return std::nullopt;
    return std::make_pair(hints.min_width, hints.min_height);
}

std::optional<std::pair<int, int>> XDisplay::iconSize(unsigned long window) {
    const Atom icon = XInternAtom(display_, "_NET_WM_ICON", False);
    Atom type = 0;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    std::optional<std::pair<int, int>> size;
    // Length 2 counts 32-bit units, so only the width and height ahead of the icon's pixels are
    // fetched.
    if (XGetWindowProperty(display_, window, icon, 0, 2, False, XA_CARDINAL, &type, &format, &count,
                           &after, &data) == Success &&
        data && format == 32 && count == 2) {
        // Format 32 comes as longs, whatever their size.
        const auto* values = reinterpret_cast<const long*>(data);
        size = std::make_pair(static_cast<int>(values[0]), static_cast<int>(values[1]));
    }
    if (data) XFree(data);
    return size;
}

std::optional<Screenshot> XDisplay::shoot(unsigned long window) {
    XWindowAttributes a{};
    // XGetImage raises an error for a window that is not viewable, so the map state is asked
    // first.
    if (!XGetWindowAttributes(display_, window, &a) || a.map_state != IsViewable)
        return std::nullopt;
    XImage* image = XGetImage(display_, window, 0, 0, static_cast<unsigned>(a.width),
                              static_cast<unsigned>(a.height), AllPlanes, ZPixmap);
    if (!image) return std::nullopt;
    Screenshot shot{a.width, a.height, {}};
    shot.rgb.reserve(static_cast<size_t>(a.width) * a.height);
    for (int y = 0; y < a.height; ++y)
        for (int x = 0; x < a.width; ++x) {
            unsigned long p = XGetPixel(image, x, y);
            shot.rgb.push_back(channel(p, image->red_mask) << 16 |
                               channel(p, image->green_mask) << 8 | channel(p, image->blue_mask));
        }
    XDestroyImage(image);
    return shot;
}

}  // namespace brazzel::test
