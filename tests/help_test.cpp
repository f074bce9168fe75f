// The help viewer, played with keys: the contents page, the sections of the delivered help
// file, the keys that do nothing, a missing file and a file that is too short.
#include "help/help.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "bitmap/bitmap.h"
#include "files/delivered.h"
#include "files/helpfile.h"
#include "scenario.h"

namespace brazzel {
namespace {

constexpr int kTextColour = 12;  // of the help lines; their shade is the background
constexpr int kFirstLineY = 52, kLineSpacing = 8, kLineX = 30;

// After a clean start with the delivered files; the script begins at 3 s.
struct Help : test::Scenario {
    explicit Help(std::string_view script) : Scenario(script, "help") {
        start({"PANZER"}, {{"WIESE", test::standardPositions()}});
        EXPECT_LT(now(), 3.0);
    }
    std::vector<uint8_t> page() {
        std::vector<uint8_t> all;
        for (int y = 0; y < kPageHeight; ++y)
            for (int x = 0; x < kPageWidth; ++x) all.push_back(static_cast<uint8_t>(pixel(x, y)));
        return all;
    }
    bool showsContents() {
        bool all = shows("HILFE", 289, 10, 4, 12) && shows("INHALT", 50, 60, 4, 12) &&
                   shows("ESC  STARTBILDSCHIRM", 70, 240, 4, 12);
        int y = 80;
        for (const HelpFile::Section& s : HelpFile::kSections) {
            all = all && shows(std::string(1, s.key) + "  " + std::string(s.title), 70, y, 4, 12);
            y += 20;
        }
        return all;
    }
    // The rows below the title in which a help line has a letter pixel.
    std::vector<int> textRows() {
        std::vector<int> rows;
        for (int y = kFirstLineY; y < 345; ++y)
            for (int x = 5; x < 635; ++x)
                if (pixel(x, y) == kTextColour) {
                    rows.push_back(y);
                    break;
                }
        return rows;
    }
    // Nothing is drawn into the frame or outside the text column.
    void expectLinesInsideTheirColumn() {
        for (int y = kFirstLineY; y < 345; ++y) {
            for (int x = 5; x < kLineX; ++x) ASSERT_EQ(pixel(x, y), 8) << x << "," << y;
            for (int x = 630; x < 635; ++x) ASSERT_EQ(pixel(x, y), 8) << x << "," << y;
        }
    }
};

std::string record(const std::string& file, int r) {
    return file.substr(static_cast<size_t>(r - 1) * HelpFile::kRecordLength,
                       HelpFile::kRecordLength);
}

TEST(Help, TheDeliveredFileFillsEachSectionLineByLine) {
    // Each section is opened at 3 + 2k s and left again a second later.
    std::string script = "wait 3\n";
    for (const HelpFile::Section& s : HelpFile::kSections) {
        script += "key ";
        script += s.key;
        script += "\nwait 1\nkey ESC\nwait 1\n";
    }
    script += "key ESC\n";
    Help help(script);
    const std::string file = help.h.dir.read(kHelpText.name);
    ASSERT_EQ(file.size(), static_cast<size_t>(HelpFile::kRecords * HelpFile::kRecordLength));

    const int expectedLines[] = {23, 3, 9, 33, 25, 35, 10};
    bool contentsShown = false;
    help.at(2.9, [&] {
        contentsShown = help.showsContents();
        help.picture("contents");
    });
    for (size_t k = 0; k < HelpFile::kSections.size(); ++k) {
        const HelpFile::Section& s = HelpFile::kSections[k];
        help.at(3.5 + 2.0 * static_cast<double>(k), [&, k] {
            SCOPED_TRACE(testing::Message() << "section " << s.key);
            EXPECT_EQ(s.last - s.first + 1, expectedLines[k]);
            EXPECT_TRUE(help.shows("HILFE", 289, 10, 4, 12));
            EXPECT_TRUE(help.shows(s.title, 20, 30, 12, 14));
            EXPECT_FALSE(help.shows("INHALT", 50, 60, 4, 12));
            for (int r = s.first; r <= s.last; ++r) {
                const int y = kFirstLineY + kLineSpacing * (r - s.first);
                EXPECT_TRUE(
                    help.shows("#" + HelpFile::line(record(file, r)), kLineX, y, kTextColour, 8))
                    << "record " << r << " at y = " << y;
            }
            // The first and the last record of the section hold text, and nothing stands
            // below the last one's cell: the section shows exactly its lines.
            const std::vector<int> rows = help.textRows();
            ASSERT_FALSE(rows.empty());
            const int lastY = kFirstLineY + kLineSpacing * (expectedLines[k] - 1);
            EXPECT_EQ(rows.front(), kFirstLineY);
            EXPECT_GE(rows.back(), lastY);
            EXPECT_LE(rows.back(), lastY + 5);
            if (s.key == '6') {
                EXPECT_EQ(lastY + 5, 329);
            }
            help.expectLinesInsideTheirColumn();
            help.picture(std::string("section") + s.key);
        });
        help.at(4.5 + 2.0 * static_cast<double>(k),
                [&, k] { EXPECT_TRUE(help.showsContents()) << "after section " << k + 1; });
    }
    showHelp(help.p());
    EXPECT_TRUE(contentsShown);
    EXPECT_GE(help.now(), 3.0 + 2.0 * 7);
    EXPECT_FALSE(help.p().files.isOpen(1));
    EXPECT_EQ(help.h.dir.read(kHelpText.name), file);
}

TEST(Help, OnlyADigitOfASectionOrEscLeadsOnFromTheContents) {
    // Every one of these keys arrives while the contents page waits; none may change it.
    Help help(
        "wait 3\nkey 0\nkey 8\nkey 9\nkey a\nkey Z\nkey UP\nkey DOWN\nkey LEFT\nkey RIGHT\n"
        "key F1\nkey F7\nkey HOME\nkey ENTER\nkey SPACE\nkey BACKSPACE\nwait 1\nkey ESC\n");
    std::vector<uint8_t> before, during;
    help.at(2.9, [&] { before = help.page(); });
    help.at(3.9, [&] { during = help.page(); });
    showHelp(help.p());
    EXPECT_TRUE(help.showsContents());
    EXPECT_TRUE(before == during);
    EXPECT_GE(help.now(), 4.0);
    EXPECT_TRUE(help.p().machine.keys().empty());
}

TEST(Help, OnASectionPageOnlyEscLeadsBack) {
    Help help(
        "wait 3\nkey 3\nwait 1\nkey 1\nkey 4\nkey 7\nkey a\nkey ENTER\nkey UP\nkey F1\n"
        "wait 1\nkey ESC\nwait 1\nkey ESC\n");
    std::vector<uint8_t> before, during;
    bool contentsAgain = false;
    bool sectionShown = false;
    help.at(3.9, [&] {
        sectionShown = help.shows("OPTIONEN", 20, 30, 12, 14);
        before = help.page();
    });
    help.at(4.9, [&] { during = help.page(); });
    help.at(5.9, [&] { contentsAgain = help.showsContents(); });
    showHelp(help.p());
    EXPECT_TRUE(sectionShown);
    EXPECT_TRUE(before == during);
    EXPECT_TRUE(contentsAgain);
    EXPECT_GE(help.now(), 6.0);
}

TEST(Help, AMissingFileIsReportedAndLeavesNoEmptyFileBehind) {
    for (bool emptyFile : {false, true}) {
        SCOPED_TRACE(emptyFile ? "an empty file" : "no file");
        Help help("wait 3\nkey 1\nwait 1\nkey 1\n");
        std::filesystem::remove(help.h.dir.path() / kHelpText.name);
        if (emptyFile) help.h.dir.write("BRAZZEL.HLP", "");
        bool firstVisit = false;
        help.at(2.9, [&] {
            firstVisit = help.shows("DIE DATEI BRAZZEL.HLP FEHLT", 50, 100, 1, 9);
            EXPECT_FALSE(help.h.dir.exists(kHelpText.name));
            EXPECT_FALSE(help.h.dir.exists("BRAZZEL.HLP"));
            EXPECT_FALSE(help.shows("HILFE", 289, 10, 4, 12));
            EXPECT_EQ(help.pixel(5, 5), 8);  // the screen behind it is cleared
        });
        showHelp(help.p());
        EXPECT_TRUE(firstVisit);
        EXPECT_LT(help.now(), 3.5);  // the first key ended it
        EXPECT_TRUE(help.p().machine.keys().empty());
        EXPECT_FALSE(help.p().files.isOpen(1));

        showHelp(help.p());  // and the next visit says the same
        EXPECT_TRUE(help.shows("DIE DATEI BRAZZEL.HLP FEHLT", 50, 100, 1, 9));
        EXPECT_FALSE(help.h.dir.exists(kHelpText.name));
    }
}

TEST(Help, RecordsPastTheEndOfAShortFileAreBlankLines) {
    // 30 full records and half of the 31st: section 3 (27..35) runs past the end, section 6
    // lies wholly behind it. Record 24 starts with "#", record 25 is 100 letters wide.
    std::string file;
    for (int r = 1; r <= 30; ++r) {
        std::string text = "ZEILE " + std::to_string(r);
        if (r == 24) text = "#RAUTE";
        if (r == 25) text = std::string(100, 'W');
        if (r == 26) text = "";
        file += text + std::string(100 - text.size(), ' ');
    }
    file += "HALB" + std::string(46, ' ');

    Help help(
        "wait 3\nkey 3\nwait 1\nkey ESC\nkey 6\nwait 1\nkey ESC\nkey 2\nwait 1\nkey ESC\n"
        "key ESC\n");
    help.h.dir.write(kHelpText.name, file);
    std::vector<std::string> trapped;
    help.p().machine.trap().install([&](const std::string& what) {
        trapped.push_back(what);
        throw ProgramEnd{9};
    });
    help.at(3.5, [&] {
        for (int r = 27; r <= 30; ++r)
            EXPECT_TRUE(help.shows("#ZEILE " + std::to_string(r), kLineX,
                                   kFirstLineY + kLineSpacing * (r - 27), kTextColour, 8));
        EXPECT_TRUE(help.shows("#HALB", kLineX, kFirstLineY + kLineSpacing * 4, kTextColour, 8));
        const std::vector<int> rows = help.textRows();
        ASSERT_FALSE(rows.empty());
        EXPECT_LE(rows.back(), kFirstLineY + kLineSpacing * 4 + 5);
    });
    help.at(4.5, [&] {
        EXPECT_TRUE(help.shows("FEHLERMELDUNGEN", 20, 30, 12, 14));
        EXPECT_TRUE(help.textRows().empty());
    });
    help.at(5.5, [&] {
        // "#RAUTE" drawn after the small-font mark shows its own "#" as an empty cell.
        EXPECT_TRUE(help.shows("##RAUTE", kLineX, kFirstLineY, kTextColour, 8));
        EXPECT_EQ(help.pixel(kLineX + 2, kFirstLineY + 2), 8);
        // A full record ends inside the page, on its own line.
        const int y = kFirstLineY + kLineSpacing;
        EXPECT_TRUE(help.shows("#" + std::string(100, 'W'), kLineX, y, kTextColour, 8));
        EXPECT_EQ(help.textRows().back(), y + 4);
        help.expectLinesInsideTheirColumn();
    });
    showHelp(help.p());
    EXPECT_TRUE(trapped.empty());
    EXPECT_GE(help.now(), 6.0);
    EXPECT_EQ(help.h.dir.read(kHelpText.name), file);
}

TEST(Help, TheHelpButtonOpensTheViewerAndEscLeadsBackToTheMenu) {
    test::Harness h(
        "wait 3\nclick 60 80\nwait 1\nkey 4\nwait 1\nkey ESC\nwait 1\nkey ESC\nwait 1\n"
        "click 60 280\nwait 1\nkey SPACE\n");
    test::copyGameFiles(h.dir);
    h.dir.write("brazzel.ini", "1 6015 3 " + std::string(1200, ' '));
    // A second Program on the same machine, only to read the screen with: it has the
    // delivered font, and the run draws with its own.
    Program& reader = h.program();
    loadBitmap(reader, kFontSheet.name);
    readGlyphTable(reader);
    bool contents = false, section = false, menu = false;
    auto shows = [&](std::string_view text, int x, int y, int main, int shade) {
        return test::pageShows(reader, 0, text, x, y, main, shade);
    };
    h.machine->at(3.5, [&] { contents = shows("INHALT", 50, 60, 4, 12); });
    h.machine->at(4.5,
                  [&] { section = shows("WIE INSTALLIERT, DEINSTALLIERT MAN ?", 20, 30, 12, 14); });
    h.machine->at(
        6.5, [&] { menu = shows("OPTIONEN", 27, 134, 4, 12) && !shows("INHALT", 50, 60, 4, 12); });
    EXPECT_EQ(runGame(*h.machine), 0);
    EXPECT_TRUE(contents);
    EXPECT_TRUE(section);
    EXPECT_TRUE(menu);
}

TEST(Help, ALineIsItsRecordWithoutTrailingBlanksOrZeroBytes) {
    const struct {
        std::string record, line;
    } cases[] = {
        {"ABC   ", "ABC"},
        {"  A B  ", "  A B"},
        {std::string(100, ' '), ""},
        {std::string(100, '\0'), ""},
        {std::string("AB\0\0", 4), "AB"},
        {std::string("A\0B", 3), "A B"},
    };
    for (const auto& c : cases) EXPECT_EQ(HelpFile::line(c.record), c.line);
}

}  // namespace
}  // namespace brazzel
