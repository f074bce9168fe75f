#include "round/hiscore.h"

#include <algorithm>

#include "files/hiscore.h"
#include "platform/numbers.h"
#include "program/program.h"
#include "ui/prompt.h"
#include "ui/text.h"

namespace brazzel {

namespace {

constexpr Box kTableArea{4, 4, 635, 345};  // inside the outer frame, which stays
constexpr int kBackground = 8;

struct Label {
    std::string_view text;
    int x, y;
};
constexpr Label kLabels[] = {
    {"HISCORE", 295, 10}, {"NAME", 50, 60}, {"PUNKTE PRO MINUTE", 240, 60}};
constexpr int kNameX = 55, kScoreX = 245;
constexpr int kTitleMain = 4, kTitleShade = 12;
constexpr int kRowMain = 11, kRowShade = 14;
constexpr int kWaitingMain = 4, kWaitingShade = 12;  // the new score while its name is asked
constexpr int kNewMain = 2, kNewShade = 10;          // the new entry once named

constexpr char kNameless[] = "UNBEKANNT";
constexpr char kWaitingForName = '.';

constexpr float kSecondsPerMinute = 60.0f;
// The largest number of hundredths that "ddd.dd" holds.
constexpr long kMaxHundredths = 99999;
constexpr int kHundredthsDigits = 2;
constexpr int kWholeDigits = 3;

constexpr int rowY(int k) {
    return 20 * k + 60;
}

std::string padded(std::string text, int length) {
    text.resize(static_cast<size_t>(length), ' ');
    return text;
}

}  // namespace

float pointsPerMinute(float hits, int gameTime) {
    if (gameTime <= 0) return 0.0f;
    return kSecondsPerMinute / static_cast<float>(gameTime) * hits;
}

std::string scoreText(float score) {
    // More than 16 hits a second would need a fourth digit and overrun the record.
    const long r = roundHalfEven(std::min(score * 100.0f, static_cast<float>(kMaxHundredths)));
    return zeroPadded(r / 100, kWholeDigits) + "." + zeroPadded(r % 100, kHundredthsDigits);
}

void showHiscore(Program& p) {
    p.screen.fillBox(kTableArea.x1, kTableArea.y1, kTableArea.x2, kTableArea.y2, kBackground);
    for (const Label& l : kLabels) drawText(p, l.text, l.x, l.y, kTitleMain, kTitleShade);

    HiscoreTable table(p);
    table.open();
    const float score = pointsPerMinute(p.game.hits, p.settings.gameTime);
    p.game.hits = score;
    const std::string text = scoreText(score);

    // An entry only makes room for a strictly lower score, so a tie goes below.
    int placed = 0;
    for (int k = 1; k <= kHiscoreRows; ++k) {
        std::string record = table.read(k);
        if (placed == 0 && HiscoreTable::scoreOf(record) < text) {
            for (int i = kHiscoreRows - 1; i >= k; --i) table.write(i + 1, table.read(i));
            table.write(k, std::string(kHiscoreNameLength, kWaitingForName) + text);
            drawText(p, text, kScoreX, rowY(k), kWaitingMain, kWaitingShade);
            placed = k;
        } else {
            drawText(p, std::string_view(record).substr(0, kHiscoreNameLength), kNameX, rowY(k),
                     kRowMain, kRowShade);
            drawText(p, HiscoreTable::scoreOf(record), kScoreX, rowY(k), kRowMain, kRowShade);
        }
    }

    if (placed != 0) {
        std::string name;
        promptField(p, kHiscoreNameLength, kNameX, rowY(placed), name);
        if (name.empty()) name = kNameless;
        name = padded(name, kHiscoreNameLength);
        drawText(p, name, kNameX, rowY(placed), kNewMain, kNewShade);
        drawText(p, text, kScoreX, rowY(placed), kNewMain, kNewShade);
        table.write(placed, name + text);
    }
    table.closeAll();

    p.machine.awaitKey();
}

}  // namespace brazzel
