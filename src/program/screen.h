#pragma once
// What the screens share: the background they are drawn on, the outer frame and what lies
// inside it, the colour pairs of their texts, and the two forms in which a screen lists its
// texts (block letters at a pixel position, text cells at a row and column).
#include <string_view>

#include "platform/raster.h"
#include "program/stores.h"

namespace brazzel {

// Light grey: every screen is filled with it first, and the block letters' background
// value is drawn in it.
inline constexpr int kBackground = 8;

inline constexpr Box kWholePage{0, 0, kPageWidth - 1, kPageHeight - 1};
// The sunken outer frame of a screen, from (3, 3) to (636, 346): dark grey left and top,
// white right and bottom.
inline constexpr char kOuterFrame[] = "BM3,346 C7 U343 R633 C15 D343 L633 ";
// Inside the outer frame: a screen that fills this leaves the frame standing.
inline constexpr Box kFrameInterior{4, 4, 635, 345};

inline void fillBox(Raster& s, const Box& box, int attribute) {
    s.fillBox(box.x1, box.y1, box.x2, box.y2, attribute);
}

// A colour pair: the letters' body and their edge.
struct Colours {
    int main, shade;
};
inline constexpr Colours kTitleColours{4, 12};     // titles, menu entries and dotted input fields
inline constexpr Colours kHeadingColours{12, 14};  // small headings
inline constexpr Colours kMessageColours{1, 9};
inline constexpr Colours kEntryColours{11, 14};  // list entries and hiscore rows
inline constexpr Colours kValueColours{2, 10};   // echoed input and setting values

// A text in block letters at its place on a screen, in its colours: the screens list
// theirs as tables.
struct Line {
    std::string_view text;
    int x, y;
    Colours colours;
};

// A text in the text cells, at a row and column counted from 1; the cursor moves to the
// next row after it.
struct CellLine {
    int row, column;
    std::string_view text;
};
inline void write(Raster& s, const CellLine& line) {
    s.locate(line.row, line.column);
    s.writeLine(line.text);
}

}  // namespace brazzel
