// brazzel-convert --install: the picture converted and installed into a game directory as the
// installation screen installs it, through the same checks and the same catalogue code as the
// page's upload panel (installconverted.cpp). A refusal leaves the directory as it was.
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <ostream>

#include "convert.h"
#include "files/delivered.h"
#include "installconverted.h"
#include "platform/files.h"
#include "platform/programdir.h"

extern char** environ;

namespace brazzel::convert {

namespace {

namespace fs = std::filesystem;

constexpr char kProgram[] = "brazzel-convert";
constexpr char kPicker[] = "brazzel-positions";
// A positions file is one line of ten numbers; anything much longer is no such file.
constexpr std::streamsize kPositionsFileLimit = 4096;

int fail(std::ostream& err, const std::string& message) {
    err << kProgram << ": " << message << "\n";
    return 1;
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
    // What the picker prints names the positions file in the scratch directory, which is gone
    // when this command ends; this command says itself what it installed and kept. Its
    // messages on the standard error still come through.
    posix_spawn_file_actions_t quiet;
    posix_spawn_file_actions_init(&quiet);
    posix_spawn_file_actions_addopen(&quiet, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    const int error = posix_spawn(&pid, picker.c_str(), &quiet, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&quiet);
    if (error != 0) {
        fail(err, "cannot start " + picker.string() + ": " + std::strerror(error));
        return -1;
    }
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}  // namespace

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
    ConvertedInstall what;
    what.mode = r.mode;
    what.file = r.output;
    what.name = r.name;
    std::string name;
    if (!fieldName(r.name, name))
        return fail(err,
                    "--name wants up to 15 letters, digits, blanks or ! , - . ? as the "
                    "installation screen takes them: not \"" +
                        r.name + "\"");
    if (landscape) what.after = r.after.empty() ? defaultAfter(r.output) : r.after;
    if (landscape && !fieldFileName(what.after))
        return fail(err,
                    "--after wants a name of up to 8 letters or digits with .bmp, without a "
                    "directory: not " +
                        what.after);
    if (landscape && !r.pick) {
        std::string text = r.positions, why;
        if (!r.positionsFile.empty() && !readPositionsFile(r.positionsFile, text, why))
            return fail(err, why);
        if (!parsePositions(text, what.positions))
            return fail(err,
                        std::string(r.positionsFile.empty() ? "--positions" : r.positionsFile) +
                            " wants ten whole numbers from 0 to 999: X and Y of each of the "
                            "five positions, as the installation screen asks for them");
    }
    const fs::path dir = r.directory;
    std::error_code ec;
    if (!fs::is_directory(dir, ec)) return fail(err, "no directory " + r.directory);
    // A destroyed picture named by --after that lies in the directory is taken as it is.
    const bool afterThere = landscape && !findAnyCase(dir, what.after, ec).empty();
    if (afterThere && r.after.empty())
        return fail(err, "cannot install: " + what.after + " exists already in " + r.directory +
                             "; name it with --after to install it as the picture after the "
                             "explosion, or choose another; nothing was written");

    if (!convertedBitmap(r.input, r.mode, r.dither, what.bitmap, err)) return 1;
    if (landscape && !afterThere &&
        !convertedBitmap(r.input, Mode::Destroyed, r.dither, what.afterBitmap, err))
        return 1;

    ChoosePositions choose;
    std::string picked, chosen;  // where the positions that the picker chose are kept, and they
    if (landscape && r.pick)
        choose = [&](PositionChoice& choice) -> std::string {
            // The picker takes the font sheet, and the positions that it starts from, from
            // beside the landscape: those of the game directory, copied to where it lies now.
            const fs::path scratch = choice.before.parent_path();
            const fs::path pos = fs::path(choice.before).replace_extension(".pos");
            std::error_code ec;
            const fs::path font = findAnyCase(dir, kFontSheet.name, ec);
            if (!font.empty()) fs::copy_file(font, scratch / kFontSheet.name, ec);
            fs::copy_file(dir / pos.filename(), pos, ec);
            std::vector<std::string> args = r.pickerOptions;
            args.insert(args.end(), {choice.before.string(), choice.after.string()});
            const int status = runPicker(args, err);
            if (status != 0)
                return status == 2 ? "no positions chosen" : "the position picker failed";
            std::string why;
            if (!readPositionsFile(pos.string(), choice.positionsFile, why)) return why;
            if (!parsePositions(choice.positionsFile, choice.positions))
                return pos.string() + ": not ten positions";
            picked = (dir / pos.filename()).string();
            for (const int v : choice.positions) {
                if (!chosen.empty()) chosen += ' ';
                chosen += std::to_string(v);
            }
            return {};
        };
    const InstallOutcome done = installConverted(dir, what, choose);
    if (!done.refusal.empty()) return fail(err, done.refusal);
    out << "installed " << done.name << " in " << r.directory << ": ";
    for (size_t i = 0; i < done.moves.size(); ++i)
        out << (i ? ", " : "") << done.moves[i].file << " as " << done.moves[i].target;
    if (!picked.empty()) out << "; positions " << chosen << ", kept in " << picked;
    out << "\n";
    return 0;
}

}  // namespace brazzel::convert
