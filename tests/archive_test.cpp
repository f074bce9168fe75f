#include "platform/web/archive.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>

#include "harness.h"
#include "platform/bytes.h"

namespace brazzel {
namespace {

std::vector<ArchiveFile> someFiles() {
    std::string binary;
    for (int i = 0; i < 600; ++i) binary += static_cast<char>(i * 7);
    return {{"brazzel.ini", std::string(1209, ' ')},
            {"figur1.bmp", binary},
            {"brazzel.dat", ""},
            {"brazzel.ini.bad", "cut"}};
}

TEST(Archive, TheFilesComeBackAsTheyWent) {
    EXPECT_EQ(crc32("123456789"), 0xCBF43926u);  // the check value of the ZIP checksum
    const std::vector<ArchiveFile> files = someFiles();
    const std::string zip = zipArchive(files);
    EXPECT_EQ(zip.substr(0, 4), "PK\x03\x04");
    std::vector<ArchiveFile> back;
    std::string why;
    ASSERT_TRUE(readZipArchive(zip, back, why)) << why;
    EXPECT_EQ(back, files);
    // Read by another program: Python's unpacker takes it.
    test::TempDir dir;
    dir.write("game.zip", zip);
    const std::string check =
        "python3 -c \"import zipfile,sys; z=zipfile.ZipFile(sys.argv[1]); "
        "sys.exit(z.testzip() is not None or len(z.namelist()) != 4)\" " +
        (dir.path() / "game.zip").string();
    EXPECT_EQ(std::system(check.c_str()), 0);
}

// Whatever an archive holds, no file lands outside the game directory or under a name the game
// could not have written; a damaged archive is refused whole, with a reason.
TEST(Archive, AnArchiveThatNoGameDirectoryCouldBeIsRefused) {
    const std::string good = zipArchive(someFiles());
    auto named = [](const std::string& name) { return zipArchive({{name, "x"}}); };
    struct Case {
        std::string zip, reason;
    };
    std::vector<Case> cases = {
        {"", "not a ZIP"},
        {"PK\x05\x06 but not quite", "not a ZIP"},
        {named("../brazzel.ini"), "folders"},
        {named("sub/figur1.bmp"), "folders"},
        {named("..\\brazzel.ini"), "folders"},
        {named(".hidden"), "named"},
        {named(""), "named"},
        {named("a b.bmp"), "named"},
        {named(std::string(65, 'a')), "named"},
        {zipArchive({{"figur1.bmp", "1"}, {"FIGUR1.BMP", "2"}}), "twice"},
        {zipArchive(std::vector<ArchiveFile>(kArchiveMaxFiles + 1, {"a", ""})), "too many"},
        {zipArchive({{"huge.bmp", std::string(kArchiveMaxFileBytes + 1, 'x')}}), "too large"},
    };
    std::string deflated = good;
    writeLE(deflated, 8, 8, 2);  // the first entry, as the local header says it
    const size_t central = readLE(good, good.size() - 6, 4);
    writeLE(deflated, central + 10, 8, 2);  // and the directory
    cases.push_back({deflated, "compressed"});
    std::string damaged = good;
    damaged[50] ^= 1;  // a byte of brazzel.ini's content, after its header and name
    cases.push_back({damaged, "checksum"});
    for (const Case& c : cases) {
        std::vector<ArchiveFile> files{{"left", "over"}};
        std::string why;
        EXPECT_FALSE(readZipArchive(c.zip, files, why)) << c.reason;
        EXPECT_NE(why.find(c.reason), std::string::npos) << why;
        EXPECT_TRUE(files.empty());
    }
    // Cut short anywhere: refused, never read past its end.
    for (size_t length = 0; length < good.size(); length += 7) {
        std::vector<ArchiveFile> files;
        std::string why;
        EXPECT_FALSE(readZipArchive(good.substr(0, length), files, why)) << length;
    }
}

TEST(Archive, AnImportLeavesExactlyTheArchivesFilesInTheDirectory) {
    test::TempDir dir;
    dir.write("brazzel.ini", "mine");
    dir.write("figur9.bmp", "not in the archive");
    std::vector<ArchiveFile> files;
    std::string why;
    ASSERT_TRUE(replaceDirectoryFiles(dir.path(), someFiles(), why)) << why;
    ASSERT_TRUE(readDirectoryFiles(dir.path(), files, why)) << why;
    std::vector<ArchiveFile> want = someFiles();
    std::sort(want.begin(), want.end(),
              [](const ArchiveFile& a, const ArchiveFile& b) { return a.name < b.name; });
    EXPECT_EQ(files, want);

    // What a write broken off leaves behind stays out of the next export, which the import
    // then takes whole.
    dir.write(".upload-3f2a", "half a picture");
    ASSERT_TRUE(readDirectoryFiles(dir.path(), files, why)) << why;
    EXPECT_EQ(files, want);
    std::vector<ArchiveFile> back;
    EXPECT_TRUE(readZipArchive(zipArchive(files), back, why)) << why;
}

}  // namespace
}  // namespace brazzel
