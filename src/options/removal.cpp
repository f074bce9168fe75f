// Removing a figure or a landscape: the player moves a highlight over the installed names
// and confirms one. Its pictures go, and the last item moves into the gap (pictures and
// record), so that the items stay numbered 1 to count without holes.
#include <optional>
#include <string>
#include <vector>

#include "files/catalogue.h"
#include "files/filenumbers.h"
#include "files/journal.h"
#include "files/pictures.h"
#include "options/screens.h"
#include "platform/keyboard.h"
#include "program/program.h"
#include "program/screen.h"
#include "ui/effects.h"
#include "ui/prompt.h"
#include "ui/text.h"

namespace brazzel {

namespace {

constexpr Colours kHighlightColours{1, 9};
constexpr int kNothingInstalledSeconds = 2;
constexpr int16_t kMoveEffect = 2;

// Entries 1 to 10 in a column on the left, 11 to 20 row for row beside them.
constexpr int kColumnLength = 10;
constexpr int kFirstColumnX = 35, kSecondColumnX = 250;
constexpr int entryY(int k) {
    return 30 + 20 * ((k - 1) % kColumnLength + 1);
}
constexpr int entryX(int k) {
    return k <= kColumnLength ? kFirstColumnX : kSecondColumnX;
}

constexpr std::string_view kUp{"\0H", 2};
constexpr std::string_view kDown{"\0P", 2};

// What differs between the two lists.
struct Section {
    Line heading;
    Line nothingInstalled;
    HeaderField countField;
    int recordLength;
    std::string (Catalogue::*readRecord)(int);
    void (CatalogueImage::*setRecord)(int, std::string_view);
    std::vector<std::string> (*pictures)(int n);
};

std::vector<std::string> figurePictures(int n) {
    return {figureFileName(n)};
}
std::vector<std::string> landscapePictures(int n) {
    return {landscapeFileName(n, kBeforePicture), landscapeFileName(n, kAfterPicture)};
}

const Section kFigures{{"FIGUR", 30, 30, kTitleColours},
                       {"ES SIND KEINE FIGUREN INSTALLIERT", 25, 30, kMessageColours},
                       kFigureCountField,
                       kFigureRecordLength,
                       &Catalogue::figureName,
                       &CatalogueImage::setFigure,
                       figurePictures};
const Section kLandscapes{{"LANDSCHAFT", 30, 30, kTitleColours},
                          {"ES SIND KEINE LANDSCHAFTEN INSTALLIERT", 25, 30, kMessageColours},
                          kLandscapeCountField,
                          kLandscapeRecordLength,
                          &Catalogue::landscapeRecord,
                          &CatalogueImage::setLandscapeRecord,
                          landscapePictures};

class Removal {
   public:
    explicit Removal(Program& p) : p_(p), catalogue_(p) {}

    void run() {
        const std::optional<Kind> kind = chooseKind(p_, [this] { catalogue_.open(); });
        if (!kind) return p_.files.closeAll();
        if (*kind == Kind::Figure) return list(kFigures);
        return list(kLandscapes);
    }

   private:
    void list(const Section& section) {
        clearWorkArea(p_);
        const int count = catalogue_.readCount(section.countField);
        if (count == 0) {
            draw(p_, section.nothingInstalled);
            timedWait(p_, kNothingInstalledSeconds);
            p_.files.closeAll();
            return;
        }
        // Entry 0 is never filled: its zero bytes go over the record that is vacated.
        entries_.assign(static_cast<size_t>(count + 1),
                        std::string(static_cast<size_t>(section.recordLength), '\0'));
        draw(p_, section.heading);
        for (int k = 1; k <= count; ++k) {
            entries_[static_cast<size_t>(k)] = (catalogue_.*section.readRecord)(k);
            drawEntry(k, k == 1 ? kHighlightColours : kEntryColours);
        }

        int cursor = 1, shown = 1;
        for (;;) {
            const std::string key = p_.machine.readKey();
            if (key == kUp && cursor > 1) --cursor;
            if (key == kDown && cursor < count) ++cursor;
            if (key == std::string(1, static_cast<char>(keys::kEscape))) return p_.files.closeAll();
            if (key == std::string(1, static_cast<char>(keys::kEnter)))
                return remove(section, cursor, count);
            // Only a real move sounds: up on the first entry or down on the last is silent.
            if (cursor != shown) {
                playEffect(p_, kMoveEffect);
                drawEntry(shown, kEntryColours);
                drawEntry(cursor, kHighlightColours);
                shown = cursor;
            }
        }
    }

    void drawEntry(int k, Colours colours) {
        // A landscape's record begins with its name; the positions behind it are not shown.
        const std::string name = entries_[static_cast<size_t>(k)].substr(0, kNamePartLength);
        draw(p_, name, entryX(k), entryY(k), colours);
    }

    // Entry n goes; the last entry c takes its place. The catalogue is stored first, which
    // also proves it writable before anything is deleted; then each of c's pictures replaces
    // n's in one step, so that no listed entry is ever without its pictures. A picture that
    // is already gone counts as deleted and a last picture that is gone is not moved, so that
    // an entry whose picture was lost can still be taken out here; the records and the count
    // are written either way. The journal lets the next start put a removal right that the
    // program did not live to end, and the error trap's end or restart does so at once: undone
    // while no picture has gone, finished once one has.
    void remove(const Section& section, int n, int c) {
        Journal journal;
        journal.before = readWholeFile(p_.files, kCatalogueFile);
        CatalogueImage image = catalogue_.image();
        if (n < c) (image.*section.setRecord)(n, entries_[static_cast<size_t>(c)]);
        (image.*section.setRecord)(c, entries_[0]);
        CatalogueHeader header = image.header();
        header.putCount(section.countField, c - 1);
        image.setHeader(header);
        journal.after = image.bytes();

        const std::vector<std::string> gone = section.pictures(n), last = section.pictures(c);
        for (size_t k = 0; k < gone.size(); ++k) {
            const std::string goneFile = spelt(gone[k]), lastFile = spelt(last[k]);
            if (n < c && !lastFile.empty())
                journal.steps.push_back({JournalStep::Kind::MoveOver, lastFile, gone[k]});
            else if (!goneFile.empty())
                journal.steps.push_back({JournalStep::Kind::Delete, goneFile, {}});
        }
        beginUpdate(p_.files, journal);
        try {
            catalogue_.store(image);
            for (const JournalStep& s : journal.steps) {
                if (s.kind == JournalStep::Kind::MoveOver)
                    p_.files.renameOver(s.from, s.to);
                else
                    p_.files.remove(s.from);
            }
            endUpdate(p_.files);
        } catch (...) {
            recoverUpdate(p_.files);
            throw;
        }
        p_.files.closeAll();
    }

    // The name as the directory spells it, or empty when there is no such file.
    std::string spelt(const std::string& name) const {
        return p_.files.find(name).filename().string();
    }

    Program& p_;
    Catalogue catalogue_;
    std::vector<std::string> entries_;
};

}  // namespace

void removalScreen(Program& p) {
    Removal(p).run();
}

}  // namespace brazzel
