#pragma once
// The window and the two ways the page reaches it: scaled in software into the window's own
// surface, or through textures that the renderer scales.
#include <cstdint>
#include <string>
#include <vector>

#include "platform/pagescaler.h"
#include "platform/presentation.h"
#include "platform/raster.h"
#include "platform/sdl/sdl_machine.h"
#include "platform/shownpage.h"

struct SDL_Window;
struct SDL_Surface;
struct SDL_Renderer;
struct SDL_Texture;

namespace brazzel {

class SdlWindow {
   public:
    // Opens the window as `options` ask, through the way that suits the desktop; throws
    // PlatformFailure when it cannot.
    explicit SdlWindow(const SdlOptions& options);
    ~SdlWindow();
    SdlWindow(const SdlWindow&) = delete;
    SdlWindow& operator=(const SdlWindow&) = delete;

    SDL_Window* handle() const { return window_; }
    Aspect aspect() const { return aspect_; }
    // Whether the window shows less than `screen`: the page has changed since the last show, or
    // the window has lost its picture.
    bool behind(const Raster& screen) const { return redrawAll_ || shown_.behind(screen); }
    // Shows what has changed of `screen`; false when nothing had.
    bool show(Raster& screen);
    // The window has lost its picture (new, resized, uncovered): all of it at the next show.
    void redrawAll() { redrawAll_ = true; }
    // The renderer has lost its textures.
    void recreateTextures();
    // The window's size in the pixels that the page is drawn in; on a HiDPI screen it differs
    // from the window's size in the mouse's units.
    void outputSize(int& w, int& h) const;
    void toggleFullscreen();

   private:
    void open(const SdlOptions& options);
    void close();
    bool openSurface(std::string& why);
    void openRenderer();
    void presentThroughSurface(const std::vector<PageArea>& areas);
    void presentThroughTexture(std::vector<PageArea> areas);

    Aspect aspect_;
    bool videoStarted_ = false;
    SDL_Window* window_ = nullptr;
    Rect windowed_;          // the window's place and size before it went full screen
    ShownPage shown_;        // the page as the window shows it
    bool redrawAll_ = true;  // the window has lost its picture
    // The surface path: the window's own pixels, scaled into by `scaler_`.
    bool throughSurface_ = false;
    SDL_Surface* surface_ = nullptr;
    int surfaceW_ = 0, surfaceH_ = 0;
    PageScaler scaler_;
    // The texture path.
    SDL_Renderer* renderer_ = nullptr;
    SDL_Texture* page_ = nullptr;    // the 640 x 350 page as it is
    SDL_Texture* scaled_ = nullptr;  // the page enlarged by a whole factor, pixel for pixel
    int scaledFactor_ = 0;
};

}  // namespace brazzel
