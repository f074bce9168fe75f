// A game directory that the player may read but not write: a shared installation or a
// read-only medium. What is installed there starts and plays; every write goes to the trap.
#include <gtest/gtest.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/wait.h>

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <iostream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "demo.h"
#include "files/catalogue.h"
#include "harness.h"
#include "platform/files.h"
#include "scenario.h"
#include "shell/startup.h"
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

const std::string kNobodyTable = [] {
    std::string t;
    for (int i = 0; i < 10; ++i) t += "NIEMAND        000.00";
    return t;
}();

// A read-only copy of a game directory as a new player gets it: the delivered files and the
// demo content, and a hiscore table when `hiscores` is not empty. `h`'s own directory is
// its source.
struct ReadOnlyGame {
    explicit ReadOnlyGame(const std::string& hiscores = kNobodyTable) {
        test::copyGameFiles(h.dir);
        std::string message;
        EXPECT_EQ(demo::installDemo(h.dir.path(), message), demo::InstallResult::Installed)
            << message;
        if (!hiscores.empty()) h.dir.write("brazzel.dat", hiscores);
        fs::path dir = copy.path() / "game";
        fs::copy(h.dir.path(), dir);
        test::makeReadOnly(dir);
        game = dir;
    }
    ~ReadOnlyGame() { test::makeWritable(copy.path()); }

    // Every file of the copy still as it was made.
    bool unchanged() const {
        for (const auto& entry : fs::directory_iterator(h.dir.path())) {
            const std::string name = entry.path().filename().string();
            if (h.dir.read(name) != copy.read("game/" + name)) return false;
        }
        return std::distance(fs::directory_iterator(game), {}) ==
               std::distance(fs::directory_iterator(h.dir.path()), {});
    }

    test::Harness h;
    test::TempDir copy;
    fs::path game;
};

struct Played {
    int status = -1;
    double seconds = 0;
    std::string said;  // on the terminal
};

// Plays `script` in the game directory as the program does from its start, with `probes` run
// at their times on the running program.
Played play(const fs::path& dir, const std::string& script,
            const std::vector<std::pair<double, std::function<void(Program&)>>>& probes) {
    HeadlessOptions o;
    o.directory = dir;
    o.seed = 1;
    HeadlessMachine machine(o, parseScript(script));
    Program p(machine);
    for (const auto& [t, probe] : probes) machine.at(t, [&p, probe = probe] { probe(p); });
    std::ostringstream said;
    std::streambuf* terminal = std::cerr.rdbuf(said.rdbuf());
    Played out;
    try {
        runProgram(p);
    } catch (const ProgramEnd& end) {
        out.status = end.status;
    } catch (...) {
        std::cerr.rdbuf(terminal);
        throw;
    }
    std::cerr.rdbuf(terminal);
    out.seconds = machine.elapsed();
    out.said = said.str();
    return out;
}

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
        f.check(header.substr(5, 4) == "6 3 ", "the header reads as " + header);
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

// A round with what is installed, the hiscore table, the help and the farewell: the run ends
// by itself and the terminal hears of no error.
TEST(ReadOnlyDirectory, TheGameStartsPlaysARoundShowsItsScreensAndEnds) {
    ReadOnlyGame g;
    test::UnprivilegedRun run = test::runUnprivileged(g.game, [&] {
        Findings f;
        bool menu = false, round = false, menuAgain = false, hiscore = false, help = false;
        auto menuShown = [](Program& p) {
            return p.screen.visiblePage() == 0 && test::pageShows(p, 0, "ENDE", 51, 284, 4, 12);
        };
        Played run = play(g.game,
                          "wait 3\nclick 60 40\n"  // SPIEL; the round loop runs from about 7.7 s
                          "wait 7\nkey ESC\n"      // at 10 s; ABBRUCH, and the menu after 10 s more
                          "wait 20\nclick 60 240\n"               // HISCORE at 30 s
                          "wait 1\nkey x\nwait 1\nclick 60 90\n"  // HILFE at 32 s
                          "wait 1\nkey ESC\nwait 1\nclick 60 290\nwait 1\nkey x\n",  // ENDE at 34 s
                          {{2.9, [&](Program& p) { menu = menuShown(p); }},
                           {9.5,
                            [&](Program& p) {
                                round = p.screen.visiblePage() == 0 &&
                                        test::pageShows(p, 0, "TREFFER 000000", 466, 21, 12, 4);
                            }},
                           {29.9, [&](Program& p) { menuAgain = menuShown(p); }},
                           {30.5,
                            [&](Program& p) {
                                hiscore = test::pageShows(p, 0, "HISCORE", 295, 10, 4, 12) &&
                                          test::pageShows(p, 0, "NIEMAND", 55, 80, 11, 14);
                            }},
                           {32.5, [&](Program& p) {
                                help =
                                    test::pageShows(p, 0, "ESC  STARTBILDSCHIRM", 70, 240, 4, 12);
                            }}});
        f.check(menu, "no main menu after the system check");
        f.check(round, "no round");
        f.check(menuAgain, "no main menu after the round");
        f.check(hiscore, "no hiscore table");
        f.check(help, "no help");
        f.check(run.status == 0, "exit status " + std::to_string(run.status));
        f.check(run.seconds < 40, "the run took " + std::to_string(run.seconds) + " s");
        f.check(run.said.empty(), "the terminal heard: " + run.said);
        return f.text;
    });
    if (!run.ran) GTEST_SKIP() << run.skipped;
    EXPECT_EQ(run.report, "");
    EXPECT_TRUE(g.unchanged());
}

// Each of the game's writes where the directory cannot take it: the error box on view, and
// "3" ends the run cleanly.
TEST(ReadOnlyDirectory, ASettingAHiscoreOrAnInstallationGoesToTheErrorTrapAndThreeEnds) {
    // A table whose scores are blank: any result goes in at the top.
    std::string blankScores;
    for (int i = 0; i < 10; ++i) blankScores += "NIEMAND" + std::string(14, ' ');
    const struct {
        const char* what;
        std::string hiscores, script;
        double trapped;  // a moment while the error box waits
    } cases[] = {
        {"sound off", kNobodyTable,
         "wait 3\nclick 60 140\nwait 1\nkey 3\nkey 2\nkey ENTER\nwait 1\nkey 3\n", 4.9},
        {"the first hiscore table", "", "wait 3\nclick 60 240\nwait 1\nkey 3\n", 3.9},
        // The table is stored once the name is typed.
        {"a hiscore", blankScores,
         "wait 3\nclick 60 240\nwait 1\ntype X\nkey ENTER\nwait 1\nkey 3\n", 4.9},
        {"the loose figure", kNobodyTable,
         "wait 3\nclick 60 140\nwait 1\nkey 4\nkey 1\ntype PIRAT\nkey ENTER\ntype PIRAT\n"
         "key ENTER\nwait 1\nkey 3\n",
         5.0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ReadOnlyGame g(c.hiscores);
        test::UnprivilegedRun run = test::runUnprivileged(g.game, [&] {
            Findings f;
            bool boxOnView = false;
            Played run = play(g.game, c.script, {{c.trapped, [&](Program& p) {
                                                      const Raster& s = p.screen;
                                                      boxOnView = s.visiblePage() == 0 &&
                                                                  s.pixel(0, 112, 126) == 0 &&
                                                                  s.pixel(0, 464, 196) == 0;
                                                  }}});
            f.check(boxOnView, "the error box is not on view");
            f.check(run.status == 0, "exit status " + std::to_string(run.status));
            f.check(run.said.find("Permission denied") != std::string::npos,
                    "the terminal heard: " + run.said);
            f.check(run.seconds < c.trapped + 1, "the run took " + std::to_string(run.seconds));
            return f.text;
        });
        if (!run.ran) GTEST_SKIP() << run.skipped;
        EXPECT_EQ(run.report, "");
        EXPECT_TRUE(g.unchanged());
    }
}

// Where only the catalogue or only the directory refuses, the refusal still reaches the trap
// before anything has moved: a removal proves the catalogue writable before it deletes a
// picture, an installation moves its pictures before it writes the catalogue.
TEST(ReadOnlyDirectory, WhereOnlyTheCatalogueOrOnlyTheDirectoryRefusesNothingChanges) {
    const struct {
        const char* what;
        const char* writable;  // made writable again: "." the directory, else a file
        const char* refused;   // what stays read-only
        std::string script;
        double trapped;
    } cases[] = {
        {"a removal where the catalogue alone is read-only", ".", "brazzel.ini",
         "wait 3\nclick 60 140\nwait 1\nkey 5\nkey 1\nkey ENTER\nwait 1\nkey 3\n", 4.9},
        {"an installation where the catalogue alone is writable", "brazzel.ini", ".",
         "wait 3\nclick 60 140\nwait 1\nkey 4\nkey 1\ntype PIRAT\nkey ENTER\ntype PIRAT\n"
         "key ENTER\nwait 1\nkey 3\n",
         5.0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ReadOnlyGame g;
        fs::permissions(g.game / c.writable, fs::perms::all, fs::perm_options::add);
        test::UnprivilegedRun run = test::runUnprivileged(g.game / c.refused, [&] {
            Findings f;
            bool boxOnView = false;
            Played run = play(g.game, c.script, {{c.trapped, [&](Program& p) {
                                                      boxOnView =
                                                          p.screen.pixel(0, 112, 126) == 0 &&
                                                          p.screen.pixel(0, 464, 196) == 0;
                                                  }}});
            f.check(boxOnView, "the error box is not on view");
            f.check(run.status == 0, "exit status " + std::to_string(run.status));
            f.check(run.said.find("Permission denied") != std::string::npos,
                    "the terminal heard: " + run.said);
            return f.text;
        });
        if (!run.ran) GTEST_SKIP() << run.skipped;
        EXPECT_EQ(run.report, "");
        EXPECT_TRUE(g.unchanged());
    }
}

// A medium that takes no write at all: the terminal names that cause, not a permission. The
// game directory is mounted read-only in a mount namespace of a child of its own; where the
// machine allows no such mount, the test is skipped.
TEST(ReadOnlyFileSystem, AWriteSaysThatTheFileSystemIsReadOnly) {
    ReadOnlyGame g;
    test::makeWritable(g.copy.path());
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        const char* dir = g.game.c_str();
        if (::unshare(CLONE_NEWNS) != 0 ||
            ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
            ::mount(dir, dir, nullptr, MS_BIND, nullptr) != 0 ||
            ::mount(nullptr, dir, nullptr, MS_REMOUNT | MS_BIND | MS_RDONLY, nullptr) != 0)
            ::_exit(2);
        int failures = 0;
        for (const char* script :
             {"wait 3\nclick 60 140\nwait 1\nkey 3\nkey 2\nkey ENTER\nwait 1\nkey 3\n",
              "wait 3\nclick 60 140\nwait 1\nkey 4\nkey 1\ntype PIRAT\nkey "
              "ENTER\ntype PIRAT\nkey ENTER\nwait 1\nkey 3\n"}) {
            const Played run = play(g.game, script, {});
            if (run.status != 0 || run.said.find("Read-only file system") == std::string::npos ||
                run.said.find("Permission denied") != std::string::npos) {
                std::fprintf(stderr, "status %d, the terminal heard: %s\n", run.status,
                             run.said.c_str());
                ++failures;
            }
        }
        ::_exit(failures == 0 ? 0 : 1);
    }
    int status = 0;
    while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    ASSERT_TRUE(WIFEXITED(status));
    if (WEXITSTATUS(status) == 2) GTEST_SKIP() << "no read-only mount allowed here";
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_TRUE(g.unchanged());
}

}  // namespace
}  // namespace brazzel
