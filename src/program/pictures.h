#pragma once
// The pictures that a player installs: their sizes, and where the bitmap loader puts them.
// The game, the demo content and the picture converter all keep to these.
namespace brazzel {

inline constexpr int kFigureWidth = 50, kFigureHeight = 70;
// A landscape fills the playfield; no bitmap may be larger.
inline constexpr int kLandscapeWidth = 630, kLandscapeHeight = 290;
// Every picture lands with its top-left pixel here on page 1.
inline constexpr int kPictureLeft = 5, kPictureTop = 56;

}  // namespace brazzel
