/*
 * Checks three layers in turn: the parser that turns script text into timed events, the headless
 * machine that plays them on a virtual clock, and, where BRAZZEL_EXECUTABLE is defined, the built
 * program run through a shell. The parser tests need only strings, while the machine tests take a
 * Harness with a temporary directory of its own. Exit status carries much of the result: 0 for a
 * program that ended by itself or by "close", 3 for a script that ran out, 1 for a refused start.
 */
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "harness.h"
#include "platform/headless/script.h"
#include "shell/startup.h"

namespace brazzel {
namespace {

using Kind = ScriptEvent::Kind;

TEST(Script, EveryCommandBecomesTimedEvents) {
    auto events = parseScript(
        "# a comment\n"
        "wait 1.5\n"
        "key ESC   # trailing comment\n"
        "key #\n"
        "type ab\n"
        "move 10 20\n"
        "press\nrelease\nrpress\nrrelease\n"
        "click 639 349\n"
        "shot menu\n");
    // Comments and waits give no event of their own, "type ab" gives two and a click three (move,
    // press, release): 2 + 2 + 1 + 4 + 3 + 1 = 13.
    ASSERT_EQ(events.size(), 13u);
    EXPECT_EQ(events[0].kind, Kind::Key);
    EXPECT_EQ(events[0].key, keys::character(27));
    EXPECT_DOUBLE_EQ(events[0].time, 1.5);
    // A # that stands as the argument of "key" is the key itself, although the one after "key ESC"
    // starts a comment.
    EXPECT_EQ(events[1].key, keys::character('#'));
    EXPECT_EQ(events[2].key, keys::character('a'));
    EXPECT_DOUBLE_EQ(events[3].time, 1.5 + kTypeKeySeconds);  // keys of "type" a frame apart
    EXPECT_EQ(events[4].kind, Kind::Move);
    EXPECT_EQ(events[4].x, 10);
    EXPECT_EQ(events[4].y, 20);
    EXPECT_EQ(events[5].kind, Kind::Press);
    EXPECT_EQ(events[8].kind, Kind::RightRelease);
    EXPECT_EQ(events[9].kind, Kind::Move);
    EXPECT_EQ(events[10].kind, Kind::Press);
    EXPECT_EQ(events[11].kind, Kind::Release);
    // The machine lets a click's press go one frame after the game has seen it.
    EXPECT_EQ(events[11].time, events[10].time);
    EXPECT_EQ(events[12].kind, Kind::Shot);
    // Press and release of a click share one time, yet the click moves the script on by a frame,
    // so the shot after it comes 1/60 s later.
    EXPECT_NEAR(events[12].time - events[10].time, 1.0 / 60, 1e-9);
    EXPECT_EQ(events[12].name, "menu");
}

// The script is UTF-8, the keys code page 437: an umlaut is one key, as a keyboard types it.
TEST(Script, TypeGivesTheKeysOfCodePage437) {
    const auto events = parseScript("type M\xC3\xBCller Gro\xC3\x9F\n");
    std::string keys;
    for (const ScriptEvent& e : events) keys += e.key.text();
    // The two bytes C3 BC become the one key 81, and C3 9F becomes E1; the blank between the words
    // is a key as well.
    EXPECT_EQ(keys, "M\x81ller Gro\xE1");
}

TEST(Script, BadLinesAreRefusedWithTheirNumber) {
    // Several entries sit just past a limit: 86400.5 is half a second over a day, and 640 and 350
    // are the first column and row off the page. "nan" needs care of its own, since it compares
    // false with any bound, and the eleven-digit numbers do not fit a 32-bit int.
    const char* const kBadLines[] = {
        "jump",         "wait",      "wait -1",          "wait x",     "wait 1e15",
        "wait 86400.5", "wait inf",  "wait nan",         "key",        "key NOPE",
        "key F0",       "key F13",   "key F99999999999", "key F123",   "key F-1",
        "type",         "move 1",    "move 640 0",       "move 0 350", "move 99999999999 0",
        "click a b",    "press now", "close now",        "shot",       "shot ../x",
        "shot a/b"};
    for (const char* bad : kBadLines) {
        try {
            parseScript(std::string("wait 1\n") + bad + "\n");
            ADD_FAILURE() << "accepted: " << bad;
        } catch (const std::invalid_argument& e) {
            // rfind with position 0 can match only at the very start, which makes this a test for
            // the prefix.
            EXPECT_EQ(std::string(e.what()).rfind("script line 2: ", 0), 0u)
                << bad << ": " << e.what();
        }
    }
}

TEST(Script, WaitsUpToADayEachAndAYearInAll) {
    EXPECT_DOUBLE_EQ(parseScript("wait 86400\nkey a\n").at(0).time, 86400.0);
    std::string year;
    for (int day = 0; day < 366; ++day) year += "wait 86400\n";
    EXPECT_NO_THROW(parseScript(year));
    try {
        parseScript(year + "wait 1\n");
        ADD_FAILURE() << "a script longer than a year was accepted";
    } catch (const std::invalid_argument& e) {
        EXPECT_EQ(std::string(e.what()).rfind("script line 367: ", 0), 0u) << e.what();
    }
}

// Closing ends the run where the program waits, as the window's closing does, with the
// status of a program that ended by itself, and nothing after it is played.
TEST(Headless, CloseEndsTheRunAtItsMomentWithStatusZero) {
    EXPECT_EQ(parseScript("close # the window\n").at(0).kind, Kind::Close);
    test::Harness h("wait 3\nclose\nwait 1\nkey a\n");
    test::copyGameFiles(h.dir);
    EXPECT_EQ(runGame(*h.machine), 0);
    // The key stands at 4 s, so an elapsed time of 3 s shows that the run stopped at the close and
    // did not play on.
    EXPECT_NEAR(h.machine->elapsed(), 3.0, 0.01);
}

TEST(Headless, EventsArriveWhenTheVirtualClockReachesThem) {
    test::Harness h("wait 2\nmove 100 200\npress\nwait 1\nkey a\n");
    Machine& m = *h.machine;
    // Function 3 asks for the buttons in bx and the position in cx and dx. The same registers
    // serve again after the loop, with the 3 still in place.
    MouseRegisters r{3, 0, 0, 0};
    m.int33(r);
    EXPECT_EQ(r.cx, 0);
    while (h.machine->elapsed() < 2.0) m.frame();
    m.int33(r);
    // Bit 0 is the left button; the script has no release, so it is still down.
    EXPECT_EQ(r.bx, 1);
    EXPECT_EQ(r.cx, 100);
    EXPECT_EQ(r.dx, 200);
    EXPECT_EQ(m.awaitKey(), "a");  // a blocking read jumps the clock to the key
    EXPECT_NEAR(h.machine->elapsed(), 3.0, 0.02);
    MouseRegisters other{0, 7, 8, 9};  // functions other than 3 change nothing
    m.int33(other);
    EXPECT_EQ(other.bx, 7);
}

// The run starts one second before midnight and the key comes after 5 s, so the clock should read
// about 4 s into the new day. Without the wrap it would stand above a whole day.
TEST(Headless, TheClockIsTheTimeOfDayInTicksAndWrapsAtMidnight) {
    HeadlessOptions o;
    o.startTime = kSecondsPerDay - 1;
    test::Harness h("wait 5\nkey a\n", o);
    float start = h.machine->clock();
    EXPECT_NEAR(start, kSecondsPerDay - 1, kTickSeconds);
    h.machine->awaitKey();
    EXPECT_LT(h.machine->clock(), 5.0f);
}

// The script holds no key and no close, so the game is still waiting for input when nothing is
// left to play. Status 3 tells this apart from a normal end.
TEST(Headless, AnExhaustedScriptEndsTheRunWithStatusThree) {
    test::Harness h("wait 1\n");
    test::copyGameFiles(h.dir);
    EXPECT_EQ(runGame(*h.machine), 3);
}

#ifdef BRAZZEL_EXECUTABLE
// Runs the program through the shell, so `arguments` may hold redirections, and returns the exit
// status. The result is -1 when the shell did not exit normally, which no real status from 0 to
// 255 can equal.
int run(const std::string& arguments) {
    int status = std::system((std::string(BRAZZEL_EXECUTABLE) + " " + arguments).c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST(Executable, AnswersHelpAndVersionAndRefusesNonsense) {
    EXPECT_EQ(run("--help >/dev/null"), 0);
    EXPECT_EQ(run("--version >/dev/null"), 0);
    EXPECT_EQ(run("--frobnicate 2>/dev/null"), 1);
    // Headless mode is refused when no script comes with it; the last two cases are an unknown
    // renderer and a missing value.
    EXPECT_EQ(run("--headless 2>/dev/null"), 1);
    EXPECT_EQ(run("--renderer fast 2>/dev/null"), 1);
    EXPECT_EQ(run("--renderer 2>/dev/null"), 1);
}

TEST(Executable, AHeadlessRunWithoutTheFontSheetSaysSoOnTheTerminal) {
    // Only the script goes into this directory; leaving out copyGameFiles is what brings up the
    // warning.
    test::TempDir dir;
    dir.write("play.txt", "wait 2\nkey x\n");
    const std::filesystem::path err = dir.path() / "stderr.txt";
    // Status 0 and not 3: the key answers the warning and the program then ends by itself.
    EXPECT_EQ(run("--headless --script " + (dir.path() / "play.txt").string() + " --dir " +
                  dir.path().string() + " 2>" + err.string()),
              0);
    const std::string said = dir.read("stderr.txt");
    EXPECT_NE(said.find("!! ACHTUNG !!"), std::string::npos) << said;
    EXPECT_NE(said.find("DIE DATEI SCHRIFT1.BMP FEHLT"), std::string::npos) << said;
    EXPECT_NE(said.find("OHNE DIESE DATEI K\u00d6NNEN SIE"), std::string::npos) << said;
}

TEST(Executable, TheSameScriptAndSeedGiveTheSamePicturesAndSound) {
    test::TempDir dir;
    test::copyGameFiles(dir);
    dir.write("play.txt",
              "wait 2\nshot start\nkey a\nclick 300 200\nwait 1\nmove 50 60\n"
              "wait 0.5\nshot later\n");
    std::string outputs[2];
    for (int i = 0; i < 2; ++i) {
        std::string tag = std::to_string(i);
        std::filesystem::create_directory(dir.path() / ("run" + tag));
        // Copying again overwrites the data files, so the second run starts from the same ones as
        // the first.
        test::copyGameFiles(dir);
        std::string args = "--headless --script " + (dir.path() / "play.txt").string() + " --dir " +
                           dir.path().string() + " --seed 7 --shots " +
                           (dir.path() / ("shots" + tag)).string() + " --wav " +
                           (dir.path() / ("run" + tag + ".wav")).string() + " >/dev/null 2>&1";
        EXPECT_EQ(run(args), 3);
        // Settings left by the first run could change the second; remove does nothing if the file
        // is not there.
        std::filesystem::remove(dir.path() / "brazzel.ini");
        outputs[i] = dir.read("shots" + tag + "/start.png") +
                     dir.read("shots" + tag + "/later.png") + dir.read("run" + tag + ".wav");
    }
    // A file that cannot be read comes back as an empty string, so two failed runs would compare
    // equal without this check on the size.
    EXPECT_GT(outputs[0].size(), 1000u);
    EXPECT_EQ(outputs[0], outputs[1]);
}

// The window backend is a module of its own: a headless run neither loads it nor any library
// of the desktop, which would cost it more time than a round of the game.
TEST(Executable, AHeadlessRunLoadsNoWindowOrSoundLibrary) {
    test::TempDir dir;
    dir.write("play.txt", "wait 2\nkey x\n");
    const std::filesystem::path err = dir.path() / "stderr.txt";
    // LD_DEBUG=libs makes the dynamic loader report its library searches on stderr, which goes to
    // the file. system() returns the raw wait status, and that is 0 only for a normal exit with
    // status 0.
    ASSERT_EQ(std::system(("LD_DEBUG=libs " + std::string(BRAZZEL_EXECUTABLE) +
                           " --headless --script " + (dir.path() / "play.txt").string() +
                           " --dir " + dir.path().string() + " >/dev/null 2>" + err.string())
                              .c_str()),
              0);
    const std::string loaded = dir.read("stderr.txt");
    // The checks below look for names that must be absent, so an empty report would pass them all;
    // finding the C library proves that the loader did write.
    ASSERT_NE(loaded.find("libc.so"), std::string::npos) << "the loader said nothing:\n" << loaded;
    for (const char* library : {"brazzel-sdl", "libSDL2", "libX11", "libxcb", "libwayland",
                                "libasound", "libpulse", "libGL", "libEGL"})
        EXPECT_EQ(loaded.find(library), std::string::npos) << library << " loaded:\n" << loaded;
}

// A game directory copied whole opens its window: the program finds the window backend beside
// itself. It never takes one from the current directory.
TEST(Executable, ACopiedGameDirectoryOpensItsWindowWithTheBackendBesideIt) {
    test::TempDir dir;
    const std::filesystem::path copy = dir.path() / "copy", elsewhere = dir.path() / "elsewhere";
    const std::filesystem::path game = std::filesystem::path(BRAZZEL_EXECUTABLE).parent_path();
    std::filesystem::copy(game, copy, std::filesystem::copy_options::recursive);
    std::filesystem::create_directories(elsewhere);
    // With the dummy drivers the window opens nowhere, and the game waits in its menu until
    // the timeout ends it.
    auto play = [&](const std::filesystem::path& from) {
        return std::system(("cd " + from.string() +
                            " && SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy timeout 3 " +
                            (copy / "brazzel").string() + " --dir " + copy.string() +
                            " >/dev/null 2>" + (dir.path() / "said.txt").string())
                               .c_str());
    };
    // 124 is the status `timeout` gives when it had to end the command, so here it means that the
    // game was still running after 3 s.
    EXPECT_EQ(WEXITSTATUS(play(elsewhere)), 124) << dir.read("said.txt");

    // The backend moves into the directory the game is started from, so a search of the current
    // directory would find it and the start would not fail.
    std::filesystem::rename(copy / "brazzel-sdl.so", elsewhere / "brazzel-sdl.so");
    EXPECT_EQ(WEXITSTATUS(play(elsewhere)), 1);
    EXPECT_NE(dir.read("said.txt").find("cannot find the window backend"), std::string::npos)
        << dir.read("said.txt");
}

// A player's first start: no catalogue, the warning, the menu, INFO with the mouse and back,
// then ENDE and the farewell.
TEST(Executable, InfoAndEndeWorkWithTheMouse) {
    test::TempDir dir;
    test::copyGameFiles(dir);
    dir.write("play.txt",
              "wait 3\nshot warning\nkey SPACE\nwait 0.5\nshot menu\n"
              "click 50 180\nwait 0.5\nshot info\nkey x\nwait 0.5\n"
              "click 50 280\nwait 0.5\nshot farewell\nkey x\n");
    // The pictures go to the test output and not to the temporary directory, which is deleted at
    // the end of the test.
    std::string shots = std::string(BRAZZEL_TEST_OUTPUT) + "/first-start";
    // Status 0 needs both clicks to hit their menu entries: had ENDE not been reached, the script
    // would run out and give 3.
    EXPECT_EQ(run("--headless --script " + (dir.path() / "play.txt").string() + " --dir " +
                  dir.path().string() + " --shots " + shots + " >/dev/null 2>&1"),
              0);
    for (const char* name : {"warning", "menu", "info", "farewell"})
        EXPECT_TRUE(std::filesystem::exists(shots + "/" + name + ".png")) << name;
    EXPECT_FALSE(dir.exists("brazzel.ini"));  // the system check does not create it
}
#endif

}  // namespace
}  // namespace brazzel
