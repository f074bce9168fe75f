#include "platform/sdl/sdl_machine.h"

#include <SDL.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <string>
#include <thread>
#include <vector>

#include "platform/codepage.h"
#include "platform/sdl/sdl_keys.h"
#include "platform/tonering.h"

namespace brazzel {

namespace {

using Clock = std::chrono::steady_clock;
using Seconds = std::chrono::duration<double>;

// Samples per audio callback: about a third of a frame, so that a shot is heard with its click.
constexpr int kAudioBufferSamples = 512;
// A device that has asked for no samples for this long plays nothing: we go on without it.
constexpr double kAudioStallSeconds = 0.5;

double secondsSinceLocalMidnight() {
    const auto wall = std::chrono::system_clock::now();
    const std::time_t whole = std::chrono::system_clock::to_time_t(wall);
    std::tm local{};
    localtime_r(&whole, &local);
    double fraction = Seconds(wall - std::chrono::system_clock::from_time_t(whole)).count();
    fraction = std::clamp(fraction, 0.0, 0.999999);
    return local.tm_hour * 3600.0 + local.tm_min * 60.0 + local.tm_sec + fraction;
}

[[noreturn]] void sdlFailure(const std::string& what) {
    throw PlatformFailure(what + ": " + SDL_GetError());
}

}  // namespace

struct SdlMachine::Impl {
    explicit Impl(SdlMachine& machine) : machine(machine) {}
    ~Impl();

    void openWindow(const SdlOptions& options);
    void recreateTextures();
    void openAudio();
    void present();
    void presentIfDue();
    void pumpEvents();
    void idle(double seconds);
    void toggleFullscreen();
    int64_t playPosition();
    void goSilent(int64_t position);
    void waitForRoom();
    static void audioCallback(void* self, Uint8* stream, int bytes);

    SdlMachine& machine;
    Aspect aspect = Aspect::Display4x3;
    bool videoStarted = false;
    SDL_Window* window = nullptr;
    SDL_Renderer* renderer = nullptr;
    SDL_Texture* page = nullptr;    // the 640 x 350 page as it is
    SDL_Texture* scaled = nullptr;  // the page enlarged by a whole factor, pixel for pixel
    int scaledFactor = 0;
    std::vector<uint32_t> pixels = std::vector<uint32_t>(kPageWidth * kPageHeight);
    std::vector<uint32_t> shown;  // what the window shows now; empty: draw it again

    const Clock::time_point start = Clock::now();
    const double startOfDay = secondsSinceLocalMidnight();
    Clock::time_point lastPresent = start - std::chrono::hours(1);
    int buttonsPressedSinceRead = 0;

    // The speaker. The timeline counts samples of the output; `played` is the first sample
    // that the callback has not yet rendered, `ring` the tones on their way to it.
    bool audioStarted = false;
    SDL_AudioDeviceID device = 0;
    ToneRing ring;
    SquareSynth synth;
    std::atomic<int64_t> played{0};
    int64_t lastPlayed = 0;
    Clock::time_point lastAdvance = start;
    // Without a device the play position follows the real clock from `silentBase` on.
    bool silent = true;
    int64_t silentBase = 0;
    Clock::time_point silentSince = start;
};

SdlMachine::Impl::~Impl() {
    if (device) SDL_CloseAudioDevice(device);
    if (audioStarted) SDL_QuitSubSystem(SDL_INIT_AUDIO);
    if (scaled) SDL_DestroyTexture(scaled);
    if (page) SDL_DestroyTexture(page);
    if (renderer) SDL_DestroyRenderer(renderer);
    if (window) SDL_DestroyWindow(window);
    if (videoStarted) SDL_QuitSubSystem(SDL_INIT_VIDEO);
    SDL_Quit();
}

void SdlMachine::Impl::openWindow(const SdlOptions& options) {
    aspect = options.aspect;
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) sdlFailure("cannot start the video");
    videoStarted = true;

    const int baseW = kPageWidth;
    const int baseH = aspect == Aspect::Display4x3 ? kPageWidth * 3 / 4 : kPageHeight;
    int factor = std::max(options.scale, 1);
    SDL_Rect usable{};
    if (SDL_GetDisplayUsableBounds(0, &usable) == 0) {
        factor = windowScale(options.scale, usable.w, usable.h, aspect);
        // A window larger than the desktop would put its title bar out of reach.
        if (factor < options.scale)
            std::fprintf(stderr,
                         "brazzel: --scale %d does not fit the desktop (%d x %d); using %d\n",
                         options.scale, usable.w, usable.h, factor);
    }
    Uint32 flags = SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
    if (options.fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
    window = SDL_CreateWindow("brazzel", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                              factor * baseW, factor * baseH, flags);
    if (!window) sdlFailure("cannot open the window");

    // Pacing is ours (one frame per mouse poll), so the renderer must not wait for vsync.
    renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_TARGETTEXTURE);
    if (!renderer) renderer = SDL_CreateRenderer(window, -1, 0);
    if (!renderer) sdlFailure("cannot draw into the window");
    // After the renderer, which may create the window anew and forget its limits.
    SDL_SetWindowMinimumSize(window, kPageWidth / 2, baseH / 2);
    recreateTextures();

    SDL_ShowCursor(SDL_DISABLE);  // the game draws its own pointer and crosshairs
    SDL_StartTextInput();
}

void SdlMachine::Impl::recreateTextures() {
    if (scaled) SDL_DestroyTexture(scaled);
    if (page) SDL_DestroyTexture(page);
    scaled = nullptr;
    scaledFactor = 0;
    shown.clear();
    page = SDL_CreateTexture(renderer, SDL_PIXELFORMAT_RGB888, SDL_TEXTUREACCESS_STREAMING,
                             kPageWidth, kPageHeight);
    if (!page) sdlFailure("cannot make the page texture");
    SDL_SetTextureScaleMode(page, SDL_ScaleModeNearest);
}

void SdlMachine::Impl::openAudio() {
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return;  // a silent speaker, same timing
    audioStarted = true;
    SDL_AudioSpec want{};
    want.freq = kSampleRate;
    want.format = AUDIO_S16SYS;
    want.channels = 1;
    want.samples = kAudioBufferSamples;
    want.callback = &Impl::audioCallback;
    want.userdata = this;
    SDL_AudioSpec have{};
    device = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
    if (!device) return;
    silent = false;
    lastAdvance = Clock::now();
    SDL_PauseAudioDevice(device, 0);
}

void SdlMachine::Impl::audioCallback(void* self, Uint8* stream, int bytes) {
    Impl& impl = *static_cast<Impl*>(self);
    std::span<int16_t> out(reinterpret_cast<int16_t*>(stream),
                           static_cast<size_t>(bytes) / sizeof(int16_t));
    const int64_t first = impl.played.load();
    impl.synth.render(impl.ring.take(first), first, out);
    impl.played.store(first + static_cast<int64_t>(out.size()));
}

int64_t SdlMachine::Impl::playPosition() {
    const Clock::time_point now = Clock::now();
    if (!silent) {
        const int64_t position = played.load();
        if (position != lastPlayed) {
            lastPlayed = position;
            lastAdvance = now;
        } else if (Seconds(now - lastAdvance).count() > kAudioStallSeconds) {
            goSilent(position);
        }
        if (!silent) return position;
    }
    return silentBase + static_cast<int64_t>(Seconds(now - silentSince).count() * kSampleRate);
}

void SdlMachine::Impl::goSilent(int64_t position) {
    SDL_CloseAudioDevice(device);
    device = 0;
    silent = true;
    silentBase = position;
    silentSince = Clock::now();
}

// The ring fills up only when tones far shorter than a block pile up: the callback makes
// room as it plays them, and a device that has stopped asking goes silent meanwhile.
void SdlMachine::Impl::waitForRoom() {
    idle(kPollSeconds);
    playPosition();
}

void SdlMachine::Impl::present() {
    lastPresent = Clock::now();
    machine.screen().render(pixels);
    // The game polls far more often than it draws: a frame like the last one is not sent again,
    // which keeps an idle menu from costing a core where the scaling is done in software.
    if (pixels == shown) return;
    shown = pixels;
    SDL_UpdateTexture(page, nullptr, pixels.data(), kPageWidth * sizeof(uint32_t));

    int outW = 0, outH = 0;
    SDL_GetRendererOutputSize(renderer, &outW, &outH);
    const Rect rect = pageRectInWindow(outW, outH, aspect);
    const SDL_Rect target{rect.x, rect.y, rect.w, rect.h};

    // Whole-factor enlargement first, pixel for pixel; the remaining (smaller) step to the
    // window's size is smoothed, so no row or column comes out thicker than its neighbours.
    const int factor = integerScale(rect);
    if (factor != scaledFactor) {
        if (scaled) SDL_DestroyTexture(scaled);
        scaled = SDL_CreateTexture(renderer, SDL_PIXELFORMAT_RGB888, SDL_TEXTUREACCESS_TARGET,
                                   factor * kPageWidth, factor * kPageHeight);
        if (scaled) SDL_SetTextureScaleMode(scaled, SDL_ScaleModeLinear);
        scaledFactor = factor;
    }
    SDL_Texture* source = page;
    if (scaled && SDL_SetRenderTarget(renderer, scaled) == 0) {
        SDL_RenderCopy(renderer, page, nullptr, nullptr);
        SDL_SetRenderTarget(renderer, nullptr);
        source = scaled;
    }
    SDL_SetRenderDrawColor(renderer, 0, 0, 0, 255);
    SDL_RenderClear(renderer);
    if (rect.w > 0 && rect.h > 0) SDL_RenderCopy(renderer, source, nullptr, &target);
    SDL_RenderPresent(renderer);
}

void SdlMachine::Impl::presentIfDue() {
    if (Seconds(Clock::now() - lastPresent).count() >= kFrameSeconds) present();
}

void SdlMachine::Impl::toggleFullscreen() {
    const bool full = (SDL_GetWindowFlags(window) & SDL_WINDOW_FULLSCREEN) != 0;
    SDL_SetWindowFullscreen(window, full ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
}

void SdlMachine::Impl::pumpEvents() {
    SDL_Event event;
    while (SDL_PollEvent(&event)) {
        switch (event.type) {
            case SDL_QUIT:
                throw ProgramEnd{0};
            case SDL_KEYDOWN: {
                KeyDownAction action = translateKeyDown(event.key.keysym.sym, event.key.keysym.mod);
                if (action.toggleFullscreen && !event.key.repeat) toggleFullscreen();
                if (action.key) machine.postKey(*action.key);
                break;
            }
            case SDL_TEXTINPUT:
                for (char c : utf8ToCp437(event.text.text)) machine.postKey(keys::character(c));
                break;
            case SDL_MOUSEBUTTONDOWN:
                // Remembered until the next mouse call, so that a click shorter than a frame
                // is still seen.
                if (event.button.button == SDL_BUTTON_LEFT) buttonsPressedSinceRead |= 1;
                if (event.button.button == SDL_BUTTON_RIGHT) buttonsPressedSinceRead |= 2;
                break;
            case SDL_WINDOWEVENT:
                // A resized or uncovered window is drawn again at the next chance.
                if (event.window.event != SDL_WINDOWEVENT_ENTER &&
                    event.window.event != SDL_WINDOWEVENT_LEAVE) {
                    shown.clear();
                    lastPresent = start - std::chrono::hours(1);
                }
                break;
            case SDL_RENDER_TARGETS_RESET:
                shown.clear();
                break;
            case SDL_RENDER_DEVICE_RESET:
                recreateTextures();
                break;
            default:
                break;
        }
    }
}

// The step of every wait: the page is shown when a frame is due, and what arrived while
// sleeping is taken.
void SdlMachine::Impl::idle(double seconds) {
    presentIfDue();
    std::this_thread::sleep_for(Seconds(seconds));
    pumpEvents();
}

SdlMachine::SdlMachine(SdlOptions options)
    : options_(std::move(options)), impl_(std::make_unique<Impl>(*this)) {
    impl_->openWindow(options_);
    impl_->openAudio();
    impl_->present();
}

SdlMachine::~SdlMachine() = default;

void SdlMachine::frame() {
    impl_->present();
    // Wait for the next 1/60-s boundary of the real clock: a steady rate however long the
    // game's pass took, and no rush to catch up after a slow one.
    const double elapsed = Seconds(Clock::now() - impl_->start).count();
    const double next = (std::floor(elapsed / kFrameSeconds) + 1.0) * kFrameSeconds;
    std::this_thread::sleep_until(impl_->start +
                                  std::chrono::duration_cast<Clock::duration>(Seconds(next)));
    // Events last, so that what arrived during the wait is there for the pass that follows.
    impl_->pumpEvents();
}

void SdlMachine::pause() {
    impl_->idle(kPollSeconds);
}

void SdlMachine::awaitInput() {
    pause();
}

void SdlMachine::delay(double seconds) {
    const Clock::time_point end =
        Clock::now() + std::chrono::duration_cast<Clock::duration>(Seconds(seconds));
    for (Clock::time_point now = Clock::now(); now < end; now = Clock::now())
        impl_->idle(std::min(kPollSeconds, Seconds(end - now).count()));
}

void SdlMachine::int33(MouseRegisters& registers) {
    if (registers.ax != 3) return;  // the only function the game calls
    int x = 0, y = 0;
    const Uint32 state = SDL_GetMouseState(&x, &y);
    int buttons = impl_->buttonsPressedSinceRead;
    impl_->buttonsPressedSinceRead = 0;
    if (state & SDL_BUTTON_LMASK) buttons |= 1;
    if (state & SDL_BUTTON_RMASK) buttons |= 2;

    // The mouse is in window units, the page is drawn in the renderer's pixels; on a HiDPI
    // screen they differ.
    int winW = 0, winH = 0, outW = 0, outH = 0;
    SDL_GetWindowSize(impl_->window, &winW, &winH);
    SDL_GetRendererOutputSize(impl_->renderer, &outW, &outH);
    const double sx = winW > 0 ? static_cast<double>(outW) / winW : 1.0;
    const double sy = winH > 0 ? static_cast<double>(outH) / winH : 1.0;
    const Rect rect = pageRectInWindow(outW, outH, impl_->aspect);
    const PagePoint point = windowToPage((x + 0.5) * sx, (y + 0.5) * sy, rect);

    registers.bx = static_cast<int16_t>(buttons);
    registers.cx = static_cast<int16_t>(point.x);
    registers.dx = static_cast<int16_t>(point.y);
}

double SdlMachine::now() {
    const double elapsed = Seconds(Clock::now() - impl_->start).count();
    return std::fmod(impl_->startOfDay + elapsed, kSecondsPerDay);
}

int64_t SdlMachine::playPosition() {
    return impl_->playPosition();
}

int64_t SdlMachine::toneLead() const {
    // The callback may be rendering the block from the play position on right now; a tone
    // that starts one block later reaches it in time.
    return kAudioBufferSamples;
}

int64_t SdlMachine::toneReserve() const {
    // A tone call returns while the tone before still has more than a block to play, so that
    // the next one is in the ring before the callback gets there and joins it without a gap;
    // the callback may fill two blocks at once.
    return 3 * kAudioBufferSamples;
}

void SdlMachine::waitUntilPlayed(int64_t sample) {
    while (impl_->playPosition() < sample) impl_->idle(kPollSeconds);
}

void SdlMachine::playTone(const Tone& tone) {
    forgetTonesBefore(impl_->playPosition());
    while (!impl_->silent && !impl_->ring.push(tone)) impl_->waitForRoom();
}

void SdlMachine::stopTones(int64_t sample) {
    while (!impl_->silent && !impl_->ring.stopAt(sample)) impl_->waitForRoom();
}

}  // namespace brazzel
