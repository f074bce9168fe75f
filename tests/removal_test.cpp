/*
 * Plays the removal of figures and landscapes from the options menu with scripted keys and checks
 * both the screen and the files left behind. A scenario first installs its entries and keeps the
 * directory's state in `before`; probes are then registered, and `play()` runs the steps, calling
 * probe n at the nth "?" counted from 0. The expected directory is built from `before` by erasing
 * and renaming pictures and overwriting bytes of the catalogue, and an empty result from
 * `differences` means a match. Where nothing may change, `before` itself is the expectation.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "options_scenario.h"

namespace brazzel::test {
namespace {

const std::vector<std::string> kFiveFigures{"A", "B", "C", "D", "E"};
constexpr int kMoveTones = 27;  // effect 2

// n landscapes, each with its own pictures and positions, so that a moved one is known by
// its bytes.
std::vector<Landscape> landscapes(int n) {
    std::vector<Landscape> out;
    for (int i = 1; i <= n; ++i) {
        std::vector<std::pair<int, int>> positions = standardPositions();
        // Shifting the first position by i makes the position part of the records differ from one
        // landscape to the next.
        positions[0].first += i;
        // Both colours stay within 1..15 and are never equal, as they lie 7 apart modulo 15:
        // landscape 3 gets 4 and 11, landscape 10 gets 11 and 3.
        out.push_back({"LAND " + std::to_string(i), positions, static_cast<uint8_t>(i % 15 + 1),
                       static_cast<uint8_t>((i + 7) % 15 + 1)});
    }
    return out;
}
const std::vector<Landscape> kOneLandscape = landscapes(1);

std::string zeros(int n) {
    // The length is given explicitly because a string built from a literal of zero bytes would end
    // at the first one and be empty.
    return std::string(static_cast<size_t>(n), '\0');
}

// Entry k of the list, as drawn: its 15 characters at their place in the two columns.
bool showsEntry(OptionsScenario& s, int k, const std::string& name, bool highlighted) {
    // Entries 1 to 10 stand at y 50 to 230 in the left column. Entry 11 starts the right one at 20
    // * 11 - 170 = 50, level with entry 1.
    const int x = k <= 10 ? 35 : 250, y = k <= 10 ? 30 + 20 * k : 20 * k - 170;
    return highlighted ? s.shows(padded(name), x, y, 1, 9) : s.shows(padded(name), x, y, 11, 14);
}

TEST(Removal, TheLastFigureMovesIntoTheGap) {
    OptionsScenario s(kFiveFigures, kOneLandscape,
                      {"5", "1", "?", "DOWN", "?", "ENTER", "?", "ESC"});
    // The flags start false and are checked after the run, so a probe that is never reached fails
    // the test too.
    bool listed = false, moved = false, back = false;
    s.atProbe(0, [&] {
        listed = s.shows("FIGUR", 30, 30, 4, 12) && showsEntry(s, 1, "A", true);
        for (int k = 2; k <= 5; ++k)
            listed = listed && showsEntry(s, k, kFiveFigures[k - 1], false);
    });
    s.atProbe(1, [&] { moved = showsEntry(s, 1, "A", false) && showsEntry(s, 2, "B", true); });
    s.atProbe(2, [&] { back = s.shows("5  FIGUR, LANDSCHAFT DEINSTALLIEREN", 50, 140, 4, 12); });
    ASSERT_TRUE(s.play());
    EXPECT_TRUE(listed);
    EXPECT_TRUE(moved);
    EXPECT_TRUE(back);

    // Figure 2 of five goes: its picture is erased first, then figur5.bmp takes over the name, so
    // the numbering stays without a gap.
    Listing expected = s.before;
    expected.erase("figur2.bmp");
    expected = renamed(expected, "figur5.bmp", "figur2.bmp");
    // Catalogue positions count from 1. The figure count is two characters at 6, padded with a
    // blank, and figure k's 15-byte record starts at 10 + 15 * (k - 1): figure 2 at 25, figure 5
    // at 70.
    std::string ini = written(s.before[kCatalogueName], 6, "4 ");
    ini = written(ini, 25, padded("E"));
    ini = written(ini, 70, zeros(15));
    expected[kCatalogueName] = ini;
    EXPECT_EQ(differences(s.files(), expected), "");
}

// With no later entry to fill the gap, no picture is renamed and no record is copied; the entry's
// own record is zeroed and the count lowered.
TEST(Removal, TheLastEntryGoesWithoutARename) {
    const struct {
        const char* name;
        std::vector<std::string> figures;
        int landscapes;
        std::vector<std::string> steps;
        std::vector<std::string> gone;
        int record;  // position of the record that becomes zero bytes
        // A figure's record has 15 bytes, a landscape's 45. The first landscape's stands at 310,
        // which is 10 + 20 * 15, behind room for twenty figures.
        int length;
        int countAt;
        const char* count;
    } cases[] = {
        {"the fifth of five figures",
         kFiveFigures,
         1,
         {"5", "1", "DOWN", "DOWN", "DOWN", "DOWN", "ENTER"},
         {"figur5.bmp"},
         70,
         15,
         6,
         "4 "},
        {"the only landscape",
         {"A"},
         1,
         {"5", "2", "ENTER"},
         {"land1a.bmp", "land1b.bmp"},
         310,
         45,
         8,
         "0 "},
        {"the only figure", {"A"}, 1, {"5", "1", "ENTER"}, {"figur1.bmp"}, 10, 15, 6, "0 "},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The added ESC leaves the options menu, which is back on the screen after the removal.
        OptionsScenario s(c.figures, landscapes(c.landscapes),
                          c.steps + std::vector<std::string>{"ESC"});
        ASSERT_TRUE(s.play());
        Listing expected = s.before;
        for (const std::string& name : c.gone) expected.erase(name);
        expected[kCatalogueName] = written(
            written(s.before[kCatalogueName], c.record, zeros(c.length)), c.countAt, c.count);
        EXPECT_EQ(differences(s.files(), expected), "");
    }
}

TEST(Removal, OneOfTenLandscapesLeavesNineAndTheTenthInItsPlace) {
    OptionsScenario s({"A"}, landscapes(10), {"5", "2", "?", "DOWN", "DOWN", "ENTER", "ESC"});
    // The list shows each landscape's name part alone, never its positions.
    bool listed = false;
    s.atProbe(0, [&] {
        listed = s.shows("LANDSCHAFT", 30, 30, 4, 12);
        for (int k = 1; k <= 10; ++k)
            listed = listed && showsEntry(s, k, "LAND " + std::to_string(k), k == 1);
        // Right of the names the list area must be plain background, colour 8. The rows begin at y
        // 50 to 230 and a character is 12 pixels wide, so position bytes drawn after a name would
        // show up here.
        for (int y = 50; y < 242; ++y)
            for (int x = 35 + 12 * kNamePartLength; x < 635; ++x)
                listed = listed && s.h.screen().pixel(0, x, y) == 8;
    });
    Listing expected = s.before;
    expected.erase("land3a.bmp");
    expected.erase("land3b.bmp");
    expected = renamed(renamed(expected, "land10a.bmp", "land3a.bmp"), "land10b.bmp", "land3b.bmp");
    const std::string& ini = s.before[kCatalogueName];
    // `substr` counts from 0 and record positions from 1, hence the - 1. The copy is taken from
    // the untouched catalogue, before the tenth record is zeroed in the expected one.
    const std::string tenth = ini.substr(landscapeRecordPosition(10) - 1, 45);
    expected[kCatalogueName] = written(written(written(ini, landscapeRecordPosition(3), tenth),
                                               landscapeRecordPosition(10), zeros(45)),
                                       8, "9 ");
    ASSERT_TRUE(s.play());
    EXPECT_TRUE(listed);
    EXPECT_EQ(differences(s.files(), expected), "");
}

TEST(Removal, TheHighlightMovesWithTheCursorKeysAndSoundsOnlyWhenItMoves) {
    for (int sound : {1, 0}) {
        SCOPED_TRACE(sound);
        // UP on the first entry and the four keys after it must do nothing. Of the three DOWNs the
        // last finds the highlight already on entry 3, so two moves are heard before the second
        // probe and a third, by UP, before the next.
        OptionsScenario s({"A", "B", "C"}, kOneLandscape,
                          {"5", "1", "UP", "LEFT", "RIGHT", "A", "SPACE", "?", "DOWN", "DOWN",
                           "DOWN", "?", "UP", "?", "ESC", "?", "ESC"},
                          sound);
        std::vector<size_t> tones;
        std::vector<bool> highlighted;
        auto probe = [&](int k) {
            tones.push_back(s.h.machine->tones().size());
            // Stays true only if entry k is highlighted and the other two are not, so a highlight
            // left behind on the old entry is caught.
            bool only = true;
            for (int e = 1; e <= 3; ++e)
                only = only &&
                       showsEntry(s, e, std::string(1, static_cast<char>('A' + e - 1)), e == k);
            highlighted.push_back(only);
        };
        s.atProbe(0, [&] { probe(1); });
        s.atProbe(1, [&] { probe(3); });
        s.atProbe(2, [&] { probe(2); });
        bool back = false;
        s.atProbe(3, [&] { back = s.showsOptionsMenu(); });
        // Read before `play()`, so tones sounded while the scenario was set up do not count as
        // moves.
        const size_t atStart = s.h.machine->tones().size();
        ASSERT_TRUE(s.play());
        EXPECT_EQ(highlighted, std::vector<bool>(3, true));
        EXPECT_TRUE(back);
        const size_t move = sound == 1 ? kMoveTones : 0;
        // With sound on, the counts above `atStart` are 0, 54 and 81, for no, two and three moves
        // of 27 tones; with sound off all three equal `atStart`.
        EXPECT_EQ(tones, (std::vector<size_t>{atStart, atStart + 2 * move, atStart + 3 * move}));
        if (sound == 1) {
            EXPECT_EQ(s.h.machine->tones()[atStart].frequency, 500);
            EXPECT_EQ(s.h.machine->tones()[atStart + kMoveTones - 1].frequency, 1280);
        }
        EXPECT_EQ(differences(s.files(), s.before), "");  // ESC in the list changes nothing
    }
}

TEST(Removal, TwelveFiguresStandInTwoColumns) {
    std::vector<std::string> twelve;
    for (int i = 1; i <= 12; ++i) twelve.push_back("FIGUR " + std::to_string(i));
    std::vector<std::string> steps{"5", "1", "?"};
    // Eleven presses, as the highlight begins on entry 1 and has to reach entry 12.
    for (int i = 1; i < 12; ++i) steps.push_back("DOWN");
    OptionsScenario s(twelve, kOneLandscape, steps + std::vector<std::string>{"?", "ESC", "ESC"});
    std::vector<bool> shown;
    s.atProbe(0, [&] {
        for (int k = 1; k <= 12; ++k) shown.push_back(showsEntry(s, k, twelve[k - 1], k == 1));
        s.picture("removal-list");
    });
    bool last = false;
    s.atProbe(1, [&] {
        // The places of entries 11 and 10 are written out as numbers here, which checks the column
        // break without relying on the formula in `showsEntry`.
        last = showsEntry(s, 12, "FIGUR 12", true) && showsEntry(s, 11, "FIGUR 11", false) &&
               s.shows(padded("FIGUR 11"), 250, 50, 11, 14) &&
               s.shows(padded("FIGUR 10"), 35, 230, 11, 14);
    });
    ASSERT_TRUE(s.play());
    EXPECT_EQ(shown, std::vector<bool>(12, true));
    EXPECT_TRUE(last);
    EXPECT_EQ(differences(s.files(), s.before), "");
}

TEST(Removal, NothingInstalledIsSaidForTwoSeconds) {
    const struct {
        const char* name;
        std::vector<std::string> figures;
        int landscapes;
        const char* choice;
        const char* message;
        const char* countField;  // written over the figure count, when given
    } cases[] = {
        {"figures", {}, 1, "1", "ES SIND KEINE FIGUREN INSTALLIERT", nullptr},
        {"landscapes", {"A"}, 0, "2", "ES SIND KEINE LANDSCHAFTEN INSTALLIERT", nullptr},
        // A count outside 0..20 counts as 0, as everywhere else.
        {"a figure count beyond twenty", {"A"}, 1, "1", "ES SIND KEINE FIGUREN INSTALLIERT", "99"},
        {"a figure count below zero", {"A"}, 1, "1", "ES SIND KEINE FIGUREN INSTALLIERT", "-1"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // No key ends the wait: it ends after two seconds, and the menu waits for ESC.
        OptionsScenario s(c.figures, landscapes(c.landscapes),
                          {"5", c.choice, "?", "wait 1.5", "?", "wait 0.6", "?", "ESC"});
        // The figure stays installed while the two count characters at 6 are overwritten, so the
        // message must follow from the count and not from the record or picture.
        if (c.countField) s.setHeader(6, c.countField);
        bool said = false, still = false, back = false;
        // The probes fall at about 0, 1.5 and 2.1 seconds after the choice: twice the message must
        // stand, then the menu must be back without a key.
        s.atProbe(0, [&] { said = s.shows(c.message, 25, 30, 1, 9); });
        s.atProbe(1, [&] { still = s.shows(c.message, 25, 30, 1, 9); });
        s.atProbe(2, [&] { back = s.showsOptionsMenu(); });
        ASSERT_TRUE(s.play());
        EXPECT_TRUE(said);
        EXPECT_TRUE(still);
        EXPECT_TRUE(back);
        EXPECT_EQ(differences(s.files(), s.before), "");
    }
}

TEST(Removal, TheChoiceIgnoresOtherKeysAndEscLeavesIt) {
    // "3", ENTER and DOWN are no choices, so the first probe must still find both lines. The first
    // ESC returns to the options menu, the second leaves it.
    OptionsScenario s(kFiveFigures, kOneLandscape,
                      {"5", "3", "ENTER", "DOWN", "?", "ESC", "?", "ESC"});
    bool choice = false, back = false;
    s.atProbe(0, [&] {
        choice = s.shows("1  FIGUR", 30, 30, 4, 12) && s.shows("2  LANDSCHAFT", 30, 50, 4, 12);
    });
    s.atProbe(1, [&] { back = s.showsOptionsMenu(); });
    ASSERT_TRUE(s.play());
    EXPECT_TRUE(choice);
    EXPECT_TRUE(back);
    EXPECT_EQ(differences(s.files(), s.before), "");
}

// An entry whose picture was lost can still be taken out: a picture already gone counts as
// deleted, a last picture that is gone is not moved, and the records and the count are
// written as always.
TEST(Removal, PicturesAlreadyGoneDoNotStopIt) {
    const struct {
        const char* name;
        std::vector<std::string> lost;
        std::vector<std::string> steps;
        // Renames still expected, as old and new name. A last picture that was lost has no pair,
        // so the removed entry's file name then stays unused.
        std::vector<std::pair<std::string, std::string>> renames;
        bool landscape;
    } cases[] = {
        {"the removed figure's picture",
         {"figur2.bmp"},
         {"5", "1", "DOWN", "ENTER"},
         {{"figur5.bmp", "figur2.bmp"}},
         false},
        {"the last figure's picture", {"figur5.bmp"}, {"5", "1", "DOWN", "ENTER"}, {}, false},
        {"both", {"figur2.bmp", "figur5.bmp"}, {"5", "1", "DOWN", "ENTER"}, {}, false},
        {"one landscape picture of each",
         {"land1a.bmp", "land3b.bmp"},
         {"5", "2", "ENTER"},
         {{"land3a.bmp", "land1a.bmp"}},
         true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        OptionsScenario s(kFiveFigures, landscapes(3), c.steps + std::vector<std::string>{"ESC"});
        // The pictures are deleted after the scenario has installed them, so `before` has to be
        // listed again; otherwise it would still contain the lost files.
        for (const std::string& name : c.lost) std::filesystem::remove(s.h.dir.path() / name);
        s.before = listing(s.h.dir);
        ASSERT_TRUE(s.play());

        Listing expected = s.before;
        // The name may already be absent from the listing, and erasing it then changes nothing. In
        // the landscape case land1a and land3b are lost: land1b is deleted, land3a becomes land1a,
        // and neither land1b nor land3b is left.
        expected.erase(c.landscape ? "land1a.bmp" : "figur2.bmp");
        if (c.landscape) expected.erase("land1b.bmp");
        for (const auto& [from, to] : c.renames) expected = renamed(expected, from, to);
        std::string ini = s.before[kCatalogueName];
        if (c.landscape) {
            // The third record, the last of three, is copied over the first before its own place
            // is zeroed. This happens in full although one of its pictures is missing.
            ini = written(ini, landscapeRecordPosition(1),
                          ini.substr(landscapeRecordPosition(3) - 1, 45));
            ini = written(written(ini, landscapeRecordPosition(3), zeros(45)), 8, "2 ");
        } else {
            ini = written(written(written(ini, 25, padded("E")), 70, zeros(15)), 6, "4 ");
        }
        expected[kCatalogueName] = ini;
        EXPECT_EQ(differences(s.files(), expected), "");
    }
}

}  // namespace
}  // namespace brazzel::test
