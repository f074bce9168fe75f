/*
 * Carries out the game's calls on the machine by passing them to the tap, if one is set, or else
 * to the backend's virtual functions. Keys travel in two stages, from the arriving buffer to the
 * game's own when the keyboard is read, and then out as characters and scan codes. Tones are
 * placed one after another on a timeline, which also tells how long to wait.
 */
#include "platform/machine.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace brazzel {

float quantiseToTicks(double seconds) {
    double ticks = std::floor(seconds / kTickSeconds);
    return static_cast<float>(ticks * kTickSeconds);
}

// Allows for one midnight: from 86399 to 1, now becomes 86401 and the result is 2.
float secondsSince(float start, float now) {
    if (now < start) now += static_cast<float>(kSecondsPerDay);
    return now - start;
}

Machine::Machine(std::filesystem::path directory) : directory_(std::move(directory)) {}

float Machine::clock() {
    // Read before the pause, so the value is the time at the call.
    float value = quantiseToTicks(now());
    pause();
    return value;
}

void Machine::postKey(DosKey key) {
    arriving_.push(key);
}

void Machine::takeArrivedKeys() {
    if (tap_) {
        tap_->takeKeys(arriving_, keys_);
        return;
    }
    while (!arriving_.empty()) keys_.push(arriving_.pop());
}

void Machine::frame() {
    // A plain counter without a guard: an exception thrown inside skips the decrement, and that is
    // how endedInCall() can tell afterwards.
    ++busy_;
    tap_ ? tap_->frame(*this) : showFrame();
    --busy_;
}

void Machine::pause() {
    ++busy_;
    tap_ ? tap_->pause(*this) : shortPause();
    --busy_;
}

void Machine::awaitInput() {
    ++busy_;
    tap_ ? tap_->awaitInput(*this) : waitForInput();
    --busy_;
}

void Machine::delay(double seconds) {
    ++busy_;
    tap_ ? tap_->delay(*this, seconds) : pacedDelay(seconds);
    --busy_;
}

void Machine::int33(MouseRegisters& registers) {
    // Other functions leave the registers as they are and never reach the tap.
    if (registers.ax != kPositionAndButtons) return;
    tap_ ? tap_->mouse(*this, registers) : readMouse(registers);
}

double Machine::now() {
    return tap_ ? tap_->now(*this) : timeOfDay();
}

std::optional<double> Machine::fixedSeed() {
    return tap_ ? tap_->seed(*this) : seed();
}

bool Machine::pointerHovers() {
    return tap_ ? tap_->hovers(*this) : hovering();
}

void Machine::touchFile(std::string_view name) {
    if (tap_) tap_->file(*this, name);
}

std::string Machine::readKey() {
    // The second half of a key that waitKey has begun goes out before any new key.
    if (pendingScan_) {
        char scan = static_cast<char>(*pendingScan_);
        pendingScan_.reset();
        return std::string(1, scan);
    }
    takeArrivedKeys();
    if (keys_.empty()) {
        pause();
        return "";
    }
    return keys_.pop().text();
}

char Machine::waitKey() {
    if (pendingScan_) {
        char scan = static_cast<char>(*pendingScan_);
        pendingScan_.reset();
        return scan;
    }
    takeArrivedKeys();
    while (keys_.empty()) {
        awaitInput();
        takeArrivedKeys();
    }
    DosKey key = keys_.pop();
    // F1 gives 0 now and 59 at the next call.
    if (key.ch == 0) pendingScan_ = key.scan;
    return static_cast<char>(key.ch);
}

std::string Machine::awaitKey() {
    for (;;) {
        takeArrivedKeys();
        // Looking first keeps readKey off its empty path, which would cost a pause.
        if (pendingScan_ || !keys_.empty()) return readKey();
        awaitInput();
    }
}

void Machine::tone(int frequency, float ticks) {
    for (std::string error; !(error = toneError(frequency, ticks)).empty();)
        trap_.raise("Illegal function call: " + error);
    if (tap_) tap_->tone(frequency, ticks);
    // Zero skips the wait below, so a sounding tone is cut off.
    if (ticks == 0) {
        startTone(0, 0);
        return;
    }
    waitForTone();
    startTone(frequency, ticks * kTickSeconds);
}

void Machine::beep() {
    // The PC's bell: 800 Hz for a quarter of a second, played to its end.
    if (tap_) tap_->beep();
    waitForTone();
    startTone(800, 0.25);
    waitForTone();
}

void Machine::startTone(int frequency, double seconds) {
    const int64_t position = playPosition();
    if (seconds <= 0) {
        timeline_.stopAt(position);
        stopTones(position);
        return;
    }
    // With the timeline ending at 1000, position 900 and lead 50, the tone starts at 1000; at
    // position 980 it starts at 1030, after a short gap.
    const Tone tone{std::max(timeline_.end(), position + toneLead()),
                    static_cast<int64_t>(std::llround(seconds * kSampleRate)), frequency};
    // A duration that rounds to no samples adds nothing.
    if (tone.length <= 0) return;
    timeline_.add(tone);
    playTone(tone);
}

void Machine::waitForTone() {
    ++busy_;
    // With an end of 1000 and a reserve of 100 this returns at 900; the next tone still starts no
    // earlier than 1000.
    waitUntilPlayed(timeline_.end() - toneReserve());
    --busy_;
}

}  // namespace brazzel
