#include <gtest/gtest.h>

#include <filesystem>
#include <vector>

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

// An output that takes its tones some samples ahead and plays them on its own, as a sound
// device does: the play position moves only when the machine waits, by a block at a time.
class DeviceLikeMachine : public Machine {
   public:
    static constexpr int64_t kBlock = 100;

    DeviceLikeMachine() : Machine(".") {}

    int64_t position = 0;
    std::vector<Tone> played;  // what the output was given
    std::vector<int64_t> stops;

   protected:
    void showFrame() override {}
    void shortPause() override {}
    void waitForInput() override {}
    void pacedDelay(double) override {}
    void readMouse(MouseRegisters&) override {}
    double timeOfDay() override { return 0; }
    int64_t playPosition() override { return position; }
    int64_t toneLead() const override { return kBlock; }
    int64_t toneReserve() const override { return 3 * kBlock; }
    void waitUntilPlayed(int64_t sample) override {
        while (position < sample) position += kBlock;
    }
    void playTone(const Tone& tone) override { played.push_back(tone); }
    void stopTones(int64_t sample) override { stops.push_back(sample); }
};

TEST(ToneCalls, AnOutputWithALeadGetsTonesAheadAndBackToBack) {
    DeviceLikeMachine m;
    m.position = 1000;
    m.tone(440, 20);  // 20 ticks: about 48000 samples
    ASSERT_EQ(m.played.size(), 1u);
    EXPECT_EQ(m.played[0].start, 1000 + DeviceLikeMachine::kBlock);
    EXPECT_EQ(m.played[0].length, samples(20));
    EXPECT_EQ(m.position, 1000);  // nothing before it to wait for
    m.tone(880, 1);
    ASSERT_EQ(m.played.size(), 2u);
    EXPECT_EQ(m.played[1].start, m.played[0].end());
    // The call waited until no more than the reserve was left of the tone before.
    EXPECT_GE(m.position, m.played[0].end() - 3 * DeviceLikeMachine::kBlock);
    EXPECT_LT(m.position, m.played[0].end() - 2 * DeviceLikeMachine::kBlock);

    m.tone(500, 0);  // stops at the play position, and the next tone starts a lead later
    ASSERT_EQ(m.stops.size(), 1u);
    EXPECT_EQ(m.stops[0], m.position);
    const int64_t stoppedAt = m.position;
    m.tone(600, 1);
    ASSERT_EQ(m.played.size(), 3u);
    EXPECT_EQ(m.played[2].start, stoppedAt + DeviceLikeMachine::kBlock);
    EXPECT_EQ(m.position, stoppedAt);  // the stopped tones are not waited for
}

}  // namespace
}  // namespace brazzel
