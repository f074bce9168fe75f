#include "platform/web/web_machine.h"

#include <emscripten.h>
#include <emscripten/html5.h>

#include <chrono>
#include <cmath>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/filewrite.h"
#include "platform/presentation.h"
#include "platform/realtime.h"
#include "platform/shownpage.h"
#include "platform/web/touch.h"
#include "platform/web/webkeys.h"

// The page's side of the backend (backend.js, built into the program's script).
EM_ASYNC_JS(int, brazzel_init,
            (const char* canvas, const char* directory, int width, int height, int sampleRate,
             int audioBlock, double frameSeconds),
            {
                const ready = await Module.brazzelBackend.init({
                    canvas : UTF8ToString(canvas),
                    directory : UTF8ToString(directory),
                    width : width,
                    height : height,
                    sampleRate : sampleRate,
                    audioBlock : audioBlock,
                    frameSeconds : frameSeconds
                });
                return ready ? 1 : 0;
            });
EM_JS(void, brazzel_directory_changed, (), { Module.brazzelBackend.changed(); });
// The two waits hand the page the program's own wake-up, which the page calls from its frame
// or its message: no promises between, in every frame. Both are listed with the link's
// asynchronous imports.
EM_JS(void, brazzel_next_frame, (),
      { Asyncify.handleSleep(function(wakeUp) { Module.brazzelBackend.nextFrame(wakeUp); }); });
EM_JS(void, brazzel_yield, (),
      { Asyncify.handleSleep(function(wakeUp) { Module.brazzelBackend.yieldNow(wakeUp); }); });
EM_JS(void, brazzel_put_page, (const uint32_t* rgba, const int32_t* areas, int count),
      { Module.brazzelBackend.putPage(rgba, areas, count); });
EM_JS(int, brazzel_typing_elsewhere, (), { return Module.brazzelBackend.typingElsewhere(); });
EM_JS(void, brazzel_toggle_fullscreen, (), { Module.brazzelBackend.toggleFullscreen(); });
EM_JS(void, brazzel_game_ended, (int status), {
    if (Module.brazzelEnded) Module.brazzelEnded(status);
});
EM_JS(void, brazzel_recorded, (const char* bytes, int length), {
    if (Module.brazzelRecorded) Module.brazzelRecorded(HEAPU8.slice(bytes, bytes + length));
});
EM_JS(void, brazzel_canvas_rect, (double* rect), { Module.brazzelBackend.canvasRect(rect); });
EM_JS(int, brazzel_take_pointer, (double* at), { return Module.brazzelBackend.takePointer(at); });
EM_JS(int, brazzel_points_with_finger, (),
      { return Module.brazzelPointsWithFinger && Module.brazzelPointsWithFinger() ? 1 : 0; });
EM_JS(void, brazzel_awaiting, (const char* what),
      { Module.brazzelBackend.awaiting(UTF8ToString(what)); });
EM_JS(void, brazzel_tell_page, (const char* handler, const char* text), {
    const f = Module[UTF8ToString(handler)];
    if (f) f(UTF8ToString(text));
});

namespace brazzel {

namespace {

// The steady clock read as the page reads it, performance.now() in one call: the library's
// steady_clock reads the same through two calls into the page and the exception path, and
// the machine reads the clock a dozen times a frame.
class PageTime : public TimeSource {
   public:
    RealTime now() const override {
        return RealTime(std::chrono::round<SteadyClock::duration>(
            std::chrono::duration<double, std::milli>(emscripten_get_now())));
    }
};
const PageTime pageTime;

// Samples of one block of the audio output.
constexpr int kAudioBlock = 1024;

// The machine that the page's calls reach: its audio output and its key bar.
WebMachine* pageMachine = nullptr;

}  // namespace

struct WebMachine::Impl {
    WebMachine& machine;
    std::string canvas;
    ShownPage shown;
    // The canvas's bytes R, G, B, A of each pixel, as one word a pixel.
    std::vector<uint32_t> rgba =
        std::vector<uint32_t>(size_t{kPageWidth} * kPageHeight, 0xffffffffu);
    std::vector<int32_t> areas;  // x, y, width, height of each area to put

    RealTime presentedAt = machine.clock().start();  // when the picture was last put

    int mouseX = 0, mouseY = 0;
    int buttonsHeld = 0;
    bool touched = false;  // the last pointing was a finger's, not a mouse's

    // The audio output's block, as the speaker renders it and as the page takes it.
    std::vector<int16_t> samples;
    std::vector<float> output;

    std::function<void()> task;  // the page's, for the end of the next frame wait
    bool inTask = false;

    Impl(WebMachine& m, const char* selector) : machine(m), canvas(selector) {}

    void present() {
        if (!shown.behind(machine.screen())) return;
        presentedAt = machine.clock().now();
        areas.clear();
        for (const PageArea& a : shown.update(machine.screen())) {
            for (int y = a.y1; y <= a.y2; ++y) {
                const uint32_t* from = shown.colours() + y * kPageWidth;
                uint32_t* to = rgba.data() + static_cast<size_t>(y) * kPageWidth;
                // 0xRRGGBB to the bytes R, G, B, 255 of the canvas, a pixel at a time: the
                // machine is little-endian.
                for (int x = a.x1; x <= a.x2; ++x) {
                    const uint32_t c = from[x];
                    to[x] = 0xff000000u | (c & 0xff) << 16 | (c & 0xff00) | (c >> 16 & 0xff);
                }
            }
            areas.insert(areas.end(), {a.x1, a.y1, a.x2 - a.x1 + 1, a.y2 - a.y1 + 1});
        }
        if (!areas.empty())
            brazzel_put_page(rgba.data(), areas.data(), static_cast<int>(areas.size() / 4));
    }

    // The browser's turn until its next animation frame: it draws what was put, runs the
    // events and the audio output, then the game goes on.
    void waitFrame() {
        present();
        brazzel_next_frame();
        machine.pauses().frameWaited();
        takePointer();
        runTask();
    }

    // The task's own frame waits go on with the game's waiting.
    void runTask() {
        if (!task || inTask) return;
        const std::function<void()> now = std::move(task);
        task = nullptr;
        struct Running {
            bool& flag;
            explicit Running(bool& f) : flag(f) { flag = true; }
            ~Running() { flag = false; }
        } running(inTask);
        now();
    }

    // The mouse's latest place, once a frame: on a slow device the moves come faster than the
    // frames, and each would cost as much as a frame's own work.
    void takePointer() {
        double at[2] = {0, 0};
        if (!brazzel_take_pointer(at)) return;
        // A tap outside the picture brings the browser's own mouse events too: the page says
        // whether a mouse or a finger made them.
        touched = brazzel_points_with_finger() != 0;
        pointTo(at[0], at[1]);
    }

    std::optional<PagePoint> pagePoint(double clientX, double clientY) {
        double rect[4] = {0, 0, 0, 0};
        brazzel_canvas_rect(rect);
        if (rect[2] <= 0 || rect[3] <= 0) return std::nullopt;
        // The element shows exactly the page: a point maps by proportion.
        return windowToPage((clientX - rect[0]) * kPageWidth / rect[2],
                            (clientY - rect[1]) * kPageHeight / rect[3],
                            {0, 0, kPageWidth, kPageHeight});
    }

    void moveTo(PagePoint p) {
        mouseX = p.x;
        mouseY = p.y;
    }

    void pointTo(double clientX, double clientY) {
        if (const auto p = pagePoint(clientX, clientY)) moveTo(*p);
    }

    void press(int button) {
        buttonsHeld |= button;
        machine.buttons().press(button);
    }

    static int buttonBit(unsigned short button) { return button == 0 ? 1 : button == 2 ? 2 : 0; }

    static EM_BOOL onKeyDown(int, const EmscriptenKeyboardEvent* e, void* self) {
        Impl& m = *static_cast<Impl*>(self);
        // Typing into the page's own fields (the name of an upload) is not the game's.
        if (brazzel_typing_elsewhere()) return EM_FALSE;
        const WebKeyAction action = translateWebKey(
            e->key, {.ctrl = e->ctrlKey != 0, .alt = e->altKey != 0, .meta = e->metaKey != 0});
        if (action.toggleFullscreen && !e->repeat) brazzel_toggle_fullscreen();
        if (action.key) m.machine.postKey(*action.key);
        return action.suppress ? EM_TRUE : EM_FALSE;
    }

    static EM_BOOL onMouseDown(int, const EmscriptenMouseEvent* e, void* self) {
        Impl& m = *static_cast<Impl*>(self);
        m.touched = false;
        m.pointTo(e->clientX, e->clientY);
        m.press(buttonBit(e->button));
        return EM_TRUE;
    }

    static EM_BOOL onMouseUp(int, const EmscriptenMouseEvent* e, void* self) {
        static_cast<Impl*>(self)->buttonsHeld &= ~buttonBit(e->button);
        return EM_FALSE;
    }

    // Where the game reads the mouse, a finger on the screen is the left button held at that
    // point, so a tap is a click; where it waits for a key that goes on, a tap is that key.
    static EM_BOOL onTouch(int type, const EmscriptenTouchEvent* e, void* self) {
        Impl& m = *static_cast<Impl*>(self);
        for (int i = 0; i < e->numTouches; ++i) {
            const EmscriptenTouchPoint& t = e->touches[i];
            if (!t.isChanged) continue;
            m.touched = true;
            if (type == EMSCRIPTEN_EVENT_TOUCHEND || type == EMSCRIPTEN_EVENT_TOUCHCANCEL) {
                m.buttonsHeld &= ~1;
                break;
            }
            const auto finger = m.pagePoint(t.clientX, t.clientY);
            if (!finger) break;
            const bool start = type == EMSCRIPTEN_EVENT_TOUCHSTART;
            const TouchAction action = touchAction(*finger, start, m.machine.awaited());
            if (action.pointer) {
                m.moveTo(*action.pointer);
                if (start) m.press(1);
            }
            if (action.key) m.machine.postKey(*action.key);
            break;
        }
        return EM_TRUE;
    }

    // A button held while the page loses the focus is never seen to come up.
    static EM_BOOL onBlur(int, const EmscriptenFocusEvent*, void* self) {
        static_cast<Impl*>(self)->buttonsHeld = 0;
        return EM_FALSE;
    }

    void listen() {
        const char* window = EMSCRIPTEN_EVENT_TARGET_WINDOW;
        const char* element = canvas.c_str();
        emscripten_set_keydown_callback(window, this, EM_TRUE, onKeyDown);
        emscripten_set_mousedown_callback(element, this, EM_TRUE, onMouseDown);
        emscripten_set_mouseup_callback(window, this, EM_TRUE, onMouseUp);
        emscripten_set_touchstart_callback(element, this, EM_TRUE, onTouch);
        emscripten_set_touchmove_callback(element, this, EM_TRUE, onTouch);
        emscripten_set_touchend_callback(element, this, EM_TRUE, onTouch);
        emscripten_set_touchcancel_callback(element, this, EM_TRUE, onTouch);
        emscripten_set_blur_callback(window, this, EM_TRUE, onBlur);
    }

    void unlisten() { emscripten_html5_remove_all_event_listeners(); }
};

std::unique_ptr<WebMachine> WebMachine::open(std::filesystem::path directory, const char* canvas) {
    // Every completed change in the game directory (the game's, the panel's) goes on to the
    // browser's storage, for the program's whole life: the panel writes after the game too.
    watchDirectories([directory](const std::filesystem::path& changed) {
        if (changed.lexically_normal() == directory.lexically_normal()) brazzel_directory_changed();
    });
    if (!brazzel_init(canvas, directory.c_str(), kPageWidth, kPageHeight, kSampleRate, kAudioBlock,
                      kFrameSeconds))
        return nullptr;
    return std::make_unique<WebMachine>(std::move(directory), canvas);
}

WebMachine::WebMachine(std::filesystem::path directory, const char* canvas)
    : RealTimeMachine(std::move(directory), pageTime),
      impl_(std::make_unique<Impl>(*this, canvas)) {
    impl_->listen();
    impl_->touched = brazzel_points_with_finger() != 0;
    pageMachine = this;
    impl_->present();
}

WebMachine::~WebMachine() {
    if (pageMachine == this) pageMachine = nullptr;
    impl_->unlisten();
}

void WebMachine::showFrame() {
    impl_->waitFrame();
}

void WebMachine::waitStep() {
    // The browser shows nothing before the game yields, so a pause that returns at once leaves
    // the picture to the next wait, which puts it once.
    impl_->waitFrame();
}

void WebMachine::pacedDelay(double seconds) {
    // The explosion's steps are shorter than a frame: they yield to the browser without
    // waiting for a frame, so that each lasts its time.
    const RealTime end = later(clock().now(), seconds);
    for (RealTime now = clock().now(); now < end; now = clock().now()) {
        if (Seconds(end - now).count() >= kFrameSeconds) {
            impl_->waitFrame();
        } else {
            // The picture at most once a frame, as the display shows it.
            if (Seconds(now - impl_->presentedAt).count() >= kFrameSeconds) impl_->present();
            brazzel_yield();
        }
    }
}

bool WebMachine::runBetweenFrames(std::function<void()> task) {
    if (impl_->task || impl_->inTask) return false;
    impl_->task = std::move(task);
    return true;
}

void WebMachine::forgetInput() {
    forgetKeys();
    buttons().read(0);
    impl_->buttonsHeld = 0;
}

WebMachine* WebMachine::forPage() {
    return pageMachine;
}

void WebMachine::pointWithFinger(bool finger) {
    impl_->touched = finger;
}

bool WebMachine::hovering() const {
    return !impl_->touched;
}

void WebMachine::awaitedChanged() {
    static constexpr const char* kNames[] = {"keys", "anykey",  "escape",
                                             "text", "pointer", "crosshair"};
    brazzel_awaiting(kNames[static_cast<int>(awaited().what)]);
}

void WebMachine::readMouse(MouseRegisters& registers) {
    Impl& m = *impl_;
    registers.bx = static_cast<int16_t>(buttons().read(m.buttonsHeld));
    registers.cx = static_cast<int16_t>(m.mouseX);
    registers.dx = static_cast<int16_t>(m.mouseY);
}

const float* WebMachine::renderAudio(int count) {
    Impl& m = *impl_;
    if (count <= 0) return nullptr;
    m.samples.resize(static_cast<size_t>(count));
    m.output.resize(static_cast<size_t>(count));
    speaker().render(m.samples);
    for (int i = 0; i < count; ++i) m.output[i] = m.samples[i] / 32768.0f;
    return m.output.data();
}

int64_t WebMachine::toneReserve() const {
    // The output asks for a block at a time when the browser gets round to it; a tone call
    // returns while the tone before still has three blocks to play, so that the next one is
    // there in time even when a frame wait lies between.
    return 3 * kAudioBlock;
}

void announceGameEnd(int status) {
    brazzel_game_ended(status);
}

void tellPage(const char* handler, const std::string& text) {
    brazzel_tell_page(handler, text.c_str());
}

void offerRecording(const std::string& bytes) {
    brazzel_recorded(bytes.data(), static_cast<int>(bytes.size()));
}

}  // namespace brazzel

// A key of the page's key bar or of the device's keyboard, by its DOM name ("Enter", "F5",
// "a"), as the keyboard would give it.
extern "C" EMSCRIPTEN_KEEPALIVE void brazzel_web_key(const char* name) {
    if (!brazzel::pageMachine || !name) return;
    const brazzel::WebKeyAction action = brazzel::translateWebKey(name, {});
    if (action.key) brazzel::pageMachine->postKey(*action.key);
}

// The page's word on what the player points with: 1 a finger (the device's last input was a
// touch), 0 a mouse.
extern "C" EMSCRIPTEN_KEEPALIVE void brazzel_web_pointing(int touch) {
    if (brazzel::pageMachine) brazzel::pageMachine->pointWithFinger(touch != 0);
}

// Called by the page's audio output for each block.
extern "C" EMSCRIPTEN_KEEPALIVE const float* brazzel_web_audio(int count) {
    return brazzel::pageMachine ? brazzel::pageMachine->renderAudio(count) : nullptr;
}
