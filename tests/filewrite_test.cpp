// The one writer of every file: whole or nothing at every failing call, never through a link
// planted under any name it makes, never outside the file's directory, the directory flushed.
#include "platform/filewrite.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cerrno>

#include "harness.h"
#include "platform/web/archive.h"

namespace brazzel {
namespace {

namespace fs = std::filesystem;

int entries(const fs::path& dir) {
    return static_cast<int>(std::distance(fs::directory_iterator(dir), {}));
}

// Fails the `nth` call counted from its making (0: none) and counts them all.
struct Faults {
    int64_t nth = 0;
    int64_t calls = 0;
    FaultCheck check() {
        return [this] {
            if (++calls != nth) return false;
            errno = EIO;
            return true;
        };
    }
};

TEST(FileWrite, EveryFailingCallLeavesTheFileAsItWasAndNothingBesideIt) {
    test::TempDir dir;
    const fs::path file = dir.path() / "out.bmp";
    for (const char* suffix : {"", ".tmp"}) {
        SCOPED_TRACE(suffix);
        Faults counted;
        WriteOptions options{suffix, false, 0644, counted.check()};
        WriteFailure failure;
        dir.write("out.bmp", "before");
        ASSERT_TRUE(writeFile(file, "after", failure, options)) << describe(failure);
        const int64_t calls = counted.calls;
        ASSERT_GE(calls, 7);  // stat, open, create, write, flush, rename, the directory's two
        for (int64_t k = 1; k <= calls; ++k) {
            SCOPED_TRACE(k);
            dir.write("out.bmp", "before");
            Faults one{k};
            options.fault = one.check();
            EXPECT_FALSE(writeFile(file, "after", failure, options));
            // The last two calls flush the directory after the new file stands.
            EXPECT_EQ(failure.written, k > calls - 2);
            EXPECT_EQ(dir.read("out.bmp"), failure.written ? "after" : "before");
            EXPECT_EQ(entries(dir.path()), 1);
            EXPECT_FALSE(failure.file.empty());
        }
    }
}

TEST(FileWrite, AReplacedFileKeepsItsModeAndANewOneIsMadeWithTheGivenOne) {
    test::TempDir dir;
    dir.write("a.pos", "old");
    fs::permissions(dir.path() / "a.pos", fs::perms(0640));
    WriteFailure failure;
    ASSERT_TRUE(writeFile(dir.path() / "a.pos", "new", failure));
    EXPECT_EQ(fs::status(dir.path() / "a.pos").permissions(), fs::perms(0640));
    ASSERT_TRUE(writeFile(dir.path() / "b.pos", "new", failure));
    EXPECT_EQ(dir.read("b.pos"), "new");
    EXPECT_EQ(entries(dir.path()), 2);
}

// Links planted under the name of the temporary file lead nowhere: the file is made anew
// beside them, or the write fails, and nothing is written where they point.
TEST(FileWrite, ALinkUnderTheTemporaryNameIsNeverFollowed) {
    test::TempDir dir, elsewhere;
    elsewhere.write("victim", "precious");
    fs::create_symlink(elsewhere.path() / "victim", dir.path() / "brazzel.ini.tmp");
    WriteFailure failure;
    WriteOptions options;
    options.temporarySuffix = ".tmp";
    ASSERT_TRUE(writeFile(dir.path() / "brazzel.ini", "settings", failure, options));
    EXPECT_EQ(dir.read("brazzel.ini"), "settings");
    EXPECT_EQ(elsewhere.read("victim"), "precious");
    EXPECT_EQ(entries(dir.path()), 1);
}

// Every kind of link a write may meet: only a link to a regular file in the same directory
// is written through, where the file lies; every other is refused with its reason.
TEST(FileWrite, AWriteNeverLeavesTheDirectoryThroughALink) {
    test::TempDir dir, elsewhere;
    elsewhere.write("system.conf", "root:x:0:0");
    dir.write("mine.bmp", "BMmine");
    fs::create_directory(dir.path() / "folder");
    fs::create_symlink(elsewhere.path() / "system.conf", dir.path() / "outside.bmp");
    fs::create_symlink(elsewhere.path() / "gone", dir.path() / "dangling.bmp");
    fs::create_symlink("folder", dir.path() / "folder.bmp");
    fs::create_symlink("loop.bmp", dir.path() / "loop.bmp");
    fs::create_symlink("mine.bmp", dir.path() / "inside.bmp");
    fs::create_symlink(dir.path() / "folder" / ".." / "mine.bmp", dir.path() / "round.bmp");
    const struct {
        const char* name;
        const char* cause;  // "" where the write goes through
    } cases[] = {
        {"outside.bmp", "a link to a file outside its directory"},
        {"dangling.bmp", "a symbolic link to a file that does not exist"},
        {"folder.bmp", "Is a directory"},
        {"loop.bmp", "a symbolic link that leads round in a circle"},
        {"inside.bmp", ""},
        {"round.bmp", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        WriteFailure failure;
        const bool written = writeFile(dir.path() / c.name, "BMnew", failure);
        EXPECT_EQ(written, *c.cause == '\0') << describe(failure);
        if (!written) {
            EXPECT_EQ(failure.cause, c.cause);
        }
        EXPECT_TRUE(fs::is_symlink(dir.path() / c.name));
    }
    EXPECT_EQ(elsewhere.read("system.conf"), "root:x:0:0");
    EXPECT_EQ(entries(elsewhere.path()), 1);
    EXPECT_EQ(dir.read("mine.bmp"), "BMnew");
    EXPECT_TRUE(fs::is_empty(dir.path() / "folder"));
    EXPECT_EQ(entries(dir.path()), 8);
}

// Nobody may write a file without a write permission bit, the superuser neither.
TEST(FileWrite, AFileWithoutWritePermissionStaysAsItIs) {
    test::TempDir dir;
    dir.write("brazzel.dat", "scores");
    fs::permissions(dir.path() / "brazzel.dat", fs::perms(0444));
    WriteFailure failure;
    EXPECT_FALSE(writeFile(dir.path() / "brazzel.dat", "other", failure));
    EXPECT_EQ(failure.error, EACCES);
    EXPECT_EQ(dir.read("brazzel.dat"), "scores");
    EXPECT_EQ(entries(dir.path()), 1);
}

TEST(FileWrite, EveryCompletedChangeIsToldToTheWatcher) {
    test::TempDir dir;
    std::vector<fs::path> told;
    watchDirectories([&](const fs::path& d) { told.push_back(d); });
    WriteFailure failure;
    ASSERT_TRUE(writeFile(dir.path() / "a.bmp", "x", failure));
    EXPECT_FALSE(writeFile(dir.path() / "missing" / "a.bmp", "x", failure));
    ASSERT_TRUE(directoryChanged(dir.path(), failure));
    watchDirectories({});
    EXPECT_EQ(told, (std::vector<fs::path>{dir.path(), dir.path()}));
}

// The page's import: a file that cannot be written half-way leaves the old directory whole.
TEST(FileWrite, AnImportThatFailsHalfWayPutsTheOldFilesBack) {
    test::TempDir dir;
    dir.write("brazzel.ini", "mine");
    dir.write("figur1.bmp", "my figure");
    // The last name is one that the file system refuses.
    const std::string refused(300, 'x');
    std::vector<ArchiveFile> files{
        {"brazzel.ini", "theirs"}, {"figur1.bmp", "their figure"}, {refused, "another"}};
    std::string why;
    EXPECT_FALSE(replaceDirectoryFiles(dir.path(), files, why));
    EXPECT_NE(why.find("cannot write xxx"), std::string::npos) << why;
    EXPECT_EQ(dir.read("brazzel.ini"), "mine");
    EXPECT_EQ(dir.read("figur1.bmp"), "my figure");
    EXPECT_EQ(entries(dir.path()), 2);
}

}  // namespace
}  // namespace brazzel
