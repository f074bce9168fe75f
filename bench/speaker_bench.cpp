// The audio callback's work: the synthesis of a second of the fastest sweep the game plays.
#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "platform/speaker.h"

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
    const std::vector<Tone> tones = timeline.tones();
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

// Through the locked timeline, as the callback reads it.
void BM_RenderSweepSecondFromTimeline(benchmark::State& state) {
    ToneTimeline timeline;
    fillWithSweeps(timeline);
    std::vector<int16_t> out(kSampleRate);
    for (auto _ : state) {
        SquareSynth synth;
        synth.render(timeline, 0, out);
        benchmark::DoNotOptimize(out.data());
    }
    state.SetItemsProcessed(state.iterations() * kSampleRate);
}
BENCHMARK(BM_RenderSweepSecondFromTimeline)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace brazzel
