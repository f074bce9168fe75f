/*
 * Loads a bitmap through SDL and converts it to 32-bit ARGB, keeping only the pixel count.
 */
#include "sdl_bitmap.h"

#include <SDL.h>

namespace brazzel {

int sdlLoadBitmapArgb(const std::filesystem::path& file) {
    SDL_Surface* loaded = SDL_LoadBMP(file.c_str());
    if (!loaded) return 0;
    SDL_Surface* argb = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_ARGB8888, 0);
    // Freed before the null check, so a failed conversion does not leak it.
    SDL_FreeSurface(loaded);
    if (!argb) return 0;
    const int pixels = argb->w * argb->h;
    SDL_FreeSurface(argb);
    return pixels;
}

}  // namespace brazzel
