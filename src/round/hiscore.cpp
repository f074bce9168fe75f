#include "round/hiscore.h"

#include <algorithm>

#include "files/hiscore.h"
#include "platform/numbers.h"
#include "program/program.h"
#include "program/screen.h"
#include "ui/prompt.h"
#include "ui/text.h"

namespace brazzel {

namespace {

constexpr Line kLabels[] = {{"HISCORE", 295, 10, kTitleColours},
                            {"NAME", 50, 60, kTitleColours},
                            {"PUNKTE PRO MINUTE", 240, 60, kTitleColours}};
constexpr int kNameX = 55, kScoreX = 245;
// The new score stands in the colours of the name field while the name is asked, and both
// are echoed as typed input once it is named.
constexpr Colours kWaitingColours = kTitleColours;
constexpr Colours kNewColours = kValueColours;

constexpr char kNameless[] = "UNBEKANNT";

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
    fillBox(p.screen, kFrameInterior, kBackground);  // the outer frame stays
    for (const Line& label : kLabels) draw(p, label);

    HiscoreTable table(p);
    table.load();
    const float score = pointsPerMinute(p.game.hits, p.settings.gameTime);
    p.game.hits = score;
    const std::string text = scoreText(score);

    // An entry only makes room for a strictly lower score, so a tie goes below.
    int placed = 0;
    for (int k = 1; k <= kHiscoreRows && placed == 0; ++k)
        if (HiscoreTable::scoreOf(table.record(k)) < text) placed = k;
    for (int k = 1; k <= kHiscoreRows; ++k) {
        if (k == placed) {
            draw(p, text, kScoreX, rowY(k), kWaitingColours);
            continue;
        }
        // Below the new entry stand the rows it moves down.
        const std::string& record = table.record(placed != 0 && k > placed ? k - 1 : k);
        draw(p, std::string_view(record).substr(0, kHiscoreNameLength), kNameX, rowY(k),
             kEntryColours);
        draw(p, HiscoreTable::scoreOf(record), kScoreX, rowY(k), kEntryColours);
    }

    if (placed != 0) {
        std::string name;
        textField(p, kHiscoreNameLength, kNameX, rowY(placed), name);
        if (name.empty()) name = kNameless;
        name = padded(name, kHiscoreNameLength);
        draw(p, name, kNameX, rowY(placed), kNewColours);
        draw(p, text, kScoreX, rowY(placed), kNewColours);
        // Stored once the name is known: a window closed while it is asked leaves the file
        // as it was before the round.
        table.insert(placed, name + text);
        table.store();
    } else if (!table.whole()) {
        table.store();
    }

    AwaitingInput anyKey(p.machine, Awaiting::AnyKey);
    p.machine.awaitKey();
}

}  // namespace brazzel
