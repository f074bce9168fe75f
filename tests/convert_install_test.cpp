// A player's own pictures in the game: converted by brazzel-convert, installed through the
// options screens or in one command as the screens install them, their positions chosen in
// brazzel-positions, and shot at in a round.
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "bitmap/bitmap.h"
#include "convert_fixture.h"
#include "options_scenario.h"
#include "picker.h"
#include "preview.h"
#include "round/procedures.h"
#include "round/round.h"
#include "ui/text.h"

namespace brazzel::test {
namespace {

namespace fs = std::filesystem;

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

// --- brazzel-convert --install against the installation screens: the same inputs leave the
// same directory, byte for byte, and whatever the screens refuse it refuses without changing
// a file.

const std::vector<Landscape> kOneLandscape{{"WIESE", standardPositions()}};
const std::vector<std::string> kThreeFigures{"ANNA", "BERTA", "CARLA"};
// Out of bounds on purpose: X 999 and Y 5 and 300 are bounded as the screen bounds them.
const std::string kPositions = "999 5 0 300 100 100 200 150 300 200";

// A field typed: a full field ends by itself, a shorter text needs ENTER.
std::vector<std::string> typed(const std::string& text, size_t length) {
    std::vector<std::string> steps{"type " + text};
    if (text.size() < length) steps.push_back("ENTER");
    return steps;
}

std::vector<std::string> coordinateSteps(const std::string& positions) {
    std::vector<std::string> steps;
    std::istringstream in(positions);
    for (std::string n; in >> n;) steps = steps + typed(n, 3);
    return steps;
}

std::string path(const TempDir& dir, const std::string& name) {
    return (dir.path() / name).string();
}

// The player's pictures, as a camera would give them.
struct Inputs {
    TempDir dir;
    Inputs() {
        dir.write("held.png", png(cutOutFigure(80, 120)));
        dir.write("strand.jpg", jpeg(photoLandscape(400, 200)));
    }
};

TEST(InstallCommand, LeavesTheDirectoryAsTheScreensLeaveItForTheSameInputs) {
    const Inputs in;
    const struct {
        const char* name;
        bool landscape;
        bool afterThere;  // the destroyed picture converted before and named by --after
        bool noCatalogue;
    } cases[] = {
        {"a figure", false, false, false},
        {"a figure where no catalogue is yet", false, false, true},
        {"a landscape and its destroyed picture", true, false, false},
        {"a landscape with a destroyed picture already there", true, true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string picture = path(in.dir, c.landscape ? "strand.jpg" : "held.png");
        const std::string mode = c.landscape ? "--landscape" : "--figure";
        const std::vector<std::string> steps =
            c.landscape
                ? std::vector<std::string>{"4", "2"} + typed("STRAND", 8) +
                      typed(c.afterThere ? "RUINE" : "STRANDX", 8) + coordinateSteps(kPositions) +
                      typed("Am Meer", 15) + std::vector<std::string>{"ESC"}
                : std::vector<std::string>{"4", "1"} + typed("HELD", 8) + typed("Roter Baron", 15) +
                      std::vector<std::string>{"ESC"};

        // Through the screens: the pictures converted into the directory, then installed.
        // Where no catalogue is yet, neither are pictures.
        const std::vector<std::string> figures =
            c.noCatalogue ? std::vector<std::string>{} : kThreeFigures;
        const std::vector<Landscape> landscapes =
            c.noCatalogue ? std::vector<Landscape>{} : kOneLandscape;
        OptionsScenario screens(figures, landscapes, steps);
        if (c.noCatalogue) std::filesystem::remove(screens.h.dir.path() / kCatalogueName);
        const std::string out = c.landscape ? "strand.bmp" : "held.bmp";
        ASSERT_EQ(runConvert({mode, picture, path(screens.h.dir, out)}).status, 0);
        if (c.landscape) {
            const std::string after = c.afterThere ? "ruine.bmp" : "strandx.bmp";
            ASSERT_EQ(runConvert({"--destroyed", picture, path(screens.h.dir, after)}).status, 0);
        }
        ASSERT_TRUE(screens.play());

        // In one command, into a directory with the same content.
        Harness h;
        copyGameFiles(h.dir);
        installContent(h, figures, landscapes);
        if (c.noCatalogue) std::filesystem::remove(h.dir.path() / kCatalogueName);
        std::vector<std::string> args{mode, picture, out, "--install", h.dir.path().string()};
        if (c.landscape) {
            args = args + std::vector<std::string>{"--name", "Am Meer", "--positions", kPositions};
            if (c.afterThere) {
                ASSERT_EQ(runConvert({"--destroyed", picture, path(h.dir, "ruine.bmp")}).status, 0);
                args = args + std::vector<std::string>{"--after", "ruine.bmp"};
            }
        } else {
            args = args + std::vector<std::string>{"--name", "Roter Baron"};
        }
        const Outcome r = runConvert(args);
        EXPECT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(differences(listing(h.dir), screens.files()), "");
        EXPECT_NE(screens.files(), screens.before) << "the screens installed it";
    }
}

TEST(InstallCommand, RefusesWhatTheScreensRefuseAndChangesNoFile) {
    const Inputs in;
    const std::string figure = path(in.dir, "held.png"), land = path(in.dir, "strand.jpg");
    const auto landscapeArgs = [&](const std::string& out) {
        return std::vector<std::string>{"--landscape", land,          out,       "--name",
                                        "X",           "--positions", kPositions};
    };
    const std::vector<std::string> twenty(20, "ANNA");
    const std::vector<Landscape> twentyLandscapes(20, kOneLandscape[0]);
    const struct {
        const char* name;
        std::vector<std::string> args;  // without --install DIR
        std::vector<std::string> figures = kThreeFigures;
        std::vector<Landscape> landscapes = kOneLandscape;
        std::string stray;  // a file lying in the directory besides the usual ones
        std::string says;   // in the message
    } cases[] = {
        {"twenty figures",
         {"--figure", figure, "held.bmp", "--name", "X"},
         twenty,
         kOneLandscape,
         "",
         "ES SIND SCHON 20 FIGUREN VORHANDEN !"},
        {"twenty landscapes", landscapeArgs("strand.bmp"), kThreeFigures, twentyLandscapes, "",
         "ES SIND SCHON 20 LANDSCHAFTEN VORHANDEN !"},
        {"a delivered sheet",
         {"--figure", figure, "VISIERE.bmp", "--name", "X"},
         kThreeFigures,
         kOneLandscape,
         "",
         "DATEI VISIERE.BMP IST TEIL VON BRAZZEL !"},
        {"an installed picture",
         {"--figure", figure, "figur2.bmp", "--name", "X"},
         kThreeFigures,
         kOneLandscape,
         "",
         "DATEI FIGUR2.BMP IST SCHON INSTALLIERT !"},
        {"an installed picture as the after-file",
         landscapeArgs("strand.bmp") + std::vector<std::string>{"--after", "land1b.bmp"},
         kThreeFigures, kOneLandscape, "", "DATEI LAND1B.BMP IST SCHON INSTALLIERT !"},
        {"a stray file under the figure's number",
         {"--figure", figure, "held.bmp", "--name", "X"},
         kThreeFigures,
         kOneLandscape,
         "FIGUR4.BMP",
         "DATEI FIGUR4.BMP IST SCHON VORHANDEN !"},
        {"a stray file under the after picture's number", landscapeArgs("strand.bmp"),
         kThreeFigures, kOneLandscape, "land2b.bmp", "DATEI LAND2B.BMP IST SCHON VORHANDEN !"},
        {"the same file before and after",
         landscapeArgs("strand.bmp") + std::vector<std::string>{"--after", "STRAND.BMP"},
         kThreeFigures, kOneLandscape, "", "BEIDE DATEINAMEN SIND GLEICH !"},
        {"an empty after-file",
         landscapeArgs("strand.bmp") + std::vector<std::string>{"--after", "leer.bmp"},
         kThreeFigures, kOneLandscape, "", "DATEI EXISTIERT NICHT !"},
        {"the output there already",
         {"--figure", figure, "held.bmp", "--name", "X"},
         kThreeFigures,
         kOneLandscape,
         "held.bmp",
         "exists already"},
        {"the default after-file there already", landscapeArgs("strand.bmp"), kThreeFigures,
         kOneLandscape, "strandx.bmp", "exists already"},
        {"a name the field does not take",
         {"--figure", figure, "held.bmp", "--name", "Ölprinz"},
         kThreeFigures,
         kOneLandscape,
         "",
         "--name"},
        {"a name too long",
         {"--figure", figure, "held.bmp", "--name", "SIEBZEHN ZEICHEN!"},
         kThreeFigures,
         kOneLandscape,
         "",
         "--name"},
        {"a file name too long",
         {"--figure", figure, "neunzehn9.bmp", "--name", "X"},
         kThreeFigures,
         kOneLandscape,
         "",
         "up to 8 letters"},
        {"nine positions",
         {"--landscape", land, "strand.bmp", "--name", "X", "--positions", "1 2 3 4 5 6 7 8 9"},
         kThreeFigures,
         kOneLandscape,
         "",
         "ten whole numbers"},
        {"a position of four digits",
         {"--landscape", land, "strand.bmp", "--name", "X", "--positions",
          "1 2 3 4 5 6 7 8 9 1000"},
         kThreeFigures,
         kOneLandscape,
         "",
         "ten whole numbers"},
        {"an input that is no picture",
         {"--figure", path(in.dir, "none.png"), "held.bmp", "--name", "X"},
         kThreeFigures,
         kOneLandscape,
         "",
         "no such file"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Harness h;
        refusalDirectory(h, c.figures, c.landscapes, c.stray);
        const Listing before = listing(h.dir);
        const Outcome r =
            runConvert(c.args + std::vector<std::string>{"--install", h.dir.path().string()});
        EXPECT_EQ(r.status, 1);
        EXPECT_NE(r.err.find(c.says), std::string::npos) << r.err;
        EXPECT_EQ(differences(listing(h.dir), before), "");
    }
    // Where no catalogue is yet, none is left behind.
    Harness h;
    copyGameFiles(h.dir);
    const Listing before = listing(h.dir);
    EXPECT_EQ(runConvert({"--figure", figure, "alarm.bmp", "--name", "X", "--install",
                          h.dir.path().string()})
                  .status,
              1);
    EXPECT_EQ(differences(listing(h.dir), before), "");
}

// --- brazzel-positions: five positions clicked in the picker's headless run, installed with
// brazzel-convert, and the figure in a round exactly where the picker showed it.

using positions::figureBox;
using positions::Position;
using positions::Positions;

const std::string kGame = BRAZZEL_GAME_DIR;

int runProgram(const std::string& command) {
    const int status = std::system(command.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::string quoted(const fs::path& path) {
    std::ostringstream out;
    out << '\'' << path.string() << '\'';
    return out.str();
}

// The colours of a shot, 640 x 350, as the page renders them.
std::vector<uint32_t> readShot(const TempDir& dir, const std::string& name) {
    Decoded d;
    std::string why;
    std::vector<uint32_t> out;
    if (!convert::decode(dir.read(name), d, why)) return out;
    for (size_t i = 0; i + 3 < d.rgba.size(); i += 4)
        out.push_back(uint32_t(d.rgba[i]) << 16 | uint32_t(d.rgba[i + 1]) << 8 | d.rgba[i + 2]);
    return out;
}

// A figure's box in a page's colours, row by row.
std::vector<uint32_t> boxPixels(const std::vector<uint32_t>& page, Position at) {
    const Box b = figureBox(at);
    std::vector<uint32_t> out;
    for (int y = b.y1; y <= b.y2; ++y)
        for (int x = b.x1; x <= b.x2; ++x) out.push_back(page[size_t(y) * kPageWidth + x]);
    return out;
}

// Where the mouse points for a position: the middle of the figure's feet.
std::string clickFor(Position at) {
    std::ostringstream out;
    out << "click " << at.x + kPictureLeft + kFigureWidth / 2 << " " << at.y + kPictureTop
        << "\nwait 0.1\n";
    return out.str();
}

TEST(Positions, FiguresStandInTheRoundExactlyWhereThePickerShowedThem) {
    TempDir inputs, scratch;
    inputs.write("held.png", png(cutOutFigure(80, 120)));
    inputs.write("strand.jpg", jpeg(photoLandscape(400, 200)));
    const fs::path held = inputs.path() / "held.png", strand = inputs.path() / "strand.jpg";
    // First command: the landscape converted, here into a place of its own.
    ASSERT_EQ(runConvert({"--landscape", strand.string(), (scratch.path() / "strand.bmp").string()})
                  .status,
              0);
    ASSERT_EQ(
        runConvert({"--figure", held.string(), (scratch.path() / "held.bmp").string()}).status, 0);

    // Second: the positions clicked, with the figure under the mouse. The fifth is clicked
    // one pixel off and put right with the arrows; the second is taken back and clicked
    // anew, and the third chosen by its number and clicked elsewhere.
    const Positions want{{{40, 200}, {160, 280}, {300, 180}, {420, 240}, {560, 289}}};
    std::ostringstream script;
    script << "wait 0.5\n"
           << clickFor(want[0]) << clickFor({150, 250}) << "key BACKSPACE\nwait 0.1\n"
           << clickFor(want[1]) << clickFor({10, 100}) << clickFor(want[3])
           << clickFor({want[4].x - 1, want[4].y - 1})
           << "key RIGHT\nwait 0.1\nkey DOWN\nwait 0.1\nkey 3\nwait 0.1\n"
           << clickFor(want[2]) << "move 10 60\nwait 0.1\nshot picked\nkey ENTER\n";
    scratch.write("pick.txt", script.str());
    std::ostringstream command;
    command << kGame << "/brazzel-positions --headless --script "
            << quoted(scratch.path() / "pick.txt") << " --shots " << quoted(scratch.path())
            << " --figure " << quoted(scratch.path() / "held.bmp") << " "
            << quoted(scratch.path() / "strand.bmp") << " >/dev/null 2>&1";
    ASSERT_EQ(runProgram(command.str()), 0);
    EXPECT_EQ(scratch.read("strand.pos"), positions::positionsText(want) + "\n");
    const std::vector<uint32_t> picked = readShot(scratch, "picked.png");
    ASSERT_EQ(picked.size(), size_t(kPageWidth) * kPageHeight);

    // Third: both installed in one command each, into a game directory without content.
    Scenario s("wait 3\nmove 5 56\nclick 60 40\n", "positions");
    copyGameFiles(s.h.dir);
    const std::string dir = s.h.dir.path().string();
    Outcome r =
        runConvert({"--figure", held.string(), "held.bmp", "--install", dir, "--name", "HELD"});
    ASSERT_EQ(r.status, 0) << r.err;
    r = runConvert({"--landscape", strand.string(), "strand.bmp", "--install", dir, "--name",
                    "STRAND", "--positions-file", (scratch.path() / "strand.pos").string()});
    ASSERT_EQ(r.status, 0) << r.err;

    // The round: every target is the one figure, at one of the five positions.
    std::set<int> seen;
    int wrong = 0;
    s.everyInRound(0.5, 58, 0.5, [&](double) {
        const Point at = s.g().positions.current();
        for (int j = 0; j < 5; ++j) {
            const Box b = figureBox(want[size_t(j)]);
            if (at.x != b.x1 || at.y != b.y2 + 1) continue;
            seen.insert(j);
            const std::vector<uint32_t> page = s.h.screen().render();
            wrong += boxPixels(page, want[size_t(j)]) != boxPixels(picked, want[size_t(j)]);
            if (seen.size() == 1 && wrong == 0) s.picture("round");
        }
    });
    systemCheck(s.p());
    ASSERT_EQ(mainMenu(s.p()), 1);
    try {
        runRound(s.p());
    } catch (const ProgramEnd&) {
        // The hiscore table waits for a name as the script runs out.
    }
    EXPECT_EQ(seen, (std::set<int>{0, 1, 2, 3, 4}));
    EXPECT_EQ(wrong, 0);
}

// --pick: the picker opens in the middle of the installing command, on its headless options.
// ESC there installs nothing and takes back what the command converted; ENTER installs the
// positions clicked.
TEST(Positions, PickInTheInstallingCommandInstallsWhatWasClickedOrNothing) {
    TempDir inputs;
    inputs.write("strand.png", png(photoLandscape(320, 200)));
    const Positions want{{{0, 69}, {100, 120}, {200, 180}, {300, 250}, {580, 289}}};
    std::ostringstream clicks;
    clicks << "wait 0.5\n";
    for (const Position& at : want) clicks << clickFor(at);
    for (const char* last : {"ESC", "ENTER"}) {
        SCOPED_TRACE(last);
        Harness h;
        copyGameFiles(h.dir);
        installContent(h, {"ANNA"}, {});
        const Listing before = listing(h.dir);
        inputs.write("pick.txt", clicks.str() + "key " + last + "\n");
        std::ostringstream command;
        command << kGame << "/brazzel-convert --landscape " << quoted(inputs.path() / "strand.png")
                << " strand.bmp --install " << quoted(h.dir.path()) << " --name Ufer --pick"
                << " --headless --script " << quoted(inputs.path() / "pick.txt") << " >"
                << quoted(inputs.path() / "said.txt") << " 2>/dev/null";
        const int status = runProgram(command.str());
        if (std::string(last) == "ESC") {
            EXPECT_EQ(status, 1);
            EXPECT_EQ(differences(listing(h.dir), before), "");
            continue;
        }
        EXPECT_EQ(status, 0);
        std::string part;
        for (const Position& at : want)
            part += positionField(kTargetX.stored(at.x)) + positionField(kTargetY.stored(at.y));
        EXPECT_EQ(h.dir.read(kCatalogueName).substr(landscapeRecordPosition(1) - 1, 45),
                  padded("UFER") + part);
        EXPECT_TRUE(h.dir.exists("land1a.bmp") && h.dir.exists("land1b.bmp"));
        EXPECT_EQ(h.dir.read("strand.pos"), positions::positionsText(want) + "\n");
        // The command names where the positions are kept, not the scratch file the picker
        // wrote them to.
        const std::string said = inputs.read("said.txt");
        EXPECT_NE(said.find("; positions " + positions::positionsText(want) + ", kept in " +
                            (h.dir.path() / "strand.pos").string() + "\n"),
                  std::string::npos)
            << said;
        EXPECT_EQ(said.find("wrote"), std::string::npos) << said;
    }
}

// A kill while the picker of the installing command waits for its clicks leaves the game
// directory byte for byte as it was: the pictures wait for their positions outside it, in a
// private directory under the system's temporary directory, the one thing left behind.
TEST(Positions, AKillWhileThePickerWaitsLeavesTheGameDirectoryAsItWas) {
    TempDir inputs, temporary;
    inputs.write("strand.png", png(photoLandscape(320, 200)));
    Harness h;
    copyGameFiles(h.dir);
    installContent(h, {"ANNA"}, {{"WIESE", standardPositions()}});
    const Listing before = listing(h.dir);
    // The picker in a window on SDL's dummy driver, where no click ever comes.
    const std::string command =
        "exec env SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy TMPDIR=" + quoted(temporary.path()) +
        " " + kGame + "/brazzel-convert --landscape " + quoted(inputs.path() / "strand.png") +
        " strand.bmp --install " + quoted(h.dir.path()) + " --name Ufer --pick >/dev/null 2>&1";
    const char* argv[] = {"/bin/sh", "-c", command.c_str(), nullptr};
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP);
    posix_spawnattr_setpgroup(&attributes, 0);
    pid_t pid = 0;
    const int spawned =
        posix_spawn(&pid, "/bin/sh", nullptr, &attributes, const_cast<char**>(argv), environ);
    posix_spawnattr_destroy(&attributes);
    ASSERT_EQ(spawned, 0);

    // The picker is open once the installing command has started it; a moment more, and it
    // waits for clicks.
    const std::string id = std::to_string(pid);
    std::string picker;
    for (int i = 0; i < 6000 && picker.empty(); ++i) {
        std::ifstream("/proc/" + id + "/task/" + id + "/children") >> picker;
        if (picker.empty()) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    const Listing during = listing(h.dir);
    kill(-pid, SIGKILL);
    int status = 0;
    waitpid(pid, &status, 0);
    ASSERT_FALSE(picker.empty()) << "the installing command started no picker";
    EXPECT_TRUE(WIFSIGNALED(status)) << "the command ended before the kill";
    EXPECT_EQ(differences(during, before), "");
    EXPECT_EQ(differences(listing(h.dir), before), "");
    const std::vector<fs::path> left(fs::directory_iterator(temporary.path()), {});
    ASSERT_EQ(left.size(), 1u);
    EXPECT_EQ(fs::status(left[0]).permissions(), fs::perms::owner_all);
    EXPECT_TRUE(fs::exists(left[0] / "strand.bmp") && fs::exists(left[0] / "strandx.bmp"));
}

// The preview: the round's status panel as the round draws it, an outline around each
// figure's box, and the picture as the window shows it at 4:3.
TEST(Positions, ThePreviewShowsTheRoundsPanelAndAnOutlineAtEachPosition) {
    Harness h;
    copyGameFiles(h.dir);
    h.dir.write("wiese.bmp", landscapeBmp(3));
    positions::Pictures pictures;
    std::string error;
    ASSERT_TRUE(positions::readPictures(h.dir.path() / "wiese.bmp", {}, {}, {h.dir.path()},
                                        pictures, error))
        << error;
    const Positions at{{{0, 69}, {100, 120}, {200, 180}, {300, 250}, {580, 289}}};
    HeadlessMachine machine({}, {});
    positions::drawPreview(machine, pictures, at);
    const Raster& preview = machine.screen();
    for (const Position& a : at) {
        const Box b = figureBox(a);
        EXPECT_EQ(preview.pixel(0, b.x1, b.y1), 15);
        EXPECT_EQ(preview.pixel(0, b.x2, b.y2), 15);
        EXPECT_EQ(preview.pixel(0, b.x1 + 1, b.y2 - 1), 0);
        EXPECT_EQ(preview.pixel(0, b.x1 + 2, b.y1 + 2), 3) << "the landscape inside";
    }

    // The round's panel, drawn by the round's set-up.
    Program& p = h.program();
    loadBitmap(p, kFontSheet.name);
    readGlyphTable(p);
    p.game.timeText = "060";
    drawPlayfield(p, "WIESE");
    int differ = 0;
    for (int y = 0; y < kPictureTop; ++y)
        for (int x = 0; x < kPageWidth; ++x)
            differ += preview.pixel(0, x, y) != p.screen.pixel(1, x, y);
    EXPECT_EQ(differ, 0);

    positions::writeWindowPng(machine, h.dir.path() / "preview.png");
    Decoded png;
    ASSERT_TRUE(convert::decode(h.dir.read("preview.png"), png, error)) << error;
    EXPECT_EQ(png.width, 640);
    EXPECT_EQ(png.height, 480);
}

// What the picker refuses to open, with the reason and nothing written.
TEST(Positions, RefusesWhatItCannotShowAndWritesNothing) {
    TempDir dir;
    dir.write("wiese.bmp", landscapeBmp(3));
    dir.write("kaputt.bmp", "BM no bitmap");
    dir.write("lange_name.bmp", landscapeBmp(3));
    const struct {
        const char* args;
        int status;
    } cases[] = {
        {"kaputt.bmp", 1},
        {"lange_name.bmp", 1},
        {"fehlt.bmp", 1},
        {"--figure kaputt.bmp wiese.bmp", 1},
        {"--preview out.png wiese.bmp", 1},
        {"--preview out.png --positions '1 2 3' wiese.bmp", 1},
        {"--headless wiese.bmp", 1},
        {"", 1},
    };
    const Listing before = listing(dir);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args);
        std::ostringstream command;
        command << "cd " << quoted(dir.path()) << " && " << kGame << "/brazzel-positions " << c.args
                << " >/dev/null 2>&1";
        EXPECT_EQ(runProgram(command.str()), c.status);
        EXPECT_EQ(differences(listing(dir), before), "");
    }
}

// A picture that is not yet one of the game's is named in one English line, with what it is and
// the command that makes a picture of the game of it.
TEST(Positions, APictureNotMadeForTheGameIsNamedWithTheCommandThatConvertsIt) {
    TempDir dir;
    dir.write("wiese.bmp", landscapeBmp(3));
    dir.write("beach.png", png(filled(40, 30, {0, 90, 200, 255})));
    dir.write("Katze.JPG", jpeg(filled(40, 30, {200, 90, 0, 255})));
    dir.write("notes.txt", "shopping list");
    const struct {
        const char* args;
        const char* said;
    } cases[] = {
        {"beach.png",
         "beach.png: a PNG picture, not one of the game's 16-colour bitmaps; make a landscape "
         "of it with: brazzel-convert --landscape beach.png beach.bmp"},
        {"--figure Katze.JPG wiese.bmp",
         "Katze.JPG: a JPEG picture, not one of the game's 16-colour bitmaps; make a figure of "
         "it with: brazzel-convert --figure Katze.JPG katze.bmp"},
        {"notes.txt",
         "notes.txt: not a picture; brazzel-convert --landscape makes a landscape of a PNG, "
         "JPEG, GIF or BMP picture"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args);
        std::ostringstream command;
        command << "cd " << quoted(dir.path()) << " && " << kGame << "/brazzel-positions " << c.args
                << " 2>said.txt";
        EXPECT_EQ(runProgram(command.str()), 1);
        EXPECT_EQ(dir.read("said.txt"), std::string("brazzel-positions: ") + c.said + "\n");
    }
}

}  // namespace
}  // namespace brazzel::test
