#include "platform/files.h"

#include <gtest/gtest.h>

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

}  // namespace
}  // namespace brazzel
