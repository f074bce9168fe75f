#pragma once
// brazzel-positions: the five target positions of a landscape chosen with the mouse, on the
// game's own machine and with the game's own drawing, so that a figure stands where the
// round will draw it; and the same picture without a window, as a preview.
#include <array>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "program/stores.h"

namespace brazzel {
class Machine;
struct Program;
}  // namespace brazzel

namespace brazzel::positions {

// A position as the installation screen asks for it: the picture column of the figure's left
// edge and the picture row of its bottom edge.
struct Position {
    int x = 0, y = 0;
    bool operator==(const Position&) const = default;
};
using Positions = std::array<Position, 5>;

// The pictures as the game's loader draws them, read in their own directories.
struct Pictures {
    std::vector<uint8_t> before, after;  // the playfield, 630 x 290 attributes
    std::optional<SpriteStore<999>> figure;
    std::string landscapeName, figureName;  // as the panel shows them
    std::optional<std::array<std::array<int16_t, 141>, 41>> glyphs;
};

// Whether the game draws `file` (as a figure or as a landscape), as `reader` reads it in the
// file's directory; false with the reason in `error`.
using PictureCheck = std::function<bool(Program& reader, const std::filesystem::path& file,
                                        bool figure, std::string& error)>;
// Said as the game's loader would say it.
bool drawable(Program& reader, const std::filesystem::path& file, bool figure, std::string& error);

// Reads the landscape (and the picture after the explosion, the figure, the font sheet) for
// the picker and the preview, each through `check` first; false with the reason in `error`.
// The font sheet comes from the first of `fontPlaces` that holds one; without it the panel has
// no letters.
bool readPictures(const std::filesystem::path& before, const std::filesystem::path& after,
                  const std::filesystem::path& figure,
                  const std::vector<std::filesystem::path>& fontPlaces, Pictures& out,
                  std::string& error, const PictureCheck& check = drawable);

// The screen coordinates of the figure's box at a position: where a round draws it.
Box figureBox(Position at);

// The picker on `machine`, starting from `start` where given. Returns 0 with `chosen` when
// ENTER took five positions, 2 when ESC (or the window's closing) ended it; the headless
// script running out gives 3.
int pick(Machine& machine, const Pictures& pictures, const std::optional<Positions>& start,
         Positions& chosen);

// The landscape with the figure (or its outline) at all five places, the round's status
// panel above, on the visible page of `machine`.
void drawPreview(Machine& machine, const Pictures& pictures, const Positions& at);

// Ten numbers, X and Y of each position, as the installation screen asks for them.
std::string positionsText(const Positions& at);
// The lines of the installation screen's questions with their answers.
std::string positionsReport(const Positions& at);

}  // namespace brazzel::positions
