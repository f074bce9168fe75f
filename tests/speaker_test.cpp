#include "platform/speaker.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <cstring>
#include <numbers>
#include <string>
#include <vector>

#include "platform/bytes.h"

namespace brazzel {
namespace {

constexpr double kFullScale = 32767.0;

TEST(ToneError, RefusesWhatTheSpeakerCannotPlay) {
    struct Case {
        int frequency;
        double ticks;
        bool fine;
    } cases[] = {
        {0, 1, true},        {37, 1, true},         {36, 1, false},      {1, 1, false},
        {32767, 1, true},    {32768, 1, false},     {-1, 1, false},      {440, 0, true},
        {440, -0.01, false}, {440, 65535.99, true}, {440, 65536, false}, {0, 70000, false},
        {440, NAN, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.frequency) + " Hz, " + std::to_string(c.ticks) + " ticks");
        EXPECT_EQ(toneError(c.frequency, c.ticks).empty(), c.fine)
            << toneError(c.frequency, c.ticks);
    }
}

TEST(ToneTimeline, KeepsTonesInOrderWithoutOverlap) {
    ToneTimeline t;
    t.add({0, 100, 440});
    t.add({50, 100, 880});  // asked to start inside the first: it follows it
    t.add({300, 10, 500});
    std::vector<Tone> tones = t.tones();
    ASSERT_EQ(tones.size(), 3u);
    EXPECT_EQ(tones[1].start, 100);
    EXPECT_EQ(tones[2].start, 300);
    EXPECT_EQ(t.end(), 310);
}

TEST(ToneTimeline, StopCutsTheSoundingToneAndDropsLaterOnes) {
    ToneTimeline t;
    t.add({0, 100, 440});
    t.add({100, 100, 880});
    t.add({200, 100, 660});
    t.stopAt(150);
    std::vector<Tone> tones = t.tones();
    ASSERT_EQ(tones.size(), 2u);
    EXPECT_EQ(tones[1].end(), 150);
    EXPECT_EQ(t.end(), 150);
    t.add({0, 10, 440});  // a new tone after the stop starts there
    EXPECT_EQ(t.tones().back().start, 150);
}

TEST(ToneTimeline, ForgetsOnlyTonesThatHaveEnded) {
    ToneTimeline t;
    t.add({0, 100, 440});
    t.add({100, 100, 880});
    t.forgetBefore(150);
    ASSERT_EQ(t.tones().size(), 1u);
    EXPECT_EQ(t.tones()[0].frequency, 880);
    EXPECT_EQ(t.end(), 200);
    t.forgetBefore(200);
    EXPECT_TRUE(t.tones().empty());
    EXPECT_EQ(t.end(), 0);
}

// One second of each tone in order, so every whole frequency has a whole number of cycles.
std::vector<int16_t> render(const std::vector<Tone>& tones, int64_t samples) {
    std::vector<int16_t> out(static_cast<size_t>(samples));
    SquareSynth synth;
    synth.render(tones, 0, out);
    return out;
}

std::vector<int16_t> oneSecondOf(int frequency) {
    return render({{0, kSampleRate, frequency}}, kSampleRate);
}

// Amplitude of the sinusoid at `frequency` in the samples (a single DFT bin).
double amplitudeAt(const std::vector<int16_t>& x, double frequency) {
    std::complex<double> sum;
    const double w = 2 * std::numbers::pi * frequency / kSampleRate;
    for (size_t n = 0; n < x.size(); ++n) sum += double(x[n]) * std::polar(1.0, -w * double(n));
    return 2 * std::abs(sum) / double(x.size());
}

double rms(const std::vector<int16_t>& x, size_t from = 0, size_t to = SIZE_MAX) {
    to = std::min(to, x.size());
    double sum = 0;
    for (size_t i = from; i < to; ++i) sum += double(x[i]) * x[i];
    return std::sqrt(sum / double(to - from));
}

TEST(SquareSynth, MakesOddHarmonicsBelowTheTopAndNoAliases) {
    struct Partial {
        double frequency, relative;  // amplitude relative to the fundamental's
    };
    struct Case {
        int frequency;
        std::vector<Partial> partials;
    } cases[] = {
        // A square: odd harmonics at 1/n, none even. The 25th harmonic of 1000 Hz would fold
        // back to 19100 Hz, the 21st lies beyond the top.
        {1000, {{1000, 1}, {2000, 0}, {3000, 1.0 / 3}, {19000, 1.0 / 19}, {19100, 0}, {21000, 0}}},
        {440, {{440, 1}, {880, 0}, {1320, 1.0 / 3}, {2200, 1.0 / 5}}},
        // Only the fundamental is below the top: its 30 and 50 kHz harmonics would fold back
        // to 14100 and 5900 Hz.
        {10000, {{10000, 1}, {14100, 0}, {5900, 0}, {20000, 0}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.frequency) + " Hz");
        std::vector<int16_t> x = oneSecondOf(c.frequency);
        const double fundamental = amplitudeAt(x, c.frequency);
        // A square at 30 % of full scale has its fundamental at 4 / pi of that.
        EXPECT_NEAR(fundamental / kFullScale, 0.3 * 4 / std::numbers::pi, 0.02);
        for (const Partial& p : c.partials) {
            SCOPED_TRACE(std::to_string(p.frequency) + " Hz partial");
            EXPECT_NEAR(amplitudeAt(x, p.frequency) / fundamental, p.relative,
                        std::max(0.003, p.relative * 0.05));
        }
    }
}

TEST(SquareSynth, ATenKilohertzToneIsAPureSine) {
    std::vector<int16_t> x = oneSecondOf(10000);
    const double fundamental = amplitudeAt(x, 10000);
    // All the power that is not the 10 kHz sine: noise, aliases, anything.
    const double rest = std::sqrt(std::max(0.0, rms(x) * rms(x) - fundamental * fundamental / 2));
    EXPECT_LT(rest / (fundamental / std::sqrt(2.0)), 0.01);
}

TEST(SquareSynth, TonesWithNothingBelowTheTopAreSilent) {
    const double reference = rms(oneSecondOf(1000));
    for (int frequency : {0, 20001, 30000, 32767}) {
        SCOPED_TRACE(std::to_string(frequency) + " Hz");
        EXPECT_LT(rms(oneSecondOf(frequency)), 0.01 * reference);
    }
}

TEST(SquareSynth, BackToBackTonesJoinWithoutSilence) {
    // Short tones as in a sweep: 73 samples each, falling from 700 Hz.
    std::vector<Tone> tones;
    for (int i = 0; i < 20; ++i) tones.push_back({i * 73, 73, 700 - 5 * i});
    std::vector<int16_t> x = render(tones, 20 * 73);
    int quietRun = 0, longestQuietRun = 0;
    for (int16_t s : x) {
        quietRun = std::abs(s) < 0.05 * kFullScale ? quietRun + 1 : 0;
        longestQuietRun = std::max(longestQuietRun, quietRun);
    }
    EXPECT_LE(longestQuietRun, 3);  // only zero crossings
}

TEST(SquareSynth, IsSilentBetweenTonesAndAfterAStop) {
    ToneTimeline t;
    t.add({1000, 10000, 1000});
    t.add({20000, 10000, 1000});
    t.stopAt(25000);
    std::vector<int16_t> x(40000);
    SquareSynth synth;
    synth.render(t, 0, x);
    EXPECT_EQ(rms(x, 0, 1000), 0);
    EXPECT_GT(rms(x, 1000, 11000), 0.2 * kFullScale);
    EXPECT_EQ(rms(x, 11000, 20000), 0);
    EXPECT_GT(rms(x, 20000, 25000), 0.2 * kFullScale);
    EXPECT_EQ(rms(x, 25000), 0);
}

TEST(SquareSynth, RenderingInBlocksGivesTheSameSoundAsInOneGo) {
    // The audio callback renders a block at a time; the blocks must join seamlessly.
    ToneTimeline t;
    for (int i = 0; i < 40; ++i) t.add({i * 300, 300, 100 + 37 * i});
    t.add({13000, 5000, 440});
    std::vector<int16_t> whole(20000), blocks(20000);
    SquareSynth one;
    one.render(t, 0, whole);
    SquareSynth many;
    for (size_t first = 0; first < blocks.size(); first += 512) {
        size_t n = std::min<size_t>(512, blocks.size() - first);
        many.render(t, static_cast<int64_t>(first), std::span(blocks).subspan(first, n));
    }
    EXPECT_EQ(whole, blocks);
}

TEST(WavFile, IsMono16BitPcmAt44100HzLittleEndian) {
    const std::vector<int16_t> samples = {1, -2, 0x1234};
    const std::string wav = wavFile(samples);
    ASSERT_EQ(wav.size(), 44u + 6u);
    EXPECT_EQ(wav.substr(0, 4), "RIFF");
    EXPECT_EQ(readLE(wav, 4, 4), wav.size() - 8);
    EXPECT_EQ(wav.substr(8, 4), "WAVE");
    EXPECT_EQ(wav.substr(12, 4), "fmt ");
    EXPECT_EQ(readLE(wav, 16, 4), 16u);
    EXPECT_EQ(readLE(wav, 20, 2), 1u);      // PCM
    EXPECT_EQ(readLE(wav, 22, 2), 1u);      // mono
    EXPECT_EQ(readLE(wav, 24, 4), 44100u);  // samples per second
    EXPECT_EQ(readLE(wav, 28, 4), 88200u);  // bytes per second
    EXPECT_EQ(readLE(wav, 32, 2), 2u);      // bytes per sample frame
    EXPECT_EQ(readLE(wav, 34, 2), 16u);     // bits per sample
    EXPECT_EQ(wav.substr(36, 4), "data");
    EXPECT_EQ(readLE(wav, 40, 4), 6u);
    EXPECT_EQ(wav.substr(44), std::string("\x01\x00\xFE\xFF\x34\x12", 6));
}

}  // namespace
}  // namespace brazzel
