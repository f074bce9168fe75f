#include "platform/tonering.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <limits>
#include <random>
#include <thread>
#include <vector>

#include "platform/speaker.h"

namespace brazzel {
namespace {

std::vector<Tone> taken(ToneRing& ring, int64_t first) {
    std::span<const Tone> tones = ring.take(first);
    return {tones.begin(), tones.end()};
}

void expectTones(const std::vector<Tone>& actual, const std::vector<Tone>& expected) {
    ASSERT_EQ(actual.size(), expected.size());
    for (size_t i = 0; i < actual.size(); ++i) {
        SCOPED_TRACE("tone " + std::to_string(i));
        EXPECT_EQ(actual[i].start, expected[i].start);
        EXPECT_EQ(actual[i].length, expected[i].length);
        EXPECT_EQ(actual[i].frequency, expected[i].frequency);
    }
}

TEST(ToneRing, GivesTheTonesThatHaveNotEndedInOrder) {
    ToneRing ring;
    EXPECT_TRUE(taken(ring, 0).empty());
    ring.push({0, 100, 440});
    ring.push({100, 100, 880});
    ring.push({250, 10, 500});
    expectTones(taken(ring, 0), {{0, 100, 440}, {100, 100, 880}, {250, 10, 500}});
    expectTones(taken(ring, 100), {{100, 100, 880}, {250, 10, 500}});  // the first has ended
    expectTones(taken(ring, 99), {{100, 100, 880}, {250, 10, 500}});   // and is gone for good
    EXPECT_TRUE(taken(ring, 260).empty());
}

TEST(ToneRing, AStopCutsTheSoundingToneAndDropsLaterOnes) {
    ToneRing ring;
    ring.push({0, 100, 440});
    expectTones(taken(ring, 0), {{0, 100, 440}});  // the callback is playing the first
    ring.push({100, 100, 880});
    ring.push({200, 100, 660});
    ring.stopAt(150);
    ring.push({662, 10, 700});
    // What was cut away stays as empty tones at the stop, so the ends stay in order.
    expectTones(taken(ring, 0),
                {{0, 100, 440}, {100, 50, 880}, {150, 0, 0}, {150, 0, 0}, {662, 10, 700}});
    ring.stopAt(40);  // before any tone that is left: they all go
    expectTones(taken(ring, 0),
                {{0, 40, 440}, {40, 0, 0}, {40, 0, 0}, {40, 0, 0}, {40, 0, 0}, {40, 0, 0}});
    EXPECT_TRUE(taken(ring, 40).empty());
}

TEST(ToneRing, RefusesTonesWhileFullAndTakesThemAgainOnceTheOldestHaveEnded) {
    ToneRing ring;
    for (size_t i = 0; i < ToneRing::kCapacity; ++i)
        ASSERT_TRUE(ring.push({static_cast<int64_t>(i), 1, 440}));
    EXPECT_FALSE(ring.push({5000, 1, 440}));
    EXPECT_FALSE(ring.stopAt(5000));
    EXPECT_EQ(taken(ring, 0).size(), ToneRing::kCapacity);
    EXPECT_EQ(taken(ring, 3).size(), ToneRing::kCapacity - 3);
    // Three places are free again; the tones lie side by side across the ring's end.
    EXPECT_TRUE(ring.push({5000, 1, 880}));
    EXPECT_TRUE(ring.push({5001, 1, 881}));
    EXPECT_TRUE(ring.stopAt(5001));
    EXPECT_FALSE(ring.push({5002, 1, 440}));
    std::vector<Tone> expected;
    for (int64_t start = 1000; start < 1024; ++start) expected.push_back({start, 1, 440});
    expected.push_back({5000, 1, 880});
    expected.push_back({5001, 0, 0});
    expected.push_back({5001, 0, 0});
    expectTones(taken(ring, 1000), expected);
}

// The game thread adds tones and stops while the audio thread renders block after block, as
// the callback does; what it renders is the timeline rendered in one go, sample for sample.
TEST(ToneRing, TheAudioThreadPlaysWhatTheGameThreadSchedules) {
    ToneRing ring;
    ToneTimeline timeline;  // what the game thread has asked for
    // Samples before this are settled: later calls only add tones or stop from here on.
    std::atomic<int64_t> settled{0};
    std::atomic<bool> done{false};

    std::thread game([&] {
        std::mt19937 random(12);
        auto below = [&random](int n) { return static_cast<int>(random() % n); };
        int64_t stop = 0;
        for (int call = 0; call < 20000; ++call) {
            if (call % 9 == 8) {
                // A stop somewhere from the settled part to the end of the last tone.
                const int64_t from = settled.load();
                stop = from + below(static_cast<int>(timeline.end() - from) + 1);
                timeline.stopAt(stop);
                while (!ring.stopAt(stop)) std::this_thread::yield();
                settled.store(stop);
                continue;
            }
            // Mostly back to back, sometimes after a pause; short ones as in a sweep.
            const int64_t start = std::max(timeline.end(), stop) + (below(4) == 0 ? below(300) : 0);
            const Tone tone{start, 1 + below(200), 37 + below(3000)};
            timeline.add(tone);
            while (!ring.push(tone)) std::this_thread::yield();
            settled.store(tone.start);
        }
        done.store(true);
    });

    constexpr int64_t kBlock = 64;
    std::vector<int16_t> played;
    SquareSynth synth;
    for (int64_t first = 0;;) {
        const bool finished = done.load();
        const int64_t limit = finished ? std::numeric_limits<int64_t>::max() : settled.load();
        if (finished && first >= timeline.end()) break;
        if (first + kBlock > limit) {
            std::this_thread::yield();
            continue;
        }
        played.resize(static_cast<size_t>(first + kBlock));
        synth.render(ring.take(first), first, std::span(played).subspan(first, kBlock));
        first += kBlock;
    }
    game.join();

    std::vector<int16_t> expected(played.size());
    SquareSynth whole;
    whole.render(timeline, 0, expected);
    ASSERT_GT(timeline.tones().size(), 10000u);
    EXPECT_EQ(played, expected);
}

}  // namespace
}  // namespace brazzel
