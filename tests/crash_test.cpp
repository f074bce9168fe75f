// Each update of the game directory stopped at every moment, and the game started once more on
// what it left. A kill: the process ends at one of the update's calls into the file system,
// in turn at each of them, without any clean-up. A power cut: after each call, the directory as
// a file system that loses what was not flushed shows it; its changes to the directory since
// the last flush of the directory are kept in their order up to any point, and a file holds the
// bytes of its last flush (one that was there before holds its old bytes until it is flushed,
// one made since is empty). After the start each time:
// brazzel.ini is 1209 bytes and wholly as before or as after, brazzel.dat too, the whole
// directory is as before or as after, every listed entry has its pictures, no numbered picture
// lies beyond the count, each picture is there exactly once, and a following installation
// works.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "convert_fixture.h"
#include "files/journal.h"
#include "platform/ascii.h"
#include "update_scenario.h"

namespace {

// The flushes that the game asks of the system, seen where it calls the C library: which call
// into the file system made each, and which file it flushed (numbered as the power-cut test
// numbers them).
struct Flush {
    int64_t call = 0;
    bool directory = false;
    int file = 0;
    std::string bytes;  // of a file, as it was flushed
};
struct FlushLog {
    bool on = false;
    int64_t call = 0;            // the call in progress
    std::map<ino_t, int> files;  // the number of each file in the directory
    std::vector<Flush> flushes;
} flushLog;

void noteFlush(int fd) {
    struct stat st {};
    if (!flushLog.on || ::fstat(fd, &st) != 0) return;
    Flush flush{flushLog.call, S_ISDIR(st.st_mode), 0, {}};
    if (!flush.directory) {
        auto it = flushLog.files.find(st.st_ino);
        if (it == flushLog.files.end()) return;
        flush.file = it->second;
        // The game writes its new files write-only.
        std::ifstream in("/proc/self/fd/" + std::to_string(fd), std::ios::binary);
        flush.bytes.assign(std::istreambuf_iterator<char>(in), {});
    }
    flushLog.flushes.push_back(std::move(flush));
}

}  // namespace

// Every test of this program flushes through these; they only look on while a power-cut test
// records.
extern "C" int fsync(int fd) {
    noteFlush(fd);
    return static_cast<int>(::syscall(SYS_fsync, fd));
}
extern "C" int fdatasync(int fd) {
    noteFlush(fd);
    return static_cast<int>(::syscall(SYS_fdatasync, fd));
}

namespace brazzel::test {
namespace {

namespace fs = std::filesystem;

constexpr char kNewFigure[] = "neu.bmp";
const std::vector<std::string> kFollowingInstallation{"4",        "1",     "type NEU", "ENTER",
                                                      "type NEU", "ENTER", "ESC"};
constexpr char kTemporarySuffix[] = ".tmp";

Listing listingOf(const fs::path& dir) {
    Listing out;
    for (const auto& entry : fs::directory_iterator(dir)) {
        std::ifstream in(entry.path(), std::ios::binary);
        out[entry.path().filename().string()] = {std::istreambuf_iterator<char>(in), {}};
    }
    return out;
}

void write(const fs::path& dir, const Listing& files) {
    fs::create_directories(dir);
    for (const auto& [name, bytes] : files)
        std::ofstream(dir / name, std::ios::binary)
            .write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// What the player answers in the error trap.
enum class Answer { End, Retry };

// A program on `dir` with `script`, whose trap notes what went wrong and answers as told.
struct Game {
    Game(const fs::path& dir, const std::string& script, Answer answer = Answer::End) {
        HeadlessOptions options;
        options.directory = dir;
        options.seed = 1;
        machine = std::make_unique<HeadlessMachine>(options, parseScript(script));
        p = std::make_unique<Program>(*machine);
        p->machine.trap().install([this, answer](const std::string& what) {
            trapped.push_back(what);
            if (answer == Answer::End) throw ProgramEnd{1};
        });
    }
    std::unique_ptr<HeadlessMachine> machine;
    std::unique_ptr<Program> p;
    std::vector<std::string> trapped;
};

// The start, then the update, with `hook` asked before each call of the update into the file
// system. The calls that the update made.
int64_t playUpdate(const Update& u, const fs::path& dir, std::function<bool(int64_t)> hook,
                   std::vector<std::string>& trapped, Answer answer = Answer::End) {
    Game run(dir, updateScript(u), answer);
    Program& p = *run.p;
    try {
        systemCheck(p);
        p.files.injectFault(0, 0);
        p.files.onEachCall(std::move(hook));
        playTheUpdate(p, u);
    } catch (const ProgramEnd&) {
        run.trapped.push_back("the run ended before the update did");
    }
    trapped = run.trapped;
    return p.files.calls();
}

const Update kUpdates[] = {
    {.name = "AFigureInstallation",
     .figures = fiveFigures(),
     .landscapes = numberedLandscapes(1),
     .loose = {{"pirat.bmp", figureBmp(3)}},
     .steps = {"4", "1", "type PIRAT", "ENTER", "type PIRAT", "ENTER", "ESC"}},
    landscapeInstallation(),
    figureRemovalInTheMiddle(),
    lastFigureRemoval(),
    landscapeRemovalInTheMiddle(),
    longerGameTime(),
    hiscoreEntry(),
};

// The directory before the update, as the player left it.
Listing fixture(const Update& u) {
    Harness h;
    writeBefore(h, u);
    h.dir.write(kNewFigure, figureBmp(4));
    return listing(h.dir);
}

bool isPicture(const std::string& name) {
    const std::string upper = upperCase(name);
    return upper.size() > 4 && upper.substr(upper.size() - 4) == ".BMP" && !deliveredFile(name);
}

// The game's files: what a write that was broken off left beside them is none.
Listing gameFiles(Listing files) {
    for (auto it = files.begin(); it != files.end();) {
        const std::string& name = it->first;
        const bool temporary = name.size() > 4 && name.substr(name.size() - 4) == kTemporarySuffix;
        it = temporary ? files.erase(it) : std::next(it);
    }
    return files;
}

// What is wrong with the directory `now` after a start, against the directory before and after
// a run of the update without a stop; "" when nothing is.
std::string damage(const Update& u, const Listing& all, const Listing& before,
                   const Listing& after) {
    const Listing now = gameFiles(all);
    std::string out;
    if (now.count(kJournalName)) out += "the journal is left; ";
    out += neitherBeforeNorAfter(now, before, after);
    auto catalogue = now.find(kCatalogueName);
    if (catalogue == now.end() || catalogue->second.size() != kCatalogueLength) {
        out += "brazzel.ini is not 1209 bytes; ";
    } else {
        const int figures = installedCount(catalogue->second, kFigureCountField);
        const int landscapes = installedCount(catalogue->second, kLandscapeCountField);
        for (int n = 1; n <= kMaxInstalled; ++n) {
            const bool listed[] = {n <= figures, n <= landscapes, n <= landscapes};
            const std::string names[] = {figureFileName(n), landscapeFileName(n, kBeforePicture),
                                         landscapeFileName(n, kAfterPicture)};
            for (int k = 0; k < 3; ++k) {
                if (listed[k] && !now.count(names[k])) out += names[k] + " is missing; ";
                if (!listed[k] && now.count(names[k])) out += names[k] + " lies beyond the count; ";
            }
        }
    }
    for (const auto& [name, bytes] : before) {
        if (!isPicture(name)) continue;
        int copies = 0;
        for (const auto& entry : now) copies += entry.second == bytes;
        const bool goes = std::find(u.goes.begin(), u.goes.end(), name) != u.goes.end();
        if (copies > 1 || (copies == 0 && !goes))
            out += "the picture of " + name + " is there " + decimal(copies) + " times; ";
    }
    if (now != before && now != after)
        out += "neither as before nor after: " + differences(now, after);
    return out;
}

// The game started once more on `dir`, then a figure installed there; "" when the start left
// the directory whole and the installation went as it should.
std::string startAgain(const Update& u, const fs::path& dir, const Listing& before,
                       const Listing& after) {
    Game run(dir, optionsScript(kFollowingInstallation).text);
    Program& p = *run.p;
    Listing started;
    try {
        systemCheck(p);
        started = listingOf(dir);
        if (mainMenu(p) == 3) optionsMenu(p);
    } catch (const ProgramEnd&) {
    }
    if (!run.trapped.empty()) return "the start trapped: " + run.trapped.front();
    std::string out = damage(u, started, before, after);
    if (!out.empty()) return out;

    // The new figure takes the next number, and nothing else changes but the catalogue.
    const int n = installedCount(started.at(kCatalogueName), kFigureCountField) + 1;
    Listing expected = renamed(gameFiles(started), kNewFigure, figureFileName(n));
    Listing ended = gameFiles(listingOf(dir));
    const std::string catalogue = ended[kCatalogueName];
    expected[kCatalogueName] = catalogue;
    if (installedCount(catalogue, kFigureCountField) != n || differences(ended, expected) != "")
        out += "the following installation went wrong: " + differences(ended, expected);
    return out;
}

class Stopped : public ::testing::TestWithParam<Update> {
   protected:
    void SetUp() override {
        before = fixture(GetParam());
        TempDir clean;
        write(clean.path(), before);
        std::vector<std::string> trapped;
        calls = playUpdate(GetParam(), clean.path(), {}, trapped);
        ASSERT_TRUE(trapped.empty()) << trapped.front();
        after = gameFiles(listingOf(clean.path()));
        ASSERT_NE(before, after) << "the update changed nothing";
        ASSERT_EQ(damage(GetParam(), after, before, after), "");
    }

    Listing before, after;
    int64_t calls = 0;
};

// Runs `job` in a child process that is killed at its call `k` into the file system; true
// when it was, false when the job ended before it came to that call.
bool killedAt(int64_t k, const std::function<void(std::function<bool(int64_t)>)>& job) {
    const pid_t child = ::fork();
    if (child == 0) {
        job([k](int64_t call) {
            if (call == k) ::raise(SIGKILL);
            return false;
        });
        ::_exit(0);
    }
    int status = 0;
    if (child < 0 || ::waitpid(child, &status, 0) != child) {
        ADD_FAILURE() << "no child process";
        return false;
    }
    EXPECT_TRUE(WIFSIGNALED(status) || (WIFEXITED(status) && WEXITSTATUS(status) == 0));
    return WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL;
}

// The update on `dir`, killed at its call `k`.
bool updateKilledAt(const Update& u, const fs::path& dir, int64_t k) {
    return killedAt(k, [&](std::function<bool(int64_t)> hook) {
        std::vector<std::string> trapped;
        playUpdate(u, dir, std::move(hook), trapped);
    });
}

TEST_P(Stopped, AKillAtEachCallLeavesWhatTheNextStartMakesWhole) {
    const Update& u = GetParam();
    int damaged = 0;
    for (int64_t k = 1; k <= calls; ++k) {
        TempDir dir;
        write(dir.path(), before);
        ASSERT_TRUE(updateKilledAt(u, dir.path(), k)) << "call " << k << " of " << calls;
        const std::string wrong = startAgain(u, dir.path(), before, after);
        damaged += !wrong.empty();
        EXPECT_EQ(wrong, "") << "killed at call " << k << " of " << calls;
    }
    std::printf("[   kills  ] %s: %lld kills, %d left damage\n", u.name,
                static_cast<long long>(calls), damaged);
}

// The directory's files, each with its bytes and the number of the first of its names that
// stands for the same file (its own number when it is no second link).
using Links = std::map<std::string, std::pair<std::string, int>>;

Links linksOf(const fs::path& dir) {
    Links out;
    std::map<ino_t, int> first;
    for (const auto& [name, bytes] : listingOf(dir)) {
        struct stat st {};
        ::lstat((dir / name).c_str(), &st);
        const int n = static_cast<int>(out.size());
        out[name] = {bytes, first.emplace(st.st_ino, n).first->second};
    }
    return out;
}

// `files` in `dir`, a second link made again as a link.
void write(const fs::path& dir, const Links& files) {
    std::map<int, fs::path> made;
    int n = 0;
    for (const auto& [name, file] : files) {
        if (file.second != n)
            fs::create_hard_link(made.at(file.second), dir / name);
        else
            write(dir, {{name, file.first}});
        made[n++] = dir / name;
    }
}

// The start that puts a broken-off update right is killed too, at each of its calls in turn:
// the start after it still makes the directory whole.
TEST_P(Stopped, AKillWhileTheStartPutsTheUpdateRightLeavesItToTheNextStart) {
    const Update& u = GetParam();
    std::set<Links> left;  // what the kills of the update left with a journal
    for (int64_t k = 1; k <= calls; ++k) {
        TempDir dir;
        write(dir.path(), before);
        ASSERT_TRUE(updateKilledAt(u, dir.path(), k));
        if (fs::exists(dir.path() / kJournalName)) left.insert(linksOf(dir.path()));
    }
    int kills = 0, damaged = 0;
    for (const Links& state : left) {
        for (int64_t r = 1;; ++r) {
            TempDir dir;
            write(dir.path(), state);
            const bool killed = killedAt(r, [&](std::function<bool(int64_t)> hook) {
                Game game(dir.path(), "");
                game.p->files.onEachCall(std::move(hook));
                recoverUpdate(game.p->files);
            });
            if (!killed) break;
            ++kills;
            const std::string wrong = startAgain(u, dir.path(), before, after);
            damaged += !wrong.empty();
            EXPECT_EQ(wrong, "") << "killed at call " << r << " of the start";
        }
    }
    std::printf("[   kills  ] %s: %d kills while the start put %zu states right, %d left damage\n",
                u.name, kills, left.size(), damaged);
}

// The update on `dir`, the calls that `failing` picks failing with EIO, the trap answered
// with `answer`: what went to the trap.
std::vector<std::string> updateFailing(const Update& u, const fs::path& dir,
                                       const std::function<bool(int64_t)>& failing, Answer answer) {
    std::vector<std::string> trapped;
    playUpdate(
        u, dir,
        [&failing](int64_t call) {
            errno = EIO;
            return failing(call);
        },
        trapped, answer);
    return trapped;
}

// A fault that lasts from call k on: the error trap's end finds the undo failing too, and
// the next start puts the directory right.
TEST_P(Stopped, AFaultThatLastsIsPutRightByTheNextStart) {
    const Update& u = GetParam();
    for (int64_t k = 1; k <= calls; ++k) {
        TempDir dir;
        write(dir.path(), before);
        const std::vector<std::string> trapped = updateFailing(
            u, dir.path(), [k](int64_t call) { return call >= k; }, Answer::End);
        EXPECT_FALSE(trapped.empty()) << "call " << k;
        EXPECT_EQ(startAgain(u, dir.path(), before, after), "")
            << "failing from call " << k << " of " << calls
            << " on: " << (trapped.empty() ? "" : trapped.front());
    }
}

// Two calls in a row fail (a rename's unlink and the unlink that would take its new name back
// again, say) and the player retries: the update ends as without them.
TEST_P(Stopped, TwoFailuresInARowAndARetryEndAsWithoutThem) {
    const Update& u = GetParam();
    for (int64_t k = 1; k <= calls; ++k) {
        TempDir dir;
        write(dir.path(), before);
        const std::vector<std::string> trapped = updateFailing(
            u, dir.path(), [k](int64_t call) { return call == k || call == k + 1; }, Answer::Retry);
        EXPECT_FALSE(trapped.empty()) << "call " << k;
        EXPECT_EQ(differences(gameFiles(listingOf(dir.path())), after), "")
            << "failing at calls " << k << " and " << k + 1 << " of " << calls << ": "
            << (trapped.empty() ? "" : trapped.front());
    }
}

// One file of the directory as the update's calls find it: which file it is (an inode number
// is used again once its file is gone, so each new file gets a number of its own here) and its
// bytes.
struct Seen {
    int file = 0;
    std::string bytes;
};
using Snapshot = std::map<std::string, Seen>;

// The directory as it stands, its files numbered: on from `files` for those not there before.
Snapshot look(const fs::path& dir, int& files) {
    Snapshot now;
    std::map<ino_t, int> numbers;
    for (const auto& entry : fs::directory_iterator(dir)) {
        struct stat st {};
        if (::lstat(entry.path().c_str(), &st) != 0) continue;
        auto it = flushLog.files.find(st.st_ino);
        numbers[st.st_ino] = it != flushLog.files.end() ? it->second : ++files;
        std::ifstream in(entry.path(), std::ios::binary);
        now[entry.path().filename().string()] = {numbers[st.st_ino],
                                                 {std::istreambuf_iterator<char>(in), {}}};
    }
    flushLog.files = numbers;
    return now;
}

TEST_P(Stopped, APowerCutAfterEachCallLeavesWhatTheNextStartMakesWhole) {
    const Update& u = GetParam();
    TempDir dir;
    write(dir.path(), before);

    // seen[k]: the directory after k calls of the update.
    std::vector<Snapshot> seen;
    int files = 0;
    std::vector<std::string> trapped;
    flushLog = {};
    flushLog.on = true;
    playUpdate(
        u, dir.path(),
        [&](int64_t call) {
            flushLog.call = call;
            seen.push_back(look(dir.path(), files));
            return false;
        },
        trapped);
    seen.push_back(look(dir.path(), files));
    flushLog.on = false;
    ASSERT_TRUE(trapped.empty()) << trapped.front();
    const int64_t made = static_cast<int64_t>(seen.size()) - 1;
    ASSERT_EQ(made, calls);
    const int initialFiles = static_cast<int>(seen[0].size());

    // What file f holds after a power cut that follows call k.
    auto kept = [&](int f, int64_t k) -> std::string {
        for (auto it = flushLog.flushes.rbegin(); it != flushLog.flushes.rend(); ++it)
            if (it->call <= k && !it->directory && it->file == f) return it->bytes;
        if (f > initialFiles) return "";
        for (const auto& [name, s] : seen[0])
            if (s.file == f) return s.bytes;
        return "";
    };
    // A cut: each name with its file and what the file holds. Names of one file stay links
    // of one file, as a rename broken off between its link and its unlink leaves them.
    using Cut = std::map<std::string, std::pair<int, std::string>>;
    std::set<Cut> cuts;
    for (int64_t k = 1; k <= made; ++k) {
        int64_t flushed = 0;
        for (const Flush& f : flushLog.flushes)
            if (f.directory && f.call <= k) flushed = f.call;
        for (int64_t j = flushed; j <= k; ++j) {
            Cut cut;
            for (const auto& [name, s] : seen[static_cast<size_t>(j)])
                cut[name] = {s.file, kept(s.file, k)};
            cuts.insert(std::move(cut));
        }
    }
    int damaged = 0;
    for (const Cut& cut : cuts) {
        TempDir copy;
        std::map<int, fs::path> made;
        Listing files;
        for (const auto& [name, file] : cut) {
            files[name] = file.second;
            auto first = made.find(file.first);
            if (first != made.end()) {
                fs::create_hard_link(first->second, copy.path() / name);
                continue;
            }
            made[file.first] = copy.path() / name;
            write(copy.path(), {{name, file.second}});
        }
        const std::string wrong = startAgain(u, copy.path(), before, after);
        damaged += !wrong.empty();
        EXPECT_EQ(wrong, "") << differences(files, before);
    }
    std::printf("[power cut] %s: %lld calls, %zu states, %d left damage\n", u.name,
                static_cast<long long>(made), cuts.size(), damaged);
}

// brazzel-convert --install starts no game, so it puts an installation that a kill broke off
// right itself before it installs.
TEST(StoppedInstallation, TheConverterPutsItRightBeforeItInstalls) {
    const Update& u = kUpdates[0];
    const Listing before = fixture(u);
    // The kill that leaves the player's picture moved and the catalogue not yet stored.
    TempDir dir;
    for (int64_t k = 1;; ++k) {
        ASSERT_LT(k, 100) << "no call left the picture moved";
        fs::remove_all(dir.path());
        write(dir.path(), before);
        ASSERT_TRUE(updateKilledAt(u, dir.path(), k));
        if (fs::exists(dir.path() / "figur6.bmp") && !fs::exists(dir.path() / "pirat.bmp")) break;
    }
    ASSERT_TRUE(fs::exists(dir.path() / kJournalName));
    dir.write("hero.png", png(cutOutFigure(160, 240)));

    const Outcome r = runConvert({"--figure", (dir.path() / "hero.png").string(), "katze.bmp",
                                  "--install", dir.path().string(), "--name", "KATZE"});
    ASSERT_EQ(r.status, 0) << r.err;
    const Listing now = listingOf(dir.path());
    EXPECT_EQ(now.count(kJournalName), 0u);
    EXPECT_EQ(now.count("katze.bmp"), 0u);
    ASSERT_EQ(now.count("pirat.bmp"), 1u);
    EXPECT_EQ(now.at("pirat.bmp"), before.at("pirat.bmp"));
    const std::string& catalogue = now.at(kCatalogueName);
    EXPECT_EQ(installedCount(catalogue, kFigureCountField), 6);
    EXPECT_EQ(catalogue.substr(figureRecordPosition(6) - 1, kFigureRecordLength), padded("KATZE"));
}

INSTANTIATE_TEST_SUITE_P(Updates, Stopped, ::testing::ValuesIn(kUpdates),
                         [](const testing::TestParamInfo<Update>& info) {
                             return std::string(info.param.name);
                         });

}  // namespace
}  // namespace brazzel::test
