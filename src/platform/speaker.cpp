#include "platform/speaker.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "platform/bytes.h"

namespace brazzel {

namespace {

// Harmonics are made up to here, a margin below the output's Nyquist frequency of 22050 Hz
// so that the interpolated tables leave nothing that folds back into the audible range.
constexpr double kTopFrequency = 20000.0;
// The lowest tone the tables are built for; lower ones get the same (slightly duller) table.
constexpr double kLowestFrequency = 20.0;
constexpr int kTableSize = 4096;  // samples per cycle; one more is stored for interpolation
// The square's level, 30 % of full scale: loud enough beside other programs, and the
// overshoot at its edges (9 %) and a lone sine's peak (4 / pi of the level) stay far from
// clipping.
constexpr double kAmplitude = 0.3 * 32767.0;

// The number of odd harmonics (1, 3, 5, ...) of `frequency` that lie at or below the top.
int harmonicsFor(double frequency) {
    if (frequency <= 0) return 0;
    return static_cast<int>((kTopFrequency / frequency + 1.0) / 2.0);
}

const int kMaxHarmonics = harmonicsFor(kLowestFrequency);

// tables[h] holds (4 / pi) * sum of sin((2k - 1) x) / (2k - 1) for k = 1..h over one cycle:
// a unit square wave with its first h odd harmonics. Each table is the one before plus one
// harmonic, and each harmonic is read from one sine cycle at the index (n * j) mod size.
std::vector<std::vector<float>> buildTables() {
    std::vector<double> sine(kTableSize);
    for (int j = 0; j < kTableSize; ++j)
        sine[j] = std::sin(2.0 * std::numbers::pi * j / kTableSize);

    std::vector<std::vector<float>> tables(kMaxHarmonics + 1);
    std::vector<double> sum(kTableSize, 0.0);
    tables[0].assign(kTableSize + 1, 0.0f);
    for (int h = 1; h <= kMaxHarmonics; ++h) {
        const int n = 2 * h - 1;
        for (int j = 0; j < kTableSize; ++j)
            sum[j] += sine[(static_cast<int64_t>(n) * j) % kTableSize] / n;
        std::vector<float>& table = tables[h];
        table.resize(kTableSize + 1);
        for (int j = 0; j < kTableSize; ++j)
            table[j] = static_cast<float>(sum[j] * 4.0 / std::numbers::pi);
        table[kTableSize] = table[0];
    }
    return tables;
}

const std::vector<std::vector<float>>& squareTables() {
    static const std::vector<std::vector<float>> tables = buildTables();
    return tables;
}

int16_t toSample(double value) {
    return static_cast<int16_t>(std::clamp(std::lrint(value), -32768L, 32767L));
}

}  // namespace

std::string toneError(int frequency, double ticks) {
    if (frequency < 0 || frequency > 32767) return "frequency outside 0 to 32767 Hz";
    if (frequency >= 1 && frequency <= 36) return "frequency of 1 to 36 Hz";
    if (std::isnan(ticks) || ticks < 0) return "negative duration";
    if (ticks >= 65536) return "duration of 65536 ticks or more";
    return "";
}

void ToneTimeline::add(Tone tone) {
    if (!tones_.empty()) tone.start = std::max(tone.start, tones_.back().end());
    if (tone.length <= 0) return;
    tones_.push_back(tone);
}

void ToneTimeline::stopAt(int64_t sample) {
    std::erase_if(tones_, [sample](const Tone& t) { return t.start >= sample; });
    if (!tones_.empty() && tones_.back().end() > sample)
        tones_.back().length = sample - tones_.back().start;
}

int64_t ToneTimeline::end() const {
    return tones_.empty() ? 0 : tones_.back().end();
}

void ToneTimeline::forgetBefore(int64_t sample) {
    std::erase_if(tones_, [sample](const Tone& t) { return t.end() <= sample; });
}

SquareSynth::SquareSynth() : tables_(&squareTables()) {}

void SquareSynth::render(const ToneTimeline& timeline, int64_t first, std::span<int16_t> out) {
    render(timeline.tones(), first, out);
}

void SquareSynth::render(std::span<const Tone> tones, int64_t first, std::span<int16_t> out) {
    // Tones are sorted and do not overlap: skip those that end before `first`.
    auto tone = std::partition_point(tones.begin(), tones.end(),
                                     [first](const Tone& t) { return t.end() <= first; });
    const int64_t count = static_cast<int64_t>(out.size());
    int64_t i = 0;
    while (i < count) {
        const int64_t sample = first + i;
        if (tone != tones.end() && tone->end() <= sample) {
            ++tone;
            continue;
        }
        if (tone == tones.end() || tone->start > sample) {
            int64_t until = tone == tones.end() ? count : std::min(count, tone->start - first);
            std::fill(out.begin() + i, out.begin() + until, int16_t{0});
            // After silence a tone begins at the zero crossing of its cycle.
            phase_ = 0;
            i = until;
            continue;
        }
        int64_t until = std::min(count, tone->end() - first);
        renderTone(tone->frequency, out.subspan(static_cast<size_t>(i), until - i));
        i = until;
    }
}

void SquareSynth::renderTone(int frequency, std::span<int16_t> out) {
    const int harmonics = std::min(harmonicsFor(frequency), kMaxHarmonics);
    if (harmonics == 0) {
        // 0 Hz, or a tone so high that nothing of it is below the top: silence. The phase
        // starts again like after any silence.
        std::fill(out.begin(), out.end(), int16_t{0});
        phase_ = 0;
        return;
    }
    const float* table = (*tables_)[harmonics].data();
    const double step = static_cast<double>(frequency) / kSampleRate;
    double phase = phase_;
    for (int16_t& sample : out) {
        const double position = phase * kTableSize;
        const int index = static_cast<int>(position);
        const double fraction = position - index;
        const double value = table[index] + fraction * (table[index + 1] - table[index]);
        sample = toSample(value * kAmplitude);
        phase += step;
        if (phase >= 1.0) phase -= 1.0;
    }
    phase_ = phase;
}

std::string wavFile(std::span<const int16_t> samples) {
    constexpr int kChannels = 1;
    constexpr int kBytesPerSample = 2;
    const uint32_t dataBytes = static_cast<uint32_t>(samples.size() * kBytesPerSample);

    std::string file;
    file.reserve(44 + dataBytes);
    auto text = [&file](const char* four) { file.append(four, 4); };
    auto u16 = [&file](uint32_t v) { appendLE(file, v, 2); };
    auto u32 = [&file](uint32_t v) { appendLE(file, v, 4); };

    text("RIFF");
    u32(36 + dataBytes);
    text("WAVE");
    text("fmt ");
    u32(16);  // size of the PCM format chunk
    u16(1);   // PCM
    u16(kChannels);
    u32(kSampleRate);
    u32(kSampleRate * kChannels * kBytesPerSample);  // bytes per second
    u16(kChannels * kBytesPerSample);                // bytes per frame
    u16(8 * kBytesPerSample);                        // bits per sample
    text("data");
    u32(dataBytes);
    for (int16_t s : samples) u16(static_cast<uint16_t>(s));
    return file;
}

}  // namespace brazzel
