// The hiscore table: the score of a round, the file of ten records, the insertion of a new
// entry under a typed name, and the table shown from the main menu.
#include "round/hiscore.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <tuple>
#include <vector>

#include "files/hiscore.h"
#include "glyph_fixture.h"
#include "harness.h"
#include "scenario.h"
#include "shell/screens.h"

namespace brazzel {
namespace {

using test::kBig;

constexpr int rowY(int k) {
    return 20 * k + 60;
}

std::string record(std::string name, std::string_view score) {
    name.resize(kHiscoreNameLength, ' ');
    return name + std::string(score);
}

std::string defaultFile() {
    std::string file;
    for (int k = 0; k < kHiscoreRows; ++k) file += kDefaultHiscoreRecord;
    return file;
}

std::string fileOf(const std::vector<std::string>& records) {
    std::string file;
    for (const std::string& r : records) file += r;
    return file;
}

// Descending scores, each one its own name.
std::vector<std::string> tenEntries() {
    const char* scores[] = {"090.00", "080.00", "070.00", "060.00", "050.00",
                            "040.00", "030.00", "020.00", "010.00", "005.00"};
    std::vector<std::string> records;
    for (int k = 0; k < kHiscoreRows; ++k)
        records.push_back(record(std::string("SPIELER ") + char('A' + k), scores[k]));
    return records;
}

// A program with glyphs that read back from the screen, the player's input in `script`, and
// a trap that fails the test: no case here may reach the error trap.
struct Table {
    explicit Table(std::string_view script, float hits, int gameTime) : h(script) {
        Program& p = h.program();
        test::fillTestGlyphs(p.glyphs);
        p.machine.trap().install([](const std::string& what) {
            ADD_FAILURE() << "error trap: " << what;
            throw ProgramEnd{9};
        });
        p.game.hits = hits;
        p.settings.gameTime = static_cast<int16_t>(gameTime);
    }
    // True when the table returned by itself, not because the script ran out.
    bool show() {
        try {
            showHiscore(*h.p);
            return true;
        } catch (const ProgramEnd&) {
            return false;
        }
    }
    std::string name(int k, int main, int shade) {
        return test::readLine(h.screen(), 0, 55, rowY(k), kHiscoreNameLength, kBig, main, shade);
    }
    std::string score(int k, int main, int shade) {
        return test::readLine(h.screen(), 0, 245, rowY(k), kScoreTextLength, kBig, main, shade);
    }
    // Row k shows `r` (name and score) in the colours of an old entry.
    void expectRow(int k, std::string_view r) {
        EXPECT_EQ(name(k, 11, 14), r.substr(0, kHiscoreNameLength)) << "row " << k;
        EXPECT_EQ(score(k, 11, 14), r.substr(kHiscoreNameLength)) << "row " << k;
    }
    std::string file() { return h.dir.read(kHiscoreName); }

    test::Harness h;
};

TEST(HiscoreScore, PointsPerMinuteAndTheirTextRoundHalfToEven) {
    const struct {
        float hits;
        int gameTime;
        const char* text;
    } cases[] = {
        {15, 60, "015.00"},
        {283, 999, "017.00"},  // 16.996...
        {1, 480, "000.12"},    // exactly 0.125
        {3, 480, "000.38"},    // exactly 0.375
        {15, 120, "007.50"},
        {0, 60, "000.00"},
        {1, 999, "000.06"},
        {999, 60, "999.00"},
        // More than the text holds: the largest score it can show.
        {1000, 60, "999.99"},
        {16666, 999, "999.99"},
        {100000, 30, "999.99"},
        // No valid game time in the catalogue: nothing to divide by, the score is 0.
        {15, 0, "000.00"},
        {15, -5, "000.00"},
        {0, 0, "000.00"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.hits << " hits in " << c.gameTime << " s");
        float score = pointsPerMinute(c.hits, c.gameTime);
        EXPECT_EQ(scoreText(score), c.text);
        EXPECT_EQ(scoreText(score).size(), static_cast<size_t>(kScoreTextLength));
    }
    EXPECT_EQ(scoreText(999.994f), "999.99");
    EXPECT_EQ(scoreText(999.996f), "999.99");
}

TEST(Hiscore, ABestResultTakesRowOneUnderTheTypedNameAndTheOthersMoveDown) {
    Table t("wait 1\ntype anna\nkey ENTER\nwait 1\nkey x", 15, 60);
    std::string waitingName, waitingScore;
    t.h.machine->at(0.5, [&] {
        waitingName = t.name(1, 4, 12);
        waitingScore = t.score(1, 4, 12);
        for (int k = 2; k <= kHiscoreRows; ++k) t.expectRow(k, kDefaultHiscoreRecord);
        // Until it is named, nothing is stored: the table that was missing still is.
        EXPECT_FALSE(t.h.dir.exists(kHiscoreName));
    });
    ASSERT_TRUE(t.show());

    EXPECT_EQ(waitingName, std::string(15, '.'));  // the name field at (55, 80)
    EXPECT_EQ(waitingScore, "015.00");
    EXPECT_EQ(t.name(1, 2, 10), "ANNA           ");
    EXPECT_EQ(t.score(1, 2, 10), "015.00");
    for (int k = 2; k <= kHiscoreRows; ++k) t.expectRow(k, kDefaultHiscoreRecord);
    for (const auto& [text, x, y] : {std::tuple{"HISCORE", 295, 10}, std::tuple{"NAME", 50, 60},
                                     std::tuple{"PUNKTE PRO MINUTE", 240, 60}})
        EXPECT_EQ(test::readLine(t.h.screen(), 0, x, y, std::string_view(text).size(), kBig, 4, 12),
                  text);
    EXPECT_EQ(t.h.screen().pixel(0, 4, 4), 8);

    std::vector<std::string> want(kHiscoreRows, std::string(kDefaultHiscoreRecord));
    want[0] = record("ANNA", "015.00");
    EXPECT_EQ(t.file(), fileOf(want));
    EXPECT_EQ(t.h.p->game.hits, 15.0f);      // the points per minute replace the hits
    EXPECT_GE(t.h.machine->elapsed(), 2.0);  // the table stays until the last key
    EXPECT_TRUE(t.h.p->machine.keys().empty());
    EXPECT_FALSE(t.h.p->files.isOpen(kHiscoreFile));
}

// The window closed while the name is asked: the table is stored only with the name, so the
// file stays as it was before the round.
TEST(Hiscore, AWindowClosedWhileTheNameIsAskedLeavesTheFileAsBeforeTheRound) {
    for (const bool present : {true, false}) {
        SCOPED_TRACE(present ? "ten entries" : "no table yet");
        Table t("wait 1\ntype an\nwait 0.5\nclose", 95, 60);
        if (present) t.h.dir.write(kHiscoreName, fileOf(tenEntries()));
        try {
            showHiscore(*t.h.p);
            ADD_FAILURE() << "the table returned";
        } catch (const ProgramEnd& end) {
            EXPECT_EQ(end.status, 0);  // closed, not run out of script
        }
        EXPECT_EQ(t.name(1, 4, 12), "AN.............");  // it was being asked
        EXPECT_EQ(t.h.dir.exists(kHiscoreName), present);
        if (present) {
            EXPECT_EQ(t.file(), fileOf(tenEntries()));
        }
    }
}

TEST(Hiscore, ANewScoreGoesBelowEqualScoresAndTheTenthEntryDrops) {
    const struct {
        float hits;  // in 60 s: the score
        int row;     // 0: not entered
    } cases[] = {{95, 1}, {85, 2}, {70, 4}, {6, 10}, {5, 0}, {4, 0}, {0, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.hits << " points");
        // A name that is asked for takes "BO" and ENTER; one that is not would swallow the
        // last key and the table would wait on for the script that has run out.
        Table t(c.row ? "wait 1\ntype bo\nkey ENTER\nwait 1\nkey x" : "wait 1\nkey x", c.hits, 60);
        const std::vector<std::string> before = tenEntries();
        t.h.dir.write(kHiscoreName, fileOf(before));
        ASSERT_TRUE(t.show());

        std::vector<std::string> want = before;
        if (c.row) {
            want.insert(want.begin() + (c.row - 1), record("BO", scoreText(c.hits)));
            want.pop_back();
        }
        EXPECT_EQ(t.file(), fileOf(want));
        for (int k = 1; k <= kHiscoreRows; ++k) {
            if (k == c.row) {
                EXPECT_EQ(t.name(k, 2, 10), "BO             ");
                EXPECT_EQ(t.score(k, 2, 10), scoreText(c.hits));
            } else {
                t.expectRow(k, want[static_cast<size_t>(k - 1)]);
            }
        }
    }
}

TEST(Hiscore, EscapeOrAnEmptyNameStoresUnbekanntPadded) {
    for (const char* script :
         {"wait 1\nkey ESC\nwait 1\nkey x", "wait 1\ntype ab\nkey ESC\nwait 1\nkey x",
          "wait 1\nkey ENTER\nkey BACKSPACE\nkey ESC\nwait 1\nkey x"}) {
        SCOPED_TRACE(script);
        Table t(script, 30, 60);
        ASSERT_TRUE(t.show());
        EXPECT_EQ(t.file().substr(0, kHiscoreRecordLength), record("UNBEKANNT", "030.00"));
        EXPECT_EQ(t.file().size(), static_cast<size_t>(kHiscoreLength));
        EXPECT_EQ(t.name(1, 2, 10), "UNBEKANNT      ");
    }
}

TEST(Hiscore, AFullNameEndsTheFieldWithoutEnter) {
    Table t("wait 1\ntype abcdefghijklmnopq\nwait 1\nkey x", 30, 60);
    ASSERT_TRUE(t.show());
    EXPECT_EQ(t.file().substr(0, kHiscoreRecordLength), record("ABCDEFGHIJKLMNO", "030.00"));
    // The table waited for the next key after the field: "P" ended it.
    EXPECT_LT(t.h.machine->elapsed(), 2.0);
}

TEST(Hiscore, AFileOfAnyOtherLengthIsReplacedByTenDefaultRecords) {
    const std::vector<std::string> entries = tenEntries();
    const struct {
        const char* what;
        bool present;
        std::string content;
    } cases[] = {
        {"missing", false, ""},
        {"empty", true, ""},
        {"209 bytes", true, fileOf(entries).substr(0, 209)},
        {"211 bytes", true, fileOf(entries) + "X"},
        {"twice", true, fileOf(entries) + fileOf(entries)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Table t("wait 1\nkey x", 0, 60);
        if (c.present) t.h.dir.write(kHiscoreName, c.content);
        ASSERT_TRUE(t.show());
        EXPECT_EQ(t.file(), defaultFile());
        for (int k = 1; k <= kHiscoreRows; ++k) t.expectRow(k, kDefaultHiscoreRecord);
    }
}

TEST(Hiscore, ATooLargeScoreStoresTheLargestText) {
    Table t("wait 1\ntype flink\nkey ENTER\nwait 1\nkey x", 1200, 60);
    ASSERT_TRUE(t.show());
    std::vector<std::string> want(kHiscoreRows, std::string(kDefaultHiscoreRecord));
    want[0] = record("FLINK", "999.99");
    EXPECT_EQ(t.file(), fileOf(want));
    EXPECT_EQ(t.score(1, 2, 10), "999.99");
}

TEST(Hiscore, WithoutAValidGameTimeARoundScoresZeroAndEntersNothing) {
    for (int gameTime : {0, -30}) {
        SCOPED_TRACE(gameTime);
        Table t("wait 1\nkey x", 15, gameTime);
        ASSERT_TRUE(t.show());
        EXPECT_EQ(t.h.p->game.hits, 0.0f);
        EXPECT_EQ(t.file(), defaultFile());
        for (int k = 1; k <= kHiscoreRows; ++k) t.expectRow(k, kDefaultHiscoreRecord);
    }
}

// Main-menu choice 5 after a start with catalogues that hold no valid game time: the table
// is shown with the delivered font, the file stays as it was, and nothing reaches the trap.
TEST(HiscoreFromTheMenu, ShowsTheTableWithoutAValidGameTime) {
    const struct {
        const char* what;
        std::string catalogue;
    } cases[] = {
        {"zero", "1  015 3 " + std::string(1200, ' ')},
        {"blank time", "1   15 3 " + std::string(1200, ' ')},
        {"letters", "1ABC15 3 " + std::string(1200, ' ')},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        test::Harness h("wait 3\nclick 60 240\nwait 1\nkey x\n");
        test::copyGameFiles(h.dir);
        h.dir.write("brazzel.ini", c.catalogue);
        Program& p = h.program();
        systemCheck(p);
        p.machine.trap().install([](const std::string& what) {
            ADD_FAILURE() << "error trap: " << what;
            throw ProgramEnd{9};
        });
        EXPECT_EQ(p.settings.gameTime, 0);
        ASSERT_EQ(mainMenu(p), 5);
        showHiscore(p);
        EXPECT_EQ(h.dir.read(kHiscoreName), defaultFile());
        EXPECT_EQ(p.game.hits, 0.0f);
        for (int k = 1; k <= kHiscoreRows; ++k) {
            EXPECT_TRUE(test::pageShows(p, 0, "NIEMAND", 55, rowY(k), 11, 14)) << k;
            EXPECT_TRUE(test::pageShows(p, 0, "000.00", 245, rowY(k), 11, 14)) << k;
        }
        EXPECT_TRUE(test::pageShows(p, 0, "PUNKTE PRO MINUTE", 240, 60, 4, 12));
    }
}

// The table after a round, with the delivered font, as a player sees it: while the name is
// typed and once it is entered.
TEST(HiscoreFromTheMenu, ANamedEntryAfterARoundWithTheDeliveredFont) {
    test::Harness h("wait 3\ntype ziel\nwait 1\ntype wasser\nkey ENTER\nwait 1\nkey x\n");
    test::copyGameFiles(h.dir);
    h.dir.write("brazzel.ini", "1 6015 3 " + std::string(1200, ' '));
    std::vector<std::string> entries(kHiscoreRows, std::string(kDefaultHiscoreRecord));
    entries[0] = record("ROTE ZORA", "051.50");
    entries[1] = record("KLAUS", "042.00");
    entries[2] = record("MEIKE", "019.25");
    h.dir.write(kHiscoreName, fileOf(entries));
    Program& p = h.program();
    systemCheck(p);
    // As the round end leaves the screen: grey inside the sunken outer frame.
    p.screen.fillBox(0, 0, kPageWidth - 1, kPageHeight - 1, 8);
    p.screen.draw("BM3,346 C7 U343 R633 C15 D343 L633 ");
    p.game.hits = 42;

    bool asked = false;
    h.machine->at(3.5, [&] {
        asked = test::pageShows(p, 0, "ZIEL...........", 55, rowY(3), 4, 12) &&
                test::pageShows(p, 0, "042.00", 245, rowY(3), 4, 12);
        test::writePicture(h.screen(), "hiscore", "name-asked");
    });
    showHiscore(p);
    test::writePicture(h.screen(), "hiscore", "new-entry");

    EXPECT_TRUE(asked);
    // Equal to KLAUS, so below him.
    EXPECT_TRUE(test::pageShows(p, 0, "KLAUS", 55, rowY(2), 11, 14));
    EXPECT_TRUE(test::pageShows(p, 0, "ZIELWASSER", 55, rowY(3), 2, 10));
    EXPECT_TRUE(test::pageShows(p, 0, "042.00", 245, rowY(3), 2, 10));
    EXPECT_TRUE(test::pageShows(p, 0, "MEIKE", 55, rowY(4), 11, 14));
    entries.insert(entries.begin() + 2, record("ZIELWASSER", "042.00"));
    entries.pop_back();
    EXPECT_EQ(h.dir.read(kHiscoreName), fileOf(entries));
}

}  // namespace
}  // namespace brazzel
