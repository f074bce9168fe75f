// The program around the conversion: its command line, its messages and the writing of the
// file. The steps stand in decode.cpp, and from the decoded picture on in stages.cpp (the whole
// way), resample.cpp, destroyed.cpp and dither.cpp.
#include "convert.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <exception>
#include <filesystem>
#include <fstream>
#include <new>
#include <ostream>

#include "options/installing.h"
#include "platform/ascii.h"
#include "platform/filewrite.h"
#include "shell/commandline.h"

namespace brazzel::convert {

namespace {

constexpr char kProgram[] = "brazzel-convert";

// Ends with a blank line because run() goes on with a paragraph on the picture limits, built from
// the constants, and then kExitStatus. The sizes and ranges written out here are plain text and
// have to be kept in step by hand.
constexpr char kHelp[] =
    "usage: brazzel-convert --figure|--landscape|--destroyed [--no-dither] [--force]\n"
    "                       INPUT OUTPUT.bmp\n"
    "       brazzel-convert --figure [--no-dither] INPUT OUTPUT.bmp --install DIR --name NAME\n"
    "       brazzel-convert --landscape [--no-dither] INPUT OUTPUT.bmp --install DIR --name NAME\n"
    "                       (--positions \"X1 Y1 ... X5 Y5\" | --positions-file FILE | --pick)\n"
    "                       [--after AFTER.bmp]\n"
    "       brazzel-convert --help | --version\n"
    "\n"
    "Turns a picture (PNG, JPEG, GIF or BMP) into a 16-colour bitmap that brazzel shows.\n"
    "\n"
    "  --figure      a figure to shoot at, 50 x 70 pixels. The whole picture is fitted in\n"
    "                and centred; the rest is black. Black is the see-through colour of a\n"
    "                figure: transparent parts of the picture become black, and black parts\n"
    "                become the nearest other colour, so that they stay visible.\n"
    "  --landscape   a landscape, 630 x 290 pixels. The picture is scaled to cover it and\n"
    "                its middle is cut out.\n"
    "  --destroyed   the same landscape after the atom bomb: burnt, broken and dark under a\n"
    "                red sky. Give it the landscape's picture, or the bitmap that\n"
    "                --landscape made of it.\n"
    "  --no-dither   every pixel takes the nearest of the sixteen colours, with no mixing of\n"
    "                neighbouring pixels: flat areas, for drawings and pixel art. Without it\n"
    "                the colours between are mixed from dots, which suits photos; in a\n"
    "                landscape, only colours of a hue near the picture's mix, so that a\n"
    "                blue sky gets no pink dots.\n"
    "  --force       replace OUTPUT if it exists, and write it even when its name does\n"
    "                not end in .bmp.\n"
    "  --install DIR convert into the game directory DIR and install there at once, as the\n"
    "                installation screen (OPTIONEN, 4) would after you typed OUTPUT, NAME\n"
    "                and for a landscape the picture after the explosion and the ten\n"
    "                numbers. It checks all that the screen checks (twenty installed, the\n"
    "                game's own files, an installed picture, a file in the way) before it\n"
    "                writes anything, never replaces a file and writes nothing when a\n"
    "                check fails. OUTPUT is a name of up to 8 letters or digits.\n"
    "  --name NAME   the name that the round shows, up to 15 letters, digits, blanks and\n"
    "                ! , - . ?\n"
    "  --positions \"X1 Y1 ... X5 Y5\"\n"
    "                the five target positions in the picture, as the screen asks for them:\n"
    "                X a figure's left edge (0 to 580), Y its bottom row (69 to 289).\n"
    "  --positions-file FILE\n"
    "                the same ten numbers from the file that brazzel-positions writes.\n"
    "  --pick        choose them with brazzel-positions, in a window; its window and\n"
    "                headless options (--fullscreen, --headless --script FILE ...) go to it.\n"
    "  --after AFTER.bmp\n"
    "                the picture after the explosion: a file of DIR taken as it is, or the\n"
    "                name for the one made from INPUT (default: OUTPUT with an X, within\n"
    "                8 characters).\n"
    "  --help        show this text.\n"
    "  --version     show the program's version.\n"
    "\n"
    "The game takes DOS file names: up to 8 letters or digits, then .bmp. Put the files in\n"
    "the game's directory and install them in the game through OPTIONEN, 4 (FIGUR,\n"
    "LANDSCHAFT INSTALLIEREN), typing the name without .bmp.\n"
    "\n"
    "Examples:\n"
    "  brazzel-convert --figure foto.jpg tank.bmp\n"
    "      then install TANK through OPTIONEN, 4, 1 (FIGUR).\n"
    "  brazzel-convert --landscape strand.png strand.bmp\n"
    "  brazzel-convert --destroyed strand.png strandx.bmp\n"
    "      then install STRAND (before) and STRANDX (after) through OPTIONEN, 4,\n"
    "      2 (LANDSCHAFT). It asks for five target positions in the picture: X is a\n"
    "      figure's left edge (0 to 580), Y its bottom row (69 to 289).\n"
    "  brazzel-convert --figure --no-dither pixelart.gif robot.bmp\n"
    "  brazzel-convert --figure foto.jpg tank.bmp --install ~/.local/share/brazzel --name PANZER\n"
    "  brazzel-convert --landscape strand.png strand.bmp --install ~/.local/share/brazzel \\\n"
    "      --name STRAND --positions \"330 160 383 246 519 156 196 276 262 287\"\n"
    "\n";

constexpr char kExitStatus[] =
    "Exit status: 0 when the bitmap was written (and installed), 1 on an error.\n";

// The one line of an error; the caller returns 1.
int fail(std::ostream& err, const std::string& message) {
    err << kProgram << ": " << message << "\n";
    return 1;
}

// For mistakes in the command line itself; errors with files go straight to fail(), without the
// pointer to the help.
int usage(std::ostream& err, const std::string& message) {
    return fail(err, message + " (see brazzel-convert --help)");
}

// Reads errno as the last failing call left it, so it has to run before anything else that may set
// errno. Zero gives "unknown error" rather than the system's text for success.
std::string reason() {
    return errno ? std::strerror(errno) : "unknown error";
}

std::string lowerCase(std::string text) {
    for (char& ch : text) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
    return text;
}

// The comparison ignores case, so TANK.BMP passes like tank.bmp.
bool hasBmpExtension(const std::filesystem::path& path) {
    return lowerCase(path.extension().string()) == kBitmapExtension;
}

// A name that the installation screen takes, made of the letters and digits of the given one.
std::string gameNameFor(const std::filesystem::path& path) {
    // Drops what is neither letter nor digit, lowers the rest and stops adding at kFileNameLength.
    // With a limit of 8, "Mein Bild-2024.bmp" becomes "meinbild".
    std::string stem;
    for (char ch : path.stem().string())
        if (std::isalnum(static_cast<unsigned char>(ch)) &&
            stem.size() < static_cast<size_t>(kFileNameLength))
            stem += static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
    // A stem without one letter or digit, such as "---", would leave an empty name, so a fixed one
    // stands in.
    return stem.empty() ? "bild" : stem;
}

}  // namespace

// Reads and converts `input` wholly in memory; `bitmap` is set only on success. fail() returns 1,
// so each `return !fail(...)` prints its one line and returns false, and a caller that gets false
// has no message of its own to add.
bool convertedBitmap(const std::filesystem::path& input, Mode mode, bool dither,
                     std::string& bitmap, std::ostream& err) {
    namespace fs = std::filesystem;
    // The overloads that take an error_code return a status instead of throwing, so a missing file
    // gets the message below and not the general one of an exception.
    std::error_code ec;
    const fs::file_status source = fs::status(input, ec);
    if (!fs::exists(source)) return !fail(err, input.string() + ": no such file");
    // Asked before opening, because on Linux a directory can be opened for reading and fails only
    // at the first read.
    if (fs::is_directory(source)) return !fail(err, input.string() + " is a directory");
    std::ifstream file(input, std::ios::binary);
    if (!file) return !fail(err, input.string() + ": cannot be read: " + reason());
    Source picture(file);
    Picture scaled;
    std::string why;
    const bool decoded = decodeScaled(picture, mode, scaled, why);
    // Comes before the test of `decoded`: a read error in the middle of the file also spoils the
    // decoding, and the user should hear of the read error, not of a broken picture.
    if (picture.failed()) return !fail(err, input.string() + ": cannot be read: " + reason());
    if (!decoded) return !fail(err, input.string() + ": " + why);
    // `scaled` is given away here and must not be used afterwards.
    bitmap = scaledToBitmap(std::move(scaled), mode, dither);
    return true;
}

// Checks the name and the target before the conversion, so that a refusal costs no decoding, and
// writes only once the whole bitmap is there. Returns false after exactly one message on `err`.
bool writeConverted(const std::filesystem::path& input, const std::filesystem::path& output,
                    Mode mode, bool dither, bool force, std::ostream& err) {
    namespace fs = std::filesystem;
    std::error_code ec;
    // The game reads only bitmaps by their .bmp name; another name is most likely a slip.
    if (!hasBmpExtension(output) && !force)
        return !fail(err, output.string() + ": the game reads only .bmp files; name it " +
                              output.stem().string() + ".bmp, or add --force to write it as it is");
    // Does not follow a link: one that points nowhere still counts as existing and needs --force.
    const fs::file_status target = fs::symlink_status(output, ec);
    // Stands before the --force test, since --force may replace a file but not a directory.
    if (fs::is_directory(target)) return !fail(err, output.string() + " is a directory");
    if (fs::exists(target) && !force)
        return !fail(err, output.string() + " exists already; add --force to replace it");
    std::string bitmap;
    if (!convertedBitmap(input, mode, dither, bitmap, err)) return false;

    // A failed write never leaves half a bitmap, nor destroys the file that --force was to
    // replace.
    WriteFailure failure;
    if (!writeFile(output, bitmap, failure))
        return !fail(err, "cannot write " + output.string() + ": " + describe(failure));
    return true;
}

namespace {

// The way without --install: writes the bitmap, then tells on `out` how to install it in the game.
// Returns the exit status of the program.
int convertFile(const std::filesystem::path& input, const std::filesystem::path& output, Mode mode,
                bool dither, bool force, std::ostream& out, std::ostream& err) {
    if (!writeConverted(input, output, mode, dither, force, err)) return 1;

    const char* what = mode == Mode::Figure      ? "a figure of 50 x 70 pixels"
                       : mode == Mode::Landscape ? "a landscape of 630 x 290 pixels"
                                                 : "a destroyed landscape of 630 x 290 pixels";
    const char* as = mode == Mode::Figure      ? "install it as "
                     : mode == Mode::Landscape ? "install it as the picture before the explosion, "
                                               : "install it as the picture after the explosion, ";
    const char* screen =
        mode == Mode::Figure ? ", through OPTIONEN, 4, 1" : ", through OPTIONEN, 4, 2";
    out << "wrote " << output.string() << ", " << what;
    // With --force any name can get this far, and an output name that is too long was not refused
    // before, so the hint to install it as it stands is given only for a name that the game takes.
    if (gameName(output)) {
        out << "; " << as << upperCase(output.stem().string()) << screen << "\n";
    } else {
        // Said once, with the name to give it: the screen would refuse this one.
        const std::string rename = gameNameFor(output);
        // Ends the "wrote" line first, so that the note on `err` starts on its own line when both
        // streams go to one terminal.
        out << "\n";
        err << kProgram << ": note: the game installs only names of up to 8 letters or digits "
            << "with .bmp: rename " << output.filename().string() << " to " << rename
            << ".bmp, then " << as << upperCase(rename) << screen << "\n";
    }
    // The note about the name is no error: the bitmap is written, so the status is 0 either way.
    return 0;
}

}  // namespace

// Works in three steps: the loop collects options and file names, the checks after it refuse
// combinations that do not fit, and only then is a file touched. The checks wait for the end of
// the loop so that options may come in any order. Each path returns 0 or 1, with the error already
// printed.
int run(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
    std::vector<std::string> files;
    int modes = 0;
    Mode mode = Mode::Figure;
    bool dither = true, force = false, optionsEnd = false, install = false, chosen = false;
    InstallRequest request;
    // Counts --positions, --positions-file and --pick together. A landscape to install needs
    // exactly 1 and a figure 0; the same option given twice counts 2 and is refused too.
    int positionSources = 0;
    std::vector<std::string> installOnly;  // options that mean nothing without --install
    // The picker's options, known by name and whether they take a value.
    MachineOptions unused;
    // Only the names and the `value` of these rows are used here; the options themselves go on as
    // text in request.pickerOptions.
    const OptionTable machineRows = machineOptionRows(unused);
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        // Takes the next argument as it is, even one that starts with a dash, and moves `i` past
        // it so that the loop does not see it again. Returns false, with `into` unchanged, when
        // nothing follows.
        auto value = [&](std::string& into) {
            if (i + 1 >= args.size()) return false;
            into = args[++i];
            return true;
        };
        // Looked up early but used only in the last branch but one, so an option of the converter
        // itself wins over a picker option of the same name.
        const OptionRow* machine = findOption(machineRows, a);
        // A lone "-" and an empty argument count as file names, and so does everything after "--":
        // in `--figure -- -foto.png tank.bmp` the input is "-foto.png".
        if (optionsEnd || a.empty() || a[0] != '-' || a == "-") {
            files.push_back(a);
        } else if (a == "--") {
            optionsEnd = true;
        } else if (a == "--help" || a == "-h") {
            // Help acts at once, before the checks after the loop, so it needs no other argument;
            // a bad option in front of it is still reported first. The limits come from the
            // constants, in whole millions.
            out << kHelp << "PNG and JPEG pictures may have up to " << kMaxPixels / 1000000
                << " million pixels (" << kMaxSide << " on a side), GIF and\nBMP pictures up to "
                << kMaxWholePixels / 1000000 << " million.\n\n"
                << kExitStatus;
            return 0;
        } else if (a == "--version") {
            out << kProgram << " " BRAZZEL_VERSION "\n";
            return 0;
        } else if (a == "--figure" || a == "--landscape" || a == "--destroyed") {
            // Only counted here; the last one given sets `mode`, but a count other than 1 is
            // refused below, so that value is never used by mistake.
            ++modes;
            mode = a == "--figure"      ? Mode::Figure
                   : a == "--landscape" ? Mode::Landscape
                                        : Mode::Destroyed;
        } else if (a == "--no-dither") {
            dither = false;
        } else if (a == "--force") {
            force = true;
        } else if (a == "--install") {
            if (!value(request.directory)) return usage(err, a + " needs a directory");
            install = true;
        } else if (a == "--name") {
            if (!value(request.name)) return usage(err, a + " needs a name");
            // Kept apart from request.name, so that `--name ""` counts as given and does not bring
            // the message that --name is missing.
            chosen = true;
            installOnly.push_back(a);
        } else if (a == "--after") {
            if (!value(request.after)) return usage(err, a + " needs a file name");
            installOnly.push_back(a);
        } else if (a == "--positions") {
            if (!value(request.positions)) return usage(err, a + " needs ten numbers");
            ++positionSources;
            installOnly.push_back(a);
        } else if (a == "--positions-file") {
            if (!value(request.positionsFile)) return usage(err, a + " needs a file");
            ++positionSources;
            installOnly.push_back(a);
        } else if (a == "--pick") {
            request.pick = true;
            ++positionSources;
            installOnly.push_back(a);
        } else if (machine) {
            // The picker's own options, handed on to it.
            request.pickerOptions.push_back(a);
            // A row with a non-empty `value` takes an argument. Option and argument become two
            // entries in a row: `--script FILE` adds "--script" and then "FILE", in the order they
            // were typed.
            if (!machine->value.empty()) {
                std::string v;
                if (!value(v)) return usage(err, a + " needs a value");
                request.pickerOptions.push_back(v);
            }
        } else {
            return usage(err, "unknown option " + a);
        }
    }
    if (modes == 0) return usage(err, "say what to make: --figure, --landscape or --destroyed");
    if (modes > 1) return usage(err, "give only one of --figure, --landscape and --destroyed");
    if (files.size() != 2)
        return usage(err, files.size() < 2 ? "name the input picture and the output bitmap"
                                           : "too many file names");
    // Names the first such option on the command line. --pick is in this list as well, so with the
    // next check the picker's options need --install too.
    if (!install && !installOnly.empty())
        return usage(err, installOnly[0] + " goes with --install");
    if (!request.pickerOptions.empty() && !request.pick)
        return usage(err, request.pickerOptions[0] + " goes with --pick");
    if (install) {
        // Refused rather than ignored, so that nobody expects an installed file to be replaced.
        if (force) return usage(err, "--install never replaces a file; leave out --force");
        if (mode == Mode::Destroyed)
            return usage(err,
                         "--install takes --figure or --landscape, which makes the destroyed "
                         "picture too (see --after)");
        if (!chosen) return usage(err, "--install needs --name NAME, the name the round shows");
        // --after counts as one more unwanted thing: a figure with --pick gives 1, with --pick and
        // --after AFTER.bmp 2, and only 0 passes.
        if (mode == Mode::Figure && positionSources + (request.after.empty() ? 0 : 1) > 0)
            return usage(err, "a figure takes no positions and no --after");
        if (mode == Mode::Landscape && positionSources != 1)
            return usage(err, "a landscape needs one of --positions, --positions-file and --pick");
        // The loop has already put the directory, name, positions and --after into the request;
        // these four wait until here because the file names and the mode are settled only after
        // the checks.
        request.mode = mode;
        request.input = files[0];
        request.output = files[1];
        request.dither = dither;
    }
    // Turns exceptions from the conversion or the installation into the one error line and status
    // 1. bad_alloc must stand first: it derives from std::exception, and the handlers are tried in
    // order.
    try {
        // Does not go through convertFile(), so its messages about installing by hand do not
        // appear.
        if (install) return convertAndInstall(request, out, err);
        return convertFile(files[0], files[1], mode, dither, force, out, err);
    } catch (const std::bad_alloc&) {
        return fail(err, files[0] + ": not enough memory to convert it");
    } catch (const std::exception& e) {
        return fail(err, e.what());
    }
}

}  // namespace brazzel::convert
