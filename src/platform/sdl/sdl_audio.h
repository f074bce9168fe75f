#pragma once
// The speaker through SDL's audio device, which asks for a block of samples at a time from a
// thread of its own. Without a device the speaker's play position follows the clock, so that
// the game keeps the same time in silence.
#include <cstdint>

#include "platform/realtime.h"

namespace brazzel {

// Samples of a block: 11.6 ms, about 0.7 of a frame, so that a shot is heard with its click.
inline constexpr int kAudioBufferSamples = 512;

class SdlAudio {
   public:
    // Opens the default device where there is one, playing `speaker`.
    explicit SdlAudio(RealTimeSpeaker& speaker);
    ~SdlAudio();
    SdlAudio(const SdlAudio&) = delete;
    SdlAudio& operator=(const SdlAudio&) = delete;

   private:
    static void render(void* speaker, uint8_t* stream, int bytes);

    bool started_ = false;
    uint32_t device_ = 0;
};

}  // namespace brazzel
