#pragma once
// What the backends that run in real time (the window and the browser) keep alike: the game's
// clock and its 1/60-s frame slots, the pauses that a frame wait leaves free, the play position
// of an audio output that may stop asking for samples, and the buttons pressed since the last
// read of the mouse. Each reads the time from a TimeSource, which a test replaces.
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <mutex>
#include <span>

#include "platform/machine.h"
#include "platform/speaker.h"
#include "platform/tonering.h"

namespace brazzel {

using SteadyClock = std::chrono::steady_clock;
using RealTime = SteadyClock::time_point;
using Seconds = std::chrono::duration<double>;

// The pauses right after a frame wait that return at once: as many as a pass of the round
// makes at the most (four polls of the keyboard and the clock, and one for each of a remark, a
// hit and two moves of the target).
inline constexpr int kFreePauses = 8;
// How long an audio output may ask for no samples before it counts as stopped.
inline constexpr double kAudioStallSeconds = 0.5;

// Seconds since local midnight by the system's clock and time zone.
double localTimeOfDay();

// Where the real-time parts read the time.
class TimeSource {
   public:
    virtual ~TimeSource() = default;
    virtual RealTime now() const = 0;
};
// The system's steady clock.
const TimeSource& steadyTime();

// `t` and `seconds` later, to the nearest step of the steady clock.
inline RealTime later(RealTime t, double seconds) {
    return t + std::chrono::round<SteadyClock::duration>(Seconds(seconds));
}

// The game's clock: the local time of day at the start, carried on by the time source; and
// the 1/60-s slots of the source from the start on, the display frames of the real clock.
class RealTimeClock {
   public:
    explicit RealTimeClock(const TimeSource& source = steadyTime(),
                           double startOfDay = localTimeOfDay());
    RealTime now() const { return source_.now(); }
    RealTime start() const { return start_; }
    // Seconds since local midnight, continuous, 0 again at midnight.
    double timeOfDay() const;
    int64_t frameSlot(RealTime t) const;
    // The first step of the steady clock in `slot`.
    RealTime slotStart(int64_t slot) const;

   private:
    const TimeSource& source_;
    const RealTime start_;
    const double startOfDay_;
};

// The pauses of the pass that follows a frame wait: the wait has paced the pass and has just
// taken the events, so its key and clock polls need neither wait nor look for events again, and
// a round wakes the program once a frame. A loop that goes on polling for longer than a frame,
// or more often than a pass does, is a wait loop, and its pauses wait again.
class PauseBudget {
   public:
    explicit PauseBudget(const TimeSource& source = steadyTime()) : source_(source) {}
    // A frame wait has ended now.
    void frameWaited();
    // Whether this pause returns at once; it counts against the budget if so.
    bool takeFree();

   private:
    const TimeSource& source_;
    RealTime waited_{};
    int left_ = 0;
};

// The play position of an audio output that takes the tone timeline block by block, and the
// clock that stands in for it while it takes nothing (no device, one that has stopped, a page
// whose sound has not started yet). An output that has asked for nothing for
// kAudioStallSeconds counts as stopped since its last block: the position goes on from there
// with the clock, as if the output had played on, so that the game's tone waits keep the time;
// when it asks again, it takes up where the clock has got to, so that what it plays comes in
// step with the game. The output may ask from a thread of its own.
class AudioOutputClock {
   public:
    explicit AudioOutputClock(const TimeSource& source = steadyTime());
    // The game: the sample that plays now.
    int64_t position() const;
    // The game: whether the output has asked for samples lately.
    bool live() const;
    // The output: the first sample of the block that it renders now.
    int64_t blockStart() const;
    // The output: it has rendered up to `next`, the first sample of its next block.
    void blockRendered(int64_t next);

   private:
    bool stalled(RealTime now) const;
    int64_t positionAt(RealTime now) const;

    const TimeSource& source_;
    mutable std::mutex mutex_;
    bool asked_ = false;  // the output has asked for a block at all
    int64_t played_ = 0;  // the first sample not yet rendered
    RealTime lastBlock_;  // when the output last rendered (before its first block: the start)
};

// The speaker of a real-time backend: the tone timeline on its way to the audio output, which
// renders it as square waves, and the output's play position.
class RealTimeSpeaker {
   public:
    explicit RealTimeSpeaker(const TimeSource& source = steadyTime()) : output_(source) {}
    int64_t position() const { return output_.position(); }
    // The game: hands the output a tone, or a stop at `sample`. While the ring is full and the
    // output takes samples, `wait` gives it time to make room; an output that has stopped
    // misses what does not fit.
    void play(const Tone& tone, const std::function<void()>& wait);
    void stop(int64_t sample, const std::function<void()>& wait);
    // The output: renders its next block.
    void render(std::span<int16_t> out);

   private:
    ToneRing ring_;
    SquareSynth synth_;
    AudioOutputClock output_;
};

// The mouse buttons as a read of mouse function 3 sees them: those down now and those pressed
// since the last read, so that a click shorter than a frame is seen, and by one read only.
class ButtonLatch {
   public:
    void press(int buttons) { pressed_ |= buttons; }
    int read(int held) {
        const int buttons = held | pressed_;
        pressed_ = 0;
        return buttons;
    }

   private:
    int pressed_ = 0;
};

// What the window's machine and the browser's share: the clock, the pauses after a frame wait,
// the speaker and the buttons pressed since the last read. Every wait goes by the backend's own
// step: a short sleep with the events taken, or the browser's turn.
class RealTimeMachine : public Machine {
   protected:
    // Every part reads the time from `source`, which must outlive the machine.
    explicit RealTimeMachine(std::filesystem::path directory,
                             const TimeSource& source = steadyTime());

    // The step of every wait.
    virtual void waitStep() = 0;
    // A pause that returns at once, right after a frame wait.
    virtual void freePause() {}

    void shortPause() override;
    void waitForInput() override { waitStep(); }
    double timeOfDay() override { return clock_.timeOfDay(); }
    int64_t playPosition() override { return speaker_.position(); }
    void waitUntilPlayed(int64_t sample) override;
    void playTone(const Tone& tone) override;
    void stopTones(int64_t sample) override;

    const RealTimeClock& clock() const { return clock_; }
    PauseBudget& pauses() { return pauses_; }
    RealTimeSpeaker& speaker() { return speaker_; }
    ButtonLatch& buttons() { return buttons_; }

   private:
    const RealTimeClock clock_;
    PauseBudget pauses_;
    RealTimeSpeaker speaker_;
    ButtonLatch buttons_;
};

}  // namespace brazzel
