#include "platform/realtime.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "platform/machine.h"

namespace brazzel {
namespace {

// A clock that moves only when the test moves it.
class HandClock : public TimeSource {
   public:
    RealTime now() const override { return now_; }
    void advance(double seconds) { now_ = later(now_, seconds); }

   private:
    RealTime now_ = RealTime{} + std::chrono::hours(1);
};

int64_t samples(double seconds) {
    return static_cast<int64_t>(seconds * kSampleRate);
}

TEST(RealTimeClock, TheTimeOfDayGoesOnFromTheStartAndIsZeroAgainAtMidnight) {
    HandClock hand;
    const RealTimeClock clock(hand, kSecondsPerDay - 0.5);
    EXPECT_DOUBLE_EQ(clock.timeOfDay(), kSecondsPerDay - 0.5);
    hand.advance(0.25);
    EXPECT_DOUBLE_EQ(clock.timeOfDay(), kSecondsPerDay - 0.25);
    hand.advance(0.5);
    EXPECT_NEAR(clock.timeOfDay(), 0.25, 1e-6);
}

TEST(RealTimeClock, FrameSlotsCountSixtiethsOfASecondFromTheStart) {
    HandClock hand;
    const RealTimeClock clock(hand, 0);
    EXPECT_EQ(clock.frameSlot(clock.now()), 0);
    EXPECT_EQ(clock.frameSlot(later(clock.start(), 0.99 * kFrameSeconds)), 0);
    EXPECT_EQ(clock.frameSlot(later(clock.start(), 1.01 * kFrameSeconds)), 1);
    for (int64_t slot : {0, 1, 7, 600}) {
        EXPECT_EQ(clock.frameSlot(clock.slotStart(slot)), slot);
        EXPECT_EQ(clock.frameSlot(later(clock.slotStart(slot), -1e-6)), slot - 1);
    }
}

TEST(PauseBudget, ThePassAfterAFrameWaitPausesFreelyAWaitLoopWaits) {
    const struct {
        const char* what;
        double apart;  // seconds from the wait to the first pause, and between pauses
        int pauses;
        int free;  // how many of them return at once
    } cases[] = {
        {"a pass of the round", 0.0001, 4, 4},
        {"the most a pass polls", 0.0001, 6, 6},
        {"a wait loop in the same frame: the budget, then it waits", 0.0001, 20, kFreePauses},
        {"polls that go on past a frame wait", 0.005, 8, 3},
        {"a pause a whole frame after the wait", kFrameSeconds, 1, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        HandClock hand;
        PauseBudget budget(hand);
        budget.frameWaited();
        int free = 0;
        for (int i = 0; i < c.pauses; ++i) {
            hand.advance(c.apart);
            free += budget.takeFree() ? 1 : 0;
        }
        EXPECT_EQ(free, c.free);
    }
}

TEST(PauseBudget, NothingIsFreeBeforeTheFirstFrameWaitAndEachWaitGivesTheBudgetAnew) {
    HandClock hand;
    PauseBudget budget(hand);
    EXPECT_FALSE(budget.takeFree());
    for (int frame = 0; frame < 3; ++frame) {
        budget.frameWaited();
        for (int i = 0; i < kFreePauses; ++i) EXPECT_TRUE(budget.takeFree());
        EXPECT_FALSE(budget.takeFree());
        hand.advance(kFrameSeconds);
    }
}

// What the audio output does at a moment: render a block, or nothing; and what the game then
// reads as the play position and whether the output counts as taking samples.
struct OutputStep {
    double at;  // seconds from the start
    int block;  // samples the output renders then; 0: none
    int64_t position;
    bool live;
};

TEST(AudioOutputClock, AStoppedOutputGivesWayToTheClockFromItsLastBlockAndTakesUpWhereItIs) {
    constexpr int kBlock = 512;
    const int64_t blockAt1s = samples(1.0) + kBlock;  // the first block, at 1 s, begins there
    const struct {
        const char* what;
        std::vector<OutputStep> steps;
    } cases[] = {
        {"no output at all: the clock from the start",
         {{0, 0, 0, false}, {0.25, 0, samples(0.25), false}, {10, 0, samples(10), false}}},
        {"an output that starts late begins where the clock has got to",
         {{0.3, 0, samples(0.3), false},
          {1.0, kBlock, blockAt1s, true},
          {1.01, kBlock, blockAt1s + kBlock, true}}},
        {"an output that asks on time: its own count, whatever the clock says",
         {{1.0, kBlock, blockAt1s, true},
          {1.2, 0, blockAt1s, true},
          {1.3, kBlock, blockAt1s + kBlock, true},
          {1.7, 0, blockAt1s + kBlock, true}}},
        {"stopped: from its last block on with the clock, as if it had played on",
         {{1.0, kBlock, blockAt1s, true},
          {1.0 + kAudioStallSeconds, 0, blockAt1s, true},
          {1.6, 0, blockAt1s + samples(0.6), false},
          {3.0, 0, blockAt1s + samples(2.0), false}}},
        {"asking again: it takes up at the clock's position",
         {{1.0, kBlock, blockAt1s, true},
          {3.0, kBlock, blockAt1s + samples(2.0) + kBlock, true},
          {3.2, 0, blockAt1s + samples(2.0) + kBlock, true}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        HandClock hand;
        AudioOutputClock output(hand);
        double now = 0;
        for (const OutputStep& step : c.steps) {
            SCOPED_TRACE(testing::Message() << "at " << step.at << " s");
            hand.advance(step.at - now);
            now = step.at;
            if (step.block > 0) output.blockRendered(output.blockStart() + step.block);
            // The clock's positions may fall a sample either way of the exact product.
            EXPECT_NEAR(static_cast<double>(output.position()), static_cast<double>(step.position),
                        1.0);
            EXPECT_EQ(output.live(), step.live);
        }
    }
}

TEST(RealTimeSpeaker, AfterAStopTheOutputPlaysWhatSoundsAtTheClocksPosition) {
    HandClock hand;
    RealTimeSpeaker speaker(hand);
    std::vector<int16_t> block(512);
    speaker.render(block);  // the output starts, at the start
    const int64_t start = speaker.position();
    const Tone tone{start + samples(1.0), samples(2.0), 440};
    speaker.play(tone, [] { FAIL() << "the ring has room"; });

    // The output stops before the tone and comes back in its middle: the block it renders
    // then is the tone's, and the tone's end is where the clock says.
    hand.advance(1.5);
    EXPECT_EQ(speaker.position(), start + samples(1.5));
    speaker.render(block);
    EXPECT_TRUE(std::any_of(block.begin(), block.end(), [](int16_t s) { return s != 0; }));
    hand.advance(1.5);
    speaker.render(block);  // stopped again: after the tone, silence
    EXPECT_TRUE(std::all_of(block.begin(), block.end(), [](int16_t s) { return s == 0; }));
    EXPECT_GE(speaker.position(), tone.end());
}

TEST(RealTimeSpeaker, AFullRingWaitsForAnOutputThatPlaysAndNotForOneThatHasStopped) {
    HandClock hand;
    RealTimeSpeaker speaker(hand);
    std::vector<int16_t> block(512);
    speaker.render(block);
    const int64_t from = speaker.position() + 512;
    // Tones far shorter than a block fill the ring; the output makes room as it plays them.
    int waits = 0;
    for (int64_t i = 0; i < static_cast<int64_t>(ToneRing::kCapacity) + 10; ++i)
        speaker.play({from + i, 1, 440}, [&] {
            ++waits;
            speaker.render(block);
        });
    EXPECT_GT(waits, 0);

    // Once the output has stopped, what does not fit is not waited for.
    hand.advance(2 * kAudioStallSeconds);
    const int64_t later = speaker.position();
    for (int64_t i = 0; i <= static_cast<int64_t>(ToneRing::kCapacity); ++i)
        speaker.play({later + i, 1, 440}, [] { FAIL() << "waited for a stopped output"; });
    speaker.stop(later + 5000, [] { FAIL() << "waited for a stopped output"; });
}

TEST(ButtonLatch, AClickBetweenTwoReadsIsSeenByTheNextReadOnly) {
    ButtonLatch latch;
    EXPECT_EQ(latch.read(0), 0);
    latch.press(1);  // down and up again before the read
    EXPECT_EQ(latch.read(0), 1);
    EXPECT_EQ(latch.read(0), 0);
    latch.press(2);
    EXPECT_EQ(latch.read(1), 3);  // the left held, the right clicked
    EXPECT_EQ(latch.read(1), 1);
}

}  // namespace
}  // namespace brazzel
