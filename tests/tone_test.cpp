#include <gtest/gtest.h>

#include "harness.h"

namespace brazzel {
namespace {

int64_t samples(double ticks) {
    return std::llround(ticks * kTickSeconds * kSampleRate);
}

TEST(ToneCalls, WaitForTheToneBeforeAndJoinWithoutGaps) {
    test::Harness h;
    Machine& m = *h.machine;
    m.tone(440, 18.2f);
    double afterFirst = h.machine->elapsed();
    EXPECT_LT(afterFirst, 0.01);  // returns while the tone sounds
    m.tone(880, 1);
    m.tone(0, 1);  // 0 Hz is silence, not an error
    EXPECT_NEAR(h.machine->elapsed(), 18.2 * kTickSeconds + kTickSeconds, 0.001);
    auto tones = h.machine->tones();
    ASSERT_EQ(tones.size(), 3u);
    EXPECT_EQ(tones[0].frequency, 440);
    EXPECT_EQ(tones[1].start, tones[0].end());
    EXPECT_EQ(tones[2].start, tones[1].end());
    EXPECT_EQ(tones[1].length, samples(1));
}

TEST(ToneCalls, AZeroDurationStopsTheSoundingToneAtOnce) {
    test::Harness h;
    Machine& m = *h.machine;
    m.tone(1000, 100);
    m.readKey();  // a little time passes while it sounds
    int64_t stoppedAt = h.machine->sampleNow();
    m.tone(500, 0);
    auto tones = h.machine->tones();
    ASSERT_FALSE(tones.empty());
    EXPECT_EQ(tones.back().end(), stoppedAt);
    m.tone(700, 1);  // the next tone starts now, not after the stopped one's old end
    EXPECT_LE(h.machine->tones().back().start, stoppedAt + 1);
}

TEST(ToneCalls, ForbiddenFrequenciesAndDurationsGoToTheTrap) {
    struct Case {
        int frequency;
        float ticks;
        bool error;
    };
    for (auto [frequency, ticks, error] :
         {Case{1, 1, true}, Case{36, 1, true}, Case{37, 1, false}, Case{0, 1, false},
          Case{440, -1, true}, Case{440, 65535, false}, Case{440, 65536, true},
          Case{30000, 0.4f, false}, Case{32768, 1, true}, Case{-5, 1, true}}) {
        test::Harness h;
        int raised = 0;
        h.machine->trap().install([&](const std::string&) {
            ++raised;
            throw ProgramEnd{9};
        });
        if (error)
            EXPECT_THROW(h.machine->tone(frequency, ticks), ProgramEnd)
                << frequency << " " << ticks;
        else
            EXPECT_NO_THROW(h.machine->tone(frequency, ticks)) << frequency << " " << ticks;
        EXPECT_EQ(raised, error ? 1 : 0);
    }
}

TEST(ToneCalls, TheBellPlaysToItsEnd) {
    test::Harness h;
    h.machine->beep();
    auto tones = h.machine->tones();
    ASSERT_EQ(tones.size(), 1u);
    EXPECT_EQ(tones[0].frequency, 800);
    EXPECT_GE(h.machine->sampleNow(), tones[0].end());
}

}  // namespace
}  // namespace brazzel
