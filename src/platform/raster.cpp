/*
 * Draws into two pages in memory, one byte a pixel, each byte an attribute that gets its colour
 * from the palette only when shown. Shapes take coordinates relative to the viewport and are cut
 * to it, while text keeps to its own grid of cells. What is drawn is reported through changed(),
 * which passes on only what lies on the visible page. The pen holds the point and colour from
 * which draw() goes on. A bad argument is raised in a loop: should raise() return, the same test
 * runs again, so the code below never meets the bad value.
 */
#include "platform/raster.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <utility>

#include "platform/drawstring.h"

namespace brazzel {

namespace {

constexpr std::array<uint8_t, 16> kDefaultPalette = {0,  1,  2,  3,  4,  5,  20, 7,
                                                     56, 57, 58, 59, 60, 61, 62, 63};

// An attribute's four plane bits, plane p at bit 0 of byte p: shifted left by 7 - k, they
// stand where pixel k of eight belongs in each plane's byte.
constexpr std::array<uint32_t, 16> kPlaneBits = [] {
    // Attribute 5 has planes 0 and 2 set and gives 0x00010001; shifted by 7 for the leftmost pixel
    // it is 0x00800080.
    std::array<uint32_t, 16> bits{};
    for (uint32_t v = 0; v < 16; ++v)
        for (int plane = 0; plane < 4; ++plane) bits[v] |= (v >> plane & 1) << (8 * plane);
    return bits;
}();

// A plane's byte as eight pixels of 0 or 1, the leftmost (bit 7) first in memory; shifted
// left by the plane's number and ORed together they give the eight attributes.
const std::array<uint64_t, 256> kPixelBits = [] {
    // Going through an array of bytes keeps the leftmost pixel first in memory whatever the
    // machine's byte order. A byte of 0x81 gives 1, 0, 0, 0, 0, 0, 0, 1. Shifts by up to 3 stay
    // within each pixel's byte.
    std::array<uint64_t, 256> bits{};
    for (int byte = 0; byte < 256; ++byte) {
        std::array<uint8_t, 8> pixels{};
        for (int k = 0; k < 8; ++k) pixels[static_cast<size_t>(k)] = byte >> (7 - k) & 1;
        std::memcpy(&bits[static_cast<size_t>(byte)], pixels.data(), sizeof(uint64_t));
    }
    return bits;
}();

// Under the default rounding mode a half goes to the even neighbour: 2.5 gives 2 and 3.5 gives 4.
int roundEven(float v) {
    return static_cast<int>(std::nearbyint(v));
}

}  // namespace

Raster::Raster(Trap& trap) : trap_(trap) {
    for (auto& page : pages_) page.assign(kPageWidth * kPageHeight, 0);
    cells_.assign(kTextRows * kTextColumns, Cell{});
    palette_ = kDefaultPalette;
}

// The text cells are left alone, since setTextMode() blanks them on its way in.
void Raster::setMode() {
    for (auto& page : pages_) std::fill(page.begin(), page.end(), 0);
    palette_ = kDefaultPalette;
    drawing_ = visible_ = 0;
    resetViewport();
    pen_ = Pen{};
    textForeground_ = 15;
    textRow_ = textColumn_ = 1;
    textMode_ = false;
    changes_.addAll();
}

// The graphics pages, the viewport and the pen keep their state here; setMode() resets them on the
// way back.
void Raster::setTextMode() {
    textMode_ = true;
    palette_ = kDefaultPalette;
    drawing_ = visible_ = 0;
    textForeground_ = 7;
    textBackground_ = 0;
    std::fill(cells_.begin(), cells_.end(), Cell{});
    textRow_ = textColumn_ = 1;
    changes_.addAll();
}

// Takes over the whole picture and drawing state member by member, so a new member of that kind
// has to be added here. The trap stays this raster's own. So does the record of changes: its
// counts must go on rising for those who watch this raster, and the new picture is marked as one
// whole change.
void Raster::copyFrom(const Raster& other) {
    pages_ = other.pages_;
    palette_ = other.palette_;
    drawing_ = other.drawing_;
    visible_ = other.visible_;
    clip_ = other.clip_;
    viewportRelative_ = other.viewportRelative_;
    pen_ = other.pen_;
    textForeground_ = other.textForeground_;
    textRow_ = other.textRow_;
    textColumn_ = other.textColumn_;
    textMode_ = other.textMode_;
    textBackground_ = other.textBackground_;
    cells_ = other.cells_;
    changes_.addAll();
}

void Raster::setPages(int drawing, int visible) {
    while (drawing < 0 || drawing > 1 || visible < 0 || visible > 1)
        trap_.raise("Illegal function call: no such page");
    // Compared before visible_ is overwritten. A new drawing page alone changes nothing on view.
    if (visible != visible_) changes_.addAll();
    drawing_ = drawing;
    visible_ = visible;
}

void Raster::copyPage(int from, int to) {
    while (from < 0 || from > 1 || to < 0 || to > 1)
        trap_.raise("Illegal function call: no such page");
    pages_[to] = pages_[from];
    if (to == visible_) changes_.addAll();
}

void Raster::setPalette(int attribute, int value) {
    // A value of -1 is accepted and leaves the attribute as it is.
    while (attribute < 0 || attribute > 15 || value < -1 || value > 63)
        trap_.raise("Illegal function call: palette");
    // Setting the colour an attribute already has marks nothing, which spares the window a whole
    // redraw.
    if (value >= 0 && palette_[attribute] != value) {
        palette_[attribute] = static_cast<uint8_t>(value);
        changes_.addAll();
    }
}

// Colours above 15 become 15, so what this returns always fits a pixel and the palette.
int Raster::colourOf(int attribute) {
    while (attribute < 0) trap_.raise("Illegal function call: negative colour");
    return std::min(attribute, 15);
}

// Takes page coordinates, with the viewport's origin already added. Corners in any order and parts
// outside the page will do, as PageChanges::add() sorts and cuts them. The hidden page needs no
// record: setPages() and copyPage() mark everything when its picture comes into view.
void Raster::changed(int x1, int y1, int x2, int y2) {
    if (drawing_ == visible_) changes_.add(x1, y1, x2, y2);
}

bool Raster::inClip(int x, int y) const {
    return x >= clip_.x1 && x <= clip_.x2 && y >= clip_.y1 && y <= clip_.y2;
}

Raster::Point Raster::origin() const {
    if (!viewportRelative_) return {0, 0};
    return {clip_.x1, clip_.y1};
}

// A figure drawn pixel by pixel keeps the page, the clip rectangle and the origin in locals:
// read from the members, they would be read again after every pixel, which may have changed
// any of them as far as the compiler knows.
struct Raster::Pixels {
    // Points into the storage of the drawing page, so a Pixels is made for one figure and not
    // kept.
    uint8_t* page;
    Clip clip;
    Point origin;
    uint8_t attribute;

    void set(int x, int y) const {
        x += origin.x;
        y += origin.y;
        if (x >= clip.x1 && x <= clip.x2 && y >= clip.y1 && y <= clip.y2)
            page[y * kPageWidth + x] = attribute;
    }
    // Every pixel from (left, y) to (right, y), as that many calls of set() would draw them.
    void row(int left, int right, int y) const {
        y += origin.y;
        if (y < clip.y1 || y > clip.y2) return;
        left = std::max(left + origin.x, clip.x1);
        right = std::min(right + origin.x, clip.x2);
        if (left <= right)
            std::memset(page + y * kPageWidth + left, attribute,
                        static_cast<size_t>(right - left + 1));
    }
};

Raster::Pixels Raster::pixels(int attribute) {
    return {pages_[drawing_].data(), clip_, origin(), static_cast<uint8_t>(attribute)};
}

void Raster::setPixel(int x, int y, int attribute) {
    pixels(attribute).set(x, y);
}

void Raster::fillBox(int x1, int y1, int x2, int y2, int attribute) {
    int c = colourOf(attribute);
    const Point o = origin();
    int left = std::max(std::min(x1, x2) + o.x, clip_.x1);
    int right = std::min(std::max(x1, x2) + o.x, clip_.x2);
    int top = std::max(std::min(y1, y2) + o.y, clip_.y1);
    int bottom = std::min(std::max(y1, y2) + o.y, clip_.y2);
    if (left <= right)
        for (int y = top; y <= bottom; ++y)
            std::memset(&pages_[drawing_][static_cast<size_t>(y * kPageWidth + left)], c,
                        static_cast<size_t>(right - left + 1));
    changed(left, top, right, bottom);
    // The pen takes the second corner as it was given, before origin and clipping, because draw()
    // adds the origin itself through line().
    pen_ = {x2, y2, c};
}

// Draws both end points and everything between by Bresenham's method. The attribute must have gone
// through colourOf() already, as outlineBox() and draw() see to, and the pen is left to the
// caller.
void Raster::line(int x1, int y1, int x2, int y2, int attribute) {
    const Point o = origin();
    changed(x1 + o.x, y1 + o.y, x2 + o.x, y2 + o.y);
    const Pixels pixel = pixels(attribute);
    if (y1 == y2) {  // the edges of boxes and frames
        pixel.row(std::min(x1, x2), std::max(x1, x2), y1);
        return;
    }
    int dx = std::abs(x2 - x1), dy = -std::abs(y2 - y1);
    int sx = x1 < x2 ? 1 : -1, sy = y1 < y2 ? 1 : -1;
    // From (0, 0) to (3, 1), dx is 3, dy is -1 and err starts at 2. The loop sets (0, 0), (1, 0),
    // (2, 1) and (3, 1).
    int err = dx + dy;
    for (;;) {
        pixel.set(x1, y1);
        if (x1 == x2 && y1 == y2) break;
        // Taken once before both tests, so that a diagonal step, which moves x and y together,
        // judges both by the same error.
        int e2 = 2 * err;
        if (e2 >= dy) {
            err += dy;
            x1 += sx;
        }
        if (e2 <= dx) {
            err += dx;
            y1 += sy;
        }
    }
}

// The edges share their corner pixels, which are simply written twice with the same attribute.
void Raster::outlineBox(float fx1, float fy1, float fx2, float fy2, int attribute) {
    int c = colourOf(attribute);
    int x1 = roundEven(fx1), y1 = roundEven(fy1), x2 = roundEven(fx2), y2 = roundEven(fy2);
    line(x1, y1, x2, y1, c);
    line(x1, y2, x2, y2, c);
    line(x1, y1, x1, y2, c);
    line(x2, y1, x2, y2, c);
    pen_ = {x2, y2, c};
}

void Raster::plot(int x, int y) {
    plot(x, y, textForeground_);
}

void Raster::plot(int x, int y, int attribute) {
    int c = colourOf(attribute);
    setPixel(x, y, c);
    // setPixel() does not report what it draws, so that is done here.
    const Point o = origin();
    changed(x + o.x, y + o.y, x + o.x, y + o.y);
    pen_ = {x, y, c};
}

void Raster::plotRow(int x, int y, std::span<const uint8_t> attributes) {
    if (attributes.empty()) return;
    // 64-bit sums, so that a start far outside the page cannot overflow before it is clipped.
    const int64_t n = static_cast<int64_t>(attributes.size());
    const Point o = origin();
    const int64_t row = int64_t{y} + o.y;
    if (row >= clip_.y1 && row <= clip_.y2) {
        const int64_t left = int64_t{x} + o.x;
        const int64_t first = std::max<int64_t>(left, clip_.x1);
        const int64_t last = std::min<int64_t>(left + n - 1, clip_.x2);
        uint8_t* out = pages_[drawing_].data() + row * kPageWidth;
        // px - left finds the attribute of a clipped row: with x at -3 and the clip starting at
        // column 0, the first pixel drawn takes attributes[3].
        for (int64_t px = first; px <= last; ++px)
            out[px] = std::min<uint8_t>(attributes[static_cast<size_t>(px - left)], 15);
        if (first <= last)
            changed(static_cast<int>(first), static_cast<int>(row), static_cast<int>(last),
                    static_cast<int>(row));
    }
    // The pen ends on the last pixel of the row even where that was clipped, as after plotting
    // them one by one.
    pen_ = {static_cast<int>(x + n - 1), y, std::min<int>(attributes.back(), 15)};
}

// Reads the page being drawn on, which need not be the one on view; -1 means outside the viewport.
int Raster::readPixel(int x, int y) const {
    const Point o = origin();
    x += o.x;
    y += o.y;
    if (!inClip(x, y)) return -1;
    return pages_[drawing_][y * kPageWidth + x];
}

void Raster::circle(float fcx, float fcy, float radius, int attribute) {
    while (radius < 0) trap_.raise("Illegal function call: negative radius");
    int c = colourOf(attribute);
    int cx = roundEven(fcx), cy = roundEven(fcy);
    long a = roundEven(radius);
    // The radius counts across, and the height is reduced: a radius of 100 reaches 100 columns to
    // each side but 73 rows up and down.
    long b = static_cast<long>(std::nearbyint(radius * 187.0 / 256.0));
    const Point o = origin();
    changed(static_cast<int>(cx - a + o.x), static_cast<int>(cy - b + o.y),
            static_cast<int>(cx + a + o.x), static_cast<int>(cy + b + o.y));
    const Pixels pixel = pixels(c);
    // Only a quarter of the outline is computed; the rest mirrors it about the centre.
    auto plot4 = [&](long x, long y) {
        pixel.set(static_cast<int>(cx + x), static_cast<int>(cy + y));
        pixel.set(static_cast<int>(cx - x), static_cast<int>(cy + y));
        pixel.set(static_cast<int>(cx + x), static_cast<int>(cy - y));
        pixel.set(static_cast<int>(cx - x), static_cast<int>(cy - y));
    };
    // A tiny circle has no curve to follow: a radius of 0.6 gives a = 1 and b = 0, a row of three
    // pixels.
    if (a == 0 || b == 0) {
        for (long x = -a; x <= a; ++x) pixel.set(static_cast<int>(cx + x), cy);
        for (long y = -b; y <= b; ++y) pixel.set(cx, static_cast<int>(cy + y));
    } else {
        // Midpoint ellipse, in 64-bit so that the largest radii of the explosion cannot overflow.
        int64_t a2 = a * a, b2 = b * b;
        // Starts at the top of the ellipse. Where the curve is flat each step moves x, and where
        // it is steep each step moves y, so the outline has no gaps.
        int64_t x = 0, y = b;
        // The midpoint test for (x + 1, y - 1/2), times 4 so that the quarters from the half pixel
        // stay whole numbers; d2 is scaled likewise.
        int64_t d1 = 4 * b2 - 4 * a2 * b + a2;
        while (2 * b2 * x < 2 * a2 * y) {  // region 1: slope above -1
            plot4(x, y);
            if (d1 >= 0) {
                --y;
                d1 -= 8 * a2 * y;
            }
            ++x;
            d1 += 4 * b2 * (2 * x + 1);
        }
        // Computed afresh from the point where region 1 stopped, now for the midpoint (x + 1/2, y
        // - 1).
        int64_t d2 = b2 * (2 * x + 1) * (2 * x + 1) + 4 * a2 * (y - 1) * (y - 1) - 4 * a2 * b2;
        while (y >= 0) {  // region 2
            plot4(x, y);
            if (d2 <= 0) {
                ++x;
                d2 += 8 * b2 * x;
            }
            --y;
            d2 += 4 * a2 * (1 - 2 * y);
        }
    }
    pen_ = {cx, cy, c};
}

void Raster::draw(std::string_view commands) {
    // A step that cannot be carried out is reported once; on retry the string goes on behind
    // it, since running the same step again could only fail again.
    using Op = DrawStep::Op;
    // Holds for the next movement only; a colour step in between does not end it.
    bool blind = false;
    for (const DrawStep& step : parseDrawString(commands)) {
        int x = pen_.x, y = pen_.y;
        const int a = static_cast<int>(step.a), b = static_cast<int>(step.b);
        switch (step.op) {
            case Op::Blind:
                blind = true;
                continue;
            case Op::Colour:
                if (a < 0) {
                    trap_.raise("Illegal function call: negative colour");
                    continue;
                }
                pen_.colour = colourOf(a);
                continue;
            case Op::Invalid:
                trap_.raise("Illegal function call: draw string");
                continue;
            // An absolute position, unlike the four directions, but it draws a line to it all the
            // same unless blind.
            case Op::Move:
                x = a;
                y = b;
                break;
            case Op::Up:
            case Op::Down:
            case Op::Left:
            case Op::Right:
                if (step.op == Op::Up) y -= a;
                if (step.op == Op::Down) y += a;
                if (step.op == Op::Left) x -= a;
                if (step.op == Op::Right) x += a;
                break;
        }
        // line() does not move the pen, so it is moved here, after a blind step too. Each step
        // then starts where the last one ended.
        if (!blind) line(pen_.x, pen_.y, x, y, pen_.colour);
        pen_.x = x;
        pen_.y = y;
        blind = false;
    }
}

void Raster::capture(int x1, int y1, int x2, int y2, std::span<int16_t> store) {
    if (x1 > x2) std::swap(x1, x2);
    if (y1 > y2) std::swap(y1, y2);
    const Point o = origin();
    x1 += o.x;
    y1 += o.y;
    x2 += o.x;
    y2 += o.y;
    int w = x2 - x1 + 1, h = y2 - y1 + 1;
    // With two opposite corners inside the clip rectangle, the whole area is, so the reads below
    // need no clipping.
    while (!inClip(x1, y1) || !inClip(x2, y2))
        trap_.raise("Illegal function call: capture outside the screen");
    const int words = captureWords(w, h);
    while (static_cast<int>(store.size()) < words)
        trap_.raise("Illegal function call: capture store too small");
    // Planar layout as the EGA keeps it: per row, planes 0..3, each a bit per pixel, MSB first.
    // Every byte is written below but the one that rounds the store up to whole words.
    store[static_cast<size_t>(words - 1)] = 0;
    store[0] = static_cast<int16_t>(w);
    store[1] = static_cast<int16_t>(h);
    // The bytes of a plane are rounded up in each row: a width of 10 takes 2 for each plane and 8
    // for the row.
    const int bytesPerPlane = (w + 7) / 8;
    const int fullBytes = w / 8;
    // The planes follow the two words of width and height, hence 4 bytes on.
    uint8_t* out = reinterpret_cast<uint8_t*>(store.data()) + 4;
    const uint8_t* row = &pages_[drawing_][static_cast<size_t>(y1 * kPageWidth + x1)];
    for (int r = 0; r < h; ++r, row += kPageWidth, out += 4 * bytesPerPlane) {
        for (int b = 0; b < bytesPerPlane; ++b) {
            // Eight pixels give one byte of each plane at once: pixel k's four plane bits,
            // moved to bit 7 - k of their bytes.
            const uint8_t* eight = row + 8 * b;
            // The last byte of a row may hold fewer pixels: for a width of 10 it takes 2, and the
            // neighbours to the right are not read.
            const int n = b < fullBytes ? 8 : w - 8 * b;
            uint32_t planes = 0;
            for (int k = 0; k < n; ++k) planes |= kPlaneBits[eight[k] & 15] << (7 - k);
            for (int plane = 0; plane < 4; ++plane)
                out[plane * bytesPerPlane + b] = static_cast<uint8_t>(planes >> (8 * plane));
        }
    }
}

void Raster::put(int x, int y, std::span<const int16_t> store, PutMode mode) {
    // A store too short to hold its own size counts as 0 x 0, which the test below refuses.
    int w = store.size() >= 2 ? store[0] : 0, h = store.size() >= 2 ? store[1] : 0;
    const Point o = origin();
    x += o.x;
    y += o.y;
    // The order counts: the size must be positive before captureWords() and the far corner are
    // worked out from it. An image is not clipped but has to fit the viewport whole.
    while (w <= 0 || h <= 0 || static_cast<int>(store.size()) < captureWords(w, h) ||
           !inClip(x, y) || !inClip(x + w - 1, y + h - 1))
        trap_.raise("Illegal function call: image outside the screen");
    changed(x, y, x + w - 1, y + h - 1);
    const int bytesPerPlane = (w + 7) / 8;
    const uint8_t* in = reinterpret_cast<const uint8_t*>(store.data()) + 4;
    uint8_t* row = &pages_[drawing_][static_cast<size_t>(y * kPageWidth + x)];
    // The row's attributes, eight at a time; the pixels beyond the width are left out below.
    std::array<uint8_t, kPageWidth + 8> value;
    for (int r = 0; r < h; ++r, row += kPageWidth, in += 4 * bytesPerPlane) {
        for (int b = 0; b < bytesPerPlane; ++b) {
            uint64_t eight = 0;
            // The reverse of capture(): each plane adds its bit to eight pixels at once, so one
            // whose bits are set in planes 0 and 2 becomes 5.
            for (int plane = 0; plane < 4; ++plane)
                eight |= kPixelBits[in[plane * bytesPerPlane + b]] << plane;
            std::memcpy(&value[static_cast<size_t>(8 * b)], &eight, sizeof eight);
        }
        switch (mode) {
            case PutMode::Copy:
                std::memcpy(row, value.data(), static_cast<size_t>(w));
                break;
            // Or and And combine the bits of attributes, not colours: 8 put on 7 gives 15 by Or
            // and 0 by And.
            case PutMode::Or:
                for (int c = 0; c < w; ++c) row[c] |= value[static_cast<size_t>(c)];
                break;
            case PutMode::And:
                for (int c = 0; c < w; ++c) row[c] &= value[static_cast<size_t>(c)];
                break;
        }
    }
}

// The corners are page coordinates even when a viewport is already set, and later drawing counts
// from the upper left one.
void Raster::setViewport(int x1, int y1, int x2, int y2) {
    if (x1 > x2) std::swap(x1, x2);
    if (y1 > y2) std::swap(y1, y2);
    while (x1 < 0 || y1 < 0 || x2 >= kPageWidth || y2 >= kPageHeight)
        trap_.raise("Illegal function call: viewport outside the screen");
    clip_ = {x1, y1, x2, y2};
    viewportRelative_ = true;
}

void Raster::resetViewport() {
    clip_ = Clip{};
    viewportRelative_ = false;
}

void Raster::setTextColour(int foreground, std::optional<int> background) {
    if (textMode_) {
        // Text mode keeps the low four bits, where graphics mode limits the value: 16 becomes 0
        // here but 15 below.
        textForeground_ = foreground & 15;
        if (background) textBackground_ = *background & 15;
        return;
    }
    textForeground_ = colourOf(foreground);
    // Graphics text has no background of its own: this recolours attribute 0, and with it every
    // pixel of that attribute on both pages.
    if (background) setPalette(0, *background);
}

// Rows and columns count from 1, and putChar() relies on this range to stay within the cells and
// the page.
void Raster::locate(int row, int column) {
    while (row < 1 || row > kTextRows || column < 1 || column > kTextColumns)
        trap_.raise("Illegal function call: text position");
    textRow_ = row;
    textColumn_ = column;
}

void Raster::putChar(uint8_t ch) {
    const int x0 = (textColumn_ - 1) * kCellWidth, y0 = (textRow_ - 1) * kCellHeight;
    changed(x0, y0, x0 + kCellWidth - 1, y0 + kCellHeight - 1);
    if (textMode_) {
        // The background goes in the high half of the cell's attribute: 7 on 1 is stored as 0x17.
        cells_[(textRow_ - 1) * kTextColumns + textColumn_ - 1] = {
            ch, static_cast<uint8_t>(textForeground_ | textBackground_ << 4)};
    } else {
        // Graphics-mode text: the foreground on attribute 0, on the drawing page.
        auto& page = pages_[drawing_];
        // Written straight to the page, whatever the viewport; bit 7 of a font row is its leftmost
        // pixel.
        for (int r = 0; r < kCellHeight; ++r) {
            uint8_t bits = kTextFont[ch][r];
            for (int c = 0; c < kCellWidth; ++c)
                page[(y0 + r) * kPageWidth + x0 + c] =
                    (bits & (0x80 >> c)) ? static_cast<uint8_t>(textForeground_) : 0;
        }
    }
    // At the end of the bottom row nothing scrolls: the position returns to column 1 and further
    // text overwrites that row.
    if (++textColumn_ > kTextColumns) {
        textColumn_ = 1;
        textRow_ = std::min(textRow_ + 1, kTextRows);
    }
}

void Raster::write(std::string_view text) {
    // Where char is signed, codes above 127 would be negative; the cast makes them valid indices
    // into the font.
    for (char ch : text) putChar(static_cast<uint8_t>(ch));
}

void Raster::writeLine(std::string_view text) {
    write(text);
    textColumn_ = 1;
    textRow_ = std::min(textRow_ + 1, kTextRows);
}

}  // namespace brazzel
