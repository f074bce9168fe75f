// The audio callback's work: the synthesis of a second of the fastest sweep the game plays.
#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "platform/speaker.h"
#include "platform/tonering.h"

namespace brazzel {
namespace {

// A falling sweep from 700 Hz down to 40 Hz in steps of 5, 0.03 ticks a tone, repeated to
// fill a second.
void fillWithSweeps(ToneTimeline& timeline) {
    const int64_t length = std::llround(0.03 * kTickSeconds * kSampleRate);
    int64_t start = 0;
    while (start < kSampleRate)
        for (int f = 700; f >= 40 && start < kSampleRate; f -= 5, start += length)
            timeline.add({start, length, f});
}

// In blocks as the audio callback renders them.
void BM_RenderSweepSecondInBlocks(benchmark::State& state) {
    ToneTimeline timeline;
    fillWithSweeps(timeline);
    const std::vector<Tone>& tones = timeline.tones();
    std::vector<int16_t> out(kSampleRate);
    constexpr size_t kBlock = 512;
    for (auto _ : state) {
        SquareSynth synth;
        for (size_t first = 0; first < out.size(); first += kBlock) {
            const size_t n = std::min(kBlock, out.size() - first);
            synth.render(tones, static_cast<int64_t>(first), std::span(out).subspan(first, n));
        }
        benchmark::DoNotOptimize(out.data());
    }
    state.SetItemsProcessed(state.iterations() * kSampleRate);
}
BENCHMARK(BM_RenderSweepSecondInBlocks)->Unit(benchmark::kMicrosecond);

// Through the ring, as the game thread fills it and the callback takes it, a block at a time.
void BM_RenderSweepSecondThroughTheRing(benchmark::State& state) {
    ToneTimeline timeline;
    fillWithSweeps(timeline);
    std::vector<int16_t> out(kSampleRate);
    constexpr size_t kBlock = 512;
    for (auto _ : state) {
        ToneRing ring;
        SquareSynth synth;
        auto tone = timeline.tones().begin();
        for (size_t first = 0; first < out.size(); first += kBlock) {
            // What the game would have added by now: the tones up to a few blocks ahead.
            for (; tone != timeline.tones().end() &&
                   tone->start < static_cast<int64_t>(first + 4 * kBlock) && ring.push(*tone);
                 ++tone) {
            }
            const size_t n = std::min(kBlock, out.size() - first);
            synth.render(ring.take(static_cast<int64_t>(first)), static_cast<int64_t>(first),
                         std::span(out).subspan(first, n));
        }
        benchmark::DoNotOptimize(out.data());
    }
    state.SetItemsProcessed(state.iterations() * kSampleRate);
}
BENCHMARK(BM_RenderSweepSecondThroughTheRing)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace brazzel
