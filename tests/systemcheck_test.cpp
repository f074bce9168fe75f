/*
 * Runs systemCheck in a game directory whose files each test first removes, shortens or spoils,
 * then checks the settings, pixels, files and outcome it leaves. A Start sets up the intact
 * directory and schedules timed events that save page 1 and then press keys. So a test changes
 * files after constructing it and before run(), which turns the two exceptions that end a check
 * into plain fields. Only after run() are the saved pages compared, by drawing the expected text
 * again with the program's own routine.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "files/delivered.h"
#include "files/helpfile.h"
#include "harness.h"
#include "pixel_probes.h"
#include "program/bitmapfile.h"
#include "shell/screens.h"
#include "ui/sprites.h"
#include "ui/text.h"

namespace brazzel {
namespace {

using Page = std::vector<uint8_t>;

// The body of a catalogue: with the nine-character header in front, the file is 1209 bytes long,
// the one length that the check reads.
const std::string kBlanks(1200, ' ');
constexpr char kNoFigures[] = "ES SIND KEINE FIGUREN INSTALLIERT";
constexpr char kNoLandscapes[] = "ES SIND KEINE LANDSCHAFTEN INSTALLIERT";
constexpr char kNothing[] = "ES SIND WEDER LANDSCHAFTEN NOCH FIGUREN INSTALLIERT";

// A start in a directory with the delivered files and a catalogue with figures and
// landscapes. Every time the program waits for a key (a warning), `keys` are answered one
// by one, five seconds apart, and page 1, where the warning stands, is kept.
struct Start {
    // The scheduled events capture `this`, so a Start has to stay where it was constructed. Three
    // Enters suffice for the tests that use the default, none of which expects more than two
    // warnings.
    explicit Start(std::vector<std::string> keys = {"\r", "\r", "\r"}, std::string_view script = "")
        : h(script), answers(std::move(keys)) {
        test::copyGameFiles(h.dir);
        h.dir.write("brazzel.ini", "1 6015 3 " + kBlanks);
        // The times are fixed at 5, 10, 15 seconds and so on, not tied to a wait. A check that
        // finishes before the first of them leaves `warnings` empty, which is how tests prove that
        // nothing was reported.
        for (size_t i = 0; i < answers.size(); ++i)
            h.machine->at(5.0 * static_cast<double>(i + 1), [this, i] {
                Page page;
                for (int y = 0; y < kPageHeight; ++y)
                    for (int x = 0; x < kPageWidth; ++x) page.push_back(screen().pixel(1, x, y));
                // The page is kept before the keys go in, because the answer lets the program move
                // on and draw something else there. Pixels are stored row by row, the order in
                // which warningShows indexes them.
                warnings.push_back(page);
                for (char c : answers[i]) p().machine.keys().push(keys::character(c));
            });
    }
    Program& p() { return h.program(); }
    Raster& screen() { return h.screen(); }
    // After a normal return `ended` is empty and `restarted` false. The optional keeps an end with
    // status 0 apart from no end at all.
    void run() {
        try {
            systemCheck(p());
        } catch (const ProgramEnd& end) {
            ended = end.status;
        } catch (const Restart&) {
            restarted = true;
        }
    }
    // True when warning `n` showed `text` at (x, y) in the colours given: drawing it there
    // once more, over a blank line, gives the same pixels.
    bool warningShows(size_t n, std::string_view text, int x, int y, int main = 1, int shade = 3) {
        // A warning that never came counts as not shown, so a missing page fails the expectation
        // instead of being indexed out of range.
        if (n >= warnings.size()) return false;
        Raster& s = screen();
        // The page selection is put back at the end because some tests check afterwards which
        // pages systemCheck itself left selected.
        int drawing = s.drawingPage(), visible = s.visiblePage();
        s.setPages(1, visible);
        // Each character takes a cell 12 pixels wide and 12 high, so "S" at x = 10 covers columns
        // 10 to 21. The whole cell is compared, gaps included, so leftovers between the letters
        // count as a difference.
        const int w = 12 * static_cast<int>(text.size());
        s.fillBox(x, y, x + w - 1, y + 11, 8);
        draw(p(), text, x, y, {main, shade});
        bool same = true;
        for (int yy = y; yy < y + 12; ++yy)
            for (int xx = x; xx < x + w; ++xx)
                same = same && s.pixel(1, xx, yy) == warnings[n][yy * kPageWidth + xx];
        s.setPages(drawing, visible);
        return same;
    }

    test::Harness h;
    std::vector<std::string> answers;
    std::vector<Page> warnings;
    std::optional<int> ended;
    bool restarted = false;
};

TEST(SystemCheck, SetsThePaletteShowsItsScreenAndFillsTheStores) {
    Start start;
    // Starts as true so that the test also fails if the event at 0.9 seconds never runs. The next
    // test needs the opposite start value for the same reason.
    bool blocksBeforeTheWait = true;
    start.h.machine->at(0.9, [&] { blocksBeforeTheWait = start.screen().pixel(0, 271, 170) == 4; });
    start.run();
    Program& p = start.p();
    ASSERT_FALSE(start.ended || start.restarted);
    EXPECT_TRUE(start.warnings.empty());
    EXPECT_FALSE(blocksBeforeTheWait);

    const int palette[16] = {0, 4, 2, 6, 1, 5, 3, 56, 7, 36, 58, 54, 9, 61, 11, 63};
    for (int a = 0; a < 16; ++a) EXPECT_EQ(p.screen.palette(a), palette[a]) << a;
    EXPECT_EQ(p.screen.drawingPage(), 0);
    EXPECT_EQ(p.screen.visiblePage(), 0);

    // The probes at x = 271, 295, 319 and 343 are 24 columns apart and pin the left edges of four
    // blocks. Columns 270 and 367 must still have colour 8, which fixes both ends of the row.
    const std::vector<test::PixelProbe> probes = {
        {3, 3, 7},     {636, 3, 15},  {3, 346, 15},   {0, 0, 8},     {247, 139, 15},
        {391, 139, 7}, {391, 209, 7}, {247, 209, 15}, {271, 170, 4}, {294, 194, 12},
        {295, 170, 4}, {319, 170, 4}, {343, 170, 4},  {363, 192, 4}, {366, 194, 12},
        {367, 170, 8}, {270, 170, 8},
    };
    test::expectPixels(p.screen, 0, probes);

    // Settings from the catalogue; stores filled.
    EXPECT_EQ(p.settings.sound, 1);
    EXPECT_EQ(p.settings.gameTime, 60);
    EXPECT_EQ(p.settings.comments, 1);
    // The first two elements of a capture are its width and height: the pointer is 19 wide, a
    // crosshair 25 high, an alarm frame 16 by 21.
    EXPECT_EQ(p.logo.image[0], 250);
    EXPECT_EQ(p.logo.image[1], 122);
    EXPECT_EQ(p.pointerSprite.mask[0], 19);
    EXPECT_EQ(p.crosshairs[4].mask[1], 25);
    EXPECT_EQ(p.alarmFrames[11][0], 16);
    EXPECT_EQ(p.alarmFrames[11][1], 21);
    int letterPixels = 0;
    for (int k = 0; k < 30; ++k) letterPixels += p.glyphs[0][k] == 15;
    EXPECT_GT(letterPixels, 0);  // the "A" came from the font sheet

    test::writePicture(p.screen, "", "systemcheck");
}

TEST(SystemCheck, AKeyCutsTheFirstWaitShort) {
    Start start;
    // The key arrives at 0.3 seconds and the block must be there at 0.5, although the test above
    // shows that without a key it is still absent at 0.9.
    start.h.machine->at(0.3, [&] { start.p().machine.keys().push(keys::character(' ')); });
    bool blockAtHalfASecond = false;
    start.h.machine->at(0.5, [&] { blockAtHalfASecond = start.screen().pixel(0, 271, 170) == 4; });
    start.run();
    EXPECT_TRUE(blockAtHalfASecond);
}

struct CatalogueCase {
    const char* name;
    std::optional<std::string> file;  // none: no brazzel.ini
    Settings settings;
    std::vector<const char*> warnings;
    // True needs `file` to hold a value, since the test compares the bytes on disk with it. False
    // means that no catalogue may exist afterwards, so an empty one has to be deleted by the
    // check.
    bool keptAsItWas;
};

TEST(SystemCheck, ReadsTheSettingsAndTellsWhatIsNotInstalled) {
    // The header has fixed columns: one for sound, three for game time, one for comments, two for
    // the figure count and two for the landscape count. "045 13   " gives sound 0, time 45,
    // comments 1, 3 figures and a blank landscape count, hence the one warning. A count of 20 is
    // still accepted; 0, 21, 25, 99 and -5 mean none.
    const CatalogueCase cases[] = {
        {"figures only", "045 13   " + kBlanks, {0, 45, 1}, {kNoLandscapes}, true},
        {"landscapes only", "11200  2 " + kBlanks, {1, 120, 0}, {kNoFigures}, true},
        {"both", "1 6015 3 " + kBlanks, {1, 60, 1}, {}, true},
        {"as just created", "1 601    " + kBlanks, {1, 60, 1}, {kNothing}, true},
        {"counts of 0", "1 6010 0 " + kBlanks, {1, 60, 1}, {kNothing}, true},
        // A count that the round cannot use means none, here as there.
        {"figure count 25", "1 60125 2" + kBlanks, {1, 60, 1}, {kNoFigures}, true},
        {"landscape count 21", "1 601 221" + kBlanks, {1, 60, 1}, {kNoLandscapes}, true},
        {"counts 99 and -5", "1 60199-5" + kBlanks, {1, 60, 1}, {kNothing}, true},
        {"counts 20 and 20", "1 6012020" + kBlanks, {1, 60, 1}, {}, true},
        {"missing", std::nullopt, {1, 30, 1}, {kNothing}, false},
        {"empty", "", {1, 30, 1}, {kNothing}, false},
        // Of any other length it is neither read nor reported, and stays as it is: the settings
        // are those of the program's start.
        {"one byte", "1", {0, 0, 0}, {}, true},
        {"one byte short", "1 6015 3 " + kBlanks.substr(1), {0, 0, 0}, {}, true},
        {"only its header", "0 4515 3 ", {0, 0, 0}, {}, true},
        {"one byte long", "1 6015 3 " + kBlanks + " ", {0, 0, 0}, {}, true},
        {"twice as long", "0 4515 3 " + kBlanks + "1 6015 3 " + kBlanks, {0, 0, 0}, {}, true},
    };
    for (const CatalogueCase& c : cases) {
        SCOPED_TRACE(c.name);
        Start start;
        // Start has already written a valid catalogue, which must go first so that the case
        // without a file really has none.
        std::filesystem::remove(start.h.dir.path() / "brazzel.ini");
        if (c.file) start.h.dir.write("brazzel.ini", *c.file);
        start.run();
        Program& p = start.p();
        ASSERT_FALSE(start.ended || start.restarted);
        EXPECT_EQ(p.settings.sound, c.settings.sound);
        EXPECT_EQ(p.settings.gameTime, c.settings.gameTime);
        EXPECT_EQ(p.settings.comments, c.settings.comments);
        // An assertion, not an expectation, so that a wrong number of warnings stops the test
        // before the texts are compared one by one.
        ASSERT_EQ(start.warnings.size(), c.warnings.size());
        for (size_t i = 0; i < c.warnings.size(); ++i) {
            EXPECT_TRUE(start.warningShows(i, c.warnings[i], 10, 50)) << c.warnings[i];
            EXPECT_TRUE(start.warningShows(i, "INFORMATIONEN SIEHE HILFE", 10, 90, 1, 11));
        }
        if (c.keptAsItWas) {
            EXPECT_EQ(start.h.dir.read("brazzel.ini"), *c.file);
        } else {
            EXPECT_FALSE(start.h.dir.exists("brazzel.ini"));
        }
        // A catalogue that was not read must not be set aside under another name, and file number
        // 1 must be closed on every path.
        EXPECT_FALSE(start.h.dir.exists("brazzel.ini.bad"));
        EXPECT_FALSE(p.files.isOpen(1));
        EXPECT_EQ(p.screen.drawingPage(), 0);
        EXPECT_EQ(p.screen.visiblePage(), 0);
    }
}

TEST(SystemCheck, ReportsAMissingOrDamagedHelpFileAndGoesOn) {
    {
        Start start;
        std::filesystem::remove(start.h.dir.path() / kHelpText.name);
        start.run();
        ASSERT_EQ(start.warnings.size(), 1u);
        EXPECT_TRUE(start.warningShows(0, "BRAZZEL KANN DIE HILFEDATEI", 157, 50));
        EXPECT_FALSE(start.h.dir.exists(kHelpText.name));
        EXPECT_EQ(start.p().settings.gameTime, 60);  // the catalogue was still read
    }
    {
        Start start;
        const std::string oneShort(HelpFile::kLength - 1, 'x');
        start.h.dir.write(kHelpText.name, oneShort);
        // Without a catalogue a second warning follows, which proves that the check went on after
        // the damaged help file and fixes the order of the two.
        std::filesystem::remove(start.h.dir.path() / "brazzel.ini");
        start.run();
        ASSERT_EQ(start.warnings.size(), 2u);
        EXPECT_TRUE(start.warningShows(0, "DIE HILFEDATEI BRAZZEL.HLP IST FEHLERHAFT", 73, 50));
        EXPECT_TRUE(start.warningShows(1, kNothing, 10, 50));
        EXPECT_EQ(start.h.dir.read(kHelpText.name), oneShort);
    }
}

// A sheet that the loader refuses: 8 bits a pixel.
std::string brokenSheet() {
    BmpFields f;
    f.width = 20;
    f.height = 20;
    f.bpp = 8;
    return bmp16(f, {});
}

TEST(SystemCheck, WithoutItsFontSheetTheProgramEndsWithAMessageInTextMode) {
    // Both cases expect the same message, even though the damaged file does exist.
    for (bool missing : {true, false}) {
        SCOPED_TRACE(missing ? "missing" : "damaged");
        Start start;
        std::filesystem::remove(start.h.dir.path() / kFontSheet.name);
        if (!missing) start.h.dir.write(kFontSheet.name, brokenSheet());
        start.run();
        // An empty optional does not equal 0, so this also fails if the check returned normally.
        EXPECT_EQ(start.ended, 0);
        EXPECT_TRUE(start.screen().inTextMode());
        std::string row;
        // Columns 20 to 47 are the 28 characters of the message.
        for (int c = 20; c < 48; ++c) row += static_cast<char>(start.screen().textCell(12, c).ch);
        EXPECT_EQ(row, "DIE DATEI SCHRIFT1.BMP FEHLT");
        EXPECT_TRUE(start.warnings.empty());  // no key was waited for
    }
}

TEST(SystemCheck, WithoutTheLogoOrTheAlarmSheetThePlayerCanOnlyEndOrRestart) {
    const struct {
        std::string_view file;
        bool missing;
        const char* key;
        const char* message;
    } cases[] = {
        {kLogoSheet.name, true, "n", "BRAZZEL KANN DIESE DATEI NICHT FINDEN !"},
        {kLogoSheet.name, false, "S", "DIESE GRAFIK IST KEINE 4-BIT-GRAFIK !"},
        {kAlarmSheet.name, true, "N", "BRAZZEL KANN DIESE DATEI NICHT FINDEN !"},
        {kAlarmSheet.name, false, "s", "DIESE GRAFIK IST KEINE 4-BIT-GRAFIK !"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.file << (c.missing ? " missing" : " damaged"));
        // The "x" comes first to show that a key other than the offered ones is ignored. The Enter
        // at 10 seconds is for the farewell screen; after a restart it is never reached.
        Start start({std::string("x") + c.key, "\r"});
        std::filesystem::remove(start.h.dir.path() / c.file);
        if (!c.missing) start.h.dir.write(c.file, brokenSheet());
        start.run();
        ASSERT_GE(start.warnings.size(), 1u);
        EXPECT_TRUE(start.warningShows(0, c.file, 50, 30, 4, 2));
        EXPECT_TRUE(start.warningShows(0, c.message, 10, 50));
        EXPECT_TRUE(start.warningShows(0, "S", 10, 110, 1, 15));
        // The word begins at x = 22, which is 10 + 12, leaving one character cell for its initial.
        // Like the "S" above, key letters are drawn apart from the rest of their word.
        EXPECT_TRUE(start.warningShows(0, "EUSTART", 22, 130, 3, 12));
        if (c.key[0] == 'n' || c.key[0] == 'N') {
            EXPECT_TRUE(start.restarted);
        } else {
            EXPECT_EQ(start.ended, 0);  // through the farewell screen, after its key
            EXPECT_EQ(start.warnings.size(), 2u);
        }
        EXPECT_EQ(start.h.dir.exists(c.file), !c.missing);
    }
}

TEST(SystemCheck, WithoutTheCrosshairSheetSubstitutesAreCapturedAndTheMenuWorks) {
    for (bool missing : {true, false}) {
        SCOPED_TRACE(missing ? "missing" : "damaged");
        // The one Enter at 5 seconds answers the warning. The click waits until 20 seconds so that
        // it falls in the menu called below, not in the check.
        Start start({"\r"}, "wait 20\nmove 50 140\npress\n");
        std::filesystem::remove(start.h.dir.path() / kCrosshairSheet.name);
        if (!missing) start.h.dir.write(kCrosshairSheet.name, brokenSheet());
        start.run();
        Program& p = start.p();
        ASSERT_FALSE(start.ended || start.restarted);
        ASSERT_EQ(start.warnings.size(), 1u);
        EXPECT_TRUE(
            start.warningShows(0, "BRAZZEL KANN DIE DATEI VISIERE.BMP NICHT FINDEN", 37, 50));
        EXPECT_TRUE(start.warningShows(0, "PROGRAMM WIRD MIT ERSATZVISIEREN FORTGESETZT", 55, 80));
        EXPECT_EQ(start.h.dir.exists(kCrosshairSheet.name), !missing);
        EXPECT_EQ(p.screen.drawingPage(), 0);

        // The pointer is a solid box of attribute 4, opaque everywhere; each crosshair's
        // top 15 rows are attribute 4 too.
        p.screen.fillBox(0, 0, 639, 349, 8);
        drawSprite(p, 100, 100, p.pointerSprite);
        drawSprite(p, 200, 100, p.crosshairs[2]);
        for (int y = 100; y < 115; ++y) {
            for (int x = 100; x < 119; ++x) ASSERT_EQ(p.screen.pixel(0, x, y), 4);
            for (int x = 200; x < 230; ++x) ASSERT_EQ(p.screen.pixel(0, x, y), 4);
        }
        // Column 119 is the first one right of the pointer, so the substitute is exactly 19 pixels
        // wide.
        EXPECT_EQ(p.screen.pixel(0, 119, 100), 8);

        // The menu answers a click (the script's, long after the start) with its pointer.
        EXPECT_EQ(mainMenu(p), 3);
        // These are opposite corners of the 19 by 15 pointer with its top left at the click: 50 +
        // 18 = 68 and 140 + 14 = 154.
        EXPECT_EQ(p.screen.pixel(0, 50, 140), 4);
        EXPECT_EQ(p.screen.pixel(0, 68, 154), 4);
    }
}

}  // namespace
}  // namespace brazzel
