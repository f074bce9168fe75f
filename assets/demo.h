// The demo content that a new game directory starts with: figures and landscapes drawn by
// code, and the installation that puts them into a directory through the game's catalogue.
#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "files/pictures.h"

namespace brazzel::demo {

struct Picture {
    int width = 0, height = 0;
    std::vector<uint8_t> pixels;  // attributes, row 0 at the top
    uint8_t at(int x, int y) const { return pixels[static_cast<size_t>(y) * width + x]; }
};

struct Figure {
    std::string name;  // as the catalogue holds it, without the padding
    Picture picture;
};

// A target position as the catalogue stores it: the screen column of the figure's left edge
// and the screen line below its bottom row.
struct Target {
    int x = 0, y = 0;
};
// The target whose figure has its left edge in picture column `column` and its bottom row on
// picture row `row`, as the installation screen takes them typed.
constexpr Target onPicture(int column, int row) {
    return {column + kPictureLeft, row + kPictureTop + 1};
}

struct Landscape {
    std::string name;
    Picture before, after;
    std::array<Target, 5> targets;
};

// The black pixels of a figure that the outside cannot reach through black: holes, where the
// landscape would show through the middle of the figure. 1 marks a hole.
std::vector<uint8_t> holes(const Picture& figure);

// The content that is installed, in catalogue order.
std::vector<Figure> figures();
std::vector<Landscape> landscapes();

// One figure and one landscape that lie beside the installed ones under their own names, for
// trying the installation screens.
Figure looseFigure();
Landscape looseLandscape();
inline constexpr char kLooseFigureFile[] = "pirat.bmp";
inline constexpr char kLooseBeforeFile[] = "wueste.bmp";
inline constexpr char kLooseAfterFile[] = "wuesteb.bmp";

std::string bmpFile(const Picture& picture);

enum class InstallResult {
    Installed,
    CatalogueExists,   // nothing was written
    PicturesInTheWay,  // no catalogue, but numbered pictures of other content: nothing written
};

// Puts the demo content into `dir` (made if missing): the numbered pictures, the loose ones
// and a catalogue with the default settings that lists the numbered ones. Where a catalogue
// exists it does nothing; it never replaces a file. A file-system failure throws.
InstallResult installDemo(const std::filesystem::path& dir, std::string& message);

}  // namespace brazzel::demo
