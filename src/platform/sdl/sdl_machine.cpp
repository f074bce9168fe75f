#include "platform/sdl/sdl_machine.h"

#include <SDL.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#if defined(__unix__) && !defined(__APPLE__)
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>
#define BRAZZEL_PROBE_IN_CHILD 1
#endif

#include "platform/codepage.h"
#include "platform/realtime.h"
#include "platform/sdl/sdl_icon.h"
#include "platform/sdl/sdl_keys.h"
#include "platform/windowpixels.h"

namespace brazzel {

namespace {

using Clock = SteadyClock;

// Samples per audio callback: 11.6 ms, about 0.7 of a frame, so that a shot is heard with its
// click.
constexpr int kAudioBufferSamples = 512;
// After this long without input or anything new to show, a frame lasts up to kRestFrames
// frames, or until input comes.
constexpr auto kRestAfter = std::chrono::milliseconds(500);
constexpr int kRestFrames = 4;

[[noreturn]] void sdlFailure(const std::string& what) {
    throw PlatformFailure(what + ": " + SDL_GetError());
}

int64_t nanoseconds(Clock::time_point t) {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(t.time_since_epoch()).count();
}

// ---- which present path ----------------------------------------------------------------

// What SDL's default renderer is on this desktop.
struct RendererProbe {
    bool answered = false;
    std::string name;        // as SDL names it: opengl, opengles2, software, ...
    bool software = false;   // SDL's own renderer in software
    std::string rasterizer;  // OpenGL's renderer string, where it draws with OpenGL
};

RendererProbe probeHere() {
    RendererProbe probe;
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return probe;
    if (SDL_Window* window = SDL_CreateWindow("brazzel probe", 0, 0, 16, 16, SDL_WINDOW_HIDDEN)) {
        if (SDL_Renderer* renderer = SDL_CreateRenderer(window, -1, 0)) {
            SDL_RendererInfo info{};
            if (SDL_GetRendererInfo(renderer, &info) == 0) {
                probe.answered = true;
                probe.name = info.name ? info.name : "";
                probe.software = (info.flags & SDL_RENDERER_SOFTWARE) != 0;
                if (probe.name.rfind("opengl", 0) == 0) {
                    // The renderer's context is current: glGetString(GL_RENDERER).
                    using GetString = const unsigned char* (*)(unsigned);
                    constexpr unsigned kGlRenderer = 0x1F01;
                    auto get = reinterpret_cast<GetString>(SDL_GL_GetProcAddress("glGetString"));
                    if (const unsigned char* text = get ? get(kGlRenderer) : nullptr)
                        probe.rasterizer = reinterpret_cast<const char*>(text);
                }
            }
            SDL_DestroyRenderer(renderer);
        }
        SDL_DestroyWindow(window);
    }
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    return probe;
}

// The probe runs in a child process where it can: a software rasterizer loads a library of
// some 70 MB and starts a thread for every core, which a window that presents through its
// surface would carry for the whole run.
RendererProbe probeRenderer() {
#ifdef BRAZZEL_PROBE_IN_CHILD
    int pipeEnds[2];
    if (::pipe(pipeEnds) != 0) return {};
    std::fflush(nullptr);
    const pid_t child = ::fork();
    if (child < 0) {
        ::close(pipeEnds[0]);
        ::close(pipeEnds[1]);
        return {};
    }
    if (child == 0) {
        ::close(pipeEnds[0]);
        const RendererProbe probe = probeHere();
        const std::string answer = std::string(probe.answered ? "1" : "0") + "\n" + probe.name +
                                   "\n" + (probe.software ? "1" : "0") + "\n" + probe.rasterizer +
                                   "\n";
        for (size_t done = 0; done < answer.size();) {
            const ssize_t n = ::write(pipeEnds[1], answer.data() + done, answer.size() - done);
            if (n <= 0) break;
            done += static_cast<size_t>(n);
        }
        ::_exit(0);
    }
    ::close(pipeEnds[1]);
    // A driver that hangs must not keep the game from starting.
    std::string answer;
    const Clock::time_point until = Clock::now() + std::chrono::seconds(5);
    for (;;) {
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(until - Clock::now());
        pollfd ready{pipeEnds[0], POLLIN, 0};
        if (left.count() <= 0 || ::poll(&ready, 1, static_cast<int>(left.count())) <= 0) {
            ::kill(child, SIGKILL);
            break;
        }
        char buffer[256];
        const ssize_t n = ::read(pipeEnds[0], buffer, sizeof buffer);
        if (n <= 0) break;
        answer.append(buffer, static_cast<size_t>(n));
    }
    ::close(pipeEnds[0]);
    ::waitpid(child, nullptr, 0);
    std::vector<std::string> lines;
    for (size_t from = 0, to; (to = answer.find('\n', from)) != std::string::npos; from = to + 1)
        lines.push_back(answer.substr(from, to - from));
    RendererProbe probe;
    if (lines.size() != 4 || lines[0] != "1") return probe;
    probe.answered = true;
    probe.name = lines[1];
    probe.software = lines[2] == "1";
    probe.rasterizer = lines[3];
    return probe;
#else
    return probeHere();
#endif
}

// OpenGL done on the processor, as Mesa's and others' fallbacks do it.
bool softwareRasterizer(const std::string& rasterizer) {
    std::string lower = rasterizer;
    for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    for (const char* name : {"llvmpipe", "softpipe", "swrast", "software", "swiftshader",
                             "gdi generic", "basic render"})
        if (lower.find(name) != std::string::npos) return true;
    return false;
}

std::string describe(const RendererProbe& probe) {
    if (!probe.answered) return "no renderer could be made";
    std::string text = "the renderer " + probe.name;
    if (!probe.rasterizer.empty()) text += " draws with " + probe.rasterizer;
    return text;
}

}  // namespace

struct SdlMachine::Impl {
    explicit Impl(SdlMachine& machine) : machine(machine) {}
    ~Impl();

    void openWindow(const SdlOptions& options);
    bool openSurface(std::string& why);
    void openRenderer();
    void recreateTextures();
    void openAudio();
    void presentChanges();
    void presentThroughSurface(const std::vector<PageArea>& areas);
    void presentThroughTexture(std::vector<PageArea> areas);
    void redrawSoon();
    int64_t frameSlot(Clock::time_point t) const { return clock.frameSlot(t); }
    Clock::time_point slotStart(int64_t slot) const { return clock.slotStart(slot); }
    void outputSize(int& w, int& h);
    void writeLatencyLog() const;
    void pumpEvents();
    bool takeEventsUntil(Clock::time_point until, bool firstOnly);
    void idle(double seconds);
    void toggleFullscreen();
    static void audioCallback(void* self, Uint8* stream, int bytes);

    SdlMachine& machine;
    Aspect aspect = Aspect::Display4x3;
    bool videoStarted = false;
    SDL_Window* window = nullptr;
    ShownPage shown;        // the page as the window shows it
    bool redrawAll = true;  // the window has lost its picture (new, resized, uncovered)
    // The surface path: the window's own pixels, scaled into by `scaler`.
    bool throughSurface = false;
    SDL_Surface* surface = nullptr;
    int surfaceW = 0, surfaceH = 0;
    PageScaler scaler;
    // The texture path.
    SDL_Renderer* renderer = nullptr;
    SDL_Texture* page = nullptr;    // the 640 x 350 page as it is
    SDL_Texture* scaled = nullptr;  // the page enlarged by a whole factor, pixel for pixel
    int scaledFactor = 0;

    const RealTimeClock clock;
    // The 1/60-s slot of the real clock of the last present: one present a slot at most.
    int64_t presentedSlot = std::numeric_limits<int64_t>::min();
    PauseBudget pauses;
    // When the desktop last sent something or the window last showed something new.
    Clock::time_point lastActivity = clock.start();
    ButtonLatch buttons;

    // Mouse moves on their way to the screen, kept when BRAZZEL_LATENCY_LOG names a file:
    // taken from SDL; read by the game at a new page position; and the pairs of the time a
    // move was taken and the time of the present that first showed it.
    std::string latencyLog;
    std::vector<int64_t> movesTaken, movesRead;
    std::vector<std::pair<int64_t, int64_t>> movesShown;
    PagePoint lastPoint{-1, -1};

    // The speaker; without a device its play position follows the clock.
    bool audioStarted = false;
    SDL_AudioDeviceID device = 0;
    RealTimeSpeaker speaker;
};

SdlMachine::Impl::~Impl() {
    writeLatencyLog();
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
    // Before this process starts its own video: the probe may run in a child.
    RendererProbe probe;
    if (options.presentPath == PresentPath::Automatic) probe = probeRenderer();
    const bool accelerated =
        probe.answered && !probe.software && !softwareRasterizer(probe.rasterizer);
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
    window = SDL_CreateWindow(options.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                              factor * baseW, factor * baseH, flags);
    if (!window) sdlFailure("cannot open the window");

    std::string said;
    switch (options.presentPath) {
        case PresentPath::Automatic:
            said = accelerated ? "through a texture: " + describe(probe)
                               : "through the window surface: " + describe(probe) +
                                     (probe.answered ? ", not accelerated" : "");
            break;
        case PresentPath::Surface:
            said = "through the window surface, as --renderer asks";
            break;
        case PresentPath::Texture:
            said = ", as --renderer asks";
            break;
    }
    std::string why;
    throughSurface = options.presentPath == PresentPath::Surface ||
                     (options.presentPath == PresentPath::Automatic && !accelerated);
    if (throughSurface && !openSurface(why)) {
        throughSurface = false;
        said = ": the window surface cannot be used (" + why + ")";
    }
    if (!throughSurface) {
        openRenderer();
        if (options.presentPath != PresentPath::Automatic || !accelerated) {
            SDL_RendererInfo info{};
            SDL_GetRendererInfo(renderer, &info);
            said = std::string("through a texture of the renderer ") +
                   (info.name ? info.name : "?") + said;
        }
    }
    if (options.verbose) std::fprintf(stderr, "brazzel: presenting %s\n", said.c_str());
    // After the renderer, which may create the window anew and forget its limits.
    SDL_SetWindowMinimumSize(window, kPageWidth / 2, baseH / 2);
    setWindowIcon(window);

    SDL_ShowCursor(SDL_DISABLE);  // the game draws its own pointer and crosshairs
    SDL_StartTextInput();
}

bool SdlMachine::Impl::openSurface(std::string& why) {
    // SDL would otherwise make the window's surface a texture of an OpenGL renderer, which in
    // software costs more than the scaling itself.
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    SDL_Surface* s = SDL_GetWindowSurface(window);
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

void SdlMachine::Impl::openRenderer() {
    // Pacing is ours (one frame per mouse poll), so the renderer must not wait for vsync.
    renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_TARGETTEXTURE);
    if (!renderer) renderer = SDL_CreateRenderer(window, -1, 0);
    if (!renderer) sdlFailure("cannot draw into the window");
    recreateTextures();
}

void SdlMachine::Impl::recreateTextures() {
    if (scaled) SDL_DestroyTexture(scaled);
    if (page) SDL_DestroyTexture(page);
    scaled = nullptr;
    scaledFactor = 0;
    redrawSoon();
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
    if (device) SDL_PauseAudioDevice(device, 0);
}

void SdlMachine::Impl::audioCallback(void* self, Uint8* stream, int bytes) {
    Impl& impl = *static_cast<Impl*>(self);
    std::span<int16_t> out(reinterpret_cast<int16_t*>(stream),
                           static_cast<size_t>(bytes) / sizeof(int16_t));
    impl.speaker.render(out);
}

// What the screen has changed since the last present goes to the window, at most once in
// each 1/60-s slot of the real clock. The game polls far more often than it draws, so a poll
// with nothing new costs nothing; and the first poll after the round has moved the crosshair
// shows it at once.
void SdlMachine::Impl::presentChanges() {
    if (!redrawAll && !shown.behind(machine.screen())) return;
    const int64_t slot = frameSlot(Clock::now());
    if (slot == presentedSlot) return;
    const std::vector<PageArea> areas = shown.update(machine.screen());
    if (areas.empty() && !redrawAll) return;
    if (throughSurface)
        presentThroughSurface(areas);
    else
        presentThroughTexture(areas);
    presentedSlot = slot;
    lastActivity = Clock::now();
    if (!latencyLog.empty()) {
        const int64_t presented = nanoseconds(Clock::now());
        for (int64_t taken : movesRead) movesShown.emplace_back(taken, presented);
        movesRead.clear();
    }
}

void SdlMachine::Impl::presentThroughSurface(const std::vector<PageArea>& areas) {
    SDL_Surface* s = SDL_GetWindowSurface(window);
    if (!s) return;  // minimised, say: redrawn once it is back
    if (s != surface || s->w != surfaceW || s->h != surfaceH) {
        surface = s;
        surfaceW = s->w;
        surfaceH = s->h;
        scaler = PageScaler(pageRectInWindow(s->w, s->h, aspect));
        redrawAll = true;
    }
    auto* pixels = static_cast<uint32_t*>(s->pixels);
    const int pitch = s->pitch / static_cast<int>(sizeof(uint32_t));
    if (redrawAll) {
        SDL_FillRect(s, nullptr, 0);  // the bars
        scaler.scale(shown.colours(), {0, 0, kPageWidth - 1, kPageHeight - 1}, pixels, pitch);
        if (SDL_UpdateWindowSurface(window) == 0) redrawAll = false;
        return;
    }
    std::vector<SDL_Rect> rects;
    for (const PageArea& area : areas) {
        const Rect r = scaler.scale(shown.colours(), area, pixels, pitch);
        if (r.w > 0 && r.h > 0) rects.push_back({r.x, r.y, r.w, r.h});
    }
    if (!rects.empty())
        SDL_UpdateWindowSurfaceRects(window, rects.data(), static_cast<int>(rects.size()));
}

void SdlMachine::Impl::presentThroughTexture(std::vector<PageArea> areas) {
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
        redrawAll = true;
    }
    // Only the changed areas go into the textures; the window, which the renderer may have
    // forgotten after the last present, is drawn whole from them.
    if (redrawAll) areas.assign(1, {0, 0, kPageWidth - 1, kPageHeight - 1});
    for (const PageArea& a : areas) {
        const SDL_Rect from{a.x1, a.y1, a.x2 - a.x1 + 1, a.y2 - a.y1 + 1};
        SDL_UpdateTexture(page, &from, shown.colours() + a.y1 * kPageWidth + a.x1,
                          kPageWidth * sizeof(uint32_t));
    }
    SDL_Texture* source = page;
    if (scaled && SDL_SetRenderTarget(renderer, scaled) == 0) {
        for (const PageArea& a : areas) {
            const SDL_Rect from{a.x1, a.y1, a.x2 - a.x1 + 1, a.y2 - a.y1 + 1};
            const SDL_Rect to{from.x * factor, from.y * factor, from.w * factor, from.h * factor};
            SDL_RenderCopy(renderer, page, &from, &to);
        }
        SDL_SetRenderTarget(renderer, nullptr);
        source = scaled;
    } else if (scaled) {
        SDL_DestroyTexture(scaled);  // pixel for pixel then, rather than a stale picture
        scaled = nullptr;
    }
    SDL_SetRenderDrawColor(renderer, 0, 0, 0, 255);
    SDL_RenderClear(renderer);
    if (rect.w > 0 && rect.h > 0) SDL_RenderCopy(renderer, source, nullptr, &target);
    SDL_RenderPresent(renderer);
    redrawAll = false;
}

// The window has lost its picture: all of it again, at the next poll.
void SdlMachine::Impl::redrawSoon() {
    redrawAll = true;
    presentedSlot = std::numeric_limits<int64_t>::min();
}

// The window's size in the pixels that the page is drawn in; on a HiDPI screen it differs from
// the window's size in the mouse's units.
void SdlMachine::Impl::outputSize(int& w, int& h) {
    if (renderer)
        SDL_GetRendererOutputSize(renderer, &w, &h);
    else
        SDL_GetWindowSizeInPixels(window, &w, &h);
}

void SdlMachine::Impl::writeLatencyLog() const {
    if (latencyLog.empty()) return;
    FILE* out = std::fopen(latencyLog.c_str(), "w");
    if (!out) {
        std::fprintf(stderr, "brazzel: cannot write %s\n", latencyLog.c_str());
        return;
    }
    for (const auto& [taken, presented] : movesShown)
        std::fprintf(out, "%lld %lld\n", static_cast<long long>(taken),
                     static_cast<long long>(presented));
    std::fclose(out);
}

void SdlMachine::Impl::toggleFullscreen() {
    const bool full = (SDL_GetWindowFlags(window) & SDL_WINDOW_FULLSCREEN) != 0;
    SDL_SetWindowFullscreen(window, full ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
}

void SdlMachine::Impl::pumpEvents() {
    SDL_Event event;
    while (SDL_PollEvent(&event)) {
        lastActivity = Clock::now();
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
            case SDL_MOUSEMOTION:
                if (!latencyLog.empty()) movesTaken.push_back(nanoseconds(Clock::now()));
                break;
            case SDL_MOUSEBUTTONDOWN:
                // Remembered until the next mouse call, so that a click shorter than a frame
                // is still seen.
                if (event.button.button == SDL_BUTTON_LEFT) buttons.press(1);
                if (event.button.button == SDL_BUTTON_RIGHT) buttons.press(2);
                break;
            case SDL_WINDOWEVENT:
                // A resized or uncovered window is drawn again at the next chance.
                if (event.window.event != SDL_WINDOWEVENT_ENTER &&
                    event.window.event != SDL_WINDOWEVENT_LEAVE)
                    redrawSoon();
                break;
            case SDL_RENDER_TARGETS_RESET:
                redrawSoon();
                break;
            case SDL_RENDER_DEVICE_RESET:
                recreateTextures();
                break;
            default:
                break;
        }
    }
}

// Sleeps until `until` and takes the events as they come, so that a mouse move is taken (and
// its time kept) when it came rather than at the end of the wait. Returns whether any came;
// with `firstOnly`, at the first.
bool SdlMachine::Impl::takeEventsUntil(Clock::time_point until, bool firstOnly) {
    bool came = false;
    for (Clock::time_point now = Clock::now(); now < until; now = Clock::now()) {
        const auto wait = std::chrono::ceil<std::chrono::milliseconds>(until - now);
        // SDL may come back before its time with nothing: the wait goes on then.
        if (SDL_WaitEventTimeout(nullptr, static_cast<int>(wait.count())) == 0) continue;
        pumpEvents();
        came = true;
        if (firstOnly) break;
    }
    return came;
}

// The step of every wait: the page is shown when a frame is due, and what arrived while
// sleeping is taken.
void SdlMachine::Impl::idle(double seconds) {
    presentChanges();
    std::this_thread::sleep_for(Seconds(seconds));
    pumpEvents();
}

SdlMachine::SdlMachine(SdlOptions options)
    : Machine(options.directory),
      options_(std::move(options)),
      impl_(std::make_unique<Impl>(*this)) {
    if (const char* log = std::getenv("BRAZZEL_LATENCY_LOG")) impl_->latencyLog = log;
    impl_->openWindow(options_);
    impl_->openAudio();
    impl_->presentChanges();
}

SdlMachine::~SdlMachine() = default;

void SdlMachine::showFrame() {
    Impl& m = *impl_;
    m.presentChanges();
    // Wait for the next 1/60-s boundary of the real clock: a steady rate however long the
    // game's pass took, and no rush to catch up after a slow one.
    const Clock::time_point now = Clock::now();
    Clock::time_point until = m.slotStart(m.frameSlot(now) + 1);
    // While nothing comes from the desktop and nothing changes on the screen, a frame may
    // last a few: a menu or a round at rest wakes the program a few times a second instead
    // of sixty, and the first move or key wakes it at once, to go on at the frame rate from
    // the next boundary. A screen just drawn gets its first polls at the frame rate, so that
    // a click made as soon as it shows comes after them, as it always has.
    if (now - m.lastActivity > kRestAfter) {
        const Clock::time_point latest = m.slotStart(m.frameSlot(now) + kRestFrames);
        until =
            m.takeEventsUntil(latest, true) ? m.slotStart(m.frameSlot(Clock::now()) + 1) : latest;
    }
    m.takeEventsUntil(until, false);
    // Events last, so that what arrived during the wait is there for the pass that follows.
    m.pumpEvents();
    m.pauses.frameWaited();
}

void SdlMachine::shortPause() {
    // The frame wait has paced the pass that follows it, and has just taken the events: the
    // pauses of the pass's key and clock polls need neither sleep nor look for events, so that
    // a round wakes the program once a frame rather than five times. A loop that goes on
    // polling in the same frame is a wait loop, and sleeps again.
    if (impl_->pauses.takeFree()) {
        impl_->presentChanges();
        return;
    }
    impl_->idle(kPollSeconds);
}

void SdlMachine::waitForInput() {
    impl_->idle(kPollSeconds);
}

void SdlMachine::pacedDelay(double seconds) {
    const Clock::time_point end = later(Clock::now(), seconds);
    for (Clock::time_point now = Clock::now(); now < end; now = Clock::now())
        impl_->idle(std::min(kPollSeconds, Seconds(end - now).count()));
}

void SdlMachine::readMouse(MouseRegisters& registers) {
    int x = 0, y = 0;
    const Uint32 state = SDL_GetMouseState(&x, &y);
    const int buttons = impl_->buttons.read(((state & SDL_BUTTON_LMASK) ? 1 : 0) |
                                            ((state & SDL_BUTTON_RMASK) ? 2 : 0));

    // The mouse is in window units, the page is drawn in the window's pixels.
    int winW = 0, winH = 0, outW = 0, outH = 0;
    SDL_GetWindowSize(impl_->window, &winW, &winH);
    impl_->outputSize(outW, outH);
    const double sx = winW > 0 ? static_cast<double>(outW) / winW : 1.0;
    const double sy = winH > 0 ? static_cast<double>(outH) / winH : 1.0;
    const Rect rect = pageRectInWindow(outW, outH, impl_->aspect);
    const PagePoint point = windowToPage((x + 0.5) * sx, (y + 0.5) * sy, rect);
    // The moves that brought the mouse to a new page pixel are those that the next present
    // shows; the others moved nothing on the screen.
    if (!impl_->latencyLog.empty()) {
        if (point != impl_->lastPoint)
            impl_->movesRead.insert(impl_->movesRead.end(), impl_->movesTaken.begin(),
                                    impl_->movesTaken.end());
        impl_->movesTaken.clear();
        impl_->lastPoint = point;
    }

    registers.bx = static_cast<int16_t>(buttons);
    registers.cx = static_cast<int16_t>(point.x);
    registers.dx = static_cast<int16_t>(point.y);
}

double SdlMachine::timeOfDay() {
    return impl_->clock.timeOfDay();
}

int64_t SdlMachine::playPosition() {
    return impl_->speaker.position();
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
    while (impl_->speaker.position() < sample) impl_->idle(kPollSeconds);
}

void SdlMachine::playTone(const Tone& tone) {
    forgetTonesBefore(impl_->speaker.position());
    impl_->speaker.play(tone, [this] { impl_->idle(kPollSeconds); });
}

void SdlMachine::stopTones(int64_t sample) {
    impl_->speaker.stop(sample, [this] { impl_->idle(kPollSeconds); });
}

}  // namespace brazzel
