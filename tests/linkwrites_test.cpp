// No write leaves the directory it is meant for: every name that the game, the converter and
// the picker write, with a symbolic link of every kind planted under it, for the superuser and
// for another user alike. A link is written through only to a file beside it; a file without
// any write permission stays as it is; a directory of another owner whose files the player
// may write (a shared installation) has its files written in place.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "files/catalogue.h"
#include "harness.h"

namespace brazzel::test {
namespace {

namespace fs = std::filesystem;

const std::string kGame = BRAZZEL_GAME_DIR;
constexpr uid_t kOther = 65534;  // nobody
constexpr char kPositions[] = "330 160 383 246 519 156 196 276 262 287";
constexpr char kSettingScript[] =
    "wait 3\nclick 60 140\nwait 0.5\nkey 3\nwait 0.3\nkey 2\nwait 0.3\nkey ENTER\nwait 0.3\n"
    "key ESC\nwait 0.5\n";
constexpr char kHiscoreScript[] = "wait 3\nclick 60 240\nwait 1\n";
constexpr char kPickScript[] = "wait 0.5\nkey ENTER\nwait 0.5\n";
// One figure and one landscape: the start shows no warning.
const std::string kCatalogue = "1 601 1 1 " + std::string(1199, ' ');

// One program writing one file of the directory; `before` is what the file (or the file a link
// leads to) holds before, so that the program writes it: a catalogue to change, a hiscore table
// of the wrong length to write anew, a bitmap or positions to replace.
struct Writer {
    const char* name;
    const char* file;
    std::string command;  // run in the directory, as sh -c
    std::string before;
};

std::vector<Writer> writers() {
    const std::string game = kGame + "/brazzel --headless --dir . --script ";
    const std::string picker = kGame + "/brazzel-positions ";
    return {
        {"a setting", kCatalogueName, game + "set.txt", kCatalogue},
        {"the hiscore table", "brazzel.dat", game + "hiscore.txt", "too short"},
        {"the converter", "out.bmp", kGame + "/brazzel-convert --force --figure pirat.bmp out.bmp",
         "old picture"},
        {"the picker", "wueste.pos",
         picker + "--headless --script pick.txt --positions '" + kPositions + "' wueste.bmp",
         "1 2 3"},
        {"the picker's preview", "preview.png",
         picker + "--preview preview.png --positions '" + kPositions +
             "' --figure pirat.bmp wueste.bmp",
         "old preview"},
    };
}

using Listing = std::map<std::string, std::string>;

std::string readFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

// Names and bytes (a link as "-> target"), of every entry but the directory's own copies of the
// game's files.
Listing listingOf(const fs::path& dir) {
    Listing out;
    for (const auto& e : fs::directory_iterator(dir)) {
        const std::string name = e.path().filename().string();
        if (fs::is_symlink(e.symlink_status()))
            out[name] = "-> " + fs::read_symlink(e.path()).string();
        else if (fs::is_directory(e.symlink_status()))
            out[name] = "<dir>";
        else
            out[name] = readFile(e.path());
    }
    return out;
}

void own(const fs::path& path, uid_t user) {
    if (user == ::geteuid()) return;
    ASSERT_EQ(::lchown(path.c_str(), user, user), 0) << path;
}

void ownAll(const fs::path& dir, uid_t user) {
    own(dir, user);
    for (const auto& e : fs::recursive_directory_iterator(dir)) own(e.path(), user);
}

// Runs `command` in `dir` as `user`; what it said on stderr.
std::string run(const fs::path& dir, const std::string& command, uid_t user) {
    const std::string as = user == ::geteuid()
                               ? ""
                               : "setpriv --reuid=" + std::to_string(user) +
                                     " --regid=" + std::to_string(user) + " --clear-groups ";
    const fs::path said = dir.parent_path() / (dir.filename().string() + ".said");
    const std::string line = "cd '" + dir.string() + "' && timeout 60 " + as + "sh -c \"" +
                             command + "\" >/dev/null 2>'" + said.string() + "'";
    const int status = std::system(line.c_str());
    EXPECT_NE(status, -1);
    std::string text = readFile(said);
    fs::remove(said);
    return text;
}

// The game's files, the scripts and the player's pictures in a fresh directory.
void fill(const TempDir& dir) {
    for (const char* name : {"schrift1.bmp", "schrift2.bmp", "visiere.bmp", "alarm.bmp",
                             "brazzel.hlp", "pirat.bmp", "wueste.bmp"})
        fs::copy_file(fs::path(kGame) / name, dir.path() / name);
    dir.write(kCatalogueName, kCatalogue);
    dir.write("set.txt", kSettingScript);
    dir.write("hiscore.txt", kHiscoreScript);
    dir.write("pick.txt", kPickScript);
}

std::vector<uid_t> users() {
    std::vector<uid_t> out{::geteuid()};
    if (::geteuid() == 0 && std::system("setpriv --version >/dev/null 2>&1") == 0)
        out.push_back(kOther);
    return out;
}

struct Plant {
    const char* name;
    bool writtenThrough;  // the link leads to a file beside it, which is written
    bool saysOutside;     // the program says that the link leads out of the directory
};

const Plant kPlants[] = {
    {"a link to a file elsewhere", false, true}, {"a link to a system file", false, true},
    {"a dangling link", false, false},           {"a link to a directory", false, false},
    {"a link to itself", false, false},          {"a link to a file beside it", true, false},
};

TEST(LinkWrites, NoWriteLeavesTheDirectoryThroughALink) {
    for (uid_t user : users()) {
        for (const Writer& w : writers()) {
            for (const Plant& plant : kPlants) {
                SCOPED_TRACE(testing::Message()
                             << w.name << ", " << plant.name << ", user " << user);
                TempDir dir, elsewhere;
                fill(dir);
                elsewhere.write("victim", w.before);
                fs::create_directory(elsewhere.path() / "folder");
                const fs::path at = dir.path() / w.file;
                fs::remove(at);
                const std::string name = plant.name;
                if (name == "a link to a file elsewhere") {
                    fs::create_symlink(elsewhere.path() / "victim", at);
                } else if (name == "a link to a system file") {
                    fs::create_symlink(elsewhere.path() / "system", at);
                } else if (name == "a dangling link") {
                    fs::create_symlink(elsewhere.path() / "gone", at);
                } else if (name == "a link to a directory") {
                    fs::create_symlink(elsewhere.path() / "folder", at);
                } else if (name == "a link to itself") {
                    fs::create_symlink(w.file, at);
                } else {
                    dir.write("mine", w.before);
                    fs::create_symlink("mine", at);
                }
                ownAll(dir.path(), user);
                ownAll(elsewhere.path(), user);
                // The system's own file, which only the superuser could write.
                elsewhere.write("system", w.before);
                const Listing outside = listingOf(elsewhere.path());
                const std::string link = fs::read_symlink(at).string();

                const std::string said = run(dir.path(), w.command, user);
                EXPECT_EQ(listingOf(elsewhere.path()), outside) << said;
                ASSERT_TRUE(fs::is_symlink(fs::symlink_status(at))) << said;
                EXPECT_EQ(fs::read_symlink(at).string(), link);
                if (plant.writtenThrough) {
                    EXPECT_NE(dir.read("mine"), w.before) << said;
                }
                if (plant.saysOutside) {
                    EXPECT_NE(said.find(std::string(w.file) + " is a link to a file outside"),
                              std::string::npos)
                        << said;
                }
                // Nothing made beside it either: no temporary file left.
                for (const auto& e : fs::directory_iterator(dir.path())) {
                    const std::string entry = e.path().filename().string();
                    EXPECT_EQ(entry.find(".part"), std::string::npos) << entry;
                    EXPECT_EQ(entry.find(".tmp"), std::string::npos) << entry;
                }
            }
        }
    }
}

TEST(LinkWrites, AFileWithoutWritePermissionStaysAsItIsForEveryUser) {
    for (uid_t user : users()) {
        for (const Writer& w : writers()) {
            SCOPED_TRACE(testing::Message() << w.name << ", user " << user);
            TempDir dir;
            fill(dir);
            dir.write(w.file, w.before);
            ownAll(dir.path(), user);
            fs::permissions(dir.path() / w.file, fs::perms(0444));
            run(dir.path(), w.command, user);
            EXPECT_EQ(dir.read(w.file), w.before);
            EXPECT_EQ(fs::status(dir.path() / w.file).permissions(), fs::perms(0444));
        }
    }
}

ino_t inode(const fs::path& path) {
    struct stat st {};
    EXPECT_EQ(::stat(path.c_str(), &st), 0) << path;
    return st.st_ino;
}

// A directory of another owner that the player may not add files to, with files the player
// may write: the game writes its settings and hiscores into the files themselves.
TEST(LinkWrites, InASharedInstallationTheGameWritesItsFilesInPlace) {
    if (::geteuid() != 0 || users().size() < 2) GTEST_SKIP() << "needs the superuser and setpriv";
    for (const Writer& w : writers()) {
        if (std::string(w.file) != kCatalogueName && std::string(w.file) != "brazzel.dat") continue;
        SCOPED_TRACE(w.name);
        TempDir dir;
        fill(dir);
        dir.write(w.file, w.before);
        for (const auto& e : fs::directory_iterator(dir.path()))
            fs::permissions(e.path(), fs::perms(0666));
        fs::permissions(dir.path(), fs::perms(0755));
        const ino_t was = inode(dir.path() / w.file);
        const Listing before = listingOf(dir.path());
        const std::string said = run(dir.path(), w.command, kOther);
        EXPECT_EQ(said.find("run-time error"), std::string::npos) << said;
        EXPECT_NE(dir.read(w.file), w.before);
        EXPECT_EQ(inode(dir.path() / w.file), was);
        Listing after = listingOf(dir.path());
        after.erase(w.file);
        Listing expected = before;
        expected.erase(w.file);
        EXPECT_EQ(after, expected);
    }
}

}  // namespace
}  // namespace brazzel::test
