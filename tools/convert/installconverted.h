#pragma once
// Pictures that the converter has made, installed into a game directory as the installation
// screen installs them. brazzel-convert --install and the page's upload panel both come here,
// so that they refuse the same things in the same words, and write nothing when they refuse.
#include <array>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "convert.h"
#include "options/installing.h"

namespace brazzel::convert {

struct ConvertedInstall {
    Mode mode = Mode::Figure;  // Figure or Landscape
    // The picture's name in the directory, as the screen's file name field takes it, with .bmp,
    // and its bitmap as the converter made it.
    std::string file, bitmap;
    // A landscape's picture after the explosion: its name, and its bitmap; without one, the
    // file of that name in the directory is taken as it is.
    std::string after, afterBitmap;
    std::string name;                 // the name that a round shows, as typed
    std::array<int, 10> positions{};  // X and Y of each target position, as typed
};

// What the position picker is given, and what it gives back.
struct PositionChoice {
    // The landscape's pictures under their names, in a scratch directory of the installation's
    // own outside the game directory, so that nothing lies there before the positions are
    // chosen; a picture after the explosion that is taken as it is lies in the game directory.
    std::filesystem::path before, after;
    std::array<int, 10> positions{};  // as typed on the way in, as chosen on the way out
    // The positions file that the choice wrote, if any: kept beside the installed landscape,
    // as FILE with .pos, when the installation happens.
    std::string positionsFile;
};

// Chooses a landscape's positions: "" when chosen, else why none were.
using ChoosePositions = std::function<std::string(PositionChoice& choice)>;

struct InstallOutcome {
    std::string refusal;      // why nothing was installed; empty when it was
    std::string name;         // the name that a round shows, without its padding
    std::vector<Move> moves;  // each picture and the numbered name it took
};

// Every check of the screen (and that no file lies where a picture is to go) before anything
// is written; then the positions chosen where `choose` is given, the pictures written, and the
// installation through the game's own catalogue code and journal. A refusal, a choice not made
// or a failing file leaves the directory as it was.
InstallOutcome installConverted(const std::filesystem::path& directory,
                                const ConvertedInstall& what, const ChoosePositions& choose = {});

// The screen's fields: a file name of up to 8 letters or digits with .bmp, without a directory;
// a name for the round, its letters in capitals, padded to 15.
bool fieldFileName(const std::string& name);
bool fieldName(const std::string& given, std::string& name);
// The picture after the explosion, when none is named: FILE with an X at the end, within the
// eight characters of the field.
std::string defaultAfter(const std::string& file);

}  // namespace brazzel::convert
