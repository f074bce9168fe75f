/*
 * Ties the game's time to a steady clock and to the audio output's progress. The output calls
 * render, which moves the play position forward block by block; the game reads that position to
 * time its tones and falls back on the clock when the blocks stop coming. Tones and stops pass
 * through a ring, and a full ring makes the game wait only while the output is live. The position
 * state is behind a mutex, as the output may run on its own thread.
 */
#include "platform/realtime.h"

#include <algorithm>
#include <cmath>
#include <ctime>
#include <utility>

namespace brazzel {

double localTimeOfDay() {
    const auto wall = std::chrono::system_clock::now();
    const std::time_t whole = std::chrono::system_clock::to_time_t(wall);
    std::tm local{};
    localtime_r(&whole, &local);
    double fraction =
        std::chrono::duration<double>(wall - std::chrono::system_clock::from_time_t(whole)).count();
    // Keeps the fraction within the second even if to_time_t rounded up, which would make the
    // difference negative.
    fraction = std::clamp(fraction, 0.0, 0.999999);
    return local.tm_hour * 3600.0 + local.tm_min * 60.0 + local.tm_sec + fraction;
}

namespace {

class Steady : public TimeSource {
   public:
    RealTime now() const override { return SteadyClock::now(); }
};

}  // namespace

const TimeSource& steadyTime() {
    static const Steady steady;
    return steady;
}

// ---- the clock ---------------------------------------------------------------------------

RealTimeClock::RealTimeClock(const TimeSource& source, double startOfDay)
    : source_(source), start_(source.now()), startOfDay_(startOfDay) {}

double RealTimeClock::timeOfDay() const {
    // Wraps at midnight: a start at 86390 s plus 20 s elapsed gives 10.
    return std::fmod(startOfDay_ + Seconds(now() - start_).count(), kSecondsPerDay);
}

int64_t RealTimeClock::frameSlot(RealTime t) const {
    return static_cast<int64_t>(std::floor(Seconds(t - start_).count() / kFrameSeconds));
}

RealTime RealTimeClock::slotStart(int64_t slot) const {
    // Rounded up, because a step just before the boundary would still fall in the previous slot
    // for frameSlot.
    return start_ + std::chrono::ceil<SteadyClock::duration>(
                        Seconds(static_cast<double>(slot) * kFrameSeconds));
}

// ---- the pauses after a frame --------------------------------------------------------------

void PauseBudget::frameWaited() {
    waited_ = source_.now();
    left_ = kFreePauses;
}

bool PauseBudget::takeFree() {
    // Either limit ends the free pauses: the count used up, or a frame's length gone since the
    // wait.
    if (left_ <= 0 || Seconds(source_.now() - waited_).count() >= kFrameSeconds) return false;
    --left_;
    return true;
}

// ---- the audio output --------------------------------------------------------------------

AudioOutputClock::AudioOutputClock(const TimeSource& source)
    : source_(source), lastBlock_(source.now()) {}

bool AudioOutputClock::stalled(RealTime now) const {
    // Before the first block the output counts as stopped, so the position runs with the clock
    // from construction on.
    return !asked_ || Seconds(now - lastBlock_).count() > kAudioStallSeconds;
}

// The caller must hold mutex_. While blocks arrive, the position stands at the end of the last
// one; once stalled, the whole gap since that block is added.
int64_t AudioOutputClock::positionAt(RealTime now) const {
    if (!stalled(now)) return played_;
    return played_ + static_cast<int64_t>(Seconds(now - lastBlock_).count() * kSampleRate);
}

int64_t AudioOutputClock::position() const {
    const std::lock_guard<std::mutex> lock(mutex_);
    return positionAt(source_.now());
}

bool AudioOutputClock::live() const {
    const std::lock_guard<std::mutex> lock(mutex_);
    return !stalled(source_.now());
}

int64_t AudioOutputClock::blockStart() const {
    const std::lock_guard<std::mutex> lock(mutex_);
    return positionAt(source_.now());
}

void AudioOutputClock::blockRendered(int64_t next) {
    const std::lock_guard<std::mutex> lock(mutex_);
    asked_ = true;
    played_ = next;
    lastBlock_ = source_.now();
}

// ---- the speaker -------------------------------------------------------------------------

void RealTimeSpeaker::play(const Tone& tone, const std::function<void()>& wait) {
    while (!ring_.push(tone) && output_.live()) wait();
}

void RealTimeSpeaker::stop(int64_t sample, const std::function<void()>& wait) {
    while (!ring_.stopAt(sample) && output_.live()) wait();
}

void RealTimeSpeaker::render(std::span<int16_t> out) {
    // Read before blockRendered, which resets the block time and with it the clock's share of the
    // position.
    const int64_t first = output_.blockStart();
    synth_.render(ring_.take(first), first, out);
    output_.blockRendered(first + static_cast<int64_t>(out.size()));
}

// ---- the machine -------------------------------------------------------------------------

RealTimeMachine::RealTimeMachine(std::filesystem::path directory, const TimeSource& source)
    : Machine(std::move(directory)), clock_(source), pauses_(source), speaker_(source) {}

void RealTimeMachine::shortPause() {
    if (pauses_.takeFree())
        freePause();
    else
        waitStep();
}

// Ends even without a working output, since the position then follows the clock.
void RealTimeMachine::waitUntilPlayed(int64_t sample) {
    while (speaker_.position() < sample) waitStep();
}

void RealTimeMachine::playTone(const Tone& tone) {
    forgetTonesBefore(speaker_.position());
    speaker_.play(tone, [this] { waitStep(); });
}

void RealTimeMachine::stopTones(int64_t sample) {
    speaker_.stop(sample, [this] { waitStep(); });
}

}  // namespace brazzel
