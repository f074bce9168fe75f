#include "platform/sdl/sdl_icon.h"

#include <SDL.h>

namespace brazzel {

void setWindowIcon(SDL_Window* window) {
    // SDL only reads the pixels, and copies them before the surface goes.
    SDL_Surface* icon = SDL_CreateRGBSurfaceWithFormatFrom(
        const_cast<uint8_t*>(kWindowIcon), kWindowIconSize, kWindowIconSize, 32,
        kWindowIconSize * 4, SDL_PIXELFORMAT_RGBA32);
    if (!icon) return;  // a window without an icon still plays
    SDL_SetWindowIcon(window, icon);
    SDL_FreeSurface(icon);
}

}  // namespace brazzel
