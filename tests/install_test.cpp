/*
 * Plays scripted keys through the installation screens of the options menu and compares the whole
 * directory afterwards with a listing worked out by hand. Each test builds an OptionsScenario from
 * the installed content and the steps, adds the pictures to be installed, registers its probes and
 * only then calls play(). A "?" among the steps is a probe, counted from 0, at which a callback
 * looks at the screen or the files in the middle of the run. The expected listing starts from the
 * scenario's state before the run, with files renamed and the catalogue overwritten at fixed
 * positions, so a stray change anywhere else fails the test too.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "files/pictures.h"
#include "options_scenario.h"
#include "round/round.h"

namespace brazzel::test {
namespace {

// One landscape and three figures make the next numbers 2 and 4: most expected names below, such
// as land2a.bmp and figur4.bmp, and the record positions follow from these two lists.
const std::vector<Landscape> kOneLandscape{{"WIESE", standardPositions()}};
const std::vector<std::string> kThreeFigures{"ANNA", "BERTA", "CARLA"};

// Typing `text` into a field: a full field ends by itself, a shorter text needs ENTER.
std::vector<std::string> typed(const std::string& text, size_t fieldLength) {
    // VORHER has six letters in a field of eight and needs ENTER, SCHRIFT1 fills the field and
    // must go without it.
    std::vector<std::string> steps{"type " + text};
    if (text.size() < fieldLength) steps.push_back("ENTER");
    return steps;
}

// The ten coordinates of the main landscape test, as typed: X1 999, Y1 5, X2 0 (a letter
// before it is not taken), Y2 300, then (100, 100), (200, 150), (300, 200).
const std::vector<std::string> kCoordinateKeys{
    "type 999", "type 5",   "ENTER",    "type x0",  "ENTER",    "type 300",
    "type 100", "type 100", "type 200", "type 150", "type 300", "type 200",
};
// What they store: X + 5 and Y + 57 after the bounds (X up to 580, Y from 69 to 289).
const std::string kStoredPositions =
    "585126"
    "5  346"
    "105157"
    "205207"
    "305257";

// A landscape installation from the options menu up to its name field.
std::vector<std::string> landscapeUpToName(const std::string& before, const std::string& after) {
    // The steps begin in the options menu and end with the tenth coordinate, so the name field is
    // open and the caller adds the name with ENTER, or ESC to cancel.
    return std::vector<std::string>{"4", "2"} + typed(before, 8) + typed(after, 8) +
           kCoordinateKeys;
}

std::vector<std::string> figureSteps(const std::string& file, const std::string& name) {
    // Unlike the landscape steps these include the name and its ENTER, so a name shorter than 15
    // letters leaves the figure installed and the options menu showing.
    return std::vector<std::string>{"4", "1"} + typed(file, 8) + typed(name, 15);
}

TEST(Installation, AFigureTakesTheNextNumberAndItsFileIsRenamed) {
    // The choice ignores every key but 1, 2 and ESC.
    OptionsScenario s(
        kThreeFigures, kOneLandscape,
        std::vector<std::string>{"4", "3", "x", "ENTER", "1", "?", "type TANK", "?", "ENTER", "?",
                                 "type PANZER", "?", "ENTER", "?", "ESC"});
    s.add("tank.bmp", figureBmp(12));
    std::vector<bool> shown;
    // The lines are captured by value because the callback runs only in play(), when the parameter
    // of this call is long gone. Each probe adds one result, true only if all its lines are on the
    // screen.
    auto expect = [&](size_t probe, std::vector<ScreenText> lines) {
        s.atProbe(probe, [&s, &shown, lines] {
            bool all = true;
            for (const ScreenText& l : lines) all = all && s.shows(l);
            shown.push_back(all);
        });
    };
    expect(0,
           {{"FIGUR", 10, 30, 4, 12}, {"DATEINAME", 10, 50, 11, 2}, {"........", 10, 70, 4, 12}});
    // Typed letters replace the dots from the left: TANK leaves four of the eight, and PANZER
    // further down leaves nine of the fifteen.
    expect(1, {{"TANK....", 10, 70, 4, 12}});
    // The accepted name is drawn again, seven blanks over the rest of the dots.
    expect(2, {{"TANK       ", 10, 70, 2, 10},
               {"FIGURNAME", 10, 90, 11, 2},
               {"...............", 10, 110, 4, 12}});
    expect(3, {{"PANZER.........", 10, 110, 4, 12}});
    expect(4, {{"1  KOMMENTAR", 50, 60, 4, 12}});  // the options menu again
    ASSERT_TRUE(s.play());
    // Comparing with five results also fails if a probe was never reached, since the vector would
    // then be shorter.
    EXPECT_EQ(shown, std::vector<bool>(5, true));

    // Three figures are installed, so tank.bmp becomes figur4.bmp. The figure count stands at
    // position 6 of the catalogue, and the name records are 15 characters apart: figure 2 begins
    // at 25, figure 4 at 25 + 2 * 15 = 55.
    Listing expected = renamed(s.before, "tank.bmp", "figur4.bmp");
    expected[kCatalogueName] =
        written(written(s.before[kCatalogueName], 6, "4 "), 55, padded("PANZER"));
    EXPECT_EQ(differences(s.files(), expected), "");
}

TEST(Installation, ALandscapeStoresItsTenCoordinatesInsideTheirBounds) {
    OptionsScenario s({"ANNA"}, kOneLandscape,
                      landscapeUpToName("VORHER", "nachher") +
                          std::vector<std::string>{"?", "type Berg See", "?", "ENTER", "ESC"});
    s.add("vorher.bmp", landscapeBmp(3));
    s.add("Nachher.BMP", landscapeBmp(4));  // names are matched without regard to case
    std::vector<bool> shown;
    s.atProbe(0, [&] {
        // The first probe comes after the tenth coordinate, when all of them are still on the
        // screen. X values stand at 6 and Y values at 318, and each position is 40 below the one
        // before: the values of the first are at 130, of the second at 170, of the fifth at 130 +
        // 4 * 40 = 290.
        const ScreenText lines[] = {
            {"LANDSCHAFT", 10, 30, 4, 12},
            {"DATEINAME, VOR EXPLOSION", 10, 50, 11, 3},
            {"VORHER       ", 10, 70, 2, 10},
            {"DATEINAME, NACH EXPLOSION", 330, 50, 11, 3},
            {"NACHHER       ", 330, 70, 2, 10},
            {"X WERT DER 1. POSITION", 6, 110, 11, 3},
            {"580  ", 6, 130, 2, 10},  // 999 shown as the bound
            {"Y WERT DER 1. POSITION", 318, 110, 11, 3},
            {"69  ", 318, 130, 2, 10},
            {"0  ", 6, 170, 2, 10},
            {"289  ", 318, 170, 2, 10},
            {"100  ", 318, 210, 2, 10},
            {"X WERT DER 5. POSITION", 6, 270, 11, 3},
            {"300  ", 6, 290, 2, 10},
            {"Y WERT DER 5. POSITION", 318, 270, 11, 3},
            {"200  ", 318, 290, 2, 10},
            {"LANDSCHAFTSNAME", 10, 310, 11, 3},
            {"...............", 10, 330, 4, 12},
        };
        for (const ScreenText& l : lines) shown.push_back(s.shows(l));
    });
    s.atProbe(1, [&] { s.picture("landscape-installation"); });
    ASSERT_TRUE(s.play());
    // One result for each of the eighteen lines above; a line added there needs this number
    // changed as well.
    EXPECT_EQ(shown, std::vector<bool>(18, true));

    Listing expected =
        renamed(renamed(s.before, "vorher.bmp", "land2a.bmp"), "Nachher.BMP", "land2b.bmp");
    // The landscape count stands at position 8, right behind the two characters of the figure
    // count.
    std::string ini = written(s.before[kCatalogueName], 8, "2 ");
    // The record is the name in capitals followed by ten fields of three characters. For the first
    // position 999 is bounded to 580 and stored as 585, and 5 is raised to 69 and stored as 126;
    // the 0 of the second becomes "5" with two blanks, so the fields stay in step.
    ini = written(ini, landscapeRecordPosition(2), padded("BERG SEE") + kStoredPositions);
    expected[kCatalogueName] = ini;
    EXPECT_EQ(differences(s.files(), expected), "");
}

TEST(Installation, CancellingInAnyFieldWritesNothingAndRenamesNothing) {
    // The cases stop in different fields, up to the last one before the installation would be
    // carried out. By then both file names and all coordinates have been accepted, and still
    // nothing may have been written.
    const struct {
        const char* name;
        std::vector<std::string> steps;
    } cases[] = {
        {"ESC on the choice", {"4", "ESC"}},
        // ENTER on an empty field is ignored; ESC after a few letters cancels.
        {"figure file name", {"4", "1", "ENTER", "type TA", "ESC"}},
        {"figure name", {"4", "1", "type TANK", "ENTER", "type PAN", "ESC"}},
        {"before-file", {"4", "2", "type VOR", "ESC"}},
        {"after-file", {"4", "2", "type VORHER", "ENTER", "ENTER", "ESC"}},
        {"third X",
         {"4", "2", "type VORHER", "ENTER", "type NACHHER", "ENTER", "type 999", "type 5", "ENTER",
          "type 0", "ENTER", "type 300", "type 1", "ESC"}},
        {"landscape name after all ten coordinates",
         landscapeUpToName("VORHER", "NACHHER") + std::vector<std::string>{"type BERG", "ESC"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The ESC of the case only cancels the installation; the one added here leaves the options
        // menu, so that play() comes to its end.
        OptionsScenario s(kThreeFigures, kOneLandscape, c.steps + std::vector<std::string>{"ESC"});
        s.add("tank.bmp", figureBmp(12));
        s.add("vorher.bmp", landscapeBmp(3));
        // All three pictures are there in every case, so that the file names typed in full are
        // accepted and the cancelling is what ends the installation.
        s.add("nachher.bmp", landscapeBmp(4));
        ASSERT_TRUE(s.play());
        EXPECT_EQ(differences(s.files(), s.before), "");
    }
}

TEST(Installation, TwentyOfAKindAreRefusedWhileTheOtherKindCanStillBeInstalled) {
    std::vector<std::string> twenty;
    for (int i = 1; i <= 20; ++i) twenty.push_back("FIGUR " + std::to_string(i));
    std::vector<Landscape> twentyLandscapes;
    for (int i = 1; i <= 20; ++i)
        twentyLandscapes.push_back({"LAND " + std::to_string(i), standardPositions()});

    {
        SCOPED_TRACE("figures");
        // The refusal waits for a key: the first probe looks while it stands, SPACE dismisses it,
        // and the second probe finds the options menu. The landscape steps start from that menu in
        // the same run, so they also show that the refusal left it usable.
        OptionsScenario s(twenty, kOneLandscape,
                          std::vector<std::string>{"4", "1", "?", "SPACE", "?"} +
                              landscapeUpToName("VORHER", "NACHHER") +
                              std::vector<std::string>{"type BERG", "ENTER", "ESC"});
        s.add("vorher.bmp", landscapeBmp(3));
        s.add("nachher.bmp", landscapeBmp(4));
        bool refused = false, waited = false, back = false;
        s.atProbe(0, [&] {
            refused = s.shows("ES SIND SCHON 20 FIGUREN VORHANDEN !", 10, 30, 1, 9);
            waited = differences(s.files(), s.before).empty();
        });
        s.atProbe(1, [&] { back = s.showsOptionsMenu(); });
        ASSERT_TRUE(s.play());
        EXPECT_TRUE(refused);
        EXPECT_TRUE(waited);
        EXPECT_TRUE(back);
        // The twenty figures do not count for landscapes: with one installed the new one is number
        // 2, and the figure count stays as it was.
        Listing expected =
            renamed(renamed(s.before, "vorher.bmp", "land2a.bmp"), "nachher.bmp", "land2b.bmp");
        expected[kCatalogueName] =
            written(written(s.before[kCatalogueName], 8, "2 "), landscapeRecordPosition(2),
                    padded("BERG") + kStoredPositions);
        EXPECT_EQ(differences(s.files(), expected), "");
    }
    {
        SCOPED_TRACE("landscapes");
        // There is no probe after SPACE here. That the menu is back shows in the figure being
        // installed, since its steps begin with the menu's key 4.
        OptionsScenario s({"ANNA"}, twentyLandscapes,
                          std::vector<std::string>{"4", "2", "?", "SPACE"} +
                              figureSteps("TANK", "PANZER") + std::vector<std::string>{"ESC"});
        s.add("tank.bmp", figureBmp(12));
        bool refused = false;
        s.atProbe(0, [&] {
            refused = s.shows("ES SIND SCHON 20 LANDSCHAFTEN VORHANDEN !", 10, 30, 1, 9);
        });
        ASSERT_TRUE(s.play());
        EXPECT_TRUE(refused);
        // Only ANNA is installed, so the new figure is number 2 and its name goes to position 25.
        Listing expected = renamed(s.before, "tank.bmp", "figur2.bmp");
        expected[kCatalogueName] =
            written(written(s.before[kCatalogueName], 6, "2 "), 25, padded("PANZER"));
        EXPECT_EQ(differences(s.files(), expected), "");
    }
}

TEST(Installation, AMissingOrEmptyFileIsReportedAndLeavesNoFileBehind) {
    const struct {
        const char* name;
        std::vector<std::string> steps;
        // The figure screen writes this message in mixed case and the landscape screen in
        // capitals; for the after-file it stands in the right-hand column, at 330 instead of 10.
        ScreenText message;
        bool emptyFile;  // leer.bmp lies there with no bytes, and goes
    } cases[] = {
        {"figure",
         {"4", "1", "type NOFILE", "ENTER"},
         {"Datei existiert nicht !", 10, 90, 1, 9},
         false},
        {"empty figure",
         {"4", "1", "type leer", "ENTER"},
         {"Datei existiert nicht !", 10, 90, 1, 9},
         true},
        {"before-file",
         {"4", "2", "type NOFILE", "ENTER"},
         {"DATEI EXISTIERT NICHT !", 10, 90, 1, 9},
         false},
        {"after-file",
         {"4", "2", "type VORHER", "ENTER", "type NOFILE", "ENTER"},
         {"DATEI EXISTIERT NICHT !", 330, 90, 1, 9},
         false},
        {"empty after-file",
         {"4", "2", "type VORHER", "ENTER", "type LEER", "ENTER"},
         {"DATEI EXISTIERT NICHT !", 330, 90, 1, 9},
         true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        OptionsScenario s(kThreeFigures, kOneLandscape,
                          c.steps + std::vector<std::string>{"?", "SPACE", "?", "ESC"});
        s.add("vorher.bmp", landscapeBmp(3));
        if (c.emptyFile) s.add("leer.bmp", "");
        Listing expected = s.before;
        // Where no empty file was added, this erases nothing, and the listing then also shows that
        // looking for NOFILE has not created a file of that name. In the after-file cases
        // vorher.bmp must still bear its own name.
        expected.erase("leer.bmp");
        bool reported = false, goneBeforeTheKey = false, back = false;
        // This probe runs before SPACE is pressed, so the empty file has to be gone while the
        // message is still on the screen, not only after it.
        s.atProbe(0, [&] {
            reported = s.shows(c.message);
            goneBeforeTheKey = differences(s.files(), expected).empty();
        });
        s.atProbe(1, [&] { back = s.showsOptionsMenu(); });
        ASSERT_TRUE(s.play());
        EXPECT_TRUE(reported);
        EXPECT_TRUE(goneBeforeTheKey);
        EXPECT_TRUE(back);
        EXPECT_EQ(differences(s.files(), expected), "");
    }
}

// Each of these would write a catalogue entry and then fail to rename, or move a file that
// belongs to something else: the screen says so, waits for a key and changes nothing.
TEST(Installation, RefusesAFileItMustNotMoveBeforeWritingAnything) {
    const struct {
        const char* name;
        std::vector<std::string> steps;
        // Every refusal here stands at 10, 90, even one that concerns the after-file, unlike the
        // message for a missing file.
        const char* message;
        // nullptr where the case needs no further file.
        const char* stray;  // a file lying in the directory besides the usual ones
    } cases[] = {
        {"a stray file under the figure's number",
         {"4", "1", "type TANK", "ENTER"},
         "DATEI FIGUR4.BMP IST SCHON VORHANDEN !",
         "figur4.bmp"},
        {"a stray file under the after picture's number",
         {"4", "2", "type VORHER", "ENTER", "type NACHHER", "ENTER"},
         "DATEI LAND2B.BMP IST SCHON VORHANDEN !",
         "LAND2B.BMP"},
        {"a stray file under the before picture's number",
         {"4", "2", "type VORHER", "ENTER", "type NACHHER", "ENTER"},
         "DATEI LAND2A.BMP IST SCHON VORHANDEN !",
         "land2a.bmp"},
        {"an installed figure's picture",
         {"4", "1", "type FIGUR2", "ENTER"},
         "DATEI FIGUR2.BMP IST SCHON INSTALLIERT !",
         nullptr},
        {"an installed landscape's picture as a figure",
         {"4", "1", "type land1a", "ENTER"},
         "DATEI LAND1A.BMP IST SCHON INSTALLIERT !",
         nullptr},
        {"an installed figure's picture as an after-file",
         {"4", "2", "type VORHER", "ENTER", "type FIGUR3", "ENTER"},
         "DATEI FIGUR3.BMP IST SCHON INSTALLIERT !",
         nullptr},
        {"an installed landscape's after picture",
         {"4", "2", "type LAND1B", "ENTER"},
         "DATEI LAND1B.BMP IST SCHON INSTALLIERT !",
         nullptr},
        {"the font sheet",
         {"4", "1", "type SCHRIFT1"},
         "DATEI SCHRIFT1.BMP IST TEIL VON BRAZZEL !",
         nullptr},
        {"the logo",
         {"4", "2", "type VORHER", "ENTER", "type schrift2"},
         "DATEI SCHRIFT2.BMP IST TEIL VON BRAZZEL !",
         nullptr},
        {"the crosshairs",
         {"4", "2", "type VISIERE", "ENTER"},
         "DATEI VISIERE.BMP IST TEIL VON BRAZZEL !",
         nullptr},
        {"the alarm lights",
         {"4", "1", "type ALARM", "ENTER"},
         "DATEI ALARM.BMP IST TEIL VON BRAZZEL !",
         nullptr},
        {"the same file before and after",
         {"4", "2", "type VORHER", "ENTER", "type vorher", "ENTER"},
         "BEIDE DATEINAMEN SIND GLEICH !",
         nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        OptionsScenario s(kThreeFigures, kOneLandscape,
                          c.steps + std::vector<std::string>{"?", "SPACE", "?", "ESC"});
        s.add("tank.bmp", figureBmp(12));
        s.add("vorher.bmp", landscapeBmp(3));
        s.add("nachher.bmp", landscapeBmp(4));
        // The stray file is added before play(), so it is part of the listing before the run and
        // must survive with its name and contents.
        if (c.stray) s.add(c.stray, figureBmp(13));
        bool refused = false, unchanged = false, back = false;
        s.atProbe(0, [&] {
            refused = s.shows(c.message, 10, 90, 1, 9);
            // The files are compared while the message stands and again after the run, so a change
            // made on the key press would be found as well.
            unchanged = differences(s.files(), s.before).empty();
        });
        s.atProbe(1, [&] { back = s.showsOptionsMenu(); });
        ASSERT_TRUE(s.play());
        EXPECT_TRUE(refused);
        EXPECT_TRUE(unchanged);
        EXPECT_TRUE(back);
        EXPECT_EQ(differences(s.files(), s.before), "");
    }
}

// A stray file under a numbered name stops an installation only where a rename would find it
// in the way: the first rename may free the name that the second takes.
TEST(Installation, ALandscapeIsRefusedOnlyWhereARenameWouldReallyCollide) {
    const struct {
        const char* name;
        // With one landscape installed the pictures go to land2a.bmp and land2b.bmp. LAND2B as the
        // before-file is free once it has become land2a.bmp; LAND2A as the after-file has to move
        // to land2b.bmp first. If each bears the other's name, neither rename can go first.
        const char *before, *after;  // the files typed; a numbered name is a stray file
        const char* refusal;         // nullptr: installed
    } cases[] = {
        {"the before-file bears the after picture's name", "LAND2B", "NACHHER", nullptr},
        {"the after-file bears the before picture's name", "VORHER", "LAND2A", nullptr},
        {"each bears the other's name", "LAND2B", "LAND2A",
         "DATEI LAND2A.BMP IST SCHON VORHANDEN !"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A refusal comes right after the second file name, so those steps stop there and press a
        // key; the others go on through the coordinates to the name.
        const std::vector<std::string> steps =
            c.refusal ? std::vector<std::string>{"4",
                                                 "2",
                                                 "type " + std::string(c.before),
                                                 "ENTER",
                                                 "type " + std::string(c.after),
                                                 "ENTER",
                                                 "?",
                                                 "SPACE",
                                                 "ESC"}
                      : landscapeUpToName(c.before, c.after) +
                            std::vector<std::string>{"type FELS", "ENTER", "ESC"};
        OptionsScenario s(kThreeFigures, kOneLandscape, steps);
        s.add(std::string(c.before) + ".bmp", landscapeBmp(3));
        s.add(std::string(c.after) + ".bmp", landscapeBmp(4));
        bool refused = false;
        if (c.refusal) s.atProbe(0, [&] { refused = s.shows(c.refusal, 10, 90, 1, 9); });
        ASSERT_TRUE(s.play());
        if (c.refusal) {
            EXPECT_TRUE(refused);
            EXPECT_EQ(differences(s.files(), s.before), "");
            continue;
        }
        // The two pictures are entered by their contents instead of by renaming, so the order of
        // the renames does not matter, but swapped pictures would be found: the before-file is
        // landscapeBmp(3) and must end as land2a.bmp.
        Listing expected = s.before;
        expected.erase(std::string(c.before) + ".bmp");
        expected.erase(std::string(c.after) + ".bmp");
        expected["land2a.bmp"] = landscapeBmp(3);
        expected["land2b.bmp"] = landscapeBmp(4);
        expected[kCatalogueName] =
            written(written(s.before[kCatalogueName], 8, "2 "), landscapeRecordPosition(2),
                    padded("FELS") + kStoredPositions);
        EXPECT_EQ(differences(s.files(), expected), "");
    }
}

TEST(Installation, AFileThatAlreadyBearsItsNumberedNameIsInstalledInPlace) {
    OptionsScenario s(kThreeFigures, kOneLandscape,
                      figureSteps("FIGUR4", "VIERTE") + std::vector<std::string>{"ESC"});
    s.add("figur4.bmp", figureBmp(13));
    ASSERT_TRUE(s.play());
    // The file list stays the same and only the count and the new record change. A file under the
    // next number counts as a stray one only if it is not the very file being installed.
    Listing expected = s.before;
    expected[kCatalogueName] =
        written(written(s.before[kCatalogueName], 6, "4 "), 55, padded("VIERTE"));
    EXPECT_EQ(differences(s.files(), expected), "");
}

TEST(Installation, TheCountIsWrittenAsTwoBlanksAndThenItsDigits) {
    const struct {
        const char* name;
        std::vector<std::string> figures;
        // The blanks clear what the digits do not cover: a 6 written alone over " 5" would leave
        // "65", and a 1 over "99" would leave "19".
        const char* field;  // the figure count as it stands in the file
        const char* written;
        // The number of the new figure, which gives both its file name and the place of its
        // record: one more than the count as it was read, so 10 after "9 " and 1 after "99" or
        // "-3".
        int record;
    } cases[] = {
        {"a hand-typed count with a leading blank", {"A", "B", "C", "D", "E"}, " 5", "6 ", 6},
        {"the tenth", {"A", "B", "C", "D", "E", "F", "G", "H", "I"}, "9 ", "10", 10},
        // A count outside 0..20 counts as 0: the new figure is the first.
        {"a count beyond twenty", {}, "99", "1 ", 1},
        {"a count below zero", {}, "-3", "1 ", 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        OptionsScenario s(c.figures, kOneLandscape,
                          figureSteps("TANK", "PANZER") + std::vector<std::string>{"ESC"});
        s.add("tank.bmp", figureBmp(12));
        // The count is overwritten after the catalogue has been built, because the scenario itself
        // would not write such fields as " 5" or "99".
        s.setHeader(6, c.field);
        ASSERT_TRUE(s.play());
        Listing expected = renamed(s.before, "tank.bmp", figureFileName(c.record));
        expected[kCatalogueName] = written(written(s.before[kCatalogueName], 6, c.written),
                                           figureRecordPosition(c.record), padded("PANZER"));
        EXPECT_EQ(differences(s.files(), expected), "");
    }
}

// Installed through the screens, a figure is one of the opponents of the next round: with
// five figures every opponent is a different one, and the new one stands as the target.
TEST(Installation, AFigureInstalledThroughTheScreensPlaysInTheNextRound) {
    constexpr uint8_t kTankColour = 13;  // no other figure has it
    // The steps serve three calls in turn: play() runs to the ESC that leaves the options menu,
    // mainMenu() takes the click that starts the round, and runRound() uses the rest.
    OptionsScenario s({"ANNA", "BERTA", "CARLA", "DORA"}, kOneLandscape,
                      figureSteps("TANK", "PANZER") +
                          std::vector<std::string>{"ESC", "click 60 40", "?", "wait 12", "ESC"});
    s.add("tank.bmp", figureBmp(kTankColour));
    int panzerShown = 0, othersShown = 0;
    bool among = false;
    // From the round's loop on, look at the target now and then.
    s.everyInRound(0, 7.5, 0.25, [&](double) {
        GameState& g = s.g();
        // Once true it stays true, so a single look is enough that finds the new name exactly once
        // among the opponents.
        among = among ||
                std::count(g.names.begin(), g.names.begin() + kOpponents, padded("PANZER")) == 1;
        // The target is searched in a box 50 wide and 70 high whose lower edge is the y of its
        // position, so the search begins 70 above it.
        const int x = g.positions.current().x, top = g.positions.current().y - 70;
        bool tank = false;
        for (int y = top; y < top + 70; ++y)
            for (int c = x; c < x + 50; ++c) tank = tank || s.pixel(c, y) == kTankColour;
        // The colour is counted by the name that is current at that moment. Seen under PANZER it
        // shows the new picture in use; seen under another name it would mean that names and
        // pictures have come apart.
        if (g.names.current() == padded("PANZER"))
            panzerShown += tank;
        else
            othersShown += tank;
    });
    ASSERT_TRUE(s.play());
    ASSERT_EQ(mainMenu(s.p()), 1);
    runRound(s.p());
    EXPECT_TRUE(among);
    EXPECT_GT(panzerShown, 0);
    EXPECT_EQ(othersShown, 0);
}

}  // namespace
}  // namespace brazzel::test
