#include "files/delivered.h"
#include "files/helpfile.h"
#include "help/help.h"
#include "program/program.h"
#include "ui/text.h"

namespace brazzel {

namespace {

constexpr int kBackground = 8;
constexpr char kEscape = 27;

constexpr Box kHelpArea{4, 4, 635, 345};   // inside the outer frame
constexpr Box kPageArea{5, 25, 634, 344};  // below the heading, which stays

constexpr char kMissingMessage[] = "DIE DATEI BRAZZEL.HLP FEHLT";
constexpr int kMissingX = 50, kMissingY = 100;
constexpr Colours kMissingColours{1, 9};

constexpr char kHeading[] = "HILFE";
constexpr int kHeadingX = 289, kHeadingY = 10;
constexpr Colours kContentsColours{4, 12};

constexpr char kContentsTitle[] = "INHALT";
constexpr int kContentsTitleX = 50, kContentsTitleY = 60;
constexpr int kEntryX = 70, kFirstEntryY = 80, kEntrySpacing = 20;
constexpr char kLeaveEntry[] = "ESC  STARTBILDSCHIRM";
constexpr int kLeaveEntryY = 240;

constexpr int kSectionTitleX = 20, kSectionTitleY = 30;
constexpr Colours kSectionTitleColours{12, 14};
// The shade is the background, so the small help text shows no edge.
constexpr char kSmallFont = '#';
constexpr int kLineX = 30, kFirstLineY = 52, kLineSpacing = 8;
constexpr Colours kLineColours{12, 8};

void fill(Program& p, const Box& box) {
    p.screen.fillBox(box.x1, box.y1, box.x2, box.y2, kBackground);
}

void showContents(Program& p) {
    fill(p, kPageArea);
    draw(p, kContentsTitle, kContentsTitleX, kContentsTitleY, kContentsColours);
    int y = kFirstEntryY;
    for (const HelpFile::Section& s : HelpFile::kSections) {
        draw(p, std::string(1, s.key) + "  " + std::string(s.title), kEntryX, y, kContentsColours);
        y += kEntrySpacing;
    }
    draw(p, kLeaveEntry, kEntryX, kLeaveEntryY, kContentsColours);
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
    fill(p, kPageArea);
    draw(p, s.title, kSectionTitleX, kSectionTitleY, kSectionTitleColours);
    std::string record(HelpFile::kRecordLength, ' ');
    for (int r = s.first; r <= s.last; ++r) {
        p.files.readAt(kHelpText.fileNumber, r, record);
        std::string text(1, kSmallFont);
        text += HelpFile::line(record);
        draw(p, text, kLineX, kFirstLineY + kLineSpacing * (r - s.first), kLineColours);
    }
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
        fill(p, kHelpArea);
        draw(p, kMissingMessage, kMissingX, kMissingY, kMissingColours);
        p.machine.awaitKey();
        return;
    }

    fill(p, kHelpArea);
    draw(p, kHeading, kHeadingX, kHeadingY, kContentsColours);
    for (;;) {
        showContents(p);
        const HelpFile::Section* s = chooseSection(p);
        if (s == nullptr) break;
        showSection(p, *s);
    }
    p.files.closeAll();
}

}  // namespace brazzel
