#include "platform/sdl/sdl_present.h"

#include <SDL.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "platform/sdl/sdl_icon.h"
#include "platform/sdl/sdl_probe.h"

namespace brazzel {

namespace {

[[noreturn]] void sdlFailure(const std::string& what) {
    throw PlatformFailure(what + ": " + SDL_GetError());
}

}  // namespace

SdlWindow::SdlWindow(const SdlOptions& options) : aspect_(options.aspect) {
    try {
        open(options);
    } catch (...) {
        close();
        throw;
    }
}

SdlWindow::~SdlWindow() {
    close();
}

void SdlWindow::open(const SdlOptions& options) {
    PresentChoice choice;
    if (options.presentPath == PresentPath::Automatic) {
        // Before this process starts its own video: the probe may run in a child.
        choice.probe = probeRenderer();
        choice.throughSurface = !accelerated(choice.probe);
    } else {
        choice.reason = PresentReason::Asked;
        choice.throughSurface = options.presentPath == PresentPath::Surface;
    }
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) sdlFailure("cannot start the video");
    videoStarted_ = true;

    const int baseW = kPageWidth;
    const int baseH = aspect_ == Aspect::Display4x3 ? kPageWidth * 3 / 4 : kPageHeight;
    int factor = std::max(options.scale, 1);
    SDL_Rect usable{};
    if (SDL_GetDisplayUsableBounds(0, &usable) == 0) {
        factor = windowScale(options.scale, usable.w, usable.h, aspect_);
        // A window larger than the desktop would put its title bar out of reach.
        if (factor < options.scale)
            std::fprintf(stderr,
                         "brazzel: --scale %d does not fit the desktop (%d x %d); using %d\n",
                         options.scale, usable.w, usable.h, factor);
    }
    Uint32 flags = SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
    if (options.fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
    window_ = SDL_CreateWindow(options.title.c_str(), SDL_WINDOWPOS_CENTERED,
                               SDL_WINDOWPOS_CENTERED, factor * baseW, factor * baseH, flags);
    if (!window_) sdlFailure("cannot open the window");
    // For leaving a full screen that it started in.
    windowed_ =
        Rect{SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, factor * baseW, factor * baseH};

    throughSurface_ = choice.throughSurface;
    if (throughSurface_ && !openSurface(choice.surfaceProblem)) {
        throughSurface_ = choice.throughSurface = false;
        choice.reason = PresentReason::SurfaceUnusable;
    }
    if (!throughSurface_) {
        openRenderer();
        SDL_RendererInfo info{};
        SDL_GetRendererInfo(renderer_, &info);
        choice.renderer = info.name ? info.name : "?";
    }
    if (options.verbose) std::fprintf(stderr, "brazzel: presenting %s\n", describe(choice).c_str());
    // After the renderer, which may create the window anew and forget its limits.
    SDL_SetWindowMinimumSize(window_, kPageWidth / 2, baseH / 2);
    setWindowIcon(window_);

    SDL_ShowCursor(SDL_DISABLE);  // the game draws its own pointer and crosshairs
    SDL_StartTextInput();
}

void SdlWindow::close() {
    if (scaled_) SDL_DestroyTexture(scaled_);
    if (page_) SDL_DestroyTexture(page_);
    if (renderer_) SDL_DestroyRenderer(renderer_);
    if (window_) SDL_DestroyWindow(window_);
    if (videoStarted_) SDL_QuitSubSystem(SDL_INIT_VIDEO);
    scaled_ = page_ = nullptr;
    renderer_ = nullptr;
    window_ = nullptr;
    videoStarted_ = false;
}

bool SdlWindow::show(Raster& screen) {
    const std::vector<PageArea> areas = shown_.update(screen);
    if (areas.empty() && !redrawAll_) return false;
    if (throughSurface_)
        presentThroughSurface(areas);
    else
        presentThroughTexture(areas);
    return true;
}

bool SdlWindow::openSurface(std::string& why) {
    // SDL would otherwise make the window's surface a texture of an OpenGL renderer, which in
    // software costs more than the scaling itself.
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    SDL_Surface* s = SDL_GetWindowSurface(window_);
    if (!s) {
        why = SDL_GetError();
        return false;
    }
    // The scaler writes 0x00RRGGBB.
    const SDL_PixelFormat* f = s->format;
    if (f->BytesPerPixel != 4 || f->Rmask != 0xFF0000 || f->Gmask != 0xFF00 || f->Bmask != 0xFF) {
        why = std::string("its pixels are ") + SDL_GetPixelFormatName(f->format);
        return false;
    }
    return true;
}

void SdlWindow::openRenderer() {
    // Pacing is ours (one frame per mouse poll), so the renderer must not wait for vsync.
    renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_TARGETTEXTURE);
    if (!renderer_) renderer_ = SDL_CreateRenderer(window_, -1, 0);
    if (!renderer_) sdlFailure("cannot draw into the window");
    recreateTextures();
}

void SdlWindow::recreateTextures() {
    if (scaled_) SDL_DestroyTexture(scaled_);
    if (page_) SDL_DestroyTexture(page_);
    scaled_ = nullptr;
    scaledFactor_ = 0;
    redrawAll_ = true;
    page_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_RGB888, SDL_TEXTUREACCESS_STREAMING,
                              kPageWidth, kPageHeight);
    if (!page_) sdlFailure("cannot make the page texture");
    SDL_SetTextureScaleMode(page_, SDL_ScaleModeNearest);
}

void SdlWindow::presentThroughSurface(const std::vector<PageArea>& areas) {
    SDL_Surface* s = SDL_GetWindowSurface(window_);
    if (!s) return;  // minimised, say: redrawn once it is back
    if (s != surface_ || s->w != surfaceW_ || s->h != surfaceH_) {
        surface_ = s;
        surfaceW_ = s->w;
        surfaceH_ = s->h;
        scaler_ = PageScaler(pageRectInWindow(s->w, s->h, aspect_));
        redrawAll_ = true;
    }
    auto* pixels = static_cast<uint32_t*>(s->pixels);
    const int pitch = s->pitch / static_cast<int>(sizeof(uint32_t));
    if (redrawAll_) {
        SDL_FillRect(s, nullptr, 0);  // the bars
        scaler_.scale(shown_.colours(), {0, 0, kPageWidth - 1, kPageHeight - 1}, pixels, pitch);
        if (SDL_UpdateWindowSurface(window_) == 0) redrawAll_ = false;
        return;
    }
    std::vector<SDL_Rect> rects;
    for (const PageArea& area : areas) {
        const Rect r = scaler_.scale(shown_.colours(), area, pixels, pitch);
        if (r.w > 0 && r.h > 0) rects.push_back({r.x, r.y, r.w, r.h});
    }
    if (!rects.empty())
        SDL_UpdateWindowSurfaceRects(window_, rects.data(), static_cast<int>(rects.size()));
}

void SdlWindow::presentThroughTexture(std::vector<PageArea> areas) {
    int outW = 0, outH = 0;
    SDL_GetRendererOutputSize(renderer_, &outW, &outH);
    const Rect rect = pageRectInWindow(outW, outH, aspect_);
    const SDL_Rect target{rect.x, rect.y, rect.w, rect.h};

    // Whole-factor enlargement first, pixel for pixel; the remaining (smaller) step to the
    // window's size is smoothed, so no row or column comes out thicker than its neighbours.
    const int factor = integerScale(rect);
    if (factor != scaledFactor_) {
        if (scaled_) SDL_DestroyTexture(scaled_);
        scaled_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_RGB888, SDL_TEXTUREACCESS_TARGET,
                                    factor * kPageWidth, factor * kPageHeight);
        if (scaled_) SDL_SetTextureScaleMode(scaled_, SDL_ScaleModeLinear);
        scaledFactor_ = factor;
        redrawAll_ = true;
    }
    // Only the changed areas go into the textures; the window, which the renderer may have
    // forgotten after the last present, is drawn whole from them.
    if (redrawAll_) areas.assign(1, {0, 0, kPageWidth - 1, kPageHeight - 1});
    for (const PageArea& a : areas) {
        const SDL_Rect from{a.x1, a.y1, a.x2 - a.x1 + 1, a.y2 - a.y1 + 1};
        SDL_UpdateTexture(page_, &from, shown_.colours() + a.y1 * kPageWidth + a.x1,
                          kPageWidth * sizeof(uint32_t));
    }
    SDL_Texture* source = page_;
    if (scaled_ && SDL_SetRenderTarget(renderer_, scaled_) == 0) {
        for (const PageArea& a : areas) {
            const SDL_Rect from{a.x1, a.y1, a.x2 - a.x1 + 1, a.y2 - a.y1 + 1};
            const SDL_Rect to{from.x * factor, from.y * factor, from.w * factor, from.h * factor};
            SDL_RenderCopy(renderer_, page_, &from, &to);
        }
        SDL_SetRenderTarget(renderer_, nullptr);
        source = scaled_;
    } else if (scaled_) {
        SDL_DestroyTexture(scaled_);  // pixel for pixel then, rather than a stale picture
        scaled_ = nullptr;
    }
    SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
    SDL_RenderClear(renderer_);
    if (rect.w > 0 && rect.h > 0) SDL_RenderCopy(renderer_, source, nullptr, &target);
    SDL_RenderPresent(renderer_);
    redrawAll_ = false;
}

void SdlWindow::outputSize(int& w, int& h) const {
    if (renderer_)
        SDL_GetRendererOutputSize(renderer_, &w, &h);
    else
        SDL_GetWindowSizeInPixels(window_, &w, &h);
}

void SdlWindow::toggleFullscreen() {
    const bool full = (SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN) != 0;
    // Without a window manager to carry out the full screen's state, SDL leaves the window as
    // it was while taking it to be as large as the screen, and back again keeps that size: the
    // page would be centred in a picture of another size than the window. So the window itself
    // is made as large as the screen first, and its own size and place again afterwards; a
    // window manager does the same at either step.
    if (!full) {
        SDL_GetWindowSize(window_, &windowed_.w, &windowed_.h);
        SDL_GetWindowPosition(window_, &windowed_.x, &windowed_.y);
        SDL_Rect screen{};
        if (SDL_GetDisplayBounds(SDL_GetWindowDisplayIndex(window_), &screen) == 0) {
            SDL_SetWindowPosition(window_, screen.x, screen.y);
            SDL_SetWindowSize(window_, screen.w, screen.h);
        }
        SDL_SetWindowFullscreen(window_, SDL_WINDOW_FULLSCREEN_DESKTOP);
    } else {
        SDL_SetWindowFullscreen(window_, 0);
        if (windowed_.w > 0) {
            SDL_SetWindowSize(window_, windowed_.w, windowed_.h);
            SDL_SetWindowPosition(window_, windowed_.x, windowed_.y);
        }
    }
    redrawAll_ = true;
}

}  // namespace brazzel
