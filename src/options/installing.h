#pragma once
// What an installation checks before it moves a player's pictures, and the move itself. The
// installation screen and brazzel-convert --install both go through these, so that they
// refuse the same files, take the same numbered names and write the same catalogue.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "files/catalogue.h"

namespace brazzel {

struct Program;

// The fields of the screen: a file name without its extension, and the name that a round
// shows.
inline constexpr int kFileNameLength = 8, kDisplayNameLength = 15;
inline constexpr std::string_view kBitmapExtension = ".bmp";

// Why a picture is not installed.
enum class Refusal {
    FiguresFull,     // twenty figures installed
    LandscapesFull,  // twenty landscapes installed
    Delivered,       // a sheet that every start reads
    Installed,       // the picture of an installed figure or landscape
    Missing,         // no such file, or an empty one
    SameFiles,       // the same file before and after the explosion
    Taken,           // a stray file under the numbered name
};
struct Refused {
    Refusal why;
    std::string file;  // the file it concerns; empty for a full catalogue and SameFiles
};

inline constexpr std::string_view kFiguresFullText = "ES SIND SCHON 20 FIGUREN VORHANDEN !";
inline constexpr std::string_view kLandscapesFullText = "Es sind schon 20 Landschaften vorhanden !";
inline constexpr std::string_view kMissingText = "DATEI EXISTIERT NICHT !";
// What the screen says, in capitals as it draws it.
std::string refusalText(const Refused& refused);

// A picture of the player's and the numbered name it takes.
struct Move {
    std::string file, target;
};

class Installer {
   public:
    explicit Installer(Program& p);

    // Opens the catalogue and reads its header; the catalogue stays open until the
    // installation ends. The screen opens one that the options menu has made.
    void open();
    // The same where no options menu came first: an empty catalogue (one that the opening
    // made) is taken as the menu would create it, the default header and nothing installed.
    void openAsTheMenuWould();
    bool startedEmpty() const { return empty_; }
    Catalogue& catalogue() { return catalogue_; }

    int count(HeaderField f);
    std::optional<Refused> room(HeaderField f);
    // Moving a delivered sheet would break the next start; moving an installed picture
    // would take it from the figure or landscape that it belongs to.
    std::optional<Refused> mayMove(const std::string& file);
    std::optional<Refused> sameFiles(const std::string& before, const std::string& after);
    // The existence test: a file of length 0 counts as missing. On false the file is still
    // open: opening a missing file created it empty, and the caller deletes it again.
    bool present(const std::string& file);
    // The renames of a figure or a landscape, in an order in which each finds its new name
    // free; refused where a stray file stands in the way.
    std::optional<Refused> figureMoves(const std::string& file, std::vector<Move>& moves);
    std::optional<Refused> landscapeMoves(const std::string& before, const std::string& after,
                                          std::vector<Move>& moves);

    // The next number's record with the counted header, the pictures moved, the catalogue
    // stored. `name` is padded to 15 characters, `positions` is the 30-character part.
    void installFigure(const std::vector<Move>& moves, const std::string& name);
    void installLandscape(const std::vector<Move>& moves, const std::string& name,
                          const std::string& positions);

   private:
    bool isInstalledPicture(const std::string& file);
    bool isFree(const std::string& target, const std::string& file,
                const std::string& movedAway = {});
    CatalogueImage image();
    void install(const std::vector<Move>& moves, const CatalogueImage& image);

    Program& p_;
    Catalogue catalogue_;
    CatalogueHeader header_;
    bool empty_ = false;
};

bool sameFileName(std::string_view a, std::string_view b);

}  // namespace brazzel
