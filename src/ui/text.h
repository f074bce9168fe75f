#pragma once
// The block-letter font: 41 glyphs of 5 x 6 values read from the font sheet at start, drawn
// as 2 x 2 squares (big font) or single pixels (small font, selected by a leading "#").
#include <string_view>

#include "program/screen.h"

namespace brazzel {

struct Program;

// A text that begins with this is drawn in the small font, without it.
inline constexpr char kSmallFontMark = '#';

// Fills the glyph table from the font sheet that the bitmap loader has just drawn on the
// drawing page (glyph g from x = 6g + 5 .. 6g + 9, y = 56..61).
void readGlyphTable(Program& p);
// Draws `text` with its first cell's top-left corner at (x, y): glyph value 15 in the main
// colour, 7 in the shade, 0 in the background attribute, any other value leaves the screen.
void draw(Program& p, std::string_view text, int x, int y, Colours colours);
void draw(Program& p, const Line& line);

}  // namespace brazzel
