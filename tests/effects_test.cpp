/*
 * Plays the sound effects on a headless machine and checks the tones it records: how many, how
 * high, how long and without gaps. Each call of play builds a fresh harness, so tones and clock
 * start from zero and no effect influences the next. Lengths are counted in samples and compared
 * with sums of ticks. The last test takes the other way out, through a wave file, and measures
 * that.
 */
#include "ui/effects.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <vector>

#include "harness.h"

namespace brazzel {
namespace {

// elapsed, if given, receives the machine's time when playEffect returns, which is not yet the end
// of the last tone.
std::vector<Tone> play(int16_t effect, int16_t sound = 1, double* elapsed = nullptr) {
    test::Harness h;
    Program& p = h.program();
    p.settings.sound = sound;
    playEffect(p, effect);
    if (elapsed) *elapsed = h.machine->elapsed();
    return h.machine->tones();
}

double seconds(const std::vector<Tone>& tones) {
    int64_t samples = 0;
    for (const Tone& t : tones) samples += t.length;
    return static_cast<double>(samples) / kSampleRate;
}

std::vector<int> frequencies(const std::vector<Tone>& tones) {
    std::vector<int> f;
    for (const Tone& t : tones) f.push_back(t.frequency);
    return f;
}

TEST(PlayEffect, EachEffectPlaysItsTonesBackToBack) {
    const struct {
        int16_t effect;
        size_t count;
        int first, last;
        double ticks;  // all tones together
    } cases[] = {
        {1, 31, 500, 50, 31 * 0.03},
        {2, 27, 500, 1280, 27 * 0.03},
        {3, 3, 37, 52, 0.8},
        {4, 31, 500, 50, 31 * 0.03},
        {5, 26, 100, 10000, 26 * 0.03},
        {6, 133, 700, 40, 133 * 0.03},
        {7, 299, 1100, 150, 27 * 1.2 + 4.0 + 271 * 0.3},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.effect);
        std::vector<Tone> tones = play(c.effect);
        ASSERT_EQ(tones.size(), c.count);
        EXPECT_EQ(tones.front().frequency, c.first);
        EXPECT_EQ(tones.back().frequency, c.last);
        // Rounding to whole samples can cost each tone half a sample, so the tolerance grows with
        // the count: 150.5 samples for the 299 tones of effect 7.
        EXPECT_NEAR(seconds(tones), c.ticks * kTickSeconds, (c.count * 0.5 + 1) / kSampleRate);
        for (size_t i = 1; i < tones.size(); ++i) ASSERT_EQ(tones[i].start, tones[i - 1].end());
    }
}

TEST(PlayEffect, TheSweepsAndTheirOddTones) {
    EXPECT_EQ(frequencies(play(1)), frequencies(play(4)));
    std::vector<int> f3 = frequencies(play(3));
    EXPECT_EQ(f3, (std::vector<int>{37, 30000, 52}));
    // Effect 5: every falling tone is followed by 10000 Hz.
    std::vector<int> f5 = frequencies(play(5));
    // Reads in pairs, so the count must be even; 26 tones fall from 100 to 100 - 5 * 12 = 40.
    for (size_t i = 0; i < f5.size(); i += 2) {
        EXPECT_EQ(f5[i], 100 - 5 * static_cast<int>(i / 2));
        EXPECT_EQ(f5[i + 1], 10000);
    }
    // Effect 7: up in steps of 15 to 1490, 1500 for 4 ticks, down in steps of 5 to 150.
    std::vector<Tone> t7 = play(7);
    EXPECT_EQ(t7[26].frequency, 1490);
    EXPECT_EQ(t7[27].frequency, 1500);
    EXPECT_NEAR(static_cast<double>(t7[27].length) / kSampleRate, 4.0 * kTickSeconds, 1e-4);
    EXPECT_EQ(t7[28].frequency, 1500);
    EXPECT_EQ(t7[29].frequency, 1495);
}

TEST(PlayEffect, ReturnsWhileTheLastToneStillSounds) {
    double elapsed = 0;
    std::vector<Tone> tones = play(7, 1, &elapsed);
    double end = static_cast<double>(tones.back().end()) / kSampleRate;
    double last = static_cast<double>(tones.back().length) / kSampleRate;
    // End minus length is the last tone's start: the call waits for the tones before it only.
    EXPECT_NEAR(elapsed, end - last, 0.001);
    EXPECT_NEAR(end, 6.45, 0.05);
}

TEST(PlayEffect, NothingWithSoundOffOrForAnEffectThatIsNone) {
    // A hand-edited sound value of 5 shows as "AUS" in the options and is off here too.
    const struct {
        int16_t effect, sound;
    } cases[] = {{7, 0}, {1, 0}, {1, 5}, {0, 1}, {8, 1}, {-1, 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "effect " << c.effect << " sound " << c.sound);
        // Starts at -1, so that 0 proves both that play stored a time and that none passed.
        double elapsed = -1;
        EXPECT_TRUE(play(c.effect, c.sound, &elapsed).empty());
        EXPECT_EQ(elapsed, 0);
    }
}

TEST(PlayEffect, TheAtomBombGoesToAWaveFile) {
    std::filesystem::create_directories(BRAZZEL_TEST_OUTPUT);
    const std::filesystem::path wav = std::filesystem::path(BRAZZEL_TEST_OUTPUT) / "effect7.wav";
    HeadlessOptions options;
    options.wav = wav;
    test::Harness h("", options);
    Program& p = h.program();
    p.settings.sound = 1;
    playEffect(p, 7);
    h.machine->writeWav();
    std::ifstream in(wav, std::ios::binary);
    std::string bytes{std::istreambuf_iterator<char>(in), {}};
    // 44 bytes are the header. A shorter file must stop here, since the unsigned subtraction below
    // would wrap around.
    ASSERT_GT(bytes.size(), 44u);
    double length = static_cast<double>(bytes.size() - 44) / 2 / kSampleRate;
    // Two bytes make a sample. The expected 117.7 ticks are 27 * 1.2 + 4 + 271 * 0.3.
    EXPECT_NEAR(length, 117.7 * kTickSeconds, 0.01);
    RecordProperty("effect7_seconds", std::to_string(length));
}

}  // namespace
}  // namespace brazzel
