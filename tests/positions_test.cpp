// brazzel-positions: five positions clicked in the picker's headless run, installed with
// brazzel-convert, and the figure in a round exactly where the picker showed it.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "bitmap/bitmap.h"
#include "convert_fixture.h"
#include "options_scenario.h"
#include "picker.h"
#include "round/procedures.h"
#include "round/round.h"
#include "ui/text.h"

namespace brazzel::test {
namespace {

namespace fs = std::filesystem;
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
    inputs.write("held.png", png(cutOutFigure(160, 240)));
    inputs.write("strand.jpg", jpeg(photoLandscape(900, 540)));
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
                << " --headless --script " << quoted(inputs.path() / "pick.txt")
                << " >/dev/null 2>&1";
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
    }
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

}  // namespace
}  // namespace brazzel::test
