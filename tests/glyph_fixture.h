#pragma once
// A glyph table made by code whose letters can be read back from the screen, so that a test
// can ask which text stands at a position without a font sheet.
#include <string>
#include <string_view>

#include "program/program.h"

namespace brazzel::test {

// The characters of glyphs 0 to 40, in table order.
inline constexpr std::string_view kGlyphChars = "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789.,!?-";
inline constexpr int kBig = 2, kSmall = 1;  // screen pixels per glyph pixel
inline constexpr int kScreenBackground = 8;
// Read back for a cell that does not show one whole glyph or box.
inline constexpr char kUnreadable = '~';

// Glyph g carries g + 1 in binary along its top row (15 for a one, 0 for a zero) over a body
// of 7s: every glyph differs from the others and from a plain background box.
inline int testGlyphValue(int g, int k) {
    if (k < 6) return ((g + 1) >> k) & 1 ? 15 : 0;
    return 7;
}

inline void fillTestGlyphs(GlyphTable& table) {
    for (int g = 0; g < 41; ++g)
        for (int k = 0; k < 30; ++k) table[g][k] = static_cast<int16_t>(testGlyphValue(g, k));
}

// The character whose glyph the cell at (x, y) shows in (main, shade), ' ' for a plain
// background box, kUnreadable for anything else.
inline char readCell(const Raster& s, int page, int x, int y, int side, int main, int shade) {
    int values[30];
    for (int k = 0; k < 30; ++k) {
        int left = x + side * (k % 5), top = y + side * (k / 5);
        if (left + side > kPageWidth || top + side > kPageHeight || left < 0 || top < 0)
            return kUnreadable;
        int a = s.pixel(page, left, top);
        for (int dy = 0; dy < side; ++dy)
            for (int dx = 0; dx < side; ++dx)
                if (s.pixel(page, left + dx, top + dy) != a) return kUnreadable;
        values[k] = a == main ? 15 : a == shade ? 7 : a == kScreenBackground ? 0 : -1;
    }
    bool box = true;
    for (int v : values) box = box && v == 0;
    if (box) return ' ';
    for (int g = 0; g < 41; ++g) {
        bool same = true;
        for (int k = 0; k < 30 && same; ++k) same = values[k] == testGlyphValue(g, k);
        if (same) return kGlyphChars[g];
    }
    return kUnreadable;
}

// `count` cells from (x, y) along one line, at the renderer's pitch of 6 glyph pixels.
inline std::string readLine(const Raster& s, int page, int x, int y, size_t count, int side,
                            int main, int shade) {
    std::string text;
    for (size_t i = 0; i < count; ++i)
        text += readCell(s, page, x + 6 * side * static_cast<int>(i), y, side, main, shade);
    return text;
}

}  // namespace brazzel::test
