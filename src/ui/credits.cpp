#include "ui/credits.h"

#include <array>
#include <string>

#include "program/program.h"
#include "ui/text.h"

namespace brazzel {

namespace {

constexpr Box kCreditArea{4, 4, 635, 345};  // inside the outer frame, which stays
constexpr int kBackground = 8;

constexpr char kInfoTitle[] = "INFO";
constexpr int kInfoTitleX = 295, kInfoTitleY = 10;
constexpr int kTitleMain = 4, kTitleShade = 12;

// Each value stands in the big font to the right of its small heading, 5 pixels higher.
struct CreditRow {
    std::string_view heading;
    std::string_view value;
    int y;  // of the heading
};
constexpr std::array<CreditRow, 6> kCreditTable{{
    {"#PROGRAMMIERT IN", kToolCredit, 80},
    {"#PROGRAMMIERT VON", kProgrammerCredit, 105},
    {"#AUSSERES DESIGN", kProgrammerCredit, 130},
    {"#SOUND", kProgrammerCredit, 155},
    {"#LANDSCHAFTEN", kLandscapeCredit, 180},
    {"#BETREUT VON", kSupervisionCredit, 205},
}};
constexpr int kHeadingX = 50, kHeadingMain = 12, kHeadingShade = 14;
constexpr int kValueX = 150, kValueRise = 5, kValueMain = 1, kValueShade = 9;

constexpr int kCreditLineX = 50, kCreditLineY = 230;
constexpr int kCreditLineMain = 11, kCreditLineShade = 14;

void clearCreditArea(Program& p) {
    p.screen.fillBox(kCreditArea.x1, kCreditArea.y1, kCreditArea.x2, kCreditArea.y2, kBackground);
}

void drawCreditTable(Program& p) {
    for (const CreditRow& row : kCreditTable) {
        drawText(p, row.heading, kHeadingX, row.y, kHeadingMain, kHeadingShade);
        drawText(p, row.value, kValueX, row.y - kValueRise, kValueMain, kValueShade);
    }
}

}  // namespace

void showInfo(Program& p) {
    clearCreditArea(p);
    drawText(p, kInfoTitle, kInfoTitleX, kInfoTitleY, kTitleMain, kTitleShade);
    drawCreditTable(p);
    drawText(p, "#" + std::string(kCreditLine), kCreditLineX, kCreditLineY, kCreditLineMain,
             kCreditLineShade);
    // Not flushed first: a key that is already waiting ends the screen at once.
    p.machine.awaitKey();
}

void showFarewell(Program& p) {
    clearCreditArea(p);
    drawCreditTable(p);
    drawText(p, kCreditLine, kCreditLineX, kCreditLineY, kCreditLineMain, kCreditLineShade);
    p.machine.awaitKey();
    endProgram(p);
}

}  // namespace brazzel
