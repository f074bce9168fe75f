// Installing a figure or a landscape: the player names bitmap files of the game directory,
// the screen checks them, asks for the name (and a landscape's five target positions),
// renames the files to the numbered names that a round reads and then writes the catalogue.
#include <optional>
#include <string>
#include <vector>

#include "files/catalogue.h"
#include "files/pictures.h"
#include "options/installing.h"
#include "options/screens.h"
#include "platform/ascii.h"
#include "platform/numbers.h"
#include "program/program.h"
#include "program/screen.h"
#include "ui/prompt.h"
#include "ui/text.h"

namespace brazzel {

namespace {

constexpr Colours kFigureLabelColours{11, 2};
constexpr Colours kLandscapeLabelColours{11, 3};

constexpr Line kFiguresFull{kFiguresFullText, 10, 30, kMessageColours};
constexpr Line kFigureTitle{"FIGUR", 10, 30, kTitleColours};
constexpr Line kFigureFileLabel{"DATEINAME", 10, 50, kFigureLabelColours};
constexpr int kFigureFileX = 10, kFigureFileY = 70;
constexpr Line kFigureFileMissing{"Datei existiert nicht !", 10, 90, kMessageColours};
constexpr Line kFigureNameLabel{"FIGURNAME", 10, 90, kFigureLabelColours};
constexpr int kFigureNameX = 10, kFigureNameY = 110;

constexpr Line kLandscapesFull{kLandscapesFullText, 10, 30, kMessageColours};
constexpr Line kLandscapeTitle{"LANDSCHAFT", 10, 30, kTitleColours};
constexpr Line kBeforeFileLabel{"DATEINAME, VOR EXPLOSION", 10, 50, kLandscapeLabelColours};
constexpr int kBeforeFileX = 10, kBeforeFileY = 70;
constexpr Line kBeforeFileMissing{kMissingText, 10, 90, kMessageColours};
constexpr Line kAfterFileLabel{"DATEINAME, NACH EXPLOSION", 330, 50, kLandscapeLabelColours};
constexpr int kAfterFileX = 330, kAfterFileY = 70;
constexpr Line kAfterFileMissing{kMissingText, 330, 90, kMessageColours};
constexpr Line kLandscapeNameLabel{"LANDSCHAFTSNAME", 10, 310, kLandscapeLabelColours};
constexpr int kLandscapeNameX = 10, kLandscapeNameY = 330;

// Why a file may not be moved. These messages stand where the left column's missing-file
// message stands: at the after-file's place the longest of them would wrap.
constexpr int kRefusalX = 10, kRefusalY = 90;

// The field lengths of the text field, and the blanks that erase the rest of the dots when
// an accepted input is drawn again over its field.
constexpr int kCoordinateLength = 3;
constexpr std::string_view kFileNameErase = "       ";
constexpr std::string_view kNameErase = "              ";
constexpr std::string_view kCoordinateErase = "  ";

// A target position is typed as X and then Y, each with its label and field in a column of
// its own.
struct Axis {
    char letter;
    int x;
    TargetAxis bounds;
};
constexpr Axis kAxisX{'X', 6, kTargetX};
constexpr Axis kAxisY{'Y', 318, kTargetY};
constexpr int positionLabelY(int j) {
    return 40 * j + 70;
}
constexpr int kFieldBelowLabel = 20;

std::string joined(std::string_view a, std::string_view b) {
    std::string out;
    out.reserve(a.size() + b.size());
    out.append(a);
    out.append(b);
    return out;
}

class Installation {
   public:
    explicit Installation(Program& p) : p_(p), installer_(p) {}

    void run() {
        const std::optional<Kind> kind = chooseKind(p_, [this] { installer_.open(); });
        if (!kind) return p_.files.closeAll();
        if (*kind == Kind::Figure) return figure();
        return landscape();
    }

   private:
    void figure() {
        clearWorkArea(p_);
        if (installer_.room(kFigureCountField)) return endWith(kFiguresFull);
        draw(p_, kFigureTitle);
        draw(p_, kFigureFileLabel);
        std::string file;
        if (!typeFileName(kFigureFileX, kFigureFileY, file)) return;
        if (!mayMove(file) || !present(file, kFigureFileMissing)) return;
        std::vector<Move> moves;
        if (!accepted(installer_.figureMoves(file, moves))) return;

        draw(p_, kFigureNameLabel);
        std::string name;
        if (!typeName(kFigureNameX, kFigureNameY, name)) return;
        installer_.installFigure(moves, name);
    }

    void landscape() {
        clearWorkArea(p_);
        if (installer_.room(kLandscapeCountField)) return endWith(kLandscapesFull);
        draw(p_, kLandscapeTitle);
        draw(p_, kBeforeFileLabel);
        std::string before;
        if (!typeFileName(kBeforeFileX, kBeforeFileY, before)) return;
        if (!mayMove(before) || !present(before, kBeforeFileMissing)) return;

        draw(p_, kAfterFileLabel);
        std::string after;
        if (!typeFileName(kAfterFileX, kAfterFileY, after)) return;
        if (!mayMove(after) || !accepted(installer_.sameFiles(before, after))) return;
        if (!present(after, kAfterFileMissing)) return;
        std::vector<Move> moves;
        if (!accepted(installer_.landscapeMoves(before, after, moves))) return;

        std::string positions;
        for (int j = 1; j <= kTargetPositions; ++j)
            for (const Axis& axis : {kAxisX, kAxisY})
                if (!typeCoordinate(axis, j, positions)) return;

        draw(p_, kLandscapeNameLabel);
        std::string name;
        if (!typeName(kLandscapeNameX, kLandscapeNameY, name)) return;
        installer_.installLandscape(moves, name, positions);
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
        if (typed != axis.bounds.bounded(typed)) text = decimal(axis.bounds.bounded(typed));
        draw(p_, joined(text, kCoordinateErase), axis.x, fieldY, kValueColours);
        positions += positionField(axis.bounds.stored(typed));
        return true;
    }

    // The existence test: a file of length 0 counts as missing. Opening a missing file
    // created it empty, so that file goes again.
    bool present(const std::string& file, const Line& missing) {
        if (installer_.present(file)) return true;
        draw(p_, missing);
        p_.files.closeAll();
        p_.files.remove(file);
        waitForAnyKey();
        return false;
    }

    bool mayMove(const std::string& file) { return accepted(installer_.mayMove(file)); }

    bool accepted(const std::optional<Refused>& refused) {
        return !refused || refuse(refusalText(*refused));
    }

    // The screen ends with a message of its own: nothing written, nothing renamed.
    bool refuse(std::string_view message) {
        draw(p_, message, kRefusalX, kRefusalY, kMessageColours);
        p_.files.closeAll();
        waitForAnyKey();
        return false;
    }

    void endWith(const Line& message) {
        draw(p_, message);
        p_.files.closeAll();
        waitForAnyKey();
    }

    void waitForAnyKey() {
        AwaitingInput anyKey(p_.machine, Awaiting::AnyKey);
        p_.machine.awaitKey();
    }

    bool cancel() {
        p_.files.closeAll();
        return false;
    }

    Program& p_;
    Installer installer_;
};

}  // namespace

void installationScreen(Program& p) {
    Installation(p).run();
}

}  // namespace brazzel
