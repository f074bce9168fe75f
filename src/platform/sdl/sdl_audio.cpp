/*
 * Connects a speaker to the default audio device, whose callback pulls samples from it; the
 * speaker must outlive this object.
 */
#include "platform/sdl/sdl_audio.h"

#include <SDL.h>

#include <span>

namespace brazzel {

SdlAudio::SdlAudio(RealTimeSpeaker& speaker) {
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return;  // a silent speaker, same timing
    started_ = true;
    SDL_AudioSpec want{};
    want.freq = kSampleRate;
    want.format = AUDIO_S16SYS;
    want.channels = 1;
    want.samples = kAudioBufferSamples;
    want.callback = &SdlAudio::render;
    want.userdata = &speaker;
    SDL_AudioSpec have{};
    // Allowing no changes makes SDL convert where needed, so render() can count on 16-bit mono.
    device_ = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
    if (device_) SDL_PauseAudioDevice(device_, 0);
}

SdlAudio::~SdlAudio() {
    // Closing ends the callbacks, so it comes before the subsystem goes.
    if (device_) SDL_CloseAudioDevice(device_);
    if (started_) SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

void SdlAudio::render(void* speaker, uint8_t* stream, int bytes) {
    static_cast<RealTimeSpeaker*>(speaker)->render(std::span<int16_t>(
        reinterpret_cast<int16_t*>(stream), static_cast<size_t>(bytes) / sizeof(int16_t)));
}

}  // namespace brazzel
