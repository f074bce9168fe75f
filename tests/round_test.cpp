#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "round/round.h"
#include "scenario.h"

namespace brazzel {
namespace {

namespace fs = std::filesystem;

const fs::path kOutput = fs::path(BRAZZEL_TEST_OUTPUT) / "round";

// Three figures and a landscape; the round starts at once, `script` runs from there on.
struct Round {
    explicit Round(std::string_view script, HeadlessOptions options = {}, int sound = 1,
                   int gameTime = 30, int comments = 1)
        : h(script, options) {
        test::startWith(h, {"SOLDAT", "ROBOTER", "GESPENST"}, {{"DORF", test::standardPositions()}},
                        sound, gameTime, comments);
    }
    Program& p() { return h.program(); }
    void shot(const std::string& name) {
        fs::create_directories(kOutput);
        HeadlessMachine::writePng(h.screen(), kOutput / (name + ".png"));
    }
    test::Harness h;
};

TEST(Explore, Pictures) {
    Round r("");
    for (double t : {1.0, 3.0, 5.0, 6.0, 8.0, 20.0, 33.0, 37.0, 38.0, 39.0, 40.0, 48.0, 52.0})
        r.h.machine->at(t, [&r, t] { std::string n = "t"; n += std::to_string(static_cast<int>(t * 10)); r.shot(n); });
    r.h.machine->at(5.5, [&r] { r.p().machine.postKey(keys::function(5)); });
    r.h.machine->at(6.5, [&r] { r.p().machine.postKey(keys::function(5)); });
    try { runRound(r.p()); } catch (const ProgramEnd&) {}
}

}  // namespace
}  // namespace brazzel
