// A game directory that the player may read but not write: a shared installation or a
// read-only medium. What is installed there starts and plays; every write goes to the trap.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "catalogue/catalogue.h"
#include "harness.h"
#include "platform/files.h"
#include "scenario.h"
#include "unprivileged.h"

namespace brazzel {
namespace {

namespace fs = std::filesystem;

// Collects what went wrong in the child, for the parent to show.
struct Findings {
    std::string text;
    void check(bool ok, const std::string& what) {
        if (!ok) text += what + "\n";
    }
};

// A copy of a game directory with the delivered files and something to play with, made
// read-only; `h`'s own directory is its source.
struct ReadOnlyGame {
    ReadOnlyGame() {
        test::copyGameFiles(h.dir);
        test::installContent(h, {"EINS", "ZWEI", "DREI", "VIER", "FUENF"},
                             {{"DORF", test::standardPositions()}});
        h.dir.write("brazzel.dat", std::string(210, ' '));
        fs::path dir = copy.path() / "game";
        fs::copy(h.dir.path(), dir);
        test::makeReadOnly(dir);
        game = dir;
    }
    ~ReadOnlyGame() { test::makeWritable(copy.path()); }

    test::Harness h;
    test::TempDir copy;
    fs::path game;
};

TEST(ReadOnlyDirectory, AFileIsReadButAWriteOrANewFileGoesToTheTrap) {
    ReadOnlyGame g;
    test::UnprivilegedRun run = test::runUnprivileged(g.game, [&] {
        Findings f;
        std::string trapped;
        Trap trap;
        trap.install([&](const std::string& what) {
            trapped = what;
            throw ProgramEnd{0};  // "end": no retry
        });
        FileService files(g.game, trap);
        files.open("BRAZZEL.INI", 1, Access::Byte);
        f.check(files.length(1) == kCatalogueLength, "the catalogue's length");
        std::string header(kHeaderLength, ' ');
        files.readAt(1, 1, header);
        f.check(header.substr(5, 4) == "5 1 ", "the header reads as " + header);
        try {
            files.writeAt(1, 1, "0");
            f.check(false, "a write went through");
        } catch (const ProgramEnd&) {
            f.check(trapped.find("Permission denied") != std::string::npos, "trap: " + trapped);
        }
        files.closeAll();
        trapped.clear();
        try {
            files.open("neu.txt", 2, Access::Byte);
            f.check(false, "a new file was made");
        } catch (const ProgramEnd&) {
            f.check(trapped.find("Permission denied") != std::string::npos, "trap: " + trapped);
        }
        return f.text;
    });
    if (!run.ran) GTEST_SKIP() << run.skipped;
    EXPECT_EQ(run.report, "");
    EXPECT_EQ(g.h.dir.read("brazzel.ini"), g.copy.read("game/brazzel.ini"));
}

// The system check, INFO and back, and ENDE with a key: the run ends by itself.
TEST(ReadOnlyDirectory, TheGameStartsShowsItsScreensAndEnds) {
    ReadOnlyGame g;
    test::UnprivilegedRun run = test::runUnprivileged(g.game, [&] {
        Findings f;
        HeadlessOptions o;
        o.directory = g.game;
        o.seed = 1;
        HeadlessMachine machine(o, parseScript("wait 3\nclick 60 190\nwait 1\nkey x\nwait 1\n"
                                               "click 60 290\nwait 1\nkey x\n"));
        Raster& s = machine.screen();
        // The menu on view: a button's white edge, and the background where the error
        // box would stand.
        auto menuShown = [&] {
            return s.visiblePage() == 0 && s.pixel(0, 20, 40) == 15 && s.pixel(0, 200, 150) == 8;
        };
        bool menu = false, info = false, menuAgain = false;
        machine.at(2.9, [&] { menu = menuShown(); });
        machine.at(3.5, [&] { info = s.visiblePage() == 0 && s.pixel(0, 20, 40) == 8; });
        machine.at(4.9, [&] { menuAgain = menuShown(); });
        const int status = runGame(machine);
        f.check(menu, "no main menu after the system check");
        f.check(info, "no info screen");
        f.check(menuAgain, "no main menu after INFO");
        f.check(status == 0, "exit status " + std::to_string(status));
        f.check(machine.elapsed() < 8, "the run took " + std::to_string(machine.elapsed()) + " s");
        return f.text;
    });
    if (!run.ran) GTEST_SKIP() << run.skipped;
    EXPECT_EQ(run.report, "");
}

// A setting written to a directory that cannot take it: the error box on view, and "3" ends.
TEST(ReadOnlyDirectory, WritingASettingShowsTheErrorBoxAndThreeEndsTheRun) {
    ReadOnlyGame g;
    test::UnprivilegedRun run = test::runUnprivileged(g.game, [&] {
        Findings f;
        HeadlessOptions o;
        o.directory = g.game;
        o.seed = 1;
        HeadlessMachine machine(o, parseScript("wait 3\nkey 3\n"));
        Program p(machine);
        std::string trapped;
        machine.trap().install([&](const std::string& what) {
            trapped = what;
            errorTrap(p, what);
        });
        Raster& s = machine.screen();
        bool boxOnView = false;
        machine.at(2.95, [&] {
            boxOnView =
                s.visiblePage() == 0 && s.pixel(0, 112, 126) == 0 && s.pixel(0, 464, 196) == 0;
        });
        systemCheck(p);
        f.check(trapped.empty(), "the system check trapped: " + trapped);
        int status = -1;
        try {
            Catalogue c(p);
            c.open();
            CatalogueHeader header = c.readHeader();
            header.text[0] = '0';
            c.writeHeader(header);
            f.check(false, "the setting was written");
        } catch (const ProgramEnd& end) {
            status = end.status;
        }
        f.check(trapped.find("Permission denied") != std::string::npos, "trap: " + trapped);
        f.check(boxOnView, "the error box is not on view");
        f.check(status == 0, "exit status " + std::to_string(status));
        return f.text;
    });
    if (!run.ran) GTEST_SKIP() << run.skipped;
    EXPECT_EQ(run.report, "");
    EXPECT_EQ(g.h.dir.read("brazzel.ini")[0], '1');
    EXPECT_EQ(g.copy.read("game/brazzel.ini")[0], '1');
}

}  // namespace
}  // namespace brazzel
