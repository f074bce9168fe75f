#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "options_scenario.h"

namespace brazzel::test {
namespace {

const std::vector<Landscape> kOneLandscape{{"WIESE", standardPositions()}};

struct MenuLine {
    const char* text;
    int x, y;
};
// Entry N stands at index N because the title takes index 0; the test of the other keys counts on
// this when it skips the title and the first entry with 2.
constexpr MenuLine kMenuLines[] = {
    {"OPTIONEN", 270, 10},
    {"1  KOMMENTAR", 50, 60},
    {"2  SPIELZEIT", 50, 80},
    {"3  SOUND", 50, 100},
    {"4  FIGUR, LANDSCHAFT INSTALLIEREN", 50, 120},
    {"5  FIGUR, LANDSCHAFT DEINSTALLIEREN", 50, 140},
    {"ESC  STARTBILDSCHIRM", 50, 180},
};

// The menu's lines from the `from`th on (0 is the title).
bool showsMenuBelow(OptionsScenario& s, size_t from) {
    for (size_t i = from; i < std::size(kMenuLines); ++i)
        if (!s.shows(kMenuLines[i].text, kMenuLines[i].x, kMenuLines[i].y, 4, 12)) return false;
    return true;
}
bool showsMenu(OptionsScenario& s) {
    return showsMenuBelow(s, 0);
}

TEST(OptionsMenu, DrawsItsEntriesInsideTheFrameAndLeavesOnEsc) {
    OptionsScenario s({"PANZER"}, kOneLandscape, {});
    EXPECT_FALSE(s.play());  // waiting for a key
    EXPECT_TRUE(showsMenu(s));
    // The screen is cleared inside the frame that the main menu drew.
    EXPECT_EQ(s.h.screen().pixel(0, 3, 100), 7);
    EXPECT_EQ(s.h.screen().pixel(0, 636, 100), 15);
    EXPECT_EQ(s.h.screen().pixel(0, 20, 290), 8);  // the ENDE button is gone
    s.picture("options-menu");
    EXPECT_EQ(differences(s.files(), s.before), "");

    OptionsScenario leaving({"PANZER"}, kOneLandscape, {"ESC"});
    EXPECT_TRUE(leaving.play());
    EXPECT_EQ(differences(leaving.files(), leaving.before), "");
}

TEST(OptionsMenu, CreatesAMissingCatalogueWithoutChangingTheSettingsInMemory) {
    OptionsScenario s({"PANZER"}, kOneLandscape, {"ESC"}, 1, 45);
    // The scenario starts with 45 in memory, while the file that the menu creates carries 60, so
    // the checks below can tell a new catalogue from reloaded settings.
    std::filesystem::remove(s.h.dir.path() / kCatalogueName);
    EXPECT_TRUE(s.play());
    EXPECT_EQ(s.catalogue(), "1 601    " + std::string(1200, ' '));
    EXPECT_EQ(s.p().settings.gameTime, 45);
    Listing expected = s.before;
    expected[kCatalogueName] = s.catalogue();
    EXPECT_EQ(differences(s.files(), expected), "");
}

// A catalogue of another length than 0 and 1209 is the player's as it stands: the start
// neither reads it nor sets it aside, a setting changes its field and keeps every other byte
// and the length, and a round still reads the records it holds.
TEST(OptionsMenu, ACatalogueOfAnotherLengthKeepsItsLengthAndEveryByteASettingDoesNotWrite) {
    const std::string whole = "0 4511 1 " + padded("KATZE") + std::string(1185, ' ');
    const struct {
        const char* name;
        std::string file;
        std::vector<std::string> steps;
        std::string after;
    } cases[] = {
        {"cut short",
         whole.substr(0, 500),
         {"3", "1", "ENTER", "ESC"},
         written(whole.substr(0, 500), 1, "1")},
        {"longer",
         whole + "GARBAGE",
         {"1", "2", "ENTER", "ESC"},
         written(whole + "GARBAGE", 5, "0")},
        {"one byte", "0", {"2", "1", "ENTER", "ESC"}, "030 "},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Scenario s(optionsScript(c.steps).text, "options");
        copyGameFiles(s.h.dir);
        s.h.dir.write(kCatalogueName, c.file);
        s.h.dir.write("figur1.bmp", figureBmp(12));
        systemCheck(s.p());
        // Nothing read: the settings as at the program's start.
        EXPECT_EQ(s.p().settings.gameTime, 0);
        EXPECT_EQ(s.p().settings.sound, 0);
        ASSERT_EQ(mainMenu(s.p()), 3);
        optionsMenu(s.p());
        EXPECT_EQ(s.h.dir.read(kCatalogueName), c.after);
        EXPECT_FALSE(s.h.dir.exists("brazzel.ini.bad"));
        EXPECT_EQ(s.h.dir.read("figur1.bmp"), figureBmp(12));
    }
}

TEST(OptionsMenu, OtherKeysDoNothingAndDoNotRedraw) {
    OptionsScenario s({"PANZER"}, kOneLandscape,
                      {"?", "6", "0", "A", "UP", "F1", "ENTER", "SPACE", "BACKSPACE", "?", "ESC"});
    // Painted over before the keys come: a redraw would paint the entries again.
    s.atProbe(0, [&] { s.p().screen.fillBox(50, 60, 200, 72, 3); });
    bool untouched = false;
    // The painted box hides the first entry alone: (150, 65) lies inside it, and the next entry
    // begins at y 80, so the menu must still show from index 2 on.
    s.atProbe(1, [&] { untouched = s.h.screen().pixel(0, 150, 65) == 3 && showsMenuBelow(s, 2); });
    EXPECT_TRUE(s.play());
    EXPECT_TRUE(untouched);
    EXPECT_EQ(differences(s.files(), s.before), "");
}

// A setting screen played from the menu: the header the file starts with, the keys, the
// header it ends with and the settings in memory then.
struct SettingCase {
    const char* name;
    // Nine bytes: sound, three bytes of game time, comments, then four bytes that a setting screen
    // leaves alone. "199811 1 " is sound 1, time 998, comments 1.
    const char* start;
    std::vector<std::string> keys;
    const char* end;
    // In the order sound, game time, comments, so {1, 60, 0} means comments off.
    Settings after;
};

TEST(SettingScreens, ChangeTheValueInMemoryAndWriteOnlyTheirFieldOnEnter) {
    // The first 2 in to45 picks the game time in the menu; the fifteen after it lower 60 by one
    // each, to 45.
    const std::vector<std::string> fifteenDown(15, "2");
    std::vector<std::string> to45{"2"};
    to45.insert(to45.end(), fifteenDown.begin(), fifteenDown.end());
    to45.push_back("ENTER");
    const SettingCase cases[] = {
        {"game time raised five times, then ESC",
         "1 6011 1 ",
         {"2", "1", "1", "1", "1", "1", "ESC"},
         "1 6011 1 ",
         {1, 60, 1}},
        // A new catalogue's " 60" comes back left-aligned.
        {"ENTER as the first key writes the same time",
         "1 6011 1 ",
         {"2", "ENTER"},
         "160 11 1 ",
         {1, 60, 1}},
        {"45 is written as 45 and a blank", "160 11 1 ", to45, "145 11 1 ", {1, 45, 1}},
        {"100 is written whole", "199 11 1 ", {"2", "1", "ENTER"}, "110011 1 ", {1, 100, 1}},
        {"30 is the least", "131 11 1 ", {"2", "2", "2", "2", "ENTER"}, "130 11 1 ", {1, 30, 1}},
        {"999 is the most", "199811 1 ", {"2", "1", "1", "1", "ENTER"}, "199911 1 ", {1, 999, 1}},
        {"other keys change nothing",
         "160 11 1 ",
         {"2", "3", "A", "UP", "ENTER"},
         "160 11 1 ",
         {1, 60, 1}},
        {"comments off", "160 11 1 ", {"1", "2", "ENTER"}, "160 01 1 ", {1, 60, 0}},
        {"comments on again", "160 01 1 ", {"1", "2", "1", "ENTER"}, "160 11 1 ", {1, 60, 1}},
        {"comments off, then ESC", "160 11 1 ", {"1", "2", "ESC"}, "160 11 1 ", {1, 60, 1}},
        {"sound off", "160 11 1 ", {"3", "2", "ENTER"}, "060 11 1 ", {0, 60, 1}},
        {"sound on", "060 11 1 ", {"3", "1", "ENTER"}, "160 11 1 ", {1, 60, 1}},
        {"sound off, then ESC", "160 11 1 ", {"3", "2", "2", "ESC"}, "160 11 1 ", {1, 60, 1}},
    };
    for (const SettingCase& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::string> keys = c.keys;
        keys.push_back("ESC");  // the menu
        OptionsScenario s({"PANZER"}, kOneLandscape, keys);
        const std::string start = written(s.catalogue(), 1, c.start);
        s.h.dir.write(kCatalogueName, start);
        Trap& trap = s.p().machine.trap();
        // Memory has to agree with the header just written, since the screens start from the value
        // in memory and not from the file.
        s.p().settings = {catalogueNumber(trap, std::string_view(c.start).substr(0, 1), ""),
                          catalogueNumber(trap, std::string_view(c.start).substr(1, 3), ""),
                          catalogueNumber(trap, std::string_view(c.start).substr(4, 1), "")};
        // Listed anew because the catalogue was overwritten after the scenario took its own
        // listing.
        s.before = listing(s.h.dir);

        ASSERT_TRUE(s.play());
        Listing expected = s.before;
        expected[kCatalogueName] = written(start, 1, c.end);
        EXPECT_EQ(s.catalogue().substr(0, 9), c.end);
        EXPECT_EQ(differences(s.files(), expected), "");
        EXPECT_EQ(s.p().settings.sound, c.after.sound);
        EXPECT_EQ(s.p().settings.gameTime, c.after.gameTime);
        EXPECT_EQ(s.p().settings.comments, c.after.comments);
    }
}

// A time from the file outside 30..999 stays as it is until a key other than ENTER comes:
// ENTER as the first key writes it back unchanged, left-aligned as every written time.
TEST(SettingScreens, ATimeOutOfRangeFromTheFileIsWrittenUnchangedByAFirstEnter) {
    const struct {
        const char* field;
        const char* written;
        int16_t time;
    } cases[] = {{"0  ", "0  ", 0}, {"  0", "0  ", 0}, {"-5 ", "-5 ", -5}, {" 29", "29 ", 29}};
    for (const auto& c : cases) {
        const char* field = c.field;
        SCOPED_TRACE(field);
        OptionsScenario s({"PANZER"}, kOneLandscape, {"2", "ENTER", "ESC"});
        std::string start = written(s.catalogue(), 2, field);
        s.h.dir.write(kCatalogueName, start);
        s.p().settings.gameTime = catalogueNumber(s.p().machine.trap(), field, "");
        s.before = listing(s.h.dir);
        ASSERT_TRUE(s.play());
        EXPECT_EQ(s.catalogue(), written(start, 2, c.written));
        EXPECT_EQ(s.p().settings.gameTime, c.time);
    }
    // Any other key first bounds it.
    OptionsScenario s({"PANZER"}, kOneLandscape, {"2", "A", "ENTER", "ESC"});
    std::string start = written(s.catalogue(), 2, "0  ");
    s.h.dir.write(kCatalogueName, start);
    s.p().settings.gameTime = 0;
    ASSERT_TRUE(s.play());
    EXPECT_EQ(s.catalogue(), written(start, 2, "30 "));
}

TEST(SettingScreens, DrawTheirTextsAndTheValueAsItChanges) {
    const struct {
        const char* entry;
        int gameTime;
        std::vector<const char*> lines;  // title, three lines, label
        // The value starts 18 pixels after its label, which begins at x 12 with 12 pixels a
        // character: 12 + 9 * 12 + 18 = 138 for KOMMENTAR, 12 + 5 * 12 + 18 = 90 for SOUND.
        int valueX;
        // The trailing blanks are part of the check: going from 100 to 99 or from AUS to AN must
        // wipe the last character of the longer text.
        std::vector<const char*> values;  // at the start, after "2", after "1"
    } cases[] = {
        {"1",
         60,
         {"KOMMENTAR", "ENTER - OK", "1     - AN", "2     - AUS", "KOMMENTAR"},
         138,
         {"AN ", "AUS", "AN "}},
        {"2",
         100,
         {"SPIELZEIT", "ENTER - OK", "1     - MEHR ", "2     - WENIGER", "SPIELZEIT"},
         138,
         {"100 ", "99 ", "100 "}},
        {"3",
         60,
         {"SOUND", "ENTER - OK", "1     - AN", "2     - AUS", "SOUND"},
         90,
         {"AN ", "AUS", "AN "}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.entry);
        OptionsScenario s({"PANZER"}, kOneLandscape,
                          {c.entry, "?", "2", "?", "1", "?", "ESC", "ESC"}, 1, c.gameTime);
        bool linesShown = false;
        std::vector<bool> valuesShown;
        s.atProbe(0, [&] {
            const int xs[] = {20, 10, 10, 10, 12}, ys[] = {30, 50, 70, 90, 120};
            linesShown = s.h.screen().pixel(0, 60, 186) == 8;  // the menu's entries are gone
            for (size_t i = 0; i < 5; ++i)
                linesShown = linesShown && s.shows(c.lines[i], xs[i], ys[i], 4, 12);
        });
        // The callbacks run inside play(), after this loop has ended, so each keeps its own copy
        // of i.
        for (size_t i = 0; i < 3; ++i)
            s.atProbe(
                i, [&, i] { valuesShown.push_back(s.shows(c.values[i], c.valueX, 120, 2, 10)); });
        ASSERT_TRUE(s.play());
        EXPECT_TRUE(linesShown);
        // A probe that did not run would leave the vector short, so this also checks that all
        // three were reached.
        EXPECT_EQ(valuesShown, std::vector<bool>(3, true));
        EXPECT_EQ(differences(s.files(), s.before), "");  // ESC: nothing written
        EXPECT_TRUE(showsMenu(s));                        // drawn again below its title
    }
}

}  // namespace
}  // namespace brazzel::test
