#pragma once
// The PC speaker as a timeline of square-wave tones in samples of the audio output, and the
// band-limited synthesis that both backends render it with.
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace brazzel {

inline constexpr int kSampleRate = 44100;
// One clock tick of the PC timer, the unit of tone durations: 65536 / 1193182 s.
inline constexpr double kTickSeconds = 65536.0 / 1193182.0;

struct Tone {
    int64_t start = 0;   // first sample
    int64_t length = 0;  // samples
    int frequency = 0;   // Hz; 0 is silence
    int64_t end() const { return start + length; }
};

// What a tone call may not ask for: 1 to 36 Hz, a negative duration, 65536 ticks or more,
// a frequency outside 0..32767. Empty when the call is fine.
std::string toneError(int frequency, double ticks);

// The tones in the order they play, as the machine schedules them.
class ToneTimeline {
   public:
    // Appends a tone; tones never overlap: it starts no earlier than the end of the last.
    void add(Tone tone);
    // Ends every tone at `sample` (a duration of 0 stops the speaker at once).
    void stopAt(int64_t sample);
    int64_t end() const;  // end of the last tone, 0 when there is none
    const std::vector<Tone>& tones() const { return tones_; }
    // Drops tones that ended before `sample` (the output has played them).
    void forgetBefore(int64_t sample);

   private:
    std::vector<Tone> tones_;
};

// Renders the timeline as band-limited square waves: only odd harmonics below the output's
// Nyquist frequency are made, so a 30000 Hz tone comes out as near silence rather than a
// whistle. Rendering is sequential; the phase runs on across tones so they join without clicks.
class SquareSynth {
   public:
    SquareSynth();
    // Fills `out` with the samples from `first` on.
    void render(const ToneTimeline& timeline, int64_t first, std::span<int16_t> out);
    // `tones` in order and without overlap.
    void render(std::span<const Tone> tones, int64_t first, std::span<int16_t> out);

   private:
    void renderTone(int frequency, std::span<int16_t> out);

    double phase_ = 0;  // in cycles
    // (*tables_)[h]: one cycle made of the first h odd harmonics; built once, shared by all.
    const std::vector<std::vector<float>>* tables_;
};

// 44.1 kHz mono 16-bit PCM.
std::string wavFile(std::span<const int16_t> samples);

}  // namespace brazzel
