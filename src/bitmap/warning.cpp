/*
 * Tells the player that a file or the catalogue cannot be used, and decides how the game goes on.
 * showWarning() beeps, closes the files, looks the name up among the delivered files and hands
 * over to one of four cases. A missing font sheet ends the program at once, and a loader's warning
 * about a file without a rule of its own leads to end or restart, so neither returns to the
 * caller. The other warnings wait for a key and return, with page 0 on view again. The message is
 * drawn on page 1, which leaves the picture on page 0 untouched.
 */
#include "bitmap/warning.h"

#include <array>
#include <string>

#include "files/delivered.h"
#include "platform/ascii.h"
#include "program/program.h"
#include "program/screen.h"
#include "ui/credits.h"
#include "ui/text.h"

namespace brazzel {

namespace {

// Without the font nothing can be drawn in graphics mode, so this one speaks in text mode.
constexpr int kTextForeground = 4, kTextBackground = 8;
// A hex escape takes in all hex digits that follow it. \x99 ends here because N is not one; before
// a letter from A to F the string would have to be split.
constexpr std::array<CellLine, 5> kFontSheetMessage{{
    {10, 30, "!! ACHTUNG !!"},
    {12, 20, "DIE DATEI SCHRIFT1.BMP FEHLT"},
    {13, 20, "OHNE DIESE DATEI K\x99NNEN SIE"},  // code page 437 "Ö"
    {14, 20, "BRAZZEL NICHT SPIELEN"},
    {16, 20, "DAS SPIEL WIRD ABGEBROCHEN !"},
}};

constexpr Colours kWarningColours{1, 3};
constexpr Line kTitle{"!!  ACHTUNG  !!", 120, 10, kWarningColours};

constexpr std::array<Line, 3> kHelpFileMissing{{
    {"BRAZZEL KANN DIE HILFEDATEI", 157, 50, kWarningColours},
    {"BRAZZEL.HLP", 253, 80, {12, 14}},
    {"NICHT FINDEN !", 235, 110, kWarningColours},
}};
constexpr std::array<Line, 2> kHelpFileFaulty{{
    {"DIE HILFEDATEI BRAZZEL.HLP IST FEHLERHAFT", 73, 50, kWarningColours},
    {"PROGRAMM WIRD FORTGESETZT", 169, 80, kWarningColours},
}};
constexpr std::array<Line, 2> kCrosshairSheetMissing{{
    {"BRAZZEL KANN DIE DATEI VISIERE.BMP NICHT FINDEN", 37, 50, kWarningColours},
    {"PROGRAMM WIRD MIT ERSATZVISIEREN FORTGESETZT", 55, 80, kWarningColours},
}};
// The system check captures the pointer and the crosshairs from here as substitutes.
constexpr Box kSubstituteCrosshairs{5, 56, 178, 70};
constexpr int kSubstituteColour = 4;

constexpr int kFileNameX = 50, kFileNameY = 30;
constexpr Colours kFileNameColours{4, 2};
constexpr int kCodeMessageX = 10, kCodeMessageY = 50;
// By code, 0 to 11.
constexpr std::array<std::string_view, 12> kCodeMessages{{
    "",
    "BRAZZEL KANN DIESE DATEI NICHT FINDEN !",
    "DIESE DATEI IST KEINE BITMAP-GRAFIK !",
    "DIESE DATEI WURDE NICHT IM WINDOWS-BITMAP GESPEICHERT !",
    "DIESE DATEI HAT ZU VIELE BILDEBENEN !",
    "DIESE GRAFIK IST KEINE 4-BIT-GRAFIK !",
    "BRAZZEL KANN KEINE KOMPRIMIERTEN GRAFIKEN VERARBEITEN !",
    "DIESE GRAFIK IST ZU BREIT !",
    "DIESE GRAFIK IST ZU HOCH !",
    "ES SIND KEINE FIGUREN INSTALLIERT",
    "ES SIND KEINE LANDSCHAFTEN INSTALLIERT",
    "ES SIND WEDER LANDSCHAFTEN NOCH FIGUREN INSTALLIERT",
}};
constexpr Line kHint{"INFORMATIONEN SIEHE HILFE", 10, 90, {1, 11}};
// The key letters stand out at the start of their words.
constexpr Colours kKeyLetter{1, 15}, kKeyWord{3, 12};
constexpr std::array<Line, 4> kChoice{{
    {"S", 10, 110, kKeyLetter},
    {"PIEL BEENDEN", 22, 110, kKeyWord},
    {"N", 10, 130, kKeyLetter},
    {"EUSTART", 22, 130, kKeyWord},
}};

template <size_t N>
void draw(Program& p, const std::array<Line, N>& lines) {
    for (const Line& line : lines) draw(p, line);
}

// The files deleted here are the empty ones that a failed open left behind; one that is
// not there is nothing to report.
void deleteIfPresent(Program& p, std::string_view name) {
    if (!p.files.find(name).empty()) p.files.remove(name);
}

// Leaves graphics mode before writing and uses page 0 both for drawing and for view, so the text
// shows at once.
[[noreturn]] void fontSheetMissing(Program& p) {
    Raster& s = p.screen;
    s.setTextMode();
    s.setPages(0, 0);
    s.setTextColour(kTextForeground, kTextBackground);
    for (const CellLine& line : kFontSheetMessage) write(s, line);
    // At once and without a key; the message stays on the text screen.
    throw ProgramEnd{0};
}

void waitForAnyKey(Program& p) {
    // It needs a name to live until awaitKey() has returned; an unnamed object would be gone
    // before the wait began.
    AwaitingInput anyKey(p.machine, Awaiting::AnyKey);
    p.machine.awaitKey();
}

[[noreturn]] void endOrRestart(Program& p) {
    draw(p, kChoice);
    AwaitingInput choice(p.machine, Awaiting::Keys);
    // The loop has no exit of its own: N leaves it by throwing Restart, and a key other than S or
    // N just waits for the next one. upperCase() lets small letters count too.
    for (;;) {
        std::string key = upperCase(p.machine.awaitKey());
        if (key == "S") showFarewell(p);
        if (key == "N") throw Restart{};
    }
}

// Compares by the order of the enumerators, so a code inserted between FileMissing and TooHigh
// would also offer only end or restart.
bool isLoaderWarning(Warning code) {
    return code >= Warning::FileMissing && code <= Warning::TooHigh;
}

// Any code but HelpFileFaulty is treated as a missing file, and the file is deleted if it is
// there. A new code for a help file that exists needs a branch of its own.
void helpFileCase(Program& p, const DeliveredFile& file, Warning code) {
    if (code == Warning::HelpFileFaulty) {
        draw(p, kHelpFileFaulty);
    } else {
        deleteIfPresent(p, file.name);
        draw(p, kHelpFileMissing);
    }
    waitForAnyKey(p);
    p.screen.setPages(0, 0);
}

void crosshairSheetCase(Program& p, const DeliveredFile& file, Warning code) {
    Raster& s = p.screen;
    // The message is the same for every code, but a sheet that exists and merely cannot be used
    // stays on the disk.
    if (code == Warning::FileMissing) deleteIfPresent(p, file.name);
    draw(p, kCrosshairSheetMissing);
    waitForAnyKey(p);
    // Page 0 comes back on view while drawing stays on page 1. The block starts at (5, 56), where
    // loadBitmap() would have put the sheet, and the caller gets page 1 back as the drawing page.
    s.setPages(1, 0);
    fillBox(s, kSubstituteCrosshairs, kSubstituteColour);
}

void generalCase(Program& p, std::string_view fileName, Warning code) {
    if (code != Warning::NothingInstalled)
        draw(p, Line{fileName, kFileNameX, kFileNameY, kFileNameColours});
    draw(p, Line{warningMessage(code), kCodeMessageX, kCodeMessageY, kWarningColours});
    // Has to come before endOrRestart(), which never returns; after it, the empty file would be
    // left behind.
    if (code == Warning::FileMissing) deleteIfPresent(p, fileName);
    draw(p, kHint);
    if (isLoaderWarning(code)) endOrRestart(p);
    waitForAnyKey(p);
    p.screen.setPages(0, 0);
}

}  // namespace

// The table follows the numeric order of the codes, so a new code needs its text at the same
// index: 7 gives the text for a picture that is too wide. From 12 on the result is empty.
std::string_view warningMessage(Warning code) {
    const auto index = static_cast<size_t>(code);
    return index < kCodeMessages.size() ? kCodeMessages[index] : "";
}

void showWarning(Program& p, std::string_view fileName, Warning code) {
    Raster& s = p.screen;
    if (p.settings.soundOn()) {
        p.machine.beep();
        p.machine.beep();
    }
    // The loader comes here with its picture file still open; it has to be closed before one of
    // the cases deletes it.
    p.files.closeAll();
    const DeliveredFile* delivered = deliveredFile(fileName);
    // A file that is not among the delivered ones has no record, so the code alone decides.
    const WhenUnusable when = delivered ? delivered->whenUnusable : WhenUnusable::ByCode;
    // Comes before any drawing, since the other cases need glyphs.
    if (when == WhenUnusable::EndAtOnce) fontSheetMissing(p);

    // The message goes over a copy of the screen, so the screen underneath survives.
    s.copyPage(0, 1);
    s.setPages(1, 1);
    fillBox(s, kFrameInterior, kBackground);  // the frame lines outside it stay from the copy
    draw(p, kTitle);

    // GoOn and Substitutes can only come from a record, so delivered is not null in these two
    // branches; generalCase() gets the bare name because there it may be.
    if (when == WhenUnusable::GoOn)
        helpFileCase(p, *delivered, code);
    else if (when == WhenUnusable::Substitutes)
        crosshairSheetCase(p, *delivered, code);
    else
        generalCase(p, fileName, code);
}

void showWarning(Program& p, Warning code) {
    showWarning(p, "", code);
}

}  // namespace brazzel
