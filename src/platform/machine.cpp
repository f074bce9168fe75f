#include "platform/machine.h"

#include <cmath>

namespace brazzel {

float quantiseToTicks(double seconds) {
    double ticks = std::floor(seconds / kTickSeconds);
    return static_cast<float>(ticks * kTickSeconds);
}

Machine::Machine() = default;

float Machine::clock() {
    float value = quantiseToTicks(now());
    pause();
    return value;
}

std::string Machine::readKey() {
    if (pendingScan_) {
        char scan = static_cast<char>(*pendingScan_);
        pendingScan_.reset();
        return std::string(1, scan);
    }
    if (keys_.empty()) {
        pause();
        if (keys_.empty()) return "";
    }
    return keys_.pop().text();
}

char Machine::waitKey() {
    if (pendingScan_) {
        char scan = static_cast<char>(*pendingScan_);
        pendingScan_.reset();
        return scan;
    }
    while (keys_.empty()) awaitInput();
    DosKey key = keys_.pop();
    if (key.ch == 0) pendingScan_ = key.scan;
    return static_cast<char>(key.ch);
}

std::string Machine::awaitKey() {
    for (;;) {
        if (pendingScan_ || !keys_.empty()) return readKey();
        awaitInput();
    }
}

void Machine::tone(int frequency, float ticks) {
    for (std::string error; !(error = toneError(frequency, ticks)).empty();)
        trap_.raise("Illegal function call: " + error);
    if (ticks == 0) {
        startTone(0, 0);
        return;
    }
    waitForTone();
    startTone(frequency, ticks * kTickSeconds);
}

void Machine::beep() {
    // The PC's bell: 800 Hz for a quarter of a second, played to its end.
    waitForTone();
    startTone(800, 0.25);
    waitForTone();
}

}  // namespace brazzel
