#pragma once
// What the scenario tests of the game's screens share: a program after a clean start, a way
// to ask whether a page shows a text, and installed figures and landscapes made by code.
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "bmpwriter.h"
#include "files/catalogue.h"
#include "harness.h"
#include "ui/text.h"

namespace brazzel::test {

// True when `page` shows `text` at (x, y) in the colours given: drawing it there once more
// changes no pixel. The page and the drawing page are left as they were.
inline bool pageShows(Program& p, int page, std::string_view text, int x, int y, int main,
                      int shade) {
    Raster& s = p.screen;
    const bool small = !text.empty() && text[0] == '#';
    const int n = static_cast<int>(text.size()) - (small ? 1 : 0);
    const int w = (small ? 6 : 12) * n, hgt = small ? 6 : 12;
    std::vector<uint8_t> before;
    for (int r = 0; r < hgt; ++r)
        for (int c = 0; c < w; ++c) before.push_back(s.pixel(page, x + c, y + r));
    const int drawing = s.drawingPage(), visible = s.visiblePage();
    s.setPages(page, visible);
    drawText(p, text, x, y, main, shade);
    s.setPages(drawing, visible);
    bool same = true;
    for (int r = 0; r < hgt; ++r)
        for (int c = 0; c < w; ++c) {
            uint8_t& px = s.pixelRef(page, x + c, y + r);
            if (px != before[static_cast<size_t>(r * w + c)]) same = false;
            px = before[static_cast<size_t>(r * w + c)];
        }
    return same;
}

// A 50 x 70 figure: a body of `colour` on black, so that the black around it lets the
// landscape through.
inline std::string figureBmp(uint8_t colour) {
    std::vector<uint8_t> px(50 * 70, 0);
    for (int y = 5; y < 65; ++y)
        for (int x = 10; x < 40; ++x) px[static_cast<size_t>(y * 50 + x)] = colour;
    return bmp16(50, 70, px);
}

// A 630 x 290 landscape of one colour with a darker band at the bottom.
inline std::string landscapeBmp(uint8_t colour) {
    std::vector<uint8_t> px(630 * 290, colour);
    for (size_t i = 630 * 250; i < px.size(); ++i) px[i] = 2;
    return bmp16(630, 290, px);
}

struct Landscape {
    std::string name;
    std::vector<std::pair<int, int>> positions;  // five (X, Y)
    uint8_t before = 14, after = 1;
};

// Five positions that keep a figure well inside the playfield.
inline std::vector<std::pair<int, int>> standardPositions() {
    return {{100, 200}, {200, 250}, {300, 300}, {400, 200}, {500, 250}};
}

// The position part of a landscape record: X and Y of each position in three characters.
inline std::string positionPart(const std::vector<std::pair<int, int>>& positions) {
    std::string part;
    for (const auto& [x, y] : positions) part += positionField(x) + positionField(y);
    return part;
}

// Writes figur1.bmp .. and land1a.bmp, land1b.bmp .. into the directory and a catalogue that
// lists them, with the settings given. Figure n has colour 8 + n (cycling through 9..15).
inline void installContent(Harness& h, const std::vector<std::string>& figures,
                           const std::vector<Landscape>& landscapes, int sound = 1,
                           int gameTime = 60, int comments = 1) {
    for (size_t i = 0; i < figures.size(); ++i)
        h.dir.write("figur" + std::to_string(i + 1) + ".bmp",
                    figureBmp(static_cast<uint8_t>(9 + i % 7)));
    for (size_t i = 0; i < landscapes.size(); ++i) {
        const std::string n = std::to_string(i + 1);
        h.dir.write("land" + n + "a.bmp", landscapeBmp(landscapes[i].before));
        h.dir.write("land" + n + "b.bmp", landscapeBmp(landscapes[i].after));
    }
    Program& p = h.program();
    Catalogue c(p);
    c.open();
    c.create();
    CatalogueHeader header = c.readHeader();
    header.text[0] = static_cast<char>('0' + sound);
    header.text.replace(1, 3, positionField(gameTime));
    header.text[4] = static_cast<char>('0' + comments);
    header.putCount(kFigureCountField, static_cast<int>(figures.size()));
    header.putCount(kLandscapeCountField, static_cast<int>(landscapes.size()));
    c.writeHeader(header);
    for (size_t i = 0; i < figures.size(); ++i) c.writeFigure(static_cast<int>(i + 1), figures[i]);
    for (size_t i = 0; i < landscapes.size(); ++i)
        c.writeLandscape(static_cast<int>(i + 1), landscapes[i].name,
                         positionPart(landscapes[i].positions));
    c.close();
}

// The delivered files, the content given, and the system check run: the program stands where
// the main menu would start.
inline void startWith(Harness& h, const std::vector<std::string>& figures,
                      const std::vector<Landscape>& landscapes, int sound = 1, int gameTime = 60,
                      int comments = 1) {
    copyGameFiles(h.dir);
    installContent(h, figures, landscapes, sound, gameTime, comments);
    systemCheck(h.program());
}

}  // namespace brazzel::test
