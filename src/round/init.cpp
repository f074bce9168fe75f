#include <algorithm>
#include <set>
#include <string>

#include "bitmap/bitmap.h"
#include "bitmap/warning.h"
#include "files/catalogue.h"
#include "files/pictures.h"
#include "platform/ascii.h"
#include "program/program.h"
#include "program/screen.h"
#include "round/procedures.h"
#include "ui/mouse.h"
#include "ui/prompt.h"
#include "ui/sprites.h"
#include "ui/text.h"

namespace brazzel {

namespace {

constexpr char kTitleFrame[] = "BM223,209 C15 U70 R192 C7 D70 L191";
constexpr Line kTitle{"INITIALISIERUNG", 229, 147, kTitleColours};
constexpr Line kOpponentsHeading{"#GEGNER", 10, 17, kHeadingColours};
constexpr Line kLandscapeHeading{"#LANDSCHAFT", 10, 106, kHeadingColours};
// The names drawn beside the headings: opponent r at y = 15r + 10, the landscape below them.
constexpr Colours kNameColours{11, 12};
constexpr int kNameX = 80, kLandscapeNameY = 100;
constexpr int opponentNameY(int r) {
    return 15 * r + 10;
}

// The bar has six places for seven steps: after each opponent, the landscape's name, the
// landscape's picture.
constexpr int opponentBlockX(int r) {
    return 24 * r + 249;
}
constexpr int kLandscapeBlockX = 345, kPictureBlockX = 369;

constexpr Line kFirstWeapon{"MASCHINENGEWEHR", kWeaponNameX, kWeaponNameY, kStatusColours};
constexpr Line kNoHits{"TREFFER 000000", 466, 21, kStatusColours};
constexpr int kPanelLandscapeX = 229, kPanelLandscapeY = 5;
constexpr int kTimeX = 539, kTimeY = 5;

// A hand-edited catalogue may put a figure outside the page; these are the bounds that the
// installation itself keeps to.
constexpr int16_t kMinX = kTargetX.stored(kTargetX.lowest),
                  kMaxX = kTargetX.stored(kTargetX.highest),
                  kMinY = kTargetY.stored(kTargetY.lowest),
                  kMaxY = kTargetY.stored(kTargetY.highest);

constexpr int kCountdownX = 6, kCountdownY = 6;
constexpr Colours kCountdownColours{2, 10};
constexpr Box kCountdownDigit{16, 6, 27, 18};
constexpr int kCountdownStepSeconds = 1;

// How many different names (in capitals) the installed figures have: once every one of
// them is among the opponents, a repeated name is all that is left to draw.
int distinctNames(Catalogue& c, int figures) {
    std::set<std::string> names;
    for (int w = 1; w <= figures; ++w) names.insert(upperCase(c.figureName(w)));
    return static_cast<int>(names.size());
}

void drawOpponents(Program& p, Catalogue& c, int figures) {
    GameState& g = p.game;
    const bool unique = figures > kOpponents - 1;
    const int distinct = unique ? distinctNames(c, figures) : 0;
    for (int r = 0; r < kOpponents; ++r) {
        int w = 0;
        for (;;) {
            w = p.random.below(figures) + 1;
            g.names[r] = c.figureName(w);
            if (!unique || r >= distinct) break;
            const std::string name = upperCase(g.names[r]);
            if (std::find(g.names.begin(), g.names.begin() + r, name) == g.names.begin() + r) break;
        }
        loadBitmap(p, figureFileName(w));
        captureSprite(p, kFigureCapture, g.figures[r]);
        progressBlock(p, opponentBlockX(r));
        draw(p, g.names[r], kNameX, opponentNameY(r), kNameColours);
        g.names[r] = upperCase(g.names[r]);
    }
}

void readPositions(Program& p, Catalogue& c, const std::string& positions) {
    PositionTable& t = p.game.positions;
    for (int j = 0; j < kTargetPositions; ++j) {
        t.x[j] = std::clamp(c.positionX(positions, j), kMinX, kMaxX);
        t.y[j] = std::clamp(c.positionY(positions, j), kMinY, kMaxY);
    }
    t.makeCurrent(0);
}

void countdown(Program& p) {
    for (int n = 3; n >= 1; --n) {
        // The blank clears the cell before the digit.
        const char digit[] = {' ', static_cast<char>('0' + n), '\0'};
        draw(p, Line{digit, kCountdownX, kCountdownY, kCountdownColours});
        timedWait(p, kCountdownStepSeconds);
    }
    fillBox(p.screen, kCountdownDigit, kBackground);
}

}  // namespace

void drawPlayfield(Program& p, const std::string& landscape) {
    Raster& s = p.screen;
    s.setPages(1, 0);
    fillBox(s, kWholePage, kBackground);
    s.draw(kStatusFrame);
    draw(p, landscape, kPanelLandscapeX, kPanelLandscapeY, kStatusColours);
    draw(p, kFirstWeapon);
    std::string time = "ZEIT ";
    time += p.game.timeText;
    draw(p, time, kTimeX, kTimeY, kStatusColours);
    draw(p, kNoHits);
}

int16_t initRound(Program& p) {
    Raster& s = p.screen;
    GameState& g = p.game;
    fillBox(s, kFrameInterior, kBackground);
    s.draw(kTitleFrame);
    draw(p, kTitle);
    draw(p, kOpponentsHeading);

    Catalogue c(p);
    c.open();
    const CatalogueHeader header = c.readHeader();
    const int figures = c.count(header, kFigureCountField);
    const int landscapes = c.count(header, kLandscapeCountField);
    // The warning screen closes the catalogue with every other file.
    if (figures == 0) {
        showWarning(p, Warning::NoFigures);
        return 1;
    }
    if (landscapes == 0) {
        showWarning(p, Warning::NoLandscapes);
        return 1;
    }

    drawOpponents(p, c, figures);
    const int chosen = p.random.below(landscapes) + 1;
    const std::string landscape = upperCase(c.landscapeName(chosen));
    const std::string positions = c.landscapePositions(chosen);
    c.close();
    readPositions(p, c, positions);
    progressBlock(p, kLandscapeBlockX);
    draw(p, kLandscapeHeading);
    draw(p, landscape, kNameX, kLandscapeNameY, kNameColours);

    g.timeText = zeroPadded(p.settings.gameTime, 3);
    drawPlayfield(p, landscape);
    loadBitmap(p, landscapeFileName(chosen, kBeforePicture));
    progressBlock(p, kPictureBlockX);
    s.copyPage(1, 0);
    // Page 1 keeps the status panel over the destroyed landscape, for the atom bomb.
    loadBitmap(p, landscapeFileName(chosen, kAfterPicture));
    s.setPages(0, 0);

    saveBackground(p, targetRect(g), g.targetBackground);
    countdown(p);
    // The mouse is first asked after the countdown, where the DOS driver would have told
    // only what the button is doing now: a click made while the digits stood is over and
    // spent here, and only a button still held fires in the first pass.
    pollMouse(p, kPositionAndButtons, kRoundClamp);
    saveBackground(p, crosshairRect(p), g.crosshairBackground);
    return 0;
}

}  // namespace brazzel
