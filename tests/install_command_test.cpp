// brazzel-convert --install against the installation screens: the same inputs leave the same
// directory, byte for byte, and whatever the screens refuse it refuses without changing a
// file.
#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "convert_fixture.h"
#include "options_scenario.h"

namespace brazzel::test {
namespace {

// Three figures and one landscape stand in the catalogue, so the next figure is number 4 and the
// next landscape number 2. The refusals below name FIGUR4.BMP and LAND2B.BMP for that reason.
const std::vector<Landscape> kOneLandscape{{"WIESE", standardPositions()}};
const std::vector<std::string> kThreeFigures{"ANNA", "BERTA", "CARLA"};
// Out of bounds on purpose: X 999 and Y 5 and 300 are bounded as the screen bounds them.
const std::string kPositions = "999 5 0 300 100 100 200 150 300 200";

// A field typed: a full field ends by itself, a shorter text needs ENTER.
std::vector<std::string> typed(const std::string& text, size_t length) {
    // The length must be that of the field being typed into: HELD in a field of 8 gives the type
    // step and ENTER, 300 in a field of 3 the type step alone.
    std::vector<std::string> steps{"type " + text};
    if (text.size() < length) steps.push_back("ENTER");
    return steps;
}

std::vector<std::string> coordinateSteps(const std::string& positions) {
    std::vector<std::string> steps;
    std::istringstream in(positions);
    // Coordinate fields hold three digits, so "999 5 0 300" becomes type 999, type 5, ENTER, type
    // 0, ENTER, type 300. The ten numbers of kPositions make twelve steps, and the command gets
    // the same string through --positions.
    for (std::string n; in >> n;) steps = steps + typed(n, 3);
    return steps;
}

std::string path(const TempDir& dir, const std::string& name) {
    return (dir.path() / name).string();
}

// The player's pictures, as a camera would give them.
struct Inputs {
    // The source pictures lie in a directory of their own, so they do not turn up in the listings
    // of the directories that are compared.
    TempDir dir;
    Inputs() {
        dir.write("held.png", png(cutOutFigure(160, 240)));
        dir.write("strand.jpg", jpeg(photoLandscape(900, 540)));
    }
};

TEST(InstallCommand, LeavesTheDirectoryAsTheScreensLeaveItForTheSameInputs) {
    const Inputs in;
    const struct {
        const char* name;
        bool landscape;
        bool afterThere;  // the destroyed picture converted before and named by --after
        // The catalogue file is removed from both directories before anything is installed.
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
        // Key 4 opens the choice in the options menu, 1 is a figure and 2 a landscape; the last
        // ESC leaves the menu after the installation. STRANDX is typed because the command, given
        // strand.bmp and no --after, takes strandx.bmp as the destroyed picture.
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
        // The scenario fills its directory when it is built, so the catalogue can be removed only
        // afterwards, and the pictures must be converted into that directory before play() types
        // their names.
        OptionsScenario screens(figures, landscapes, steps);
        if (c.noCatalogue) std::filesystem::remove(screens.h.dir.path() / kCatalogueName);
        const std::string out = c.landscape ? "strand.bmp" : "held.bmp";
        ASSERT_EQ(runConvert({mode, picture, path(screens.h.dir, out)}).status, 0);
        if (c.landscape) {
            // The screens only take pictures that exist, so the destroyed one is converted here in
            // a step of its own. In the command's directory this is done beforehand for ruine.bmp
            // alone; strandx.bmp is left to the command.
            const std::string after = c.afterThere ? "ruine.bmp" : "strandx.bmp";
            ASSERT_EQ(runConvert({"--destroyed", picture, path(screens.h.dir, after)}).status, 0);
        }
        ASSERT_TRUE(screens.play());

        // In one command, into a directory with the same content.
        Harness h;
        copyGameFiles(h.dir);
        installContent(h, figures, landscapes);
        if (c.noCatalogue) std::filesystem::remove(h.dir.path() / kCatalogueName);
        // The output is a bare file name here, while the plain conversions above get a full path:
        // the directory comes from --install.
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
        // A listing holds the contents as well as the names, so this compares the catalogue and
        // the renamed pictures together.
        EXPECT_EQ(differences(listing(h.dir), screens.files()), "");
        // Equal directories alone would not show that the screens had changed anything.
        EXPECT_NE(screens.files(), screens.before) << "the screens installed it";
    }
}

TEST(InstallCommand, RefusesWhatTheScreensRefuseAndChangesNoFile) {
    const Inputs in;
    const std::string figure = path(in.dir, "held.png"), land = path(in.dir, "strand.jpg");
    // The name and the positions are good ones, so a landscape case is refused only for what it
    // adds or for what lies in its directory.
    const auto landscapeArgs = [&](const std::string& out) {
        return std::vector<std::string>{"--landscape", land,          out,       "--name",
                                        "X",           "--positions", kPositions};
    };
    // Twenty is the most of each kind, and the names may repeat because only their number matters
    // here.
    const std::vector<std::string> twenty(20, "ANNA");
    const std::vector<Landscape> twentyLandscapes(20, kOneLandscape[0]);
    const struct {
        const char* name;
        std::vector<std::string> args;  // without --install DIR
        std::vector<std::string> figures = kThreeFigures;
        std::vector<Landscape> landscapes = kOneLandscape;
        // Empty means that no such file is added.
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
        copyGameFiles(h.dir);
        installContent(h, c.figures, c.landscapes);
        // The empty file is there in every case, though only one names it. It belongs to the
        // listing taken below, so the command has to leave it in place, whereas the screens remove
        // an empty file they are given.
        h.dir.write("leer.bmp", "");
        if (!c.stray.empty()) h.dir.write(c.stray, figureBmp(13));
        // The listing is taken after the last preparation, so that whatever differs later was done
        // by the command.
        const Listing before = listing(h.dir);
        const Outcome r =
            runConvert(c.args + std::vector<std::string>{"--install", h.dir.path().string()});
        EXPECT_EQ(r.status, 1);
        // The text may stand anywhere in the error output, so a case gives only the part that
        // tells its refusal from the others.
        EXPECT_NE(r.err.find(c.says), std::string::npos) << r.err;
        // Besides a changed catalogue this would show a converted picture left behind by a command
        // that failed halfway.
        EXPECT_EQ(differences(listing(h.dir), before), "");
    }
    // Where no catalogue is yet, none is left behind.
    Harness h;
    // Without installContent the directory has no catalogue. That is no reason to refuse, as the
    // first test shows; the refusal comes from alarm.bmp, the name of a picture that belongs to
    // the game.
    copyGameFiles(h.dir);
    const Listing before = listing(h.dir);
    EXPECT_EQ(runConvert({"--figure", figure, "alarm.bmp", "--name", "X", "--install",
                          h.dir.path().string()})
                  .status,
              1);
    EXPECT_EQ(differences(listing(h.dir), before), "");
}

}  // namespace
}  // namespace brazzel::test
