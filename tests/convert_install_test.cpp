// A player's own pictures in the game: converted by brazzel-convert, installed through the
// options screens, and shot at in a round that ends with the atom bomb.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "bitmap/bitmap.h"
#include "convert_fixture.h"
#include "options_scenario.h"
#include "round/round.h"

namespace brazzel::test {
namespace {

// The attributes of a bitmap as the game draws it, 0 where it draws nothing.
std::vector<uint8_t> drawn(const std::string& bytes, int width, int height) {
    Harness h;
    h.dir.write("pic.bmp", bytes);
    Program& p = h.program();
    loadBitmap(p, "pic.bmp");
    std::vector<uint8_t> out;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) out.push_back(p.screen.pixel(1, 5 + x, 56 + y));
    return out;
}

// Typed bottom-left corners of the five targets in the picture: on the ground.
const std::vector<std::pair<int, int>> kTargets = {
    {100, 270}, {200, 240}, {340, 250}, {480, 275}, {560, 280}};

TEST(ConvertInstall, AConvertedFigureAndLandscapeAreInstalledThroughTheScreensAndPlayed) {
    std::vector<std::string> coordinates;
    for (auto [x, y] : kTargets)
        coordinates.insert(coordinates.end(),
                           {"type " + std::to_string(x), "type " + std::to_string(y)});
    const std::vector<std::string> steps =
        std::vector<std::string>{"4", "1", "type HERO", "ENTER", "type HELD",  "ENTER",    // figure
                                 "4", "2", "type DORF", "ENTER", "type DORFX", "ENTER"} +  // land
        coordinates +
        std::vector<std::string>{"type DORF", "ENTER", "ESC",
                                 // the round, and the atom bomb in it
                                 "click 60 40", "?", "wait 14", "F5", "click 300 200", "?",
                                 "wait 14"};
    // Four figures made by code, and no landscape yet; the sound off keeps the bomb short.
    OptionsScenario s({"ANNA", "BERTA", "CARLA", "DORA"}, {}, steps, 0);
    const auto path = [&](const char* name) { return (s.h.dir.path() / name).string(); };
    s.h.dir.write("hero.png", png(cutOutFigure(160, 240)));
    s.h.dir.write("dorf.jpg", jpeg(photoLandscape(900, 540)));
    for (const auto& args : std::vector<std::vector<std::string>>{
             {"--figure", path("hero.png"), path("hero.bmp")},
             {"--landscape", path("dorf.jpg"), path("dorf.bmp")},
             {"--destroyed", path("dorf.jpg"), path("dorfx.bmp")}}) {
        const Outcome r = runConvert(args);
        ASSERT_EQ(r.status, 0) << r.err;
    }
    const std::string hero = s.h.dir.read("hero.bmp"), before = s.h.dir.read("dorf.bmp"),
                      after = s.h.dir.read("dorfx.bmp");
    const std::vector<uint8_t> figure = drawn(hero, 50, 70), land = drawn(before, 630, 290),
                               ruin = drawn(after, 630, 290);

    // How much of the playfield on view shows the picture given.
    auto shownOf = [&](const std::vector<uint8_t>& picture) {
        int same = 0;
        for (int y = 0; y < 290; ++y)
            for (int x = 0; x < 630; ++x)
                same += s.h.screen().pixel(0, 5 + x, 56 + y) == picture[size_t(y) * 630 + x];
        return double(same) / (630 * 290);
    };
    double landShown = 1;
    int heroSeen = 0, heroWrong = 0;
    bool pictured = false;
    // From the countdown's end on, watch the landscape and the target.
    s.everyInRound(0.5, 9.5, 0.25, [&](double) {
        landShown = std::min(landShown, shownOf(land));
        GameState& g = s.g();
        if (g.names.current() != padded("HELD")) return;
        ++heroSeen;
        // The figure where it has colour, the landscape through its black.
        const int left = g.positions.current().x, top = g.positions.current().y - 70;
        for (int y = 0; y < 70; ++y)
            for (int x = 0; x < 50; ++x) {
                const int want = figure[size_t(y) * 50 + x]
                                     ? figure[size_t(y) * 50 + x]
                                     : land[size_t(top + y - 56) * 630 + left + x - 5];
                heroWrong += s.pixel(left + x, top + y) != want;
            }
        if (!pictured) {
            writePicture(s.h.screen(), "convert", "round");
            pictured = true;
        }
    });
    double ruinShown = 0;
    s.atProbe(1, [&] {
        for (int i = 0; i < 60; ++i)
            s.at(s.script.probes[1] + 0.2 * i, [&] {
                const double shown = shownOf(ruin);
                if (shown > ruinShown) writePicture(s.h.screen(), "convert", "bomb");
                ruinShown = std::max(ruinShown, shown);
            });
    });

    ASSERT_TRUE(s.play());
    // Installed under their numbers, as the user's files renamed.
    EXPECT_EQ(s.h.dir.read("figur5.bmp"), hero);
    EXPECT_EQ(s.h.dir.read("land1a.bmp"), before);
    EXPECT_EQ(s.h.dir.read("land1b.bmp"), after);
    EXPECT_FALSE(s.h.dir.exists("hero.bmp"));
    EXPECT_EQ(s.catalogue().substr(5, 4), "5 1 ");

    ASSERT_EQ(mainMenu(s.p()), 1);
    try {
        runRound(s.p());
    } catch (const ProgramEnd&) {
        // The hiscore table waits for a name as the script runs out.
    }
    EXPECT_GT(landShown, 0.95) << "the converted landscape is the playfield";
    EXPECT_GT(heroSeen, 0);
    EXPECT_EQ(heroWrong, 0);
    EXPECT_GT(ruinShown, 0.95) << "the destroyed version after the bomb";
}

}  // namespace
}  // namespace brazzel::test
