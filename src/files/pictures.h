#pragma once
// The pictures that a player installs: the numbered names they bear once installed, their
// sizes, and where the bitmap loader puts them. The game, the demo content and the picture
// converter all keep to these.
#include <string>

namespace brazzel {

inline constexpr int kFigureWidth = 50, kFigureHeight = 70;
// A landscape fills the playfield; no bitmap may be larger.
inline constexpr int kLandscapeWidth = 630, kLandscapeHeight = 290;
// Every picture lands with its top-left pixel here on page 1.
inline constexpr int kPictureLeft = 5, kPictureTop = 56;

// A target position as the installation takes it: the picture column of the figure's left
// edge and the picture row of its bottom edge, bounded so that the figure stays inside a
// picture of the largest size; stored as the screen coordinates that a round uses, where
// the figure is drawn from (X, Y - 70).
struct TargetAxis {
    int lowest, highest;
    int offset;  // typed + offset = stored
    constexpr int bounded(int typed) const {
        return typed < lowest ? lowest : typed > highest ? highest : typed;
    }
    constexpr int stored(int typed) const { return bounded(typed) + offset; }
};
inline constexpr TargetAxis kTargetX{0, kLandscapeWidth - kFigureWidth, kPictureLeft};
inline constexpr TargetAxis kTargetY{kFigureHeight - 1, kLandscapeHeight - 1, kPictureTop + 1};
static_assert(kTargetX.highest == 580 && kTargetY.lowest == 69 && kTargetY.highest == 289);
static_assert(kTargetX.stored(999) == 585 && kTargetY.stored(5) == 126 &&
              kTargetY.stored(300) == 346);

// The pictures of figure n, and of landscape n before and after the explosion; n in decimal
// without leading zeros ("figur7.bmp", "land12a.bmp").
inline constexpr char kBeforePicture = 'a';
inline constexpr char kAfterPicture = 'b';
std::string figureFileName(int n);
std::string landscapeFileName(int n, char picture);

}  // namespace brazzel
