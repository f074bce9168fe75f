#pragma once
// The tones on their way from the game thread to the audio thread: a ring of fixed size that
// one thread fills and one thread reads, so that neither waits for a lock and the audio thread
// neither allocates nor copies.
#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <span>

#include "platform/speaker.h"

namespace brazzel {

class ToneRing {
   public:
    static constexpr size_t kCapacity = 1024;

    // Game thread. Appends a tone that starts no earlier than the end of the one before and
    // no earlier than the last stop; false while the ring is full.
    bool push(const Tone& tone);
    // Game thread. The speaker stops at `sample`: the tone sounding there ends, later ones are
    // dropped. False while the ring is full.
    bool stopAt(int64_t sample);

    // Audio thread. The tones that have not ended before `first`, in order and without
    // overlap; the span stays valid until the next call.
    std::span<const Tone> take(int64_t first);

   private:
    static constexpr int kStopMark = -1;  // in the frequency of an entry that stops the speaker

    Tone& at(uint64_t index) { return slots_[index % kCapacity]; }
    void put(uint64_t index, const Tone& entry);

    // Entry i stands twice, at i % kCapacity and kCapacity further on, so that the entries
    // from any first one on lie side by side.
    std::array<Tone, 2 * kCapacity> slots_{};
    std::atomic<uint64_t> head_{0};  // entries written; only the game thread moves it
    std::atomic<uint64_t> tail_{0};  // entries done with; only the audio thread moves it
    uint64_t scanned_ = 0;           // audio thread: stops before here have been applied
};

}  // namespace brazzel
