#pragma once
// Timing an operation beside the thing it is measured against, in the same run: the libbenchmark
// of the distribution is a debug build on a shared machine, so absolute times say little, but
// the ratio of two operations timed in turn under the same conditions does.
#include <benchmark/benchmark.h>

#include <chrono>
#include <functional>
#include <string>
#include <vector>

namespace brazzel {

struct Peer {
    std::string counter;  // the ratio subject / peer appears under this name
    std::function<void()> run;
};

// Each iteration runs the subject and every peer once, in an order that turns with each
// iteration so that none always finds the caches warmed by another. The benchmark's time is
// the subject's alone (register with ->UseManualTime()).
inline void sideBySide(benchmark::State& state, const std::function<void()>& subject,
                       const std::vector<Peer>& peers) {
    using Clock = std::chrono::steady_clock;
    auto timed = [](const std::function<void()>& run) {
        const Clock::time_point start = Clock::now();
        run();
        return std::chrono::duration<double>(Clock::now() - start).count();
    };
    double subjectSeconds = 0;
    std::vector<double> peerSeconds(peers.size(), 0.0);
    size_t turn = 0;
    for (auto _ : state) {
        double own = 0;
        for (size_t k = 0; k <= peers.size(); ++k) {
            const size_t which = (turn + k) % (peers.size() + 1);
            if (which == peers.size())
                own = timed(subject);
            else
                peerSeconds[which] += timed(peers[which].run);
        }
        ++turn;
        subjectSeconds += own;
        state.SetIterationTime(own);
    }
    for (size_t k = 0; k < peers.size(); ++k)
        if (peerSeconds[k] > 0) state.counters[peers[k].counter] = subjectSeconds / peerSeconds[k];
}

}  // namespace brazzel
