#include "platform/sdl/sdl_machine.h"

#include <SDL.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "platform/codepage.h"
#include "platform/realtime.h"
#include "platform/sdl/sdl_audio.h"
#include "platform/sdl/sdl_keys.h"
#include "platform/sdl/sdl_present.h"

namespace brazzel {

namespace {

using Clock = SteadyClock;

// After this long without input or anything new to show, a frame lasts up to kRestFrames
// frames, or until input comes.
constexpr auto kRestAfter = std::chrono::milliseconds(500);
constexpr int kRestFrames = 4;

int64_t nanoseconds(Clock::time_point t) {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(t.time_since_epoch()).count();
}

}  // namespace

struct SdlMachine::Impl {
    explicit Impl(SdlMachine& machine) : machine(machine) {}
    ~Impl();

    void presentChanges();
    void redrawSoon();
    int64_t frameSlot(Clock::time_point t) const { return machine.clock().frameSlot(t); }
    Clock::time_point slotStart(int64_t slot) const { return machine.clock().slotStart(slot); }
    void writeLatencyLog() const;
    void pumpEvents();
    bool takeEventsUntil(Clock::time_point until, bool firstOnly);
    void idle(double seconds);

    SdlMachine& machine;
    std::unique_ptr<SdlWindow> window;
    std::unique_ptr<SdlAudio> audio;
    // The 1/60-s slot of the real clock of the last present: one present a slot at most.
    int64_t presentedSlot = std::numeric_limits<int64_t>::min();
    // When the desktop last sent something or the window last showed something new.
    Clock::time_point lastActivity = machine.clock().start();

    // Mouse moves on their way to the screen, kept when BRAZZEL_LATENCY_LOG names a file:
    // taken from SDL; read by the game at a new page position; and the pairs of the time a
    // move was taken and the time of the present that first showed it.
    std::string latencyLog;
    std::vector<int64_t> movesTaken, movesRead;
    std::vector<std::pair<int64_t, int64_t>> movesShown;
    PagePoint lastPoint{-1, -1};
};

SdlMachine::Impl::~Impl() {
    writeLatencyLog();
    audio.reset();
    window.reset();
    SDL_Quit();
}

// What the screen has changed since the last present goes to the window, at most once in
// each 1/60-s slot of the real clock. The game polls far more often than it draws, so a poll
// with nothing new costs nothing; and the first poll after the round has moved the crosshair
// shows it at once.
void SdlMachine::Impl::presentChanges() {
    if (!window->behind(machine.screen())) return;
    const int64_t slot = frameSlot(Clock::now());
    if (slot == presentedSlot) return;
    if (!window->show(machine.screen())) return;
    presentedSlot = slot;
    lastActivity = Clock::now();
    if (!latencyLog.empty()) {
        const int64_t presented = nanoseconds(Clock::now());
        for (int64_t taken : movesRead) movesShown.emplace_back(taken, presented);
        movesRead.clear();
    }
}

// The window has lost its picture: all of it again, at the next poll.
void SdlMachine::Impl::redrawSoon() {
    window->redrawAll();
    presentedSlot = std::numeric_limits<int64_t>::min();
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

void SdlMachine::Impl::pumpEvents() {
    SDL_Event event;
    while (SDL_PollEvent(&event)) {
        lastActivity = Clock::now();
        switch (event.type) {
            case SDL_QUIT:
                throw ProgramEnd{0};
            case SDL_KEYDOWN: {
                KeyDownAction action = translateKeyDown(event.key.keysym.sym, event.key.keysym.mod);
                if (action.toggleFullscreen && !event.key.repeat) window->toggleFullscreen();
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
                if (event.button.button == SDL_BUTTON_LEFT) machine.buttons().press(1);
                if (event.button.button == SDL_BUTTON_RIGHT) machine.buttons().press(2);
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
                window->recreateTextures();
                redrawSoon();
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
    : RealTimeMachine(options.directory),
      options_(std::move(options)),
      impl_(std::make_unique<Impl>(*this)) {
    if (const char* log = std::getenv("BRAZZEL_LATENCY_LOG")) impl_->latencyLog = log;
    impl_->window = std::make_unique<SdlWindow>(options_);
    impl_->audio = std::make_unique<SdlAudio>(speaker());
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
    pauses().frameWaited();
}

void SdlMachine::waitStep() {
    impl_->idle(kPollSeconds);
}

void SdlMachine::freePause() {
    // Neither sleeps nor looks for events, so that a round wakes the program once a frame
    // rather than five times; the page is shown if a frame is due.
    impl_->presentChanges();
}

void SdlMachine::pacedDelay(double seconds) {
    const Clock::time_point end = later(Clock::now(), seconds);
    for (Clock::time_point now = Clock::now(); now < end; now = Clock::now())
        impl_->idle(std::min(kPollSeconds, Seconds(end - now).count()));
}

void SdlMachine::readMouse(MouseRegisters& registers) {
    int x = 0, y = 0;
    const Uint32 state = SDL_GetMouseState(&x, &y);
    const int buttons = this->buttons().read(((state & SDL_BUTTON_LMASK) ? 1 : 0) |
                                             ((state & SDL_BUTTON_RMASK) ? 2 : 0));

    // The mouse is in window units, the page is drawn in the window's pixels.
    int winW = 0, winH = 0, outW = 0, outH = 0;
    SDL_GetWindowSize(impl_->window->handle(), &winW, &winH);
    impl_->window->outputSize(outW, outH);
    const double sx = winW > 0 ? static_cast<double>(outW) / winW : 1.0;
    const double sy = winH > 0 ? static_cast<double>(outH) / winH : 1.0;
    const Rect rect = pageRectInWindow(outW, outH, impl_->window->aspect());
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

}  // namespace brazzel
