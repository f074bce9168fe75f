// The warning screen: its texts for every case, the pages it leaves, the files it deletes,
// and the end, restart or return that follows.
#include "bitmap/warning.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "files/catalogue.h"
#include "files/delivered.h"
#include "glyph_fixture.h"
#include "harness.h"
#include "scenario.h"
#include "shell/startup.h"

namespace brazzel {
namespace {

using test::kBig;

constexpr int kUnderneath = 6;  // the screen on page 0 when the warning comes
constexpr int kFrame = 7;       // a frame line outside the message area

// Sets up the state the warnings start from: test glyphs loaded, page 0 showing a known picture
// and both page settings at 0. The default script presses a key after one second, so a check
// planned with at(0.5) runs while the warning still waits. Another script is needed wherever the
// warning asks for a choice, as x is no answer there.
struct Rig {
    explicit Rig(std::string_view script = "wait 1\nkey x") : h(script) {
        Program& p = h.program();
        test::fillTestGlyphs(p.glyphs);
        // Page 1 starts in colour 13, which no check expects. The 7 later found at (3,3) on page 1
        // can therefore only come from a copy of page 0.
        p.screen.setPages(1, 1);
        p.screen.fillBox(0, 0, 639, 349, 13);
        p.screen.setPages(0, 0);
        p.screen.fillBox(0, 0, 639, 349, kFrame);
        p.screen.fillBox(4, 4, 635, 345, kUnderneath);
    }
    Program& p() { return *h.p; }
    const Raster& s() { return h.p->screen; }
    // Only the length of `want` is used for reading; the caller compares the result with the text.
    // A `want` made of spaces thus checks that nothing is drawn at that place in these colours.
    std::string text(int page, int x, int y, std::string_view want, int main, int shade) {
        return test::readLine(s(), page, x, y, want.size(), kBig, main, shade);
    }
    // Compares every pixel of page 0 with the two boxes drawn by the constructor: 6 from (4,4) to
    // (635,345), 7 around it. The warnings draw on page 1, and the picture underneath has to
    // survive them.
    bool page0Untouched() {
        for (int y = 0; y < kPageHeight; ++y)
            for (int x = 0; x < kPageWidth; ++x) {
                bool inside = x >= 4 && x <= 635 && y >= 4 && y <= 345;
                if (s().pixel(0, x, y) != (inside ? kUnderneath : kFrame)) return false;
            }
        return true;
    }
    test::Harness h;
};

using test::ScreenText;

// Uses non-fatal checks, so one wrong line does not hide the others. The position is added to the
// message because the same text can be right and merely stand elsewhere.
void expectLines(Rig& rig, int page, const std::vector<ScreenText>& lines) {
    for (const ScreenText& l : lines)
        EXPECT_EQ(rig.text(page, l.x, l.y, l.text, l.main, l.shade), l.text)
            << "at " << l.x << "," << l.y;
}

const ScreenText kTitle{"!!  ACHTUNG  !!", 120, 10, 1, 3};

TEST(Warning, FontSheetEndsAtOnceWithATextModeMessage) {
    Rig rig;
    rig.h.dir.write(kFontSheet.name, "");
    // The sheet is open when the warning comes, so that the last check of this test can show that
    // the warning closes it even though it leaves by an exception.
    rig.p().files.open(kFontSheet.name, kPictureFile, Access::Byte);
    EXPECT_THROW(showWarning(rig.p(), kFontSheet.name, Warning::FileMissing), ProgramEnd);
    const Raster& s = rig.s();
    ASSERT_TRUE(s.inTextMode());
    EXPECT_EQ(s.visiblePage(), 0);
    // Rows and columns are text cells, not pixels. \x99 is Ö in code page 437, and the escape ends
    // there because the N after it is no hexadecimal digit.
    const struct {
        int row, column;
        std::string_view text;
    } lines[] = {
        {10, 30, "!! ACHTUNG !!"},
        {12, 20, "DIE DATEI SCHRIFT1.BMP FEHLT"},
        {13, 20, "OHNE DIESE DATEI K\x99NNEN SIE"},
        {14, 20, "BRAZZEL NICHT SPIELEN"},
        {16, 20, "DAS SPIEL WIRD ABGEBROCHEN !"},
    };
    for (const auto& l : lines) {
        std::string shown;
        for (size_t i = 0; i < l.text.size(); ++i) {
            Raster::Cell cell = s.textCell(l.row, l.column + static_cast<int>(i));
            shown += static_cast<char>(cell.ch);
            // 4 | 8 << 4 is 0x84: foreground 4 in the low half of the attribute byte, 8 in the
            // high half.
            EXPECT_EQ(cell.attribute, 4 | 8 << 4) << l.text << " " << i;
        }
        EXPECT_EQ(shown, l.text);
        // The cell to the left must be blank, otherwise a longer text that merely contains the
        // expected one at this column would pass.
        EXPECT_EQ(s.textCell(l.row, l.column - 1).ch, ' ');
    }
    EXPECT_LT(rig.h.machine->elapsed(), 0.5);        // no key is waited for
    EXPECT_TRUE(rig.h.dir.exists(kFontSheet.name));  // and nothing deleted
    EXPECT_FALSE(rig.p().files.isOpen(kPictureFile));
}

// A font sheet that is missing or damaged ends the whole run with the message, status 0.
TEST(Warning, FontSheetProblemsEndTheRun) {
    // The empty string stands for a missing file, as nothing is written for it. The other case
    // needs its explicit length, since the zero bytes would end a plain C string after "BM".
    for (std::string bytes : {std::string(), std::string("BM\0\0", 4)}) {
        test::Harness h;
        if (!bytes.empty()) h.dir.write(kFontSheet.name, bytes);
        EXPECT_EQ(runGame(*h.machine), 0);
        ASSERT_TRUE(h.screen().inTextMode());
        // The line starts in column 20 and "DIE DATEI " takes ten cells, so the file name begins
        // in column 30.
        EXPECT_EQ(h.screen().textCell(12, 30).ch, 'S');  // "SCHRIFT1.BMP"
        EXPECT_EQ(h.dir.read(kFontSheet.name), bytes);
    }
}

TEST(Warning, BeepsTwiceOnlyWhenSoundIsOn) {
    for (int sound : {1, 0}) {
        Rig rig;
        rig.p().settings.sound = static_cast<int16_t>(sound);
        showWarning(rig.p(), Warning::NoFigures);
        std::vector<Tone> tones = rig.h.machine->tones();
        EXPECT_EQ(tones.size(), sound ? 2u : 0u);
        // A pause between the beeps is allowed, an overlap is not. With sound off the list is
        // empty and the loop does nothing.
        for (size_t i = 1; i < tones.size(); ++i) EXPECT_GE(tones[i].start, tones[i - 1].end());
    }
}

TEST(Warning, HelpFileMissing) {
    Rig rig;
    rig.h.dir.write(kHelpText.name, "");
    rig.p().files.open(kHelpText.name, kHelpText.fileNumber,
                       Access::Record);  // left open by the size check
    bool shown = false;
    // Runs half a second in, before the scripted key at one second, because page 1 is visible only
    // while the warning waits. `shown` also proves that the callback ran at all; without it,
    // checks that were never reached would count as passed. The file has to be gone by this time,
    // not just after the key.
    rig.h.machine->at(0.5, [&] {
        shown = rig.s().visiblePage() == 1 && !rig.h.dir.exists(kHelpText.name);
        expectLines(rig, 1,
                    {kTitle,
                     {"BRAZZEL KANN DIE HILFEDATEI", 157, 50, 1, 3},
                     {"BRAZZEL.HLP", 253, 80, 12, 14},
                     {"NICHT FINDEN !", 235, 110, 1, 3}});
        EXPECT_EQ(rig.s().pixel(1, 3, 3), kFrame);  // the frame lines come with the copy
        EXPECT_EQ(rig.s().pixel(1, 4, 4), 8);
    });
    showWarning(rig.p(), kHelpText.name, Warning::HelpFileMissing);
    EXPECT_TRUE(shown);
    EXPECT_GE(rig.h.machine->elapsed(), 1.0);
    EXPECT_EQ(rig.s().drawingPage(), 0);
    EXPECT_EQ(rig.s().visiblePage(), 0);
    EXPECT_TRUE(rig.page0Untouched());
    // The key that ended the wait must be used up, or it would answer the next prompt of the game.
    EXPECT_TRUE(rig.h.machine->keys().empty());
}

TEST(Warning, HelpFileFaultyKeepsTheFile) {
    Rig rig;
    rig.h.dir.write(kHelpText.name, "kurz");
    showWarning(rig.p(), kHelpText.name, Warning::HelpFileFaulty);
    // Read after the return: the text stays on page 1 although page 0 is visible again.
    expectLines(rig, 1,
                {kTitle,
                 {"DIE HILFEDATEI BRAZZEL.HLP IST FEHLERHAFT", 73, 50, 1, 3},
                 {"PROGRAMM WIRD FORTGESETZT", 169, 80, 1, 3}});
    EXPECT_EQ(rig.h.dir.read(kHelpText.name), "kurz");
    EXPECT_EQ(rig.s().drawingPage(), 0);
    EXPECT_EQ(rig.s().visiblePage(), 0);
    EXPECT_TRUE(rig.page0Untouched());
}

// The crosshair sheet: the program goes on with a box for substitute pictures on page 1.
TEST(Warning, CrosshairSheetLeavesTheSubstituteBoxOnPage1) {
    for (Warning code : {Warning::FileMissing, Warning::NotWindowsBitmap}) {
        SCOPED_TRACE(static_cast<int>(code));
        const bool missing = code == Warning::FileMissing;
        Rig rig;
        rig.h.dir.write(kCrosshairSheet.name, missing ? "" : "XX");
        // The text has to be read during the wait, since the box covers part of its first line
        // once the warning has returned. Both codes give the same message.
        rig.h.machine->at(0.5, [&] {
            expectLines(rig, 1,
                        {kTitle,
                         {"BRAZZEL KANN DIE DATEI VISIERE.BMP NICHT FINDEN", 37, 50, 1, 3},
                         {"PROGRAMM WIRD MIT ERSATZVISIEREN FORTGESETZT", 55, 80, 1, 3}});
        });
        showWarning(rig.p(), kCrosshairSheet.name, code);
        EXPECT_EQ(rig.h.dir.exists(kCrosshairSheet.name), !missing);  // only the empty file goes
        const Raster& s = rig.s();
        // Unlike after the help file warnings, drawing stays on page 1, where the box is, while
        // page 0 is shown.
        EXPECT_EQ(s.drawingPage(), 1);
        EXPECT_EQ(s.visiblePage(), 0);
        // The box lies over the start of the first message line.
        for (auto [x, y] : {std::pair{5, 56}, {178, 56}, {5, 70}, {178, 70}, {100, 60}})
            EXPECT_EQ(s.pixel(1, x, y), 4);
        // Points one pixel outside the box on the left, right and bottom still have the background
        // colour 8, which fixes these edges at x 5, x 178 and y 70.
        for (auto [x, y] : {std::pair{4, 60}, {179, 65}, {100, 71}}) EXPECT_EQ(s.pixel(1, x, y), 8);
        EXPECT_EQ(rig.text(1, 55, 80, "PROGRAMM", 1, 3), "PROGRAMM");
        EXPECT_TRUE(rig.page0Untouched());
    }
}

// The key letter has its own colours, so each choice is read as two pieces. The rest starts one
// character further on, at 10 + 12 = 22.
const std::vector<ScreenText> kChoice = {
    {"S", 10, 110, 1, 15},
    {"PIEL BEENDEN", 22, 110, 3, 12},
    {"N", 10, 130, 1, 15},
    {"EUSTART", 22, 130, 3, 12},
};
const ScreenText kHint{"INFORMATIONEN SIEHE HILFE", 10, 90, 1, 11};

// Codes 9 to 11: the message and the hint, no choice, back to the caller after one key.
TEST(Warning, NothingInstalledReturnsAfterAKey) {
    const struct {
        Warning code;
        std::string_view message;
    } cases[] = {
        {Warning::NoFigures, "ES SIND KEINE FIGUREN INSTALLIERT"},
        {Warning::NoLandscapes, "ES SIND KEINE LANDSCHAFTEN INSTALLIERT"},
        {Warning::NothingInstalled, "ES SIND WEDER LANDSCHAFTEN NOCH FIGUREN INSTALLIERT"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.code));
        Rig rig;
        rig.p().files.open(kCatalogueName, kCatalogueFile, Access::Byte);
        bool seen = false;
        rig.h.machine->at(0.5, [&] {
            seen = rig.s().visiblePage() == 1;
            expectLines(rig, 1, {kTitle, {c.message, 10, 50, 1, 3}, kHint});
            // Reads the place where the warnings about a bitmap show the file name.
            EXPECT_EQ(rig.text(1, 50, 30, "        ", 4, 2), "        ");  // no name
            EXPECT_EQ(rig.text(1, 10, 110, " ", 1, 15), " ");              // no choice
        });
        showWarning(rig.p(), c.code);
        EXPECT_TRUE(seen);
        EXPECT_FALSE(rig.p().files.isOpen(kCatalogueFile));
        EXPECT_EQ(rig.s().drawingPage(), 0);
        EXPECT_EQ(rig.s().visiblePage(), 0);
        EXPECT_TRUE(rig.page0Untouched());
    }
}

// Codes 1 to 8 name the file and offer only ending or restarting; other keys are ignored.
TEST(Warning, UnusableBitmapOffersTheChoice) {
    // The keys x, F1 and ENTER come after one second and n only after two. An elapsed time of at
    // least 2.0 therefore shows that none of the first three ended the wait. The small n must
    // count like the capital one.
    Rig rig("wait 1\nkey x\nkey F1\nkey ENTER\nwait 1\nkey n");
    rig.h.dir.write("figur2.bmp", "");
    EXPECT_THROW(showWarning(rig.p(), "figur2.bmp", Warning::FileMissing), Restart);
    EXPECT_GE(rig.h.machine->elapsed(), 2.0);
    EXPECT_FALSE(rig.h.dir.exists("figur2.bmp"));
    std::vector<ScreenText> lines = {kTitle,
                                     {"FIGUR2.BMP", 50, 30, 4, 2},
                                     {"BRAZZEL KANN DIESE DATEI NICHT FINDEN !", 10, 50, 1, 3},
                                     kHint};
    lines.insert(lines.end(), kChoice.begin(), kChoice.end());
    expectLines(rig, 1, lines);
    EXPECT_EQ(rig.s().visiblePage(), 1);
    EXPECT_TRUE(rig.page0Untouched());
}

// The two 55-character messages put their last three characters on a second line.
TEST(Warning, LongMessagesWrap) {
    const struct {
        Warning code;
        std::string_view first, rest;
    } cases[] = {
        {Warning::NotWindowsBitmap, "DIESE DATEI WURDE NICHT IM WINDOWS-BITMAP GESPEICHER", "T !"},
        {Warning::Compressed, "BRAZZEL KANN KEINE KOMPRIMIERTEN GRAFIKEN VERARBEITE", "N !"},
    };
    // With 12 pixels a character from x 10, 52 characters end at 634 and a 53rd would run to 646,
    // past the last column 639. The rest goes 16 pixels lower, to y 66.
    for (const auto& c : cases) {
        Rig rig("key N");
        rig.h.dir.write("land1a.bmp", "BM");
        EXPECT_THROW(showWarning(rig.p(), "land1a.bmp", c.code), Restart);
        expectLines(rig, 1, {{c.first, 10, 50, 1, 3}, {c.rest, 10, 66, 1, 3}});
        EXPECT_EQ(rig.h.dir.read("land1a.bmp"), "BM");
    }
}

// "S" (or "s") brings the farewell screen over the warning on page 1, which ends the run.
TEST(Warning, SEndsThroughTheFarewellScreen) {
    Rig rig("key s\nwait 1\nkey x");
    // Caught by hand because the status inside the exception is checked too, which EXPECT_THROW
    // does not give access to.
    try {
        showWarning(rig.p(), kAlarmSheet.name, Warning::NotABitmap);
        FAIL() << "the warning returned";
    } catch (const ProgramEnd& end) {
        EXPECT_EQ(end.status, 0);
    }
    EXPECT_GE(rig.h.machine->elapsed(), 1.0);  // the farewell waited for its own key
    EXPECT_EQ(rig.s().visiblePage(), 1);
    // Reading only spaces where the title stood shows that the farewell has replaced the warning
    // and not been drawn on top of it.
    EXPECT_EQ(rig.text(1, 120, 10, kTitle.text, 1, 3), std::string(kTitle.text.size(), ' '));
    EXPECT_EQ(test::readLine(rig.s(), 1, 50, 80, 8, test::kSmall, 12, 14), "PROGRAMM");
    EXPECT_TRUE(rig.page0Untouched());
}

// A whole run whose logo sheet is missing ends through the choice and the farewell.
TEST(Warning, AMissingLogoSheetAtStartEndsTheRunOnS) {
    test::Harness h("wait 3\nkey S\nwait 1\nkey x");
    test::copyGameFiles(h.dir);
    // Without the font sheet the run would end with the text mode message and never reach the logo
    // sheet.
    if (!h.dir.exists(kFontSheet.name)) GTEST_SKIP() << "the font sheet is not staged yet";
    std::filesystem::remove(h.dir.path() / kLogoSheet.name);
    // Here the end arrives as the return value of runGame, not as the ProgramEnd that a direct
    // call of showWarning throws.
    EXPECT_EQ(runGame(*h.machine), 0);
    // The run must not leave an empty file behind under the name of the missing sheet.
    EXPECT_FALSE(h.dir.exists(kLogoSheet.name));
    EXPECT_EQ(h.screen().visiblePage(), 1);
}

}  // namespace
}  // namespace brazzel
