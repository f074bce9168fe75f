#include <tuple>

#include "bitmap/bitmap.h"
#include "bitmap/warning.h"
#include "files/catalogue.h"
#include "files/delivered.h"
#include "files/journal.h"
#include "files/sheets.h"
#include "program/palette.h"
#include "program/program.h"
#include "program/screen.h"
#include "shell/screens.h"
#include "ui/prompt.h"
#include "ui/sprites.h"
#include "ui/text.h"

namespace brazzel {

namespace {

constexpr char kTitleFrame[] = "BM247,209 C15 U70 R144 C7 D70 L143";
constexpr Line kTitle{"SYSTEMCHECK", 253, 147, kTitleColours};
constexpr int kFirstWaitSeconds = 1;
// The four progress blocks stand side by side in the title box.
constexpr int kBlockX[] = {271, 295, 319, 343};

constexpr Box kLogo = onPage(kLogoArea);
constexpr Box kPointer = onPage(kPointerArea);
constexpr Box crosshair(int n) {
    return onPage(crosshairArea(n));
}
// The pointer and the five crosshairs lie side by side, so one pass masks them all.
constexpr Box kPointerSheetArea = onPage(kCrosshairSheetExtent);
constexpr Box alarmFrame(int f) {
    return onPage(alarmFrameArea(f));
}
static_assert(std::tuple_size_v<decltype(Program::alarmFrames)> == kAlarmFrames);

// What a first start without a catalogue plays with.
constexpr Settings kMissingCatalogueSettings{.sound = 1, .gameTime = 30, .comments = 1};

void startScreen(Program& p) {
    Raster& s = p.screen;
    s.setPages(0, 0);
    fillBox(s, kWholePage, kBackground);
    s.draw(kOuterFrame);
}

void title(Program& p) {
    p.screen.setPages(0, 0);
    p.screen.draw(kTitleFrame);
    draw(p, kTitle);
}

void captureLogo(Program& p) {
    loadBitmap(p, kLogoSheet.name);
    captureSprite(p, kLogo, p.logo);
}

void capturePointerAndCrosshairs(Program& p) {
    // A sheet that cannot be read comes back as substitutes that the warning screen painted
    // on page 1; they are captured all the same.
    loadBitmap(p, kCrosshairSheet.name);
    captureImage(p, kPointer, p.pointerSprite.image);
    for (int n = 0; n < kWeapons; ++n) captureImage(p, crosshair(n), p.crosshairs[n].image);
    maskRectangle(p, kPointerSheetArea);
    captureImage(p, kPointer, p.pointerSprite.mask);
    for (int n = 0; n < kWeapons; ++n) captureImage(p, crosshair(n), p.crosshairs[n].mask);
}

void captureAlarm(Program& p) {
    loadBitmap(p, kAlarmSheet.name);
    for (int f = 0; f < static_cast<int>(p.alarmFrames.size()); ++f)
        captureImage(p, alarmFrame(f), p.alarmFrames[f]);
}

void checkHelpFile(Program& p) {
    p.files.open(kHelpText.name, kHelpText.fileNumber, Access::Record);
    int32_t length = p.files.length(kHelpText.fileNumber);
    if (length == 0)
        showWarning(p, kHelpText.name, Warning::HelpFileMissing);
    else if (length != kHelpText.checkedLength)
        showWarning(p, kHelpText.name, Warning::HelpFileFaulty);
    p.files.closeAll();
}

void readSettings(Program& p) {
    Catalogue catalogue(p);
    catalogue.open();
    int32_t length = catalogue.length();
    if (length == 0) {
        // The open made an empty file; the options menu creates the real one on first use.
        p.files.closeAll();
        p.files.remove(kCatalogueName);
        showWarning(p, Warning::NothingInstalled);
        p.settings = kMissingCatalogueSettings;
    } else if (length == kCatalogueLength) {
        CatalogueHeader header = catalogue.readHeader();
        p.settings.sound = catalogue.number(header, kSoundField);
        p.settings.gameTime = catalogue.number(header, kGameTimeField);
        p.settings.comments = catalogue.number(header, kCommentsField);
        // The counts as the round reads them: one it cannot use (25, -5) means none, so the
        // start warns of what the round would refuse.
        int figures = catalogue.count(header, kFigureCountField);
        int landscapes = catalogue.count(header, kLandscapeCountField);
        if (figures == 0 && landscapes == 0) {
            showWarning(p, Warning::NothingInstalled);
        } else {
            if (figures == 0) showWarning(p, Warning::NoFigures);
            if (landscapes == 0) showWarning(p, Warning::NoLandscapes);
        }
    }
    // A file of any other length is neither read nor reported: the settings stay as they were
    // at start, and the file stays as it is, for a round still reads the records it holds.
    catalogue.close();
}

}  // namespace

void setGamePalette(Raster& s) {
    for (int a = 0; a < 16; ++a) s.setPalette(a, kGamePalette[a]);
}

void systemCheck(Program& p) {
    Raster& s = p.screen;
    s.setMode();
    setGamePalette(s);
    startScreen(p);
    // An installation or removal that the program did not live to end is put right before
    // anything is read; should that fail, the trap shows it on the start screen.
    recoverUpdate(p.files);

    loadBitmap(p, kFontSheet.name);
    readGlyphTable(p);
    title(p);
    timedWait(p, kFirstWaitSeconds);
    progressBlock(p, kBlockX[0]);

    captureLogo(p);
    progressBlock(p, kBlockX[1]);
    capturePointerAndCrosshairs(p);
    progressBlock(p, kBlockX[2]);
    captureAlarm(p);

    checkHelpFile(p);
    readSettings(p);
    progressBlock(p, kBlockX[3]);
}

}  // namespace brazzel
