#pragma once
// The DOS machine that the game runs on. The game talks to this interface only; the SDL
// backend gives it a window, speakers and a mouse, the browser backend a canvas, WebAudio and
// the page's keys, mouse and touch, the headless backend a virtual clock, scripted input and
// files for screenshots and sound.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "platform/keyboard.h"
#include "platform/raster.h"
#include "platform/speaker.h"
#include "platform/trap.h"

namespace brazzel {

// Registers of a mouse driver call (interrupt 33h).
struct MouseRegisters {
    int16_t ax = 0, bx = 0, cx = 0, dx = 0;
};

// Mouse function 3: the position and the buttons, the only function the game calls.
inline constexpr int16_t kPositionAndButtons = 3;

inline constexpr double kSecondsPerDay = 86400.0;
inline constexpr double kFrameSeconds = 1.0 / 60.0;
inline constexpr double kPollSeconds = 0.001;

class MachineTap;

// What the game waits for, for a backend whose player may have no keyboard and no mouse (a
// touch screen): a tap on the picture can then stand for the key that goes on, a text to type
// can bring up the device's own keyboard, and a tap can aim with the crosshair's middle. The
// window and the headless run take no notice of it.
enum class Awaiting : uint8_t {
    Keys,       // keys that choose (a menu of digits): a tap means nothing
    AnyKey,     // any key goes on: a tap is ENTER
    Escape,     // only ESC goes on: a tap is ESC
    Text,       // a text typed key by key
    Pointer,    // the mouse points with the top-left corner of its picture
    Crosshair,  // the mouse aims with a crosshair whose hot spot lies off its corner
};

struct AwaitedInput {
    Awaiting what = Awaiting::Keys;
    int hotSpotX = 0, hotSpotY = 0;  // Crosshair: the hot spot from the top-left corner
    bool operator==(const AwaitedInput&) const = default;
};

class Machine {
   public:
    // `directory`: the directory the game works in.
    explicit Machine(std::filesystem::path directory);
    virtual ~Machine() = default;
    Machine(const Machine&) = delete;
    Machine& operator=(const Machine&) = delete;

    Raster& screen() { return screen_; }
    KeyBuffer& keys() { return keys_; }
    Trap& trap() { return trap_; }

    // Seconds since midnight in whole timer ticks, as the game reads the time of day.
    // A poll of the clock costs one short pause, so that wait loops advance.
    float clock();
    // A key pressed on the keyboard (or given by the script). It reaches the buffer when the
    // game next reads the keyboard, as on the original, where a pass of the round took
    // milliseconds and a key almost never arrived during the flush at its start.
    void postKey(DosKey key);
    // "" when no key waits, else one character or a zero byte and the scan code; never waits.
    // Finding nothing costs one short pause; a key pressed during it is there for the next read.
    std::string readKey();
    // Drops the keys that the buffer holds without reading the keyboard: a key pressed since
    // the last read stays for the next one.
    void discardKeys() { keys_.clear(); }
    // Reads keys until none is left: unlike discardKeys, this takes the keys that have
    // arrived since the last read too (and the scan code of an extended key half read).
    void drainKeys() {
        while (!readKey().empty()) {
        }
    }
    // Forgets every key pressed so far, those not yet read included: for a screen of its own
    // that the player has left, whose keys are not the game's.
    void forgetKeys() {
        keys_.clear();
        arriving_.clear();
        pendingScan_.reset();
    }
    // Waits for a key and returns one byte; an extended key gives a zero byte now and its
    // scan code at the next call.
    char waitKey();
    // Polls until a key arrives and returns it as readKey would.
    std::string awaitKey();

    // Waits until the tone before has played, starts this one and returns while it sounds.
    // A duration of 0 stops any tone at once; the errors go to the trap.
    void tone(int frequency, float ticks);
    // The console bell.
    void beep();

    // A display frame: present the visible page, take OS (or script) events, wait for the
    // next frame. One mouse poll is one frame.
    void frame();
    // A short pause inside a wait loop (about 1 ms), with events taken as in frame().
    void pause();
    // The program has nothing to do until input arrives.
    void awaitInput();
    // A paced delay of about `seconds`: the page is presented and events are taken meanwhile.
    void delay(double seconds);
    // Interrupt 33h. Function 3, the only one the game calls: BX buttons (bit 0 left, bit 1
    // right), CX x 0..639, DX y 0..349.
    void int33(MouseRegisters& registers);
    // Seconds since local midnight, continuous, 0 again at midnight.
    double now();
    // A fixed seed for the random generator, when the run asks for one.
    std::optional<double> fixedSeed();
    // The directory the game works in (its "current directory").
    const std::filesystem::path& directory() const { return directory_; }
    // The file service is about to look for the file `name` in that directory.
    void touchFile(std::string_view name);

    // Puts a recording or a replay of the play between the game and the backend; nullptr
    // takes it away.
    void setTap(MachineTap* tap) { tap_ = tap; }
    // The run was ended by the machine inside one of the calls above (the window closed, the
    // script ran out), not by the game itself.
    bool endedInCall() const { return busy_ > 0; }

    // What the game waits for now (see Awaiting); a screen says it for as long as it waits,
    // through AwaitingInput.
    const AwaitedInput& awaited() const { return awaited_; }
    void await(const AwaitedInput& input) {
        if (input == awaited_) return;
        awaited_ = input;
        awaitedChanged();
    }
    // Whether a pointer stands over the picture between clicks (a mouse); a touch screen has
    // none, so a pointer drawn there would stand where no finger is.
    bool pointerHovers();

   protected:
    friend class MachineTap;

    // What the backend does for each of the calls above.
    virtual void showFrame() = 0;
    virtual void shortPause() = 0;
    virtual void waitForInput() = 0;
    virtual void pacedDelay(double seconds) = 0;
    // Function 3 of the mouse driver.
    virtual void readMouse(MouseRegisters& registers) = 0;
    virtual double timeOfDay() = 0;
    virtual std::optional<double> seed() const { return std::nullopt; }
    // What pointerHovers answers.
    virtual bool hovering() const { return true; }

    // The speaker's output, which plays the tone timeline that the machine keeps. The sample
    // that it plays now, counted in samples of the timeline.
    virtual int64_t playPosition() = 0;
    // Samples ahead of the play position where a new tone may start at the earliest: what
    // the output may already have taken to play.
    virtual int64_t toneLead() const { return 0; }
    // Samples of the tone before that may still be unplayed when a tone call starts its own,
    // so that the new tone is there before the output runs dry.
    virtual int64_t toneReserve() const { return 0; }
    // Waits, paced and with events taken, until the output has played up to `sample`.
    virtual void waitUntilPlayed(int64_t sample) = 0;
    // For an output that plays a copy of the timeline: a tone has been added, the speaker
    // stops at `sample`.
    virtual void playTone(const Tone&) {}
    virtual void stopTones(int64_t /*sample*/) {}
    // The game waits for something else now (awaited()).
    virtual void awaitedChanged() {}

    const ToneTimeline& toneTimeline() const { return timeline_; }
    // Tones that have ended before `sample` are no longer needed for the timing.
    void forgetTonesBefore(int64_t sample) { timeline_.forgetBefore(sample); }

   private:
    void takeArrivedKeys();
    // Starts a tone as soon as the output can play it; the previous one has ended or is
    // about to. Zero seconds: stop the speaker.
    void startTone(int frequency, double seconds);
    void waitForTone();

    std::filesystem::path directory_;
    Trap trap_;
    Raster screen_{trap_};
    KeyBuffer keys_;
    KeyBuffer arriving_;
    std::optional<uint8_t> pendingScan_;
    ToneTimeline timeline_;
    MachineTap* tap_ = nullptr;
    // Calls in progress; an end that unwinds through one leaves it counted.
    int busy_ = 0;
    AwaitedInput awaited_;
};

// Sees every call that the game makes on the machine, with every value that reaches the
// game from outside, and may answer in the backend's place: what records a play, and what
// plays it back. Each call does what the backend does unless it is overridden.
class MachineTap {
   public:
    virtual ~MachineTap() = default;
    virtual void frame(Machine& m) { m.showFrame(); }
    virtual void pause(Machine& m) { m.shortPause(); }
    virtual void awaitInput(Machine& m) { m.waitForInput(); }
    virtual void delay(Machine& m, double seconds) { m.pacedDelay(seconds); }
    virtual void mouse(Machine& m, MouseRegisters& r) { m.readMouse(r); }
    virtual double now(Machine& m) { return m.timeOfDay(); }
    virtual std::optional<double> seed(Machine& m) { return m.seed(); }
    virtual bool hovers(Machine& m) { return m.hovering(); }
    // Keys pressed since the last read are in `arriving`; those that reach the game go into
    // `buffer`.
    virtual void takeKeys(KeyBuffer& arriving, KeyBuffer& buffer) {
        while (!arriving.empty()) buffer.push(arriving.pop());
    }
    virtual void tone(int /*frequency*/, float /*ticks*/) {}
    virtual void beep() {}
    virtual void file(Machine& /*m*/, std::string_view /*name*/) {}

   protected:
    // The backend's own calls, for a tap that does more than they do.
    static void showFrame(Machine& m) { m.showFrame(); }
    static void shortPause(Machine& m) { m.shortPause(); }
    static void waitForInput(Machine& m) { m.waitForInput(); }
    static void pacedDelay(Machine& m, double seconds) { m.pacedDelay(seconds); }
    static void readMouse(Machine& m, MouseRegisters& r) { m.readMouse(r); }
    static double timeOfDay(Machine& m) { return m.timeOfDay(); }
    static std::optional<double> backendSeed(Machine& m) { return m.seed(); }
    static bool pointerHovering(Machine& m) { return m.hovering(); }
    // The keys pressed since the game last read the keyboard.
    static KeyBuffer& arrivingKeys(Machine& m) { return m.arriving_; }
};

// What a screen waits for, said for as long as this lives; the one before is said again after.
class AwaitingInput {
   public:
    AwaitingInput(Machine& machine, AwaitedInput input)
        : machine_(machine), before_(machine.awaited()) {
        machine_.await(input);
    }
    AwaitingInput(Machine& machine, Awaiting what) : AwaitingInput(machine, AwaitedInput{what}) {}
    ~AwaitingInput() { machine_.await(before_); }
    AwaitingInput(const AwaitingInput&) = delete;
    AwaitingInput& operator=(const AwaitingInput&) = delete;

   private:
    Machine& machine_;
    AwaitedInput before_;
};

// Whole timer ticks of `seconds`, as a single-precision time of day.
float quantiseToTicks(double seconds);
// Seconds from `start` to `now` on the time-of-day clock, also when midnight lies between.
float secondsSince(float start, float now);

}  // namespace brazzel
