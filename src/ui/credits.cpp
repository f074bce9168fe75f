#include "ui/credits.h"

#include <array>
#include <string>

#include "program/program.h"
#include "ui/text.h"

namespace brazzel {

namespace {

constexpr Line kInfoTitle{"INFO", 295, 10, kTitleColours};

// Each value stands in the big font to the right of its small heading, 5 pixels higher.
constexpr int kHeadingX = 50, kValueX = 150, kValueRise = 5;
constexpr Colours kCreditValueColours{1, 9};
using CreditRow = std::array<Line, 2>;
constexpr CreditRow creditRow(std::string_view heading, std::string_view value, int y) {
    return {{{heading, kHeadingX, y, kHeadingColours},
             {value, kValueX, y - kValueRise, kCreditValueColours}}};
}
constexpr std::array<CreditRow, 6> kCreditTable{{
    creditRow("#PROGRAMMIERT IN", kToolCredit, 80),
    creditRow("#PROGRAMMIERT VON", kProgrammerCredit, 105),
    creditRow("#AUSSERES DESIGN", kProgrammerCredit, 130),
    creditRow("#SOUND", kProgrammerCredit, 155),
    creditRow("#LANDSCHAFTEN", kLandscapeCredit, 180),
    creditRow("#BETREUT VON", kSupervisionCredit, 205),
}};

// The credit line, small on the Info screen and big on the farewell screen.
constexpr int kCreditLineX = 50, kCreditLineY = 230;

void clearCreditArea(Program& p) {
    fillBox(p.screen, kFrameInterior, kBackground);  // the outer frame stays
}

void drawCreditTable(Program& p) {
    for (const CreditRow& row : kCreditTable)
        for (const Line& line : row) draw(p, line);
}

}  // namespace

void showInfo(Program& p) {
    clearCreditArea(p);
    draw(p, kInfoTitle);
    drawCreditTable(p);
    const std::string smallCreditLine = kSmallFontMark + std::string(kCreditLine);
    draw(p, Line{smallCreditLine, kCreditLineX, kCreditLineY, kCreditLineColours});
    // Not flushed first: a key that is already waiting ends the screen at once.
    AwaitingInput anyKey(p.machine, Awaiting::AnyKey);
    p.machine.awaitKey();
}

void showFarewell(Program& p) {
    clearCreditArea(p);
    drawCreditTable(p);
    draw(p, Line{kCreditLine, kCreditLineX, kCreditLineY, kCreditLineColours});
    {
        AwaitingInput anyKey(p.machine, Awaiting::AnyKey);
        p.machine.awaitKey();
    }
    endProgram(p);
}

}  // namespace brazzel
