#include "platform/tonering.h"

#include <algorithm>

namespace brazzel {

void ToneRing::put(uint64_t index, const Tone& entry) {
    slots_[index % kCapacity] = entry;
    slots_[index % kCapacity + kCapacity] = entry;
}

bool ToneRing::push(const Tone& entry) {
    const uint64_t head = head_.load(std::memory_order_relaxed);
    if (head - tail_.load(std::memory_order_acquire) >= kCapacity) return false;
    put(head, entry);
    head_.store(head + 1, std::memory_order_release);
    return true;
}

bool ToneRing::stopAt(int64_t sample) {
    return push({sample, 0, kStopMark});
}

std::span<const Tone> ToneRing::take(int64_t first) {
    const uint64_t head = head_.load(std::memory_order_acquire);
    uint64_t tail = tail_.load(std::memory_order_relaxed);
    // The entries from the tail on belong to this thread until it lets go of them, so a stop
    // is applied in place: what sounds at its sample ends there, what comes later becomes an
    // empty tone at the stop, and the ends stay in order.
    for (; scanned_ < head; ++scanned_) {
        if (at(scanned_).frequency != kStopMark) continue;
        const int64_t stop = at(scanned_).start;
        for (uint64_t i = tail; i < scanned_; ++i) {
            Tone tone = at(i);
            if (tone.start >= stop)
                tone = {stop, 0, 0};
            else
                tone.length = std::min(tone.end(), stop) - tone.start;
            put(i, tone);
        }
        put(scanned_, {stop, 0, 0});
    }
    while (tail < head && at(tail).end() <= first) ++tail;
    tail_.store(tail, std::memory_order_release);
    return {&slots_[tail % kCapacity], static_cast<size_t>(head - tail)};
}

}  // namespace brazzel
