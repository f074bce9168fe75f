#pragma once
// The EGA screen in software: two pages of 640 x 350 attributes, a 16-entry palette of
// 64 colour values, a pen, a viewport, the drawing operations and command strings, the
// 8 x 14 text cells of the graphics mode and the 80 x 25 text mode.
#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/pagechanges.h"
#include "platform/trap.h"

namespace brazzel {

inline constexpr int kPageWidth = 640;
inline constexpr int kPageHeight = 350;
inline constexpr int kTextRows = 25;
inline constexpr int kTextColumns = 80;
inline constexpr int kCellWidth = 8;
inline constexpr int kCellHeight = 14;

enum class PutMode { Copy, Or, And };

// Number of 16-bit words that a capture of w x h pixels needs: two header words (width,
// height), then per row the four colour planes of ceil(w / 8) bytes each.
constexpr int captureWords(int width, int height) {
    int bytes = 4 + height * 4 * ((width + 7) / 8);
    return (bytes + 1) / 2;
}

// A colour value 0..63 as 0xRRGGBB: bits 0-2 blue, green, red at two thirds, bits 3-5 at one third.
constexpr uint32_t colourValueToRgb(int value) {
    auto channel = [value](int hi, int lo) {
        return ((value >> hi) & 1) * 170u + ((value >> lo) & 1) * 85u;
    };
    return channel(2, 5) << 16 | channel(1, 4) << 8 | channel(0, 3);
}

class Raster {
   public:
    explicit Raster(Trap& trap);

    // Graphics mode: both pages 0, default palette, pages 0/0, no viewport, pen at (0,0).
    void setMode();
    // The 80 x 25 character screen; graphics drawing is not shown until setMode again.
    void setTextMode();
    // Everything that drawing and the modes change, as `other` holds it (the trap stays this
    // one's): for a screen that borrows the machine and hands the game's screen back after.
    void copyFrom(const Raster& other);
    bool inTextMode() const { return textMode_; }

    void setPages(int drawing, int visible);
    int drawingPage() const { return drawing_; }
    int visiblePage() const { return visible_; }
    void copyPage(int from, int to);
    void setPalette(int attribute, int value);
    int palette(int attribute) const { return palette_[attribute & 15]; }

    void fillBox(int x1, int y1, int x2, int y2, int attribute);
    void outlineBox(float x1, float y1, float x2, float y2, int attribute);
    void plot(int x, int y);  // in the text foreground attribute
    void plot(int x, int y, int attribute);
    // attributes[i] at (x + i, y), exactly as that many plot calls would leave the page and pen.
    void plotRow(int x, int y, std::span<const uint8_t> attributes);
    int readPixel(int x, int y) const;  // -1 outside the clip rectangle
    void circle(float cx, float cy, float radius, int attribute);
    void draw(std::string_view commands);

    // Capture the inclusive rectangle into `store` (capture format above); the rectangle must
    // lie inside the clip rectangle and the store must be large enough.
    void capture(int x1, int y1, int x2, int y2, std::span<int16_t> store);
    // Draw a capture back with its top-left corner at (x, y); it must fit inside the clip
    // rectangle.
    void put(int x, int y, std::span<const int16_t> store, PutMode mode);

    void setViewport(int x1, int y1, int x2, int y2);
    void resetViewport();

    struct Pen {
        int x = 0, y = 0, colour = 15;
    };
    Pen pen() const { return pen_; }

    // Text output by row and column (both from 1).
    void setTextColour(int foreground, std::optional<int> background = std::nullopt);
    void locate(int row, int column);
    void writeLine(std::string_view text);  // then the cursor moves to the next row
    void write(std::string_view text);      // the cursor stays behind the text

    // Direct access for presenting and for tests.
    uint8_t pixel(int page, int x, int y) const { return pages_[page][y * kPageWidth + x]; }
    uint8_t& pixelRef(int page, int x, int y) {
        if (page == visible_) changes_.add(x, y, x, y);
        return pages_[page][y * kPageWidth + x];
    }
    struct Cell {
        uint8_t ch = ' ';
        uint8_t attribute = 7;
    };
    Cell textCell(int row, int column) const {
        return cells_[(row - 1) * kTextColumns + column - 1];
    }
    // The visible screen as 640 x 350 pixels 0xRRGGBB, row by row.
    void render(std::span<uint32_t> rgb) const;
    std::vector<uint32_t> render() const;
    // The same within `area` only; the rest of `rgb` stays as it is.
    void render(const PageArea& area, std::span<uint32_t> rgb) const;

    // What has changed on the screen since the window last took the changes: a count that
    // moves with every change, and the areas themselves.
    uint64_t changeCount() const { return changes_.count(); }
    // A count that moves when the whole screen (or half of it or more) changes at once.
    uint64_t wholeChangeCount() const { return changes_.wholeCount(); }
    std::vector<PageArea> takeChanges() { return changes_.take(); }

   private:
    struct Clip {
        int x1 = 0, y1 = 0, x2 = kPageWidth - 1, y2 = kPageHeight - 1;
    };
    struct Point {
        int x = 0, y = 0;
    };
    // Where (0, 0) of the drawing operations lies on the page: the viewport's top-left corner
    // once a viewport is set.
    Point origin() const;
    int colourOf(int attribute);
    struct Pixels;
    Pixels pixels(int attribute);                // for drawing pixel by pixel
    void setPixel(int x, int y, int attribute);  // viewport coordinates, clipped
    void line(int x1, int y1, int x2, int y2, int attribute);
    bool inClip(int x, int y) const;
    void putChar(uint8_t ch);
    // The palette's colours, one by one and for every two neighbouring attributes at once,
    // as of the last render: pages are rendered two pixels a lookup.
    struct PaletteColours {
        std::array<uint8_t, 16> palette{};
        std::array<uint32_t, 16> single{};
        std::vector<uint64_t> pairs;
        // Byte k of every colour, by attribute: sixteen pixels a step where the processor
        // can look up sixteen bytes at once.
        std::array<std::array<uint8_t, 16>, 4> channels{};
    };
    const PaletteColours& paletteColours() const;
    static void renderRun(const PaletteColours& colours, const uint8_t* page, uint32_t* out,
                          size_t n);
    // Page pixels of the drawing page may have changed: counted where that page is on view.
    void changed(int x1, int y1, int x2, int y2);

    Trap& trap_;
    std::array<std::vector<uint8_t>, 2> pages_;
    std::array<uint8_t, 16> palette_{};
    int drawing_ = 0, visible_ = 0;
    Clip clip_;
    bool viewportRelative_ = false;
    Pen pen_;
    int textForeground_ = 15;
    int textRow_ = 1, textColumn_ = 1;
    bool textMode_ = false;
    int textBackground_ = 0;
    std::vector<Cell> cells_;
    mutable PaletteColours colours_;
    PageChanges changes_{kPageWidth, kPageHeight};
};

// 8 x 14 glyphs of code page 437, one byte per row, bit 7 the leftmost pixel.
extern const std::array<std::array<uint8_t, kCellHeight>, 256> kTextFont;

}  // namespace brazzel
