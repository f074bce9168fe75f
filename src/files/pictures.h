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

// The pictures of figure n, and of landscape n before and after the explosion; n in decimal
// without leading zeros ("figur7.bmp", "land12a.bmp").
inline constexpr char kBeforePicture = 'a';
inline constexpr char kAfterPicture = 'b';
std::string figureFileName(int n);
std::string landscapeFileName(int n, char picture);

}  // namespace brazzel
