#include "ui/text.h"

#include <array>
#include <cstdint>
#include <string>
#include <tuple>

#include "files/sheets.h"
#include "platform/ascii.h"
#include "program/program.h"

namespace brazzel {

namespace {

static_assert(std::tuple_size_v<GlyphTable> == kGlyphs);
constexpr int kNoGlyph = kGlyphs;

constexpr int kRightMargin = 635;

struct Font {
    int square;       // screen pixels per glyph pixel, each way
    int advance;      // from one character to the next
    int lineAdvance;  // down to the next line after a wrap
};
constexpr Font kBigFont{2, 12, 16};
constexpr Font kSmallFont{1, 6, 6};

// The glyph of every byte, kNoGlyph for those the sheet has none of.
constexpr std::array<uint8_t, 256> kGlyphOf = [] {
    std::array<uint8_t, 256> glyph{};
    glyph.fill(kNoGlyph);
    for (int g = 0; g < kGlyphs; ++g) glyph[static_cast<unsigned char>(kGlyphOrder[g])] = g;
    return glyph;
}();

}  // namespace

void readGlyphTable(Program& p) {
    // Where the bitmap loader has drawn the font sheet.
    for (int g = 0; g < kGlyphs; ++g) {
        const Box cell = onPage(glyphArea(g));
        int k = 0;
        for (int y = cell.y1; y <= cell.y2; ++y)
            for (int x = cell.x1; x <= cell.x2; ++x)
                p.glyphs[g][k++] = static_cast<int16_t>(p.screen.readPixel(x, y));
    }
}

void draw(Program& p, std::string_view text, int x, int y, Colours colours) {
    // Upper case a character at a time, with nothing to clean up: the text is drawn in every
    // frame of a round, a fill call per glyph pixel, and a copy to destroy would put each
    // call on the exception path of the browser build.
    Font font = kBigFont;
    std::string_view rest = text;
    if (!rest.empty() && upperCase(rest.front()) == kSmallFontMark) {
        font = kSmallFont;
        rest.remove_prefix(1);
    }

    Raster& s = p.screen;
    const int side = font.square;
    const int startX = x;
    for (char c : rest) {
        const int g = kGlyphOf[static_cast<unsigned char>(upperCase(c))];
        if (g == kNoGlyph) {
            s.fillBox(x, y, x + kGlyphWidth * side - 1, y + kGlyphHeight * side - 1, kBackground);
        } else {
            for (int r = 0; r < kGlyphHeight; ++r) {
                for (int col = 0; col < kGlyphWidth; ++col) {
                    int v = p.glyphs[g][kGlyphWidth * r + col];
                    int attribute;
                    if (v == kGlyphBody)
                        attribute = colours.main;
                    else if (v == kGlyphShade)
                        attribute = colours.shade;
                    else if (v == kGlyphBackground)
                        attribute = kBackground;
                    else
                        continue;  // transparent
                    int left = x + side * col, top = y + side * r;
                    s.fillBox(left, top, left + side - 1, top + side - 1, attribute);
                }
            }
        }
        x += font.advance;
        // Never split a character between lines: wrap as soon as the next one could not fit.
        if (x > kRightMargin - font.advance) {
            y += font.lineAdvance;
            x = startX;
        }
    }
}

void draw(Program& p, const Line& line) {
    draw(p, line.text, line.x, line.y, line.colours);
}

}  // namespace brazzel
