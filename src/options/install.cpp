// Installing a figure or a landscape: the player names bitmap files of the game directory,
// the screen checks them, asks for the name (and a landscape's five target positions),
// renames the files to the numbered names that a round reads and then writes the catalogue.
#include <string>
#include <utility>
#include <vector>

#include "files/catalogue.h"
#include "files/delivered.h"
#include "files/pictures.h"
#include "options/screens.h"
#include "platform/ascii.h"
#include "platform/keyboard.h"
#include "platform/numbers.h"
#include "program/program.h"
#include "program/screen.h"
#include "ui/prompt.h"
#include "ui/text.h"

namespace brazzel {

namespace {

constexpr Colours kFigureLabelColours{11, 2};
constexpr Colours kLandscapeLabelColours{11, 3};

constexpr Line kChoiceFigure{"1  FIGUR", 30, 30, kTitleColours};
constexpr Line kChoiceLandscape{"2  LANDSCHAFT", 30, 50, kTitleColours};

constexpr Line kFiguresFull{"ES SIND SCHON 20 FIGUREN VORHANDEN !", 10, 30, kMessageColours};
constexpr Line kFigureTitle{"FIGUR", 10, 30, kTitleColours};
constexpr Line kFigureFileLabel{"DATEINAME", 10, 50, kFigureLabelColours};
constexpr int kFigureFileX = 10, kFigureFileY = 70;
constexpr Line kFigureFileMissing{"Datei existiert nicht !", 10, 90, kMessageColours};
constexpr Line kFigureNameLabel{"FIGURNAME", 10, 90, kFigureLabelColours};
constexpr int kFigureNameX = 10, kFigureNameY = 110;

constexpr Line kLandscapesFull{"Es sind schon 20 Landschaften vorhanden !", 10, 30,
                               kMessageColours};
constexpr Line kLandscapeTitle{"LANDSCHAFT", 10, 30, kTitleColours};
constexpr Line kBeforeFileLabel{"DATEINAME, VOR EXPLOSION", 10, 50, kLandscapeLabelColours};
constexpr int kBeforeFileX = 10, kBeforeFileY = 70;
constexpr Line kBeforeFileMissing{"DATEI EXISTIERT NICHT !", 10, 90, kMessageColours};
constexpr Line kAfterFileLabel{"DATEINAME, NACH EXPLOSION", 330, 50, kLandscapeLabelColours};
constexpr int kAfterFileX = 330, kAfterFileY = 70;
constexpr Line kAfterFileMissing{"DATEI EXISTIERT NICHT !", 330, 90, kMessageColours};
constexpr Line kLandscapeNameLabel{"LANDSCHAFTSNAME", 10, 310, kLandscapeLabelColours};
constexpr int kLandscapeNameX = 10, kLandscapeNameY = 330;

// Why a file may not be moved. These messages stand where the left column's missing-file
// message stands: at the after-file's place the longest of them would wrap.
constexpr int kRefusalX = 10, kRefusalY = 90;
constexpr std::string_view kSameFiles = "BEIDE DATEINAMEN SIND GLEICH !";
constexpr std::string_view kRefusalStart = "DATEI ";
constexpr std::string_view kIsDelivered = " IST TEIL VON BRAZZEL !";
constexpr std::string_view kIsInstalled = " IST SCHON INSTALLIERT !";
constexpr std::string_view kIsTaken = " IST SCHON VORHANDEN !";

// The field lengths of the text field, and the blanks that erase the rest of the dots when
// an accepted input is drawn again over its field.
constexpr int kFileNameLength = 8, kDisplayNameLength = 15, kCoordinateLength = 3;
constexpr std::string_view kFileNameErase = "       ";
constexpr std::string_view kNameErase = "              ";
constexpr std::string_view kCoordinateErase = "  ";
constexpr std::string_view kBitmapExtension = ".bmp";

// A target position is typed as the picture column of the figure's left edge and the
// picture row of its bottom edge; the bounds keep a 50 x 70 figure inside a 630 x 290
// picture, and the offsets turn picture coordinates into the screen's (the picture's corner
// lies at (5, 56), the figure is drawn from Y - 70).
struct Axis {
    char letter;
    int x;
    int lowest, highest;
    int offset;
};
constexpr Axis kAxisX{'X', 6, 0, 580, 5};
constexpr Axis kAxisY{'Y', 318, 69, 289, 57};
constexpr int positionLabelY(int j) {
    return 40 * j + 70;
}
constexpr int kFieldBelowLabel = 20;

// A picture of the player's and the numbered name it takes.
struct Move {
    std::string file, target;
};

std::string joined(std::string_view a, std::string_view b) {
    std::string out;
    out.reserve(a.size() + b.size());
    out.append(a);
    out.append(b);
    return out;
}

class Installation {
   public:
    explicit Installation(Program& p) : p_(p), catalogue_(p) {}

    void run() {
        clearWorkArea(p_);
        draw(p_, kChoiceFigure);
        draw(p_, kChoiceLandscape);
        catalogue_.open();
        header_ = catalogue_.readHeader();
        for (;;) {
            const char key = p_.machine.waitKey();
            if (key == '1') return figure();
            if (key == '2') return landscape();
            if (key == static_cast<char>(keys::kEscape)) return p_.files.closeAll();
        }
    }

   private:
    void figure() {
        clearWorkArea(p_);
        const int count = catalogue_.count(header_, kFigureCountField);
        if (count >= kMaxInstalled) return endWith(kFiguresFull);
        draw(p_, kFigureTitle);
        draw(p_, kFigureFileLabel);
        std::string file;
        if (!typeFileName(kFigureFileX, kFigureFileY, file)) return;
        if (!mayMove(file) || !present(file, kFigureFileMissing)) return;
        const std::string target = figureFileName(count + 1);
        if (!isFree(target, file)) {
            refuse(fileMessage(target, kIsTaken));
            return;
        }

        draw(p_, kFigureNameLabel);
        std::string name;
        if (!typeName(kFigureNameX, kFigureNameY, name)) return;

        header_.putCount(kFigureCountField, count + 1);
        CatalogueImage image = catalogue_.image();
        image.setHeader(header_);
        image.setFigure(count + 1, name);
        install({{file, target}}, image);
    }

    void landscape() {
        clearWorkArea(p_);
        const int count = catalogue_.count(header_, kLandscapeCountField);
        if (count >= kMaxInstalled) return endWith(kLandscapesFull);
        draw(p_, kLandscapeTitle);
        draw(p_, kBeforeFileLabel);
        std::string before;
        if (!typeFileName(kBeforeFileX, kBeforeFileY, before)) return;
        if (!mayMove(before) || !present(before, kBeforeFileMissing)) return;

        draw(p_, kAfterFileLabel);
        std::string after;
        if (!typeFileName(kAfterFileX, kAfterFileY, after)) return;
        if (!mayMove(after)) return;
        // The second rename would find its source gone.
        if (sameName(after, before)) {
            refuse(kSameFiles);
            return;
        }
        if (!present(after, kAfterFileMissing)) return;
        const std::string beforeTarget = landscapeFileName(count + 1, kBeforePicture);
        const std::string afterTarget = landscapeFileName(count + 1, kAfterPicture);
        // The renames run in an order in which each finds its new name free: the first may
        // free the name that the second takes (a stray LAND2B.BMP as the picture before the
        // explosion of landscape 2).
        std::vector<Move> moves{{before, beforeTarget}, {after, afterTarget}};
        if (!isFree(beforeTarget, before) || !isFree(afterTarget, after, before)) {
            if (!isFree(afterTarget, after) || !isFree(beforeTarget, before, after)) {
                refuse(fileMessage(isFree(beforeTarget, before) ? afterTarget : beforeTarget,
                                   kIsTaken));
                return;
            }
            std::swap(moves[0], moves[1]);
        }

        std::string positions;
        for (int j = 1; j <= kTargetPositions; ++j)
            for (const Axis& axis : {kAxisX, kAxisY})
                if (!typeCoordinate(axis, j, positions)) return;

        draw(p_, kLandscapeNameLabel);
        std::string name;
        if (!typeName(kLandscapeNameX, kLandscapeNameY, name)) return;

        header_.putCount(kLandscapeCountField, count + 1);
        CatalogueImage image = catalogue_.image();
        image.setHeader(header_);
        image.setLandscape(count + 1, name, positions);
        install(moves, image);
    }

    // The pictures move first and the catalogue follows, so that it never names a picture
    // that is not there. Should the player end or restart in the error trap before the
    // catalogue is stored, the pictures move back under the names they had: no numbered
    // picture is left behind that the catalogue does not list.
    void install(const std::vector<Move>& moves, const CatalogueImage& image) {
        p_.files.closeAll();
        std::vector<Move> done;
        try {
            for (const Move& m : moves) {
                const std::string spelt = p_.files.find(m.file).filename().string();
                p_.files.rename(m.file, m.target);
                done.push_back({spelt, m.target});
            }
            catalogue_.store(image);
        } catch (...) {
            for (auto m = done.rbegin(); m != done.rend(); ++m) p_.files.rename(m->target, m->file);
            throw;
        }
    }

    // A file name typed into its field and drawn again over it, with the extension added.
    // False when the player cancelled: nothing written, nothing renamed.
    bool typeFileName(int x, int y, std::string& file) {
        std::string typed;
        textField(p_, kFileNameLength, x, y, typed);
        if (typed.empty()) return cancel();
        draw(p_, joined(typed, kFileNameErase), x, y, kValueColours);
        file = joined(typed, kBitmapExtension);
        return true;
    }

    bool typeName(int x, int y, std::string& name) {
        textField(p_, kDisplayNameLength, x, y, name);
        if (name.empty()) return cancel();
        draw(p_, joined(name, kNameErase), x, y, kValueColours);
        name.resize(kDisplayNameLength, ' ');
        return true;
    }

    // One coordinate of target position j, bounded, drawn again and appended to the
    // position part as the screen coordinate a round uses.
    bool typeCoordinate(const Axis& axis, int j, std::string& positions) {
        const int labelY = positionLabelY(j);
        const int fieldY = labelY + kFieldBelowLabel;
        draw(p_, std::string(1, axis.letter) + " WERT DER " + decimal(j) + ". POSITION", axis.x,
             labelY, kLandscapeLabelColours);
        std::string text;
        textField(p_, kCoordinateLength, axis.x, fieldY, text);
        if (text.empty()) return cancel();
        const int typed = static_cast<int>(textToNumber(text));
        if (typed < axis.lowest) text = decimal(axis.lowest);
        if (typed > axis.highest) text = decimal(axis.highest);
        draw(p_, joined(text, kCoordinateErase), axis.x, fieldY, kValueColours);
        positions += positionField(static_cast<int>(textToNumber(text)) + axis.offset);
        return true;
    }

    // The existence test: a file of length 0 counts as missing. Opening a missing file
    // created it empty, so that file goes again.
    bool present(const std::string& file, const Line& missing) {
        p_.files.open(file, kPlayerPictureFile, Access::Byte);
        if (p_.files.length(kPlayerPictureFile) != 0) {
            p_.files.close(kPlayerPictureFile);
            return true;
        }
        draw(p_, missing);
        p_.files.closeAll();
        p_.files.remove(file);
        p_.machine.awaitKey();
        return false;
    }

    // Moving a delivered sheet would break the next start; moving an installed picture
    // would take it from the figure or landscape that it belongs to.
    bool mayMove(const std::string& file) {
        // The sheets that every start reads; moved away, the next start would fail.
        for (const DeliveredFile& delivered : kDeliveredFiles)
            if (delivered.sheet && sameName(file, delivered.name))
                return refuse(fileMessage(file, kIsDelivered));
        if (isInstalledPicture(file)) return refuse(fileMessage(file, kIsInstalled));
        return true;
    }

    bool isInstalledPicture(const std::string& file) {
        const int figures = catalogue_.count(header_, kFigureCountField);
        const int landscapes = catalogue_.count(header_, kLandscapeCountField);
        for (int n = 1; n <= figures; ++n)
            if (sameName(file, figureFileName(n))) return true;
        for (int n = 1; n <= landscapes; ++n)
            if (sameName(file, landscapeFileName(n, kBeforePicture)) ||
                sameName(file, landscapeFileName(n, kAfterPicture)))
                return true;
        return false;
    }

    // A rename never replaces a file, so a stray file under the numbered name would stop
    // it. The file itself may already bear the name, or a file that an earlier rename of the
    // installation moves away.
    bool isFree(const std::string& target, const std::string& file,
                const std::string& movedAway = {}) {
        return sameName(target, file) || sameName(target, movedAway) ||
               p_.files.find(target).empty();
    }

    static std::string fileMessage(const std::string& file, std::string_view what) {
        return joined(joined(kRefusalStart, upperCase(file)), what);
    }

    static bool sameName(std::string_view a, std::string_view b) {
        return upperCase(a) == upperCase(b);
    }

    // The screen ends with a message of its own: nothing written, nothing renamed.
    bool refuse(std::string_view message) {
        draw(p_, message, kRefusalX, kRefusalY, kMessageColours);
        p_.files.closeAll();
        p_.machine.awaitKey();
        return false;
    }

    void endWith(const Line& message) {
        draw(p_, message);
        p_.files.closeAll();
        p_.machine.awaitKey();
    }

    bool cancel() {
        p_.files.closeAll();
        return false;
    }

    Program& p_;
    Catalogue catalogue_;
    CatalogueHeader header_;
};

}  // namespace

void installationScreen(Program& p) {
    Installation(p).run();
}

}  // namespace brazzel
