#include "files/delivered.h"
#include "files/helpfile.h"
#include "help/help.h"
#include "program/program.h"
#include "program/screen.h"
#include "ui/text.h"

namespace brazzel {

namespace {

constexpr char kEscape = 27;

constexpr Box kPageArea{5, 25, 634, 344};  // below the heading, which stays

constexpr Line kMissingMessage{"DIE DATEI BRAZZEL.HLP FEHLT", 50, 100, kMessageColours};
constexpr Line kHeading{"HILFE", 289, 10, kTitleColours};

constexpr Line kContentsTitle{"INHALT", 50, 60, kTitleColours};
constexpr int kEntryX = 70, kFirstEntryY = 80, kEntrySpacing = 20;
constexpr Line kLeaveEntry{"ESC  STARTBILDSCHIRM", kEntryX, 240, kTitleColours};

constexpr int kSectionTitleX = 20, kSectionTitleY = 30;
// The shade is the background, so the small help text shows no edge.
constexpr int kLineX = 30, kFirstLineY = 52, kLineSpacing = 8;
constexpr Colours kLineColours{12, kBackground};

void showContents(Program& p) {
    fillBox(p.screen, kPageArea, kBackground);
    draw(p, kContentsTitle);
    int y = kFirstEntryY;
    for (const HelpFile::Section& s : HelpFile::kSections) {
        draw(p, std::string(1, s.key) + "  " + std::string(s.title), kEntryX, y, kTitleColours);
        y += kEntrySpacing;
    }
    draw(p, kLeaveEntry);
}

// Bytes one at a time: the scan byte of a cursor or function key is never a digit or ESC.
const HelpFile::Section* chooseSection(Program& p) {
    for (;;) {
        char c = p.machine.waitKey();
        if (c == kEscape) return nullptr;
        for (const HelpFile::Section& s : HelpFile::kSections)
            if (c == s.key) return &s;
    }
}

void showSection(Program& p, const HelpFile::Section& s) {
    fillBox(p.screen, kPageArea, kBackground);
    draw(p, s.title, kSectionTitleX, kSectionTitleY, kHeadingColours);
    std::string record(HelpFile::kRecordLength, ' ');
    for (int r = s.first; r <= s.last; ++r) {
        p.files.readAt(kHelpText.fileNumber, r, record);
        std::string text(1, kSmallFontMark);
        text += HelpFile::line(record);
        draw(p, text, kLineX, kFirstLineY + kLineSpacing * (r - s.first), kLineColours);
    }
    AwaitingInput escape(p.machine, Awaiting::Escape);
    while (p.machine.awaitKey() != std::string(1, kEscape)) {
    }
}

}  // namespace

void showHelp(Program& p) {
    p.files.open(kHelpText.name, kHelpText.fileNumber, Access::Record, HelpFile::kRecordLength);
    if (p.files.length(kHelpText.fileNumber) == 0) {
        // The open has just created the file empty; take it away again, so that the next
        // visit and the next start still see it missing.
        p.files.closeAll();
        p.files.remove(kHelpText.name);
        fillBox(p.screen, kFrameInterior, kBackground);
        draw(p, kMissingMessage);
        AwaitingInput anyKey(p.machine, Awaiting::AnyKey);
        p.machine.awaitKey();
        return;
    }

    fillBox(p.screen, kFrameInterior, kBackground);
    draw(p, kHeading);
    for (;;) {
        showContents(p);
        const HelpFile::Section* s = chooseSection(p);
        if (s == nullptr) break;
        showSection(p, *s);
    }
    p.files.closeAll();
}

}  // namespace brazzel
