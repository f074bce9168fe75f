// brazzel-convert --install: the converted pictures installed into a game directory as the
// installation screen installs them, through the same checks and the same catalogue code.
// Every check runs before anything is written, so that a refusal leaves the directory as it
// was; the conversion follows, then the installation proper.
#include <spawn.h>
#include <sys/wait.h>

#include <cctype>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <ostream>
#include <sstream>

#include "convert.h"
#include "files/catalogue.h"
#include "files/pictures.h"
#include "options/installing.h"
#include "platform/ascii.h"
#include "platform/headless/headless.h"
#include "platform/programdir.h"
#include "program/program.h"
#include "ui/prompt.h"

extern char** environ;

namespace brazzel::convert {

namespace {

namespace fs = std::filesystem;

constexpr char kProgram[] = "brazzel-convert";
constexpr char kPicker[] = "brazzel-positions";
// A positions file is one line of ten numbers; anything much longer is no such file.
constexpr std::streamsize kPositionsFileLimit = 4096;
constexpr int kCoordinateDigits = 3;

int fail(std::ostream& err, const std::string& message) {
    err << kProgram << ": " << message << "\n";
    return 1;
}

// What the installation screen would have said, after the reason in our words.
int refused(std::ostream& err, const Refused& r) {
    std::string why;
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
    return fail(err, "cannot install: " + why + " (the game says \"" + refusalText(r) +
                         "\"); nothing was written");
}

// A name that the screen's file name field can take, of a file in the game directory.
bool fieldFileName(const std::string& name) {
    return !fs::path(name).has_parent_path() && gameName(name);
}

// The destroyed picture's name when none is given: OUT with an X at the end, within the
// eight characters of the field.
std::string defaultAfter(const std::string& out) {
    const fs::path path(out);
    std::string stem = path.stem().string();
    stem.resize(std::min(stem.size(), static_cast<size_t>(kFileNameLength - 1)));
    const bool capitals = upperCase(stem) == stem;
    return stem + (capitals ? "X" : "x") + path.extension().string();
}

// The name as the screen's name field takes it typed: its letters in capitals, padded to 15.
bool fieldName(const std::string& given, std::string& name) {
    name = upperCase(given);
    if (name.empty() || name.size() > static_cast<size_t>(kDisplayNameLength)) return false;
    for (char c : name)
        if (!fieldTakes(kDisplayNameLength, c)) return false;
    name.resize(static_cast<size_t>(kDisplayNameLength), ' ');
    return true;
}

// The other programs are started only from the directory of this one, never by a search.
fs::path besideThisProgram(const char* name) {
    return programDirectory() / name;
}

int runPicker(const std::vector<std::string>& args, std::ostream& err) {
    const fs::path picker = besideThisProgram(kPicker);
    std::vector<std::string> all{picker.string()};
    all.insert(all.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (std::string& a : all) argv.push_back(a.data());
    argv.push_back(nullptr);
    pid_t pid = 0;
    const int error = posix_spawn(&pid, picker.c_str(), nullptr, nullptr, argv.data(), environ);
    if (error != 0) {
        fail(err, "cannot start " + picker.string() + ": " + std::strerror(error));
        return -1;
    }
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// The files that this run has made, taken away again when the installation does not happen:
// the command then leaves the directory as it found it and can simply be run again.
class MadeFiles {
   public:
    void add(const fs::path& path) { paths_.push_back(path); }
    void keep() { paths_.clear(); }
    ~MadeFiles() {
        std::error_code ec;
        for (const fs::path& path : paths_) fs::remove(path, ec);
    }

   private:
    std::vector<fs::path> paths_;
};

}  // namespace

bool parsePositions(const std::string& text, std::array<int, 10>& typed) {
    std::istringstream in(text);
    std::string word;
    size_t n = 0;
    while (in >> word) {
        if (n == typed.size() || word.size() > static_cast<size_t>(kCoordinateDigits)) return false;
        for (char c : word)
            if (c < '0' || c > '9') return false;
        typed[n++] = std::stoi(word);
    }
    return n == typed.size();
}

std::string positionPart(const std::array<int, 10>& typed) {
    std::string part;
    for (size_t i = 0; i < typed.size(); ++i)
        part += positionField((i % 2 == 0 ? kTargetX : kTargetY).stored(typed[i]));
    return part;
}

bool readPositionsFile(const std::string& file, std::string& text, std::string& error) {
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        error = file + ": cannot be read: " + std::strerror(errno);
        return false;
    }
    text.assign(static_cast<size_t>(kPositionsFileLimit), '\0');
    in.read(text.data(), kPositionsFileLimit);
    text.resize(static_cast<size_t>(in.gcount()));
    if (in.gcount() == kPositionsFileLimit) {
        error = file + ": too long for a positions file";
        return false;
    }
    return true;
}

int convertAndInstall(const InstallRequest& r, std::ostream& out, std::ostream& err) {
    const bool landscape = r.mode == Mode::Landscape;
    if (!fieldFileName(r.output))
        return fail(err,
                    "with --install, OUTPUT is a name of up to 8 letters or digits with .bmp, "
                    "without a directory, as the installation screen takes it: not " +
                        r.output);
    std::string name;
    if (!fieldName(r.name, name))
        return fail(err,
                    "--name wants up to 15 letters, digits, blanks or ! , - . ? as the "
                    "installation screen takes them: not \"" +
                        r.name + "\"");
    const std::string after = r.after.empty() ? defaultAfter(r.output) : r.after;
    if (landscape && !fieldFileName(after))
        return fail(err,
                    "--after wants a name of up to 8 letters or digits with .bmp, without a "
                    "directory: not " +
                        after);
    std::array<int, 10> typed{};
    if (landscape && !r.pick) {
        std::string text = r.positions, why;
        if (!r.positionsFile.empty() && !readPositionsFile(r.positionsFile, text, why))
            return fail(err, why);
        if (!parsePositions(text, typed))
            return fail(err,
                        std::string(r.positionsFile.empty() ? "--positions" : r.positionsFile) +
                            " wants ten whole numbers from 0 to 999: X and Y of each of the "
                            "five positions, as the installation screen asks for them");
    }
    std::error_code ec;
    if (!fs::is_directory(r.directory, ec)) return fail(err, "no directory " + r.directory);

    HeadlessOptions headless;
    headless.directory = r.directory;
    HeadlessMachine machine(headless, {});
    Program p(machine);
    // No error trap: a failing file operation ends the run with its reason.
    Installer installer(p);
    installer.openAsTheMenuWould();
    bool keepCatalogue = !installer.startedEmpty();
    // Opening a missing catalogue made it empty; it goes again unless the installation
    // stores one.
    struct EmptyCatalogue {
        Program& p;
        bool& keep;
        ~EmptyCatalogue() {
            p.files.closeAll();
            if (!keep) p.files.remove(kCatalogueName);
        }
    } emptyCatalogue{p, keepCatalogue};

    const HeaderField kind = landscape ? kLandscapeCountField : kFigureCountField;
    if (auto no = installer.room(kind)) return refused(err, *no);
    if (auto no = installer.mayMove(r.output)) return refused(err, *no);
    // A destroyed picture named by --after that lies in the directory is taken as it is.
    const bool afterThere = landscape && !p.files.find(after).empty();
    if (landscape) {
        if (auto no = installer.mayMove(after)) return refused(err, *no);
        if (auto no = installer.sameFiles(r.output, after)) return refused(err, *no);
        if (afterThere && r.after.empty())
            return fail(err, "cannot install: " + after + " exists already in " + r.directory +
                                 "; name it with --after to install it as the picture after the "
                                 "explosion, or choose another; nothing was written");
        // An empty file counts as missing; the screen would delete it, this refusal keeps it.
        if (afterThere && !installer.present(after)) return refused(err, {Refusal::Missing, after});
    }
    std::vector<Move> moves;
    if (auto no = landscape ? installer.landscapeMoves(r.output, after, moves)
                            : installer.figureMoves(r.output, moves))
        return refused(err, *no);
    // The screen takes pictures that lie in the directory; this one makes them there, and
    // never over a file.
    if (!p.files.find(r.output).empty())
        return fail(err, "cannot install: " + r.output + " exists already in " + r.directory +
                             "; nothing was written");

    MadeFiles made;
    const fs::path outPath = fs::path(r.directory) / r.output;
    if (!writeConverted(r.input, outPath, r.mode, r.dither, false, err)) return 1;
    made.add(outPath);
    if (landscape && !afterThere) {
        const fs::path afterPath = fs::path(r.directory) / after;
        if (!writeConverted(r.input, afterPath, Mode::Destroyed, r.dither, false, err)) return 1;
        made.add(afterPath);
    }

    if (landscape && r.pick) {
        std::vector<std::string> args = r.pickerOptions;
        args.insert(args.end(), {outPath.string(), (fs::path(r.directory) / after).string()});
        const int status = runPicker(args, err);
        if (status != 0)
            return fail(err, status == 2 ? "no positions chosen; nothing was installed"
                                         : "the position picker failed; nothing was installed");
        std::string text, why;
        const fs::path pos = fs::path(outPath).replace_extension(".pos");
        if (!readPositionsFile(pos.string(), text, why)) return fail(err, why);
        if (!parsePositions(text, typed)) return fail(err, pos.string() + ": not ten positions");
    }

    // The screen's last test: the pictures are there, and not empty.
    if (!installer.present(r.output)) return refused(err, {Refusal::Missing, r.output});
    if (landscape && !installer.present(after)) return refused(err, {Refusal::Missing, after});
    if (landscape)
        installer.installLandscape(moves, name, positionPart(typed));
    else
        installer.installFigure(moves, name);
    made.keep();
    keepCatalogue = true;

    out << "installed " << name.substr(0, name.find_last_not_of(' ') + 1) << " in " << r.directory
        << ": ";
    for (size_t i = 0; i < moves.size(); ++i)
        out << (i ? ", " : "") << moves[i].file << " as " << moves[i].target;
    out << "\n";
    return 0;
}

}  // namespace brazzel::convert
