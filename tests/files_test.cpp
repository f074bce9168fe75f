#include "platform/files.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cerrno>
#include <filesystem>

#include "harness.h"
#include "trap_fixture.h"

namespace brazzel {
namespace {

using test::Trapped;

class FilesTest : public ::testing::Test, protected test::CountingTrap {
   protected:
    test::TempDir dir;
    FileService files{dir.path(), trap};
};

TEST_F(FilesTest, NamesMatchWithoutRegardToCase) {
    dir.write("Tank.BMP", "BMxyz");
    files.open("TANK.bmp", 1, Access::Byte);
    EXPECT_EQ(files.length(1), 5);
    std::string two(2, ' ');
    files.readAt(1, 1, two);
    EXPECT_EQ(two, "BM");
    files.close(1);
    EXPECT_FALSE(dir.exists("TANK.bmp") && !dir.exists("Tank.BMP"));
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), {}), 1);
}

TEST_F(FilesTest, OpeningAMissingFileCreatesItEmpty) {
    files.open("brazzel.ini", 1, Access::Byte);
    EXPECT_EQ(files.length(1), 0);
    files.closeAll();
    EXPECT_TRUE(dir.exists("brazzel.ini"));
    files.remove("BRAZZEL.INI");
    EXPECT_FALSE(dir.exists("brazzel.ini"));
}

TEST_F(FilesTest, PositionsCountFromOneInBytesOrRecords) {
    files.open("brazzel.dat", 2, Access::Record, 21);
    files.writeAt(2, 2, "NIEMAND        000.00");
    files.closeAll();
    std::string bytes = dir.read("brazzel.dat");
    ASSERT_EQ(bytes.size(), 42u);
    EXPECT_EQ(bytes.substr(0, 21), std::string(21, '\0'));
    EXPECT_EQ(bytes.substr(21), "NIEMAND        000.00");

    files.open("brazzel.ini", 1, Access::Byte);
    files.writeAt(1, 1, "1 601    ");
    files.writeAt(1, 6, "7");
    std::string header(9, ' ');
    files.readAt(1, 1, header);
    EXPECT_EQ(header, "1 6017   ");
    files.seek(1, 3);
    std::string two(2, ' ');
    files.readOn(1, two);
    EXPECT_EQ(two, "60");
    files.readOn(1, two);  // continues where the last read ended
    EXPECT_EQ(two, "17");
}

TEST_F(FilesTest, BytesBeyondTheEndReadAsZero) {
    dir.write("short.bin", "ab");
    files.open("short.bin", 3, Access::Byte);
    std::string buffer(5, 'x');
    files.readAt(3, 2, buffer);
    EXPECT_EQ(buffer, std::string("b\0\0\0\0", 5));
    EXPECT_EQ(files.length(3), 2);
}

TEST_F(FilesTest, NamesOutsideTheDirectoryAreRefused) {
    for (const char* name : {"../x.bmp", "a/b.bmp", "sub\\x.bmp", "..", "toolongname.bmp", "a.bmpx",
                             "", "c:x.bmp", "a.b.c"}) {
        faults = 0;
        EXPECT_THROW(files.open(name, 1, Access::Byte), Trapped) << name;
        EXPECT_EQ(faults, 1) << name;
    }
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), {}), 0);
    EXPECT_FALSE(std::filesystem::exists(dir.path().parent_path() / "x.bmp"));
}

TEST_F(FilesTest, RenameNeverReplacesAnExistingFile) {
    dir.write("tank.bmp", "new picture");
    dir.write("FIGUR4.BMP", "installed picture");
    EXPECT_THROW(files.rename("tank.bmp", "figur4.bmp"), Trapped);
    EXPECT_EQ(dir.read("FIGUR4.BMP"), "installed picture");
    EXPECT_EQ(dir.read("tank.bmp"), "new picture");
    files.rename("TANK.BMP", "figur5.bmp");
    EXPECT_EQ(dir.read("figur5.bmp"), "new picture");
    EXPECT_FALSE(dir.exists("tank.bmp"));
}

// Where the file system has no hard links (the browser's answers EMLINK), the rename moves the
// file all the same, after the test that no file of the new name exists.
TEST_F(FilesTest, WithoutHardLinksARenameStillMovesTheFile) {
    for (int error : {EPERM, EOPNOTSUPP, EXDEV, EMLINK}) {
        SCOPED_TRACE(error);
        dir.write("tank.bmp", "new picture");
        files.injectFault(3, error);  // after the listings for the two names: the link
        files.rename("tank.bmp", "figur5.bmp");
        EXPECT_EQ(dir.read("figur5.bmp"), "new picture");
        EXPECT_FALSE(dir.exists("tank.bmp"));
        std::filesystem::remove(dir.path() / "figur5.bmp");
    }
    EXPECT_EQ(faults, 0);
}

TEST_F(FilesTest, FailuresGoToTheTrapAndARetryRunsTheOperationAgain) {
    // A directory in place of the file makes the open fail until it is taken away.
    std::filesystem::create_directory(dir.path() / "brazzel.ini");
    Trap retrying;
    int raised = 0;
    retrying.install([&](const std::string&) {
        if (++raised == 2) std::filesystem::remove(dir.path() / "brazzel.ini");
    });
    FileService service(dir.path(), retrying);
    service.open("brazzel.ini", 1, Access::Byte);
    EXPECT_EQ(raised, 2);
    EXPECT_EQ(service.length(1), 0);

    EXPECT_THROW(files.remove("missing.bmp"), Trapped);
    EXPECT_THROW(files.rename("missing.bmp", "other.bmp"), Trapped);
    EXPECT_THROW(files.length(9), Trapped);
}

namespace fs = std::filesystem;

int entries(const fs::path& dir) {
    return static_cast<int>(std::distance(fs::directory_iterator(dir), {}));
}

TEST_F(FilesTest, AReplaceWritesTheWholeFileInOneStepAndKeepsItsNameAndMode) {
    dir.write("BRAZZEL.DAT", "old content, longer than the new");
    fs::permissions(dir.path() / "BRAZZEL.DAT", fs::perms(0600));
    files.replace("brazzel.dat", "new");
    EXPECT_EQ(dir.read("BRAZZEL.DAT"), "new");
    EXPECT_EQ(fs::status(dir.path() / "BRAZZEL.DAT").permissions(), fs::perms(0600));
    EXPECT_EQ(entries(dir.path()), 1);  // nothing left beside it

    files.replace("brazzel.ini", "made");
    EXPECT_EQ(dir.read("brazzel.ini"), "made");
    EXPECT_EQ(entries(dir.path()), 2);
    EXPECT_EQ(faults, 0);
}

// The new content reaches the file only with the rename: a failure at any call before it
// leaves the file as it was and takes the temporary file away, and a retry then succeeds.
// The directory is flushed after it (opened, flushed).
constexpr int64_t kDirectoryFlushCalls = 2;
TEST_F(FilesTest, AReplaceThatFailsAtAnyCallLeavesTheFileAsItWas) {
    dir.write("brazzel.ini", "before");
    files.injectFault(0, 0);
    files.replace("brazzel.ini", "after");
    const int64_t calls = files.calls();
    ASSERT_GE(calls, 5);  // stat, the writability check, the old temporary file, write, flush...
    for (int64_t k = 1; k <= calls; ++k) {
        for (int error : {EIO, ENOSPC}) {
            SCOPED_TRACE(testing::Message() << "call " << k << ", errno " << error);
            dir.write("brazzel.ini", "before");
            files.injectFault(k, error);
            faults = 0;
            if (k > calls - kDirectoryFlushCalls) {
                // The new file stands, and the trap says that the directory was not flushed.
                EXPECT_THROW(files.replace("brazzel.ini", "after"), Trapped);
                EXPECT_EQ(faults, 1);
                EXPECT_EQ(dir.read("brazzel.ini"), "after");
                EXPECT_EQ(entries(dir.path()), 1);
                continue;
            }
            EXPECT_THROW(files.replace("brazzel.ini", "after"), Trapped);
            EXPECT_EQ(faults, 1);
            EXPECT_EQ(dir.read("brazzel.ini"), "before");
            EXPECT_EQ(entries(dir.path()), 1);
            files.replace("brazzel.ini", "after");
            EXPECT_EQ(dir.read("brazzel.ini"), "after");
        }
    }
    // A run that ended while a temporary file stood: the next replace clears it away.
    dir.write("brazzel.ini", "before");
    files.injectFault(calls - kDirectoryFlushCalls, EIO, true);
    EXPECT_THROW(files.replace("brazzel.ini", "after"), Trapped);
    EXPECT_EQ(dir.read("brazzel.ini"), "before");
    EXPECT_TRUE(dir.exists("brazzel.ini.tmp"));
    files.injectFault(0, 0);
    files.replace("brazzel.ini", "after");
    EXPECT_EQ(dir.read("brazzel.ini"), "after");
    EXPECT_EQ(entries(dir.path()), 1);
}

TEST_F(FilesTest, AFaultCanHitTheNthCallOnceOrFromThenOn) {
    dir.write("a.bin", "abc");
    files.open("a.bin", 1, Access::Byte);
    files.injectFault(2, EIO);
    EXPECT_EQ(files.length(1), 3);
    try {
        files.length(1);
        FAIL() << "the second call must fail";
    } catch (const Trapped& t) {
        EXPECT_EQ(t.what, "Device I/O error (a.bin): Input/output error");
    }
    EXPECT_EQ(files.length(1), 3);  // once only
    EXPECT_EQ(files.calls(), 3);

    files.injectFault(1, ENOSPC, true);
    EXPECT_THROW(files.writeAt(1, 1, "x"), Trapped);
    EXPECT_THROW(files.writeAt(1, 1, "x"), Trapped);
    EXPECT_THROW(files.length(1), Trapped);
    files.injectFault(0, 0);
    files.writeAt(1, 1, "x");
    EXPECT_EQ(dir.read("a.bin"), "xbc");
}

TEST_F(FilesTest, RenameOverReplacesTheFileOfTheNewName) {
    dir.write("figur5.bmp", "fifth");
    dir.write("FIGUR2.BMP", "second");
    files.renameOver("figur5.bmp", "figur2.bmp");
    EXPECT_EQ(dir.read("FIGUR2.BMP"), "fifth");
    EXPECT_EQ(entries(dir.path()), 1);
    files.renameOver("FIGUR2.BMP", "figur3.bmp");
    EXPECT_EQ(dir.read("figur3.bmp"), "fifth");
    EXPECT_THROW(files.renameOver("figur9.bmp", "figur3.bmp"), Trapped);
}

// A link that the player put into the directory leads to its file for reading; it is
// written, and replaced where its file lies, only when that file lies in the directory too.
// A link that points nowhere never makes a file there, and the trap says why.
TEST_F(FilesTest, ALinkLeadsToItsFileButNothingIsWrittenOutsideTheDirectory) {
    test::TempDir elsewhere;
    elsewhere.write("real.bmp", "BMreal");
    fs::create_symlink(elsewhere.path() / "real.bmp", dir.path() / "figur1.bmp");
    files.open("figur1.bmp", 1, Access::Byte);
    EXPECT_EQ(files.length(1), 6);
    std::string bytes(6, ' ');
    files.readAt(1, 1, bytes);
    EXPECT_EQ(bytes, "BMreal");
    const std::string outside = "figur1.bmp is a link to a file outside the game directory";
    try {
        files.writeAt(1, 3, "REAL");
        FAIL() << "the write must be refused";
    } catch (const Trapped& t) {
        EXPECT_EQ(t.what, outside);
    }
    files.closeAll();
    try {
        files.replace("figur1.bmp", "BMnew");
        FAIL() << "the replace must be refused";
    } catch (const Trapped& t) {
        EXPECT_EQ(t.what, outside);
    }
    EXPECT_EQ(elsewhere.read("real.bmp"), "BMreal");
    EXPECT_EQ(entries(elsewhere.path()), 1);

    dir.write("mine.bmp", "BMmine");
    fs::create_symlink("mine.bmp", dir.path() / "figur2.bmp");
    files.open("figur2.bmp", 1, Access::Byte);
    files.writeAt(1, 3, "MINE");
    files.closeAll();
    EXPECT_EQ(dir.read("mine.bmp"), "BMMINE");
    files.replace("FIGUR2.BMP", "BMnew");
    EXPECT_EQ(dir.read("mine.bmp"), "BMnew");
    EXPECT_TRUE(fs::is_symlink(dir.path() / "figur2.bmp"));

    fs::create_symlink(elsewhere.path() / "gone.ini", dir.path() / "brazzel.ini");
    for (auto operation : {+[](FileService& f) { f.open("brazzel.ini", 2, Access::Byte); },
                           +[](FileService& f) { f.replace("brazzel.ini", "new"); }}) {
        try {
            operation(files);
            FAIL() << "the dangling link must be refused";
        } catch (const Trapped& t) {
            EXPECT_NE(t.what.find("brazzel.ini"), std::string::npos) << t.what;
            EXPECT_NE(t.what.find("symbolic link to a file that does not exist"), std::string::npos)
                << t.what;
        }
        EXPECT_FALSE(elsewhere.exists("gone.ini"));
    }
    files.remove("brazzel.ini");  // the link goes, nothing behind it
    EXPECT_FALSE(fs::is_symlink(dir.path() / "brazzel.ini"));
    files.remove("figur1.bmp");
    EXPECT_EQ(elsewhere.read("real.bmp"), "BMreal");
}

TEST_F(FilesTest, AnEntryThatIsNoFileIsRefusedWithItsReasonAndNothingWaits) {
    ASSERT_EQ(::mkfifo((dir.path() / "pipe.bmp").c_str(), 0644), 0);
    fs::create_directory(dir.path() / "dir.bmp");
    const struct {
        const char* name;
        const char* reason;
    } cases[] = {{"pipe.bmp", "not a regular file"}, {"dir.bmp", "Is a directory"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        for (auto operation : {+[](FileService&f, const char*n) { f.open(n, 1, Access::Byte); },
                               +[](FileService&f, const char*n) { f.replace(n, "x"); },
                               +[](FileService&f, const char*n) { f.remove(n); }}) {
            try {
                operation(files, c.name);
                FAIL() << "refused";
            } catch (const Trapped& t) {
                EXPECT_NE(t.what.find(c.reason), std::string::npos) << t.what;
            }
        }
    }
}

// On a medium that cannot be written at all, a file is still read, and a write into it
// names that cause rather than a missing permission.
TEST_F(FilesTest, AWriteOnAReadOnlyFileSystemSaysSo) {
    dir.write("brazzel.ini", "1 601    ");
    files.injectFault(2, EROFS);  // after the listing, the open for writing; then for reading
    files.open("brazzel.ini", 1, Access::Byte);
    std::string header(9, ' ');
    files.readAt(1, 1, header);
    EXPECT_EQ(header, "1 601    ");
    try {
        files.writeAt(1, 1, "0");
        FAIL() << "the write must fail";
    } catch (const Trapped& t) {
        EXPECT_EQ(t.what, "Path/File access error (brazzel.ini): Read-only file system");
    }
}

ino_t inodeOf(const fs::path& path) {
    struct stat st {};
    EXPECT_EQ(::stat(path.c_str(), &st), 0);
    return st.st_ino;
}

// A directory that refuses the temporary file (a shared installation) leaves a file that may
// be written to be written in place, whole, at its new length; a file that is not there yet
// cannot be made there.
TEST_F(FilesTest, WhereTheDirectoryRefusesANewFileAReplaceWritesTheFileInPlace) {
    dir.write("brazzel.dat", "the old table, longer than the new");
    files.injectFault(0, 0);
    files.replace("brazzel.dat", "new table");
    const int64_t calls = files.calls();
    int inPlace = 0;
    for (int64_t k = 1; k <= calls; ++k) {
        dir.write("brazzel.dat", "the old table, longer than the new");
        const ino_t was = inodeOf(dir.path() / "brazzel.dat");
        files.injectFault(k, EACCES);
        try {
            files.replace("brazzel.dat", "new table");
        } catch (const Trapped&) {
            continue;
        }
        EXPECT_EQ(dir.read("brazzel.dat"), "new table");
        inPlace += inodeOf(dir.path() / "brazzel.dat") == was;
        EXPECT_EQ(entries(dir.path()), 1);
    }
    // Refused: the removal of an old temporary file, and the new one.
    EXPECT_EQ(inPlace, 2);

    faults = 0;
    files.injectFault(4, EACCES);  // the listing, the look, an old temporary file, the new one
    EXPECT_THROW(files.replace("brazzel.jnl", "journal"), Trapped);
    EXPECT_EQ(faults, 1);
    EXPECT_FALSE(dir.exists("brazzel.jnl"));
}

// What is written into an open file is a change of the directory once the file is closed:
// flushed, and the watcher (the browser's storage) told; a file only read is none.
TEST_F(FilesTest, AFileWrittenInPlaceIsAChangeWhenItIsClosed) {
    dir.write("brazzel.ini", "1 601    ");
    std::vector<fs::path> told;
    watchDirectories([&](const fs::path& d) { told.push_back(d); });
    files.open("brazzel.ini", 1, Access::Byte);
    std::string header(9, ' ');
    files.readAt(1, 1, header);
    files.close(1);
    EXPECT_TRUE(told.empty());
    files.open("brazzel.ini", 1, Access::Byte);
    files.writeAt(1, 1, "0");
    EXPECT_TRUE(told.empty());
    files.closeAll();
    watchDirectories({});
    EXPECT_EQ(told, std::vector<fs::path>{dir.path()});
    EXPECT_EQ(dir.read("brazzel.ini"), "0 601    ");
}

// The trap names the file whose call failed: the temporary file or the new name that stands
// in the way, not the file that the game asked for.
TEST_F(FilesTest, TheTrapNamesTheFileInTheWay) {
    dir.write("brazzel.ini", "settings");
    dir.write("figur6.bmp", "sixth");
    fs::create_directories(dir.path() / "brazzel.ini.tmp" / "inside");
    fs::create_directories(dir.path() / "figur2.bmp" / "inside");
    const struct {
        std::function<void(FileService&)> operation;
        const char* what;
    } cases[] = {
        {[](FileService& f) { f.replace("brazzel.ini", "new"); },
         "Path/File access error (brazzel.ini.tmp): Is a directory"},
        {[](FileService& f) { f.renameOver("figur6.bmp", "figur2.bmp"); },
         "Path/File access error (figur2.bmp): Is a directory"},
    };
    for (const auto& c : cases) {
        try {
            c.operation(files);
            FAIL() << c.what;
        } catch (const Trapped& t) {
            EXPECT_EQ(t.what, c.what);
        }
    }
    EXPECT_EQ(dir.read("brazzel.ini"), "settings");
    EXPECT_EQ(dir.read("figur6.bmp"), "sixth");
}

}  // namespace
}  // namespace brazzel
