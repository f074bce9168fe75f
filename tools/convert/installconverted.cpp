/*
 * Installs converted pictures into a game directory by driving the game's own installer on an
 * offscreen machine. installConverted() builds one Installation and calls its run(), which makes
 * its checks first, then lets the caller choose a landscape's positions, then writes the pictures
 * and hands the moves to the installer. Undoing rests on destructors: MadeFiles takes back what
 * was written beside the game, Scratch removes its temporary directory, and Installation removes a
 * catalogue that came into being on opening. They act on a refusal and on an exception alike, and
 * run() calls off the first and the last once the installer is done.
 */
#include "installconverted.h"

#include <stdlib.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <iterator>
#include <optional>
#include <system_error>
#include <utility>

#include "files/catalogue.h"
#include "files/pictures.h"
#include "platform/ascii.h"
#include "platform/filewrite.h"
#include "platform/offscreen.h"
#include "program/program.h"
#include "ui/prompt.h"

namespace brazzel::convert {

namespace {

namespace fs = std::filesystem;

constexpr char kNothingWritten[] = "; nothing was written";
constexpr char kNothingInstalled[] = "; nothing was installed";
// Three digits bound a typed coordinate to 0 to 999.
constexpr int kCoordinateDigits = 3;

// What the installation screen would have said, after the reason in our words.
std::string refused(const Refused& r) {
    std::string why;
    // There is no default, so a Refusal value added later leaves the reason empty until it gets a
    // case here.
    switch (r.why) {
        case Refusal::FiguresFull:
            why = "20 figures are installed already";
            break;
        case Refusal::LandscapesFull:
            why = "20 landscapes are installed already";
            break;
        case Refusal::Delivered:
            why = r.file + " is one of the game's own files";
            break;
        case Refusal::Installed:
            why = r.file + " is the picture of an installed figure or landscape";
            break;
        case Refusal::Missing:
            why = r.file + " is missing or empty";
            break;
        case Refusal::SameFiles:
            why = "the pictures before and after the explosion are the same file";
            break;
        case Refusal::Taken:
            why = "a file " + r.file + " is in the way of the installation";
            break;
    }
    return "cannot install: " + why + " (the game says \"" + refusalText(r) + "\")" +
           kNothingWritten;
}

// The files that this installation has written, taken away again (or given back their old
// content) when it does not happen, so that the directory is left as it was found.
class MadeFiles {
   public:
    void add(const fs::path& path) { paths_.push_back(path); }
    void replaced(const fs::path& path, std::string old) {
        replaced_.emplace_back(path, std::move(old));
    }
    // With both lists empty the destructor has nothing left to undo.
    void keep() {
        paths_.clear();
        replaced_.clear();
    }
    // Runs on each way out of run(), a thrown PlatformFailure included. Errors are dropped, since
    // the reason for the refusal is already on its way to the caller.
    ~MadeFiles() {
        std::error_code ec;
        for (const fs::path& path : paths_) fs::remove(path, ec);
        WriteFailure ignored;
        for (const auto& [path, old] : replaced_) writeFile(path, old, ignored);
    }

   private:
    std::vector<fs::path> paths_;
    std::vector<std::pair<fs::path, std::string>> replaced_;
};

// A private directory under the system's temporary directory (mkdtemp makes it 0700), where
// the pictures lie while the positions are chosen: it goes with all it holds, whatever the
// choice came to. A program killed meanwhile leaves it there, and nothing in the game
// directory.
class Scratch {
   public:
    bool make(std::string& why) {
        std::error_code ec;
        const fs::path temporary = fs::temp_directory_path(ec);
        if (ec) {
            why = "no temporary directory for the position picker: " + ec.message();
            return false;
        }
        // mkdtemp writes the directory's real name over the six X's, so it needs a string of its
        // own that it may change.
        std::string name = (temporary / "brazzel-XXXXXX").string();
        if (!mkdtemp(name.data())) {
            why = "cannot make a directory for the position picker in " + temporary.string() +
                  ": " + std::strerror(errno);
            return false;
        }
        // Set only once the directory exists, so the destructor never removes a directory that
        // make() did not create.
        path_ = name;
        return true;
    }
    const fs::path& path() const { return path_; }
    ~Scratch() {
        std::error_code ec;
        if (!path_.empty()) fs::remove_all(path_, ec);
    }

   private:
    fs::path path_;
};

// Serves one installation: built, run() once, destroyed. The destructor is part of the work,
// because it settles whether the catalogue stays.
class Installation {
   public:
    Installation(const fs::path& directory, const ConvertedInstall& what)
        : dir_(directory), what_(what), machine_(directory), p_(machine_), installer_(p_) {}

    ~Installation() {
        // Opening a missing catalogue made it empty; it goes again unless the installation
        // stored one.
        p_.files.closeAll();
        // opened_ is still false when a name was refused before the catalogue was opened, and then
        // there is nothing to take away.
        if (opened_ && !keepCatalogue_) p_.files.remove(kCatalogueName);
    }

    // The order matters: up to the position choice a refusal has no picture in the game directory
    // to undo, and from the first write on MadeFiles covers it. The refusal in the outcome is
    // empty only at the last return.
    InstallOutcome run(const ChoosePositions& choose) {
        const bool landscape = what_.mode == Mode::Landscape;
        if (!fieldFileName(what_.file))
            return no(
                "the file name must be up to 8 letters or digits with .bmp, as the "
                "installation screen takes it: not " +
                what_.file);
        std::string name;
        if (!fieldName(what_.name, name))
            return no(
                "the name must be up to 15 letters, digits, blanks or ! , - . ? as the "
                "installation screen takes them: not \"" +
                what_.name + "\"");
        if (landscape && !fieldFileName(what_.after))
            return no(
                "the picture after the explosion must be named with up to 8 letters or "
                "digits and .bmp: not " +
                what_.after);

        installer_.openAsTheMenuWould();
        opened_ = true;
        // A catalogue that did not start empty stays whatever follows; one that did stays only if
        // the end of run() sets this flag again.
        keepCatalogue_ = !installer_.startedEmpty();
        const HeaderField kind = landscape ? kLandscapeCountField : kFigureCountField;
        if (auto r = installer_.room(kind)) return no(refused(*r));
        if (auto r = installer_.mayMove(what_.file)) return no(refused(*r));
        // An empty afterBitmap means that the file of that name in the game directory is used, so
        // it must be there; otherwise it must not be.
        const bool takeAfter = landscape && what_.afterBitmap.empty();
        if (landscape) {
            if (auto r = installer_.mayMove(what_.after)) return no(refused(*r));
            if (auto r = installer_.sameFiles(what_.file, what_.after)) return no(refused(*r));
            // An empty file counts as missing; the screen would delete it, this refusal keeps
            // it.
            if (takeAfter &&
                (p_.files.find(what_.after).empty() || !installer_.present(what_.after)))
                return no(refused({Refusal::Missing, what_.after}));
        }
        // The moves are worked out before the pictures are written, so a refusal here comes early;
        // the same list is later checked, carried out and reported.
        std::vector<Move> moves;
        if (auto r = landscape ? installer_.landscapeMoves(what_.file, what_.after, moves)
                               : installer_.figureMoves(what_.file, moves))
            return no(refused(*r));
        // The screen takes pictures that lie in the directory; this one puts them there, and
        // never over a file.
        for (const std::string* file : {&what_.file, &what_.after}) {
            // The addresses tell the two names apart. A figure has no second picture, and one
            // taken as it is has to exist already.
            if (file == &what_.after && (!landscape || takeAfter)) continue;
            if (!p_.files.find(*file).empty())
                return no("cannot install: " + *file + " exists already in " + dir_.string() +
                          kNothingWritten);
        }

        PositionChoice choice;
        // Without a picker the typed positions pass through choice unchanged to the installer.
        choice.positions = what_.positions;
        if (landscape && choose) {
            // Lives only in this block, so the copies are gone before the game directory is
            // written. What the choice brings back must therefore be held in choice itself:
            // positionsFile is the text of the file, not its path.
            Scratch scratch;
            if (!scratch.make(why_)) return no("cannot install: " + why_ + kNothingWritten);
            choice.before = scratch.path() / what_.file;
            choice.after = (takeAfter ? dir_ : scratch.path()) / what_.after;
            if (!inScratch(choice.before, what_.bitmap) ||
                (!takeAfter && !inScratch(choice.after, what_.afterBitmap)))
                return {why_, {}, {}};
            const std::string why = choose(choice);
            if (!why.empty()) return no(why + kNothingInstalled);
        }

        // Declared before the first write, so that each return below, or an exception, undoes the
        // writes so far.
        MadeFiles made;
        if (!write(what_.file, what_.bitmap, made)) return {why_, {}, {}};
        if (landscape && !takeAfter && !write(what_.after, what_.afterBitmap, made))
            return {why_, {}, {}};
        // Empty text means that the choice left no positions file, and then none is written.
        // ISLAND.bmp gets ISLAND.pos.
        if (!choice.positionsFile.empty() &&
            !writePositionsFile(fs::path(what_.file).replace_extension(".pos").string(),
                                choice.positionsFile, made))
            return {why_, {}, {}};
        const std::array<int, 10>& positions = choice.positions;

        // The screen's last test: the pictures are there, and not empty.
        for (const Move& m : moves)
            if (!installer_.present(m.file)) return no(refused({Refusal::Missing, m.file}));
        if (landscape)
            installer_.installLandscape(moves, name, positionPart(positions));
        else
            installer_.installFigure(moves, name);
        // Must come after the installer has returned: a failure that it throws skips this line and
        // leaves the undoing in force.
        made.keep();
        keepCatalogue_ = true;
        // Cuts the padding: AB with 13 blanks has its last other character at 1, so 2 characters
        // stay. For a name of blanks alone npos + 1 wraps to 0 and gives an empty name.
        return {{}, name.substr(0, name.find_last_not_of(' ') + 1), moves};
    }

   private:
    InstallOutcome no(std::string why) { return {std::move(why), {}, {}}; }

    bool write(const std::string& file, const std::string& bitmap, MadeFiles& made) {
        WriteFailure failure;
        if (!writeFile(dir_ / file, bitmap, failure)) {
            why_ = "cannot write " + file + ": " + describe(failure) + kNothingInstalled;
            return false;
        }
        // Recorded for removal, not for restoring, because run() has checked that no file of this
        // name was there.
        made.add(dir_ / file);
        return true;
    }

    // Nothing is recorded in MadeFiles here, as Scratch removes its directory with all its
    // content.
    bool inScratch(const fs::path& path, const std::string& bitmap) {
        WriteFailure failure;
        if (writeFile(path, bitmap, failure)) return true;
        why_ = "cannot write the pictures for the position picker in " +
               path.parent_path().string() + ": " + describe(failure) + kNothingWritten;
        return false;
    }

    // Beside the landscape, as the picker keeps it; one that was there gets its content back
    // when the installation does not happen.
    bool writePositionsFile(const std::string& file, const std::string& text, MadeFiles& made) {
        const fs::path path = dir_ / file;
        std::error_code ec;
        // Looks at the entry itself, so a link whose target is gone counts as there.
        const bool there = fs::exists(fs::symlink_status(path, ec));
        std::string old;
        if (there) {
            // Read only a regular file: opening a named pipe would wait for a writer.
            std::ifstream in;
            if (fs::is_regular_file(path, ec)) in.open(path, std::ios::binary);
            if (!in) {
                why_ =
                    "cannot write " + file + ": the file there cannot be read" + kNothingInstalled;
                return false;
            }
            old.assign(std::istreambuf_iterator<char>(in), {});
        }
        WriteFailure failure;
        if (!writeFile(path, text, failure)) {
            why_ = "cannot write " + file + ": " + describe(failure) + kNothingInstalled;
            return false;
        }
        if (there)
            made.replaced(path, std::move(old));
        else
            made.add(path);
        return true;
    }

    fs::path dir_;
    // A reference, so the caller's ConvertedInstall must outlive this object.
    const ConvertedInstall& what_;
    // Members are built in the order of declaration: the program needs the machine, and the
    // installer needs the program. Keep these three in this order.
    OffscreenMachine machine_;
    // No error trap: a failing file operation ends the installation with its reason.
    Program p_;
    Installer installer_;
    bool opened_ = false, keepCatalogue_ = false;
    // Set by a helper that fails, and read by run() right after it.
    std::string why_;
};

}  // namespace

// The extension matches in any case, and the stem needs at least one character. In a.b.bmp the
// stem is a.b, whose dot fails the test for letters and digits.
bool gameName(const fs::path& path) {
    const std::string stem = path.stem().string();
    if (upperCase(path.extension().string()) != upperCase(kBitmapExtension) || stem.empty() ||
        stem.size() > static_cast<size_t>(kFileNameLength))
        return false;
    return std::all_of(stem.begin(), stem.end(),
                       [](char ch) { return std::isalnum(static_cast<unsigned char>(ch)); });
}

// gameName() looks only at the last part of a path, so sub/a.bmp has to be turned away here.
bool fieldFileName(const std::string& name) {
    return !fs::path(name).has_parent_path() && gameName(name);
}

// The length is checked before the padding: abc becomes ABC and 12 blanks. On false, name may
// already hold the capitals, so callers use it only on true.
bool fieldName(const std::string& given, std::string& name) {
    name = upperCase(given);
    if (name.empty() || name.size() > static_cast<size_t>(kDisplayNameLength)) return false;
    for (char c : name)
        if (!fieldTakes(kDisplayNameLength, c)) return false;
    name.resize(static_cast<size_t>(kDisplayNameLength), ' ');
    return true;
}

std::string defaultAfter(const std::string& file) {
    const fs::path path(file);
    std::string stem = path.stem().string();
    // Cut to seven characters to leave room for the added letter: mountain.bmp gives mountaix.bmp,
    // and ISLAND.bmp gives ISLANDX.bmp.
    stem.resize(std::min(stem.size(), static_cast<size_t>(kFileNameLength - 1)));
    // A stem of digits alone equals its capitals too, so 1234.bmp gives 1234X.bmp.
    const bool capitals = upperCase(stem) == stem;
    return stem + (capitals ? "X" : "x") + path.extension().string();
}

// Takes exactly ten numbers parted by any white space, line ends included; signs and commas fail.
// On false, typed may be partly filled.
bool parsePositions(const std::string& text, std::array<int, 10>& typed) {
    size_t n = 0, at = 0;
    const auto blank = [&](size_t i) { return std::isspace(static_cast<unsigned char>(text[i])); };
    for (;;) {
        while (at < text.size() && blank(at)) ++at;
        if (at == text.size()) return n == typed.size();
        const size_t start = at;
        int value = 0;
        for (; at < text.size() && !blank(at); ++at) {
            if (text[at] < '0' || text[at] > '9') return false;
            value = value * 10 + (text[at] - '0');
        }
        // An eleventh number is refused before it could be stored past the array. Leading zeros
        // count as digits: 007 passes, 0007 does not.
        if (n == typed.size() || at - start > static_cast<size_t>(kCoordinateDigits)) return false;
        typed[n++] = value;
    }
}

std::string positionPart(const std::array<int, 10>& typed) {
    std::string part;
    // Even places are X and odd ones Y, each turned into its stored value by its own field before
    // it is written out, target after target.
    for (size_t i = 0; i < typed.size(); ++i)
        part += positionField((i % 2 == 0 ? kTargetX : kTargetY).stored(typed[i]));
    return part;
}

InstallOutcome installConverted(const fs::path& directory, const ConvertedInstall& what,
                                const ChoosePositions& choose) {
    std::error_code ec;
    if (!fs::is_directory(directory, ec))
        return {"no directory " + directory.string() + kNothingWritten, {}, {}};
    try {
        return Installation(directory, what).run(choose);
    } catch (const PlatformFailure& failure) {
        return {std::string("cannot install: ") + failure.what() + kNothingInstalled, {}, {}};
    }
}

}  // namespace brazzel::convert
