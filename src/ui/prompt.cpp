#include "ui/prompt.h"

#include "platform/ascii.h"
#include "platform/machine.h"
#include "program/program.h"
#include "ui/text.h"

namespace brazzel {

namespace {

constexpr int kBlockTop = 170;
constexpr int kBlockWidth = 24, kBlockHeight = 25;
constexpr int kBlockEdgeRight = 3, kBlockEdgeBottom = 2;
constexpr int kBlockEdge = 12, kBlockBody = 4;
constexpr float kBlockPause = 0.2f;

constexpr char kFieldDot = '.';
// Field lengths above which letters, and then punctuation and the blank, are taken.
constexpr int kLettersAbove = 3;
constexpr int kPunctuationAbove = 8;
constexpr std::string_view kPunctuation = "!,-.? ";

void drawField(Program& p, const std::string& text, int length, int x, int y) {
    std::string shown = text + std::string(static_cast<size_t>(length) - text.size(), kFieldDot);
    draw(p, shown, x, y, kTitleColours);
}

// The two letters that stand for an umlaut or a sharp s of code page 437, in either case, or
// nothing.
std::string_view spelledOut(char c) {
    switch (static_cast<uint8_t>(c)) {  // code page 437
        case 0x84:
        case 0x8E:
            return "AE";
        case 0x94:
        case 0x99:
            return "OE";
        case 0x81:
        case 0x9A:
            return "UE";
        case 0xE1:
            return "SS";
        default:
            return {};
    }
}

}  // namespace

bool fieldTakes(int length, char c) {
    if (c >= '0' && c <= '9') return true;
    if (c >= 'A' && c <= 'Z') return length > kLettersAbove;
    return length > kPunctuationAbove && kPunctuation.find(c) != std::string_view::npos;
}

void progressBlock(Program& p, int x) {
    // The block goes on the visible page even when a bitmap load left page 1 selected.
    p.screen.setPages(0, 0);
    p.screen.fillBox(x, kBlockTop, x + kBlockWidth - 1, kBlockTop + kBlockHeight - 1, kBlockEdge);
    p.screen.fillBox(x, kBlockTop, x + kBlockWidth - 1 - kBlockEdgeRight,
                     kBlockTop + kBlockHeight - 1 - kBlockEdgeBottom, kBlockBody);
    float start = p.machine.clock();
    while (secondsSince(start, p.machine.clock()) < kBlockPause) {
    }
}

void timedWait(Program& p, int seconds) {
    AwaitingInput anyKey(p.machine, Awaiting::AnyKey);
    p.machine.drainKeys();
    float start = p.machine.clock();
    for (;;) {
        bool inTime = secondsSince(start, p.machine.clock()) <= static_cast<float>(seconds);
        if (!p.machine.readKey().empty() || !inTime) return;
    }
}

void textField(Program& p, int length, int x, int y, std::string& text) {
    draw(p, std::string(static_cast<size_t>(length), kFieldDot), x, y, kTitleColours);
    AwaitingInput typed(p.machine, Awaiting::Text);
    for (;;) {
        // An extended key arrives as a zero byte and then its scan code, and the scan code
        // is taken like any typed character.
        char c = upperCase(std::string(1, p.machine.waitKey()))[0];
        auto byte = static_cast<uint8_t>(c);
        if (byte == keys::kBackspace) {
            if (!text.empty()) text.pop_back();
        } else if (byte == keys::kEnter) {
            if (!text.empty()) return;
        } else if (byte == keys::kEscape) {
            text.clear();
            return;
        } else if (fieldTakes(length, c)) {
            text += c;
        } else if (const std::string_view letters = spelledOut(c);
                   !letters.empty() && length > kPunctuationAbove) {
            // The game writes German without umlauts (KOENTEST, AUSSERES): a name takes them
            // so, as far as the field has room.
            text += letters.substr(0, static_cast<size_t>(length) - text.size());
        }
        drawField(p, text, length, x, y);
        if (static_cast<int>(text.size()) == length) return;
    }
}

void promptField(Program& p, int mode, int a, int b, std::string& text) {
    if (mode == 1)
        progressBlock(p, a);
    else if (mode == 2)
        timedWait(p, a);
    else if (mode >= 3)
        textField(p, mode, a, b, text);
}

}  // namespace brazzel
