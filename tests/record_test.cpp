// A play recorded and played back: the replay takes the same path to the byte, and a
// recording that is damaged or does not fit ends the replay with one line.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <zlib.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "harness.h"
#include "platform/record/recorder.h"
#include "platform/record/replayer.h"
#include "platform/record/storedzlib.h"

namespace brazzel {
namespace {

namespace fs = std::filesystem;

// The menu, a round with moves and shots of every weapon and the atom bomb, a name in the
// hiscore table, ENDE.
constexpr char kPlay[] =
    "wait 3\nclick 60 40\nwait 6\n"
    "move 200 150\nwait 0.3\npress\nwait 0.4\nrelease\n"
    "key F2\nmove 320 180\nwait 0.3\nclick 330 190\nwait 0.3\n"
    "key F3\nmove 420 200\nwait 0.2\nclick 420 200\nwait 0.3\n"
    "key F4\nmove 100 250\nwait 0.2\nclick 100 250\nwait 0.3\n"
    "key F1\nwait 0.2\nkey F5\nwait 0.2\nclick 300 200\nwait 32\n"
    "type ACE\nkey ENTER\nwait 3\nkey x\nwait 2\nclick 60 290\nwait 1\nkey x\n";

// A game directory with the delivered files and the demo content.
void fillGameDirectory(const test::TempDir& dir) {
    test::copyGameFiles(dir);
    ASSERT_EQ(std::system((std::string(BRAZZEL_MKDEMO) + " " + dir.path().string()).c_str()), 0);
}

struct Page {
    size_t calls;  // the calls recorded when it showed
    std::vector<uint32_t> pixels;
};

// Told after each call of a replay: every page of the play whose count of calls the replay has
// reached is compared with the replay's page then; `compared` counts the pages compared.
std::function<void(Machine&, size_t)> comparingPages(const std::vector<Page>& pages,
                                                     size_t& compared) {
    return [&pages, &compared](Machine& m, size_t calls) {
        for (; compared < pages.size() && pages[compared].calls == calls; ++compared)
            EXPECT_TRUE(m.screen().render() == pages[compared].pixels)
                << "page " << compared << " at call " << calls;
    };
}

// What a replay gave: the game's status, the pictures shot and the sound played.
struct Replayed {
    int status = -1;
    int shots = 0;
    std::vector<int16_t> audio;
};

// The recording's files placed in the empty directory `into` and the recording replayed
// there, in virtual time from midnight, until the game ends however long that takes.
void replay(const Recording& recording, const fs::path& into, ReplayOptions how,
            Replayed& replayed) {
    std::string error;
    ASSERT_TRUE(placeRecordedFiles(recording, into, error)) << error;
    HeadlessOptions options;
    options.directory = into;
    options.startTime = 0;
    options.tailSeconds = INFINITY;
    HeadlessMachine machine(options, {});
    {
        Replayer replayer(machine, recording, std::move(how));
        replayed.status = runGame(machine);
        replayer.finish(replayed.status);
        replayed.shots = replayer.shotsTaken();
    }
    replayed.audio = machine.audio();
}

TEST(Recording, AReplayShowsTheRecordedPagesAndWritesTheRecordedFilesAndSound) {
    test::TempDir played, replayed;
    fillGameDirectory(played);
    const fs::path file = played.path() / "play.brz";

    // The play, seeded from its clock as in a window, with pictures of the page on the way.
    HeadlessOptions options;
    options.directory = played.path();
    HeadlessMachine machine(options, parseScript(kPlay));
    std::vector<Page> pages;
    std::string error;
    int status = 0;
    {
        Recorder recorder(machine, file, "test");
        for (double t : {2.5, 4.0, 9.5, 10.2, 11.0, 13.0, 14.5, 20.0, 48.0, 52.0, 55.0})
            machine.at(t, [&] { pages.push_back({recorder.calls(), machine.screen().render()}); });
        status = runGame(machine);
        ASSERT_TRUE(recorder.finish(status, error)) << error;
    }
    EXPECT_EQ(status, 0);
    const std::string table = played.read("brazzel.dat");
    ASSERT_EQ(table.size(), 210u);
    EXPECT_NE(table.find("ACE"), std::string::npos);
    EXPECT_LT(fs::file_size(file), 200u * 1024);

    Recording recording;
    ASSERT_TRUE(readRecording(played.read("play.brz"), recording, error)) << error;
    EXPECT_EQ(recording.status, 0);
    EXPECT_FALSE(recording.marks.empty());
    EXPECT_FALSE(recording.files.at("BRAZZEL.DAT").present);  // made by the play
    EXPECT_TRUE(recording.files.at("BRAZZEL.INI").present);
    EXPECT_EQ(recording.files.count("PIRAT.BMP"), 0u);  // never looked at

    size_t compared = 0;
    ReplayOptions how;
    how.afterCall = comparingPages(pages, compared);
    Replayed again;
    ASSERT_NO_FATAL_FAILURE(replay(recording, replayed.path(), how, again));
    EXPECT_EQ(again.status, status);
    EXPECT_EQ(compared, pages.size());
    EXPECT_EQ(replayed.read("brazzel.dat"), table);
    EXPECT_TRUE(again.audio == machine.audio());
}

// A machine with a touch screen: no pointer hovers over the picture.
class TouchMachine : public HeadlessMachine {
   public:
    using HeadlessMachine::HeadlessMachine;

   protected:
    bool hovering() const override { return false; }
};

TEST(Recording, AReplayOfATouchScreensPlayShowsTheMenuWithoutAPointer) {
    test::TempDir played, replayed;
    fillGameDirectory(played);
    HeadlessOptions options;
    options.directory = played.path();
    TouchMachine machine(options,
                         parseScript("wait 3\nmove 300 100\nwait 1\nclick 60 190\n"
                                     "wait 1\nkey x\nwait 1\nclick 60 290\nwait 1\nkey x\n"));
    std::vector<Page> pages;
    std::string error;
    Recording recording;
    {
        Recorder recorder(machine, played.path() / "play.brz", "test");
        for (double t : {2.5, 3.5, 5.5})
            machine.at(t, [&] { pages.push_back({recorder.calls(), machine.screen().render()}); });
        ASSERT_EQ(runGame(machine), 0);
        ASSERT_TRUE(recorder.finish(0, error)) << error;
        ASSERT_TRUE(readRecording(recorder.bytes(), recording, error)) << error;
    }

    // Replayed where a mouse would hover: the menu still has no pointer.
    size_t compared = 0;
    ReplayOptions how;
    how.afterCall = comparingPages(pages, compared);
    Replayed again;
    ASSERT_NO_FATAL_FAILURE(replay(recording, replayed.path(), how, again));
    EXPECT_EQ(compared, pages.size());
}

TEST(Recording, TheNextRoundEndsOnceTheMenuStandsAgainAndReplaysToItsHiscoreTable) {
    test::TempDir played, replayed, shots;
    fillGameDirectory(played);
    HeadlessOptions options;
    options.directory = played.path();
    // Options first, then the round with a name in the table; after it a second round and
    // ENDE, which the recording leaves out.
    HeadlessMachine machine(
        options,
        parseScript("wait 3\nclick 60 140\nwait 1\nkey ESC\nwait 1\n"
                    "click 60 40\nwait 6\nmove 200 150\nwait 0.3\nclick 200 150\n"
                    "wait 0.3\nkey F2\nmove 320 180\nwait 0.2\nkey F5\nwait 0.2\n"
                    "click 300 200\nwait 32\ntype ACE\nkey ENTER\nwait 3\nkey x\n"
                    "wait 2\nclick 60 40\nwait 8\nkey ESC\nwait 8\nkey x\nwait 2\nclick 60 290\n"
                    "wait 1\nkey x\n"));
    std::string handed, tableThen;
    std::vector<uint32_t> pageThen;
    int handOvers = 0;
    std::string error;
    {
        Recorder recorder(machine, {}, "test", true);
        recorder.endAfterRound([&](const std::string& bytes) {
            handed = bytes;
            tableThen = played.read("brazzel.dat");
            pageThen = machine.screen().render();
            ++handOvers;
        });
        EXPECT_EQ(runGame(machine), 0);
        EXPECT_TRUE(recorder.finish(0, error)) << error;
    }
    ASSERT_EQ(handOvers, 1);
    ASSERT_NE(tableThen.find("ACE"), std::string::npos);

    Recording recording;
    ASSERT_TRUE(readRecording(handed, recording, error)) << error;
    EXPECT_TRUE(recording.endedInCall);
    std::vector<uint32_t> lastMarked;
    size_t mark = 0;
    ReplayOptions how;
    how.shots = shots.path();
    how.afterCall = [&](Machine& m, size_t calls) {
        for (; mark < recording.marks.size() && recording.marks[mark] <= calls; ++mark)
            lastMarked = m.screen().render();
    };
    Replayed again;
    ASSERT_NO_FATAL_FAILURE(replay(recording, replayed.path(), how, again));
    EXPECT_EQ(again.status, 0);
    EXPECT_EQ(static_cast<size_t>(again.shots), recording.marks.size());
    EXPECT_EQ(replayed.read("brazzel.dat"), tableThen);
    EXPECT_TRUE(lastMarked == pageThen) << "the replay's last screen is not the menu it ended at";
}

// The stream of a build without zlib: zlib reads it back, in pieces that end anywhere and
// blocks that run up to the largest.
TEST(StoredZlib, InflatesToTheBytesAddedInAnyPieces) {
    std::string data(200000, '\0');
    uint32_t x = 12345;
    for (char& c : data) c = static_cast<char>((x = x * 1103515245 + 12345) >> 24);
    for (const std::vector<size_t>& pieces :
         {std::vector<size_t>{}, {0, 1}, {65535, 65536}, {7, 70000, 0, 3, 100000}}) {
        std::string stream;
        StoredZlib::begin(stream);
        StoredZlib stored;
        size_t at = 0;
        for (size_t piece : pieces) {
            stored.add(reinterpret_cast<const uint8_t*>(data.data()) + at, piece, stream);
            at += piece;
        }
        stored.finish(stream);
        std::string back(at + 1, '\0');
        uLongf length = back.size();
        ASSERT_EQ(uncompress(reinterpret_cast<Bytef*>(back.data()), &length,
                             reinterpret_cast<const Bytef*>(stream.data()), stream.size()),
                  Z_OK)
            << pieces.size() << " pieces";
        EXPECT_EQ(back.substr(0, length), data.substr(0, at));
    }
}

int run(const std::string& arguments) {
    const int status = std::system((std::string(BRAZZEL_EXECUTABLE) + " " + arguments).c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::string readAll(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

// A recording of a scripted headless run, made by the program.
class RecordedRun : public ::testing::Test {
   protected:
    void SetUp() override {
        fillGameDirectory(game);
        work.write("play.txt", kPlay);
        ASSERT_EQ(run("--headless --script " + (work.path() / "play.txt").string() + " --dir " +
                      game.path().string() + " --record " + recording().string()),
                  0);
    }
    fs::path recording() const { return work.path() / "play.brz"; }

    test::TempDir game, work;
};

TEST_F(RecordedRun, TwoHeadlessReplaysGiveTheSameShotsAndSound) {
    for (const char* name : {"a", "b"})
        ASSERT_EQ(
            run("--headless --replay " + recording().string() + " --shots " +
                (work.path() / name).string() + " --wav " + (work.path() / name).string() + ".wav"),
            0);
    EXPECT_EQ(work.read("a.wav"), work.read("b.wav"));
    EXPECT_GT(work.read("a.wav").size(), 44u);
    int shots = 0;
    for (const auto& entry : fs::directory_iterator(work.path() / "a")) {
        EXPECT_EQ(readAll(entry.path()), readAll(work.path() / "b" / entry.path().filename()))
            << entry.path().filename();
        ++shots;
    }
    EXPECT_GE(shots, 4);  // the menu, the round, the destroyed landscape, the hiscore table...
}

TEST_F(RecordedRun, AReplayWritesNothingIntoAGameDirectory) {
    const std::string table = game.read("brazzel.dat");
    test::TempDir other;
    ASSERT_EQ(
        run("--headless --replay " + recording().string() + " --dir " + other.path().string()), 0);
    EXPECT_EQ(other.read("brazzel.dat"), table);  // what --dir asked for
    EXPECT_NE(run("--headless --replay " + recording().string() + " --dir " + game.path().string() +
                  " 2>/dev/null"),
              0);  // a directory with files in it is refused
    EXPECT_EQ(game.read("brazzel.dat"), table);
}

TEST_F(RecordedRun, ADamagedRecordingEndsTheReplayWithOneLine) {
    const std::string whole = readAll(recording());
    Recording decoded;
    std::string error;
    ASSERT_TRUE(readRecording(whole, decoded, error)) << error;
    auto changed = [&](const std::function<void(Recording&)>& change) {
        Recording r = decoded;
        change(r);
        return encodeRecording(r);
    };
    struct Case {
        const char* name;
        std::string bytes;
        const char* says;
    };
    std::string flipped = whole;
    flipped[flipped.size() / 2] ^= 0x20;
    const Case cases[] = {
        {"cut", whole.substr(0, whole.size() / 2), "cut short"},
        {"flipped", flipped, "damaged"},
        {"version", changed([](Recording& r) { r.version += "-other"; }), "was made by brazzel"},
        {"missing file", changed([](Recording& r) { r.files.erase("VISIERE.BMP"); }),
         "the file visiere.bmp at call"},
        {"a call less", changed([](Recording& r) { r.calls.erase(r.calls.begin() + 5000); }),
         "call 5001 is a"},
        {"no recording", "BRAZZEL.INI\n", "not a recording"},
    };
    for (const Case& c : cases) {
        work.write("damaged.brz", c.bytes);
        const int status = run("--headless --replay " + (work.path() / "damaged.brz").string() +
                               " 2>" + (work.path() / "said.txt").string());
        const std::string said = work.read("said.txt");
        EXPECT_EQ(status, 1) << c.name;
        EXPECT_NE(said.find(c.says), std::string::npos) << c.name << ": " << said;
        EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1) << c.name << ": " << said;
    }
}

}  // namespace
}  // namespace brazzel
