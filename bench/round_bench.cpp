// What a round's drawing costs: a pass must fit well inside a display frame, and each step of
// the explosion inside the 5 ms that pace it.
#include <benchmark/benchmark.h>

#include <memory>
#include <stdexcept>
#include <vector>

#include "platform/headless/headless.h"
#include "program/program.h"
#include "round/procedures.h"
#include "ui/sprites.h"

namespace brazzel {
namespace {

struct Playfield {
    Playfield() {
        HeadlessOptions o;
        o.directory = ".";
        o.tailSeconds = 1e9;
        machine = std::make_unique<HeadlessMachine>(o, std::vector<ScriptEvent>{});
        p = std::make_unique<Program>(*machine);
        p->machine.trap().install([](const std::string& what) { throw std::runtime_error(what); });
        p->screen.setMode();
        GameState& g = p->game;
        for (int j = 0; j < 5; ++j) {
            g.positions.x[j] = static_cast<int16_t>(100 + 90 * j);
            g.positions.y[j] = static_cast<int16_t>(200 + 20 * j);
        }
        g.positions.makeCurrent(0);
        p->pointer = {300, 200};
        for (FixedName& n : g.names) n = "SOLDAT         ";
        // Pictures as the start and the round's set-up capture them.
        p->screen.fillBox(5, 56, 54, 125, 12);
        for (auto& figure : g.figures) captureSprite(*p, {5, 56, 54, 125}, figure);
        for (auto& crosshair : p->crosshairs) captureSprite(*p, {5, 56, 34, 80}, crosshair);
        saveBackground(*p, targetRect(g), g.targetBackground);
        saveBackground(*p, crosshairRect(*p), g.crosshairBackground);
    }
    std::unique_ptr<HeadlessMachine> machine;
    std::unique_ptr<Program> p;
};

// The target moves: both pictures off, a new place, both on again, the panel redrawn.
void BM_PlaceTarget(benchmark::State& state) {
    Playfield f;
    for (auto _ : state) placeTarget(*f.p);
}
BENCHMARK(BM_PlaceTarget);

// The whole atom bomb with sound off: 309 steps of circles, then the page copy. The paced
// delays cost virtual time only.
void BM_AtomBomb(benchmark::State& state) {
    Playfield f;
    f.p->game.weapon = kAtomBomb;
    for (auto _ : state) {
        EndReason reason = EndReason::None;
        resolveShot(*f.p, reason);
    }
}
BENCHMARK(BM_AtomBomb)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace brazzel
