#include "ui/effects.h"

#include <array>
#include <span>

#include "program/program.h"

namespace brazzel {

namespace {

// A run of tones from `from` in steps of `step` while the frequency stays on this side of
// `limit`, each `ticks` long; a single tone is a run whose limit is its own frequency. With
// `between` set, every tone of the run is followed by one of that frequency.
struct Run {
    int from, step, limit;
    float ticks;
    int between = 0;
};

constexpr Run kEffect1[] = {{500, -15, 37, 0.03f}};
constexpr Run kEffect2[] = {{500, 30, 1300, 0.03f}};
constexpr Run kEffect3[] = {{37, 1, 37, 0.2f}, {30000, 1, 30000, 0.4f}, {52, 1, 52, 0.2f}};
constexpr Run kEffect5[] = {{100, -5, 37, 0.03f, 10000}};
constexpr Run kEffect6[] = {{700, -5, 37, 0.03f}};
constexpr Run kEffect7[] = {{1100, 15, 1500, 1.2f}, {1500, 1, 1500, 4.0f}, {1500, -5, 150, 0.3f}};

// Effect n is kEffects[n - 1]; the shotgun (4) sounds like the menu's miss (1).
constexpr std::array<std::span<const Run>, 7> kEffects = {
    kEffect1, kEffect2, kEffect3, kEffect1, kEffect5, kEffect6, kEffect7,
};

}  // namespace

void playEffect(Program& p, int16_t effect) {
    if (!p.settings.soundOn()) return;
    if (effect < 1 || effect > static_cast<int16_t>(kEffects.size())) return;
    for (const Run& run : kEffects[static_cast<size_t>(effect - 1)]) {
        for (int f = run.from; run.step < 0 ? f >= run.limit : f <= run.limit; f += run.step) {
            p.machine.tone(f, run.ticks);
            if (run.between != 0) p.machine.tone(run.between, run.ticks);
        }
    }
}

}  // namespace brazzel
