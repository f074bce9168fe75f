#pragma once
// A bitmap file read the way SDL reads it, into ARGB pixels: what the game's own loader is
// measured against.
#include <filesystem>

namespace brazzel {

// The number of pixels read, 0 when SDL cannot read the file.
int sdlLoadBitmapArgb(const std::filesystem::path& file);

}  // namespace brazzel
