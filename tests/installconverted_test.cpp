// Converted pictures installed through the one function that brazzel-convert --install and the
// page's upload panel share: what it refuses, in which words, with no file changed; and what it
// installs, with the positions given or chosen outside the directory.
#include "installconverted.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <array>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "files/catalogue.h"
#include "files/pictures.h"
#include "options_scenario.h"
#include "platform/ascii.h"

namespace brazzel::test {
namespace {

using convert::ConvertedInstall;
using convert::installConverted;
using convert::Mode;

// These positions go into every landscape request and differ in all ten places from the ones the
// choosers below hand back, so a catalogue record shows which set was used.
const std::array<int, 10> kTyped{999, 5, 0, 300, 100, 100, 200, 150, 300, 200};

// A figure request that should install as it stands. The mode is left at its default, and there is
// no after picture and no positions. The name is in mixed case, so the tests can see it come out
// in capitals.
ConvertedInstall figure(const std::string& file = "held.bmp") {
    ConvertedInstall w;
    w.file = file;
    w.bitmap = figureBmp(12);
    w.name = "Roter Baron";
    return w;
}

// A landscape request with both pictures supplied as bytes. The two bitmaps are built from
// different arguments, so that swapping before and after can show up in the comparisons.
ConvertedInstall landscape(const std::string& file = "strand.bmp",
                           const std::string& after = "strandx.bmp") {
    ConvertedInstall w;
    w.mode = Mode::Landscape;
    w.file = file;
    w.bitmap = landscapeBmp(3);
    w.after = after;
    w.afterBitmap = landscapeBmp(1);
    w.name = "Am Meer";
    w.positions = kTyped;
    return w;
}

// Reads the bytes unchanged, since binary mode leaves line ends alone. A file that cannot be
// opened gives an empty string and no error, so a comparison with a real bitmap fails in that
// case.
std::string readFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

// The system's temporary directory, for as long as it lives: a directory of the test's own.
struct Temporary {
    // The body runs after both members are initialised, so the old value is already saved when
    // TMPDIR is overwritten. The variable belongs to the whole process, not just to this object.
    Temporary() { setenv("TMPDIR", dir.path().c_str(), 1); }
    // TMPDIR is put back before the members are destroyed, so it no longer points at the directory
    // when that goes. A variable that was not set before is removed again rather than left empty.
    ~Temporary() {
        if (old)
            setenv("TMPDIR", old->c_str(), 1);
        else
            unsetenv("TMPDIR");
    }
    // Kept as a copy, because the pointer from getenv may no longer hold the old text once setenv
    // has run. Empty means that TMPDIR was not set, which differs from being set to an empty
    // string.
    std::optional<std::string> old =
        std::getenv("TMPDIR") ? std::optional<std::string>(std::getenv("TMPDIR")) : std::nullopt;
    TempDir dir;
};

// The request is taken by value, so only the copy gets the new name.
ConvertedInstall named(ConvertedInstall w, const std::string& name) {
    w.name = name;
    return w;
}

// A landscape request that names an after picture but brings no bytes for it: the empty bitmap
// makes the installer take the file of that name from the directory.
ConvertedInstall takingAfter(const std::string& after) {
    ConvertedInstall w = landscape("strand.bmp", after);
    w.afterBitmap.clear();
    return w;
}

TEST(InstallConverted, RefusesWhatTheScreenRefusesInItsWordsAndChangesNoFile) {
    // With three figures and one landscape installed, the next numbers are figure 4 and landscape
    // 2. That is why the stray files FIGUR4.BMP and land2b.bmp stand in the way below.
    const std::vector<std::string> three{"ANNA", "BERTA", "CARLA"};
    const std::vector<Landscape> one{{"WIESE", standardPositions()}};
    // Each row spoils one thing in a request or its directory. Some go just past a limit:
    // neunzehn9 has 9 characters where 8 are allowed, and the name of 17 characters exceeds 15.
    // Others differ only in case, such as Held.BMP against held.bmp, and must still be found.
    const struct {
        const char* name;
        ConvertedInstall what;
        std::vector<std::string> figures = {"ANNA", "BERTA", "CARLA"};
        std::vector<Landscape> landscapes = {{"WIESE", standardPositions()}};
        std::string stray;  // a file lying in the directory besides the usual ones
        // A part of the expected refusal, not the whole of it: the message may have more text
        // before or after.
        std::string says;
    } cases[] = {
        {"twenty figures", figure(), std::vector<std::string>(20, "ANNA"), one, "",
         "20 figures are installed already (the game says \"ES SIND SCHON 20 FIGUREN "
         "VORHANDEN !\"); nothing was written"},
        {"twenty landscapes", landscape(), three, std::vector<Landscape>(20, one[0]), "",
         "(the game says \"ES SIND SCHON 20 LANDSCHAFTEN VORHANDEN !\")"},
        {"a delivered sheet", figure("VISIERE.bmp"), three, one, "",
         "VISIERE.bmp is one of the game's own files (the game says \"DATEI VISIERE.BMP IST "
         "TEIL VON BRAZZEL !\")"},
        {"an installed picture", figure("figur2.bmp"), three, one, "",
         "DATEI FIGUR2.BMP IST SCHON INSTALLIERT !"},
        {"an installed picture after the explosion", takingAfter("land1b.bmp"), three, one, "",
         "DATEI LAND1B.BMP IST SCHON INSTALLIERT !"},
        {"a stray file under the figure's number", figure(), three, one, "FIGUR4.BMP",
         "a file figur4.bmp is in the way of the installation (the game says \"DATEI "
         "FIGUR4.BMP IST SCHON VORHANDEN !\")"},
        {"a stray file under the after picture's number", landscape(), three, one, "land2b.bmp",
         "DATEI LAND2B.BMP IST SCHON VORHANDEN !"},
        {"the same file before and after", takingAfter("STRAND.BMP"), three, one, "",
         "BEIDE DATEINAMEN SIND GLEICH !"},
        {"an empty picture after the explosion", takingAfter("leer.bmp"), three, one, "",
         "leer.bmp is missing or empty (the game says \"DATEI EXISTIERT NICHT !\")"},
        {"no picture after the explosion", takingAfter("fehlt.bmp"), three, one, "",
         "DATEI EXISTIERT NICHT !"},
        {"the picture there already", figure(), three, one, "Held.BMP",
         "cannot install: held.bmp exists already in "},
        {"the picture after the explosion there already", landscape(), three, one, "strandx.bmp",
         "cannot install: strandx.bmp exists already in "},
        {"a file name the field does not take", figure("neunzehn9.bmp"), three, one, "",
         "the file name must be up to 8 letters or digits"},
        {"a file name in a directory", figure("../held.bmp"), three, one, "",
         "the file name must be up to 8 letters or digits"},
        {"no name", named(figure(), ""), three, one, "", "the name must be up to 15 letters"},
        {"a name the field does not take", named(figure(), "SIEBZEHN ZEICHEN!"), three, one, "",
         "the name must be up to 15 letters"},
        {"an after name the field does not take", landscape("strand.bmp", "strand.png"), three, one,
         "", "the picture after the explosion must be named"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Harness h;
        refusalDirectory(h, c.figures, c.landscapes, c.stray);
        // Taken after the directory is set up, so the stray file belongs to the state that must
        // survive.
        const Listing before = listing(h.dir);
        bool asked = false;
        // The chooser would answer with an empty string, which means chosen. If it were wrongly
        // called it could not itself cause the refusal, and the flag would give the call away.
        const auto outcome = installConverted(h.dir.path(), c.what, [&](convert::PositionChoice&) {
            asked = true;
            return std::string();
        });
        EXPECT_NE(outcome.refusal.find(c.says), std::string::npos) << outcome.refusal;
        EXPECT_FALSE(asked) << "nobody chooses positions for what is refused";
        EXPECT_EQ(differences(listing(h.dir), before), "");
    }
    // Where no catalogue is yet, none is left behind; nor in a directory that is not there.
    Harness h;
    copyGameFiles(h.dir);
    const Listing before = listing(h.dir);
    EXPECT_NE(installConverted(h.dir.path(), figure("alarm.bmp")).refusal, "");
    EXPECT_EQ(differences(listing(h.dir), before), "");
    // Position 0 means the refusal has to begin with these words, not just contain them.
    EXPECT_EQ(installConverted(h.dir.path() / "fehlt", figure()).refusal.find("no directory"), 0u);
}

TEST(InstallConverted, InstallsWithThePositionsGivenOrChosenOutsideTheDirectory) {
    const std::array<int, 10> chosen{0, 69, 100, 120, 200, 180, 300, 250, 580, 289};
    const struct {
        const char* name;
        ConvertedInstall what;
        bool choose;
        std::string chooser;  // what the choice answers: "" chosen, else why not
    } cases[] = {
        {"a figure", figure(), false, ""},
        {"a landscape and its destroyed picture", landscape(), false, ""},
        {"a landscape with the destroyed picture there", takingAfter("ruine.bmp"), false, ""},
        {"a landscape whose positions are chosen", landscape(), true, ""},
        {"a landscape whose positions are not chosen", landscape(), true, "no positions chosen"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Harness h;
        copyGameFiles(h.dir);
        // Three figures and one landscape are there first, so a new figure becomes figur4.bmp and
        // a new landscape land2a.bmp and land2b.bmp.
        installContent(h, {"ANNA", "BERTA", "CARLA"}, {{"WIESE", standardPositions()}});
        const std::string ruin = landscapeBmp(7);
        h.dir.write("ruine.bmp", ruin);
        const Listing before = listing(h.dir);
        // From here to the end of the loop body this flag hides the function of the same name; the
        // requests in the table were built before it.
        const bool landscape = c.what.mode == Mode::Landscape;
        // Left empty unless the row asks for a choice; the positions in the request are then used
        // as they are.
        convert::ChoosePositions choose;
        if (c.choose)
            choose = [&](convert::PositionChoice& choice) {
                // The pictures lie under their own names outside the directory while they are
                // chosen, and nothing has changed in it.
                EXPECT_EQ(choice.before.filename(), c.what.file);
                EXPECT_EQ(choice.after.filename(), c.what.after);
                EXPECT_EQ(readFile(choice.before), c.what.bitmap);
                EXPECT_EQ(readFile(choice.after), c.what.afterBitmap);
                EXPECT_EQ(differences(listing(h.dir), before), "");
                // The choice starts out from the positions in the request.
                EXPECT_EQ(choice.positions, c.what.positions);
                // Set even in the row that then refuses, so that row also shows that filled-in
                // positions count for nothing without an empty answer.
                choice.positions = chosen;
                return c.chooser;
            };
        const auto outcome = installConverted(h.dir.path(), c.what, choose);
        if (!c.chooser.empty()) {
            EXPECT_EQ(outcome.refusal, c.chooser + "; nothing was installed");
            EXPECT_EQ(differences(listing(h.dir), before), "");
            continue;
        }
        // A refusal here ends the whole test, since the checks below read files that only an
        // installation leaves behind.
        ASSERT_EQ(outcome.refusal, "");
        EXPECT_EQ(outcome.name, upperCase(c.what.name));
        const std::string catalogue = h.dir.read(kCatalogueName);
        if (!landscape) {
            // Must hold before moves[0] is read in the next line.
            ASSERT_EQ(outcome.moves.size(), 1u);
            EXPECT_EQ(outcome.moves[0].target, figureFileName(4));
            EXPECT_EQ(h.dir.read("figur4.bmp"), c.what.bitmap);
            // Record positions count from 1 and substr counts from 0, hence the subtraction. The
            // name fills 15 characters.
            EXPECT_EQ(catalogue.substr(figureRecordPosition(4) - 1, 15), padded("ROTER BARON"));
            EXPECT_FALSE(h.dir.exists("held.bmp"));
            continue;
        }
        EXPECT_EQ(h.dir.read("land2a.bmp"), c.what.bitmap);
        // Without bytes in the request, the installed after picture must be the ruine.bmp that lay
        // in the directory.
        EXPECT_EQ(h.dir.read("land2b.bmp"), c.what.afterBitmap.empty() ? ruin : c.what.afterBitmap);
        // Neither picture stays behind under its own name, not even ruine.bmp, which was there
        // before the installation.
        EXPECT_FALSE(h.dir.exists(c.what.file) || h.dir.exists(c.what.after));
        // The 45 characters are 15 for the padded name and 30 for the ten positions.
        EXPECT_EQ(catalogue.substr(landscapeRecordPosition(2) - 1, 45),
                  padded("AM MEER") + convert::positionPart(c.choose ? chosen : kTyped));
    }
}

// The pictures wait for their positions in a private directory of their own under the
// system's temporary directory, which goes whatever becomes of the choice; the directory is
// untouched until the positions are there, and the positions file that the choice wrote is
// kept beside the installed landscape, over an older one.
TEST(InstallConverted, ChoosesFromAPrivateScratchDirectoryThatGoesWhateverTheChoiceComesTo) {
    const std::array<int, 10> chosen{0, 69, 100, 120, 200, 180, 300, 250, 580, 289};
    const std::string posText = "0 69 100 120 200 180 300 250 580 289\n";
    enum class Ends { Chosen, Refused, Thrown };
    const struct {
        const char* name;
        std::string oldPos;  // strand.pos in the directory before, if any
        Ends ends;
        std::string posFile;  // what the choice wrote
    } cases[] = {
        {"chosen", "", Ends::Chosen, ""},
        {"chosen with a positions file", "", Ends::Chosen, posText},
        {"chosen over an older positions file", "1 2 3\n", Ends::Chosen, posText},
        {"not chosen", "1 2 3\n", Ends::Refused, posText},
        {"broken off", "1 2 3\n", Ends::Thrown, posText},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The harness comes before Temporary, so what it creates is made before TMPDIR is
        // redirected, and the emptiness check at the end sees only what the installation left.
        Harness h;
        Temporary temporary;
        copyGameFiles(h.dir);
        installContent(h, {"ANNA"}, {{"WIESE", standardPositions()}});
        if (!c.oldPos.empty()) h.dir.write("strand.pos", c.oldPos);
        const Listing before = listing(h.dir);
        const ConvertedInstall what = landscape();
        bool asked = false;
        const auto choose = [&](convert::PositionChoice& choice) -> std::string {
            asked = true;
            const std::filesystem::path scratch = choice.before.parent_path();
            EXPECT_EQ(scratch.parent_path(), temporary.dir.path());
            EXPECT_EQ(choice.after.parent_path(), scratch);
            struct stat st {};
            EXPECT_EQ(stat(scratch.c_str(), &st), 0);
            // The mask keeps the permission bits together with the set-id and sticky bits; 0700
            // leaves access to the owner alone.
            EXPECT_EQ(st.st_mode & 07777, 0700u);
            EXPECT_EQ(readFile(choice.before), what.bitmap);
            EXPECT_EQ(differences(listing(h.dir), before), "");
            choice.positions = chosen;
            // Filled in before the throw and the refusal, so those rows show that the text is
            // dropped and the older strand.pos stays.
            choice.positionsFile = c.posFile;
            if (c.ends == Ends::Thrown) throw std::runtime_error("the picker was closed");
            return c.ends == Ends::Refused ? "no positions chosen" : "";
        };
        if (c.ends == Ends::Thrown) {
            // The exception has to reach the caller as it was thrown, not come back as a refusal.
            EXPECT_THROW(installConverted(h.dir.path(), what, choose), std::runtime_error);
        } else {
            const auto outcome = installConverted(h.dir.path(), what, choose);
            EXPECT_EQ(outcome.refusal,
                      c.ends == Ends::Refused ? "no positions chosen; nothing was installed" : "");
        }
        // Without this, a chooser that was never called would let the checks inside it pass
        // unnoticed.
        EXPECT_TRUE(asked);
        EXPECT_TRUE(std::filesystem::is_empty(temporary.dir.path())) << "the scratch is gone";
        if (c.ends != Ends::Chosen) {
            EXPECT_EQ(differences(listing(h.dir), before), "");
            continue;
        }
        EXPECT_EQ(h.dir.read("land2a.bmp"), what.bitmap);
        EXPECT_EQ(h.dir.read("strand.pos"), c.posFile.empty() ? c.oldPos : c.posFile);
        // Tells a missing file from an empty one: in the first row there is neither an old nor a
        // new positions file, and none may be created.
        EXPECT_EQ(h.dir.exists("strand.pos"), !c.posFile.empty() || !c.oldPos.empty());
    }
}

}  // namespace
}  // namespace brazzel::test
