#pragma once
// The desktop icon, which the build draws from the crosshair sheet (tools/icon), shown by the
// window in its title bar and in the desktop's list of windows.
#include <cstdint>

struct SDL_Window;

namespace brazzel {

inline constexpr int kWindowIconSize = 64;
// kWindowIconSize x kWindowIconSize pixels, 8-bit red, green, blue and alpha, rows from the top.
extern const uint8_t kWindowIcon[kWindowIconSize * kWindowIconSize * 4];

void setWindowIcon(SDL_Window* window);

}  // namespace brazzel
