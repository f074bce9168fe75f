// brazzel in a web page: the game on the web backend in the page's game directory, and what
// the page's panel does with that directory (the whole directory out as one archive and back;
// the conversion of a player's picture into it is the converter's, tools/convert/page.cpp). The
// machine has the page fill the directory first. Started with --record, the program records
// the next round from its own start, which a replay needs, and hands it to the page.
#include <exception>
#include <filesystem>
#include <iostream>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/record/recorder.h"
#include "platform/web/archive.h"
#include "platform/web/web_machine.h"
#include "round/procedures.h"
#include "shell/startup.h"

namespace {

namespace fs = std::filesystem;

const fs::path kDirectory = brazzel::kWebGameDirectory;
constexpr char kCanvas[] = "#screen";

// What the last call of the panel says, and the bytes it hands out.
std::string answer;

const char* say(std::string text) {
    answer = std::move(text);
    return answer.c_str();
}

}  // namespace

extern "C" {

// The name of weapon `n` (0 to 4, F1 to F5) without its padding, for the page's key bar; ""
// past the last.
const char* brazzel_web_weapon(int n) {
    if (n < 0 || n >= brazzel::kWeapons) return say("");
    std::string name = brazzel::kWeaponNames[static_cast<size_t>(n)];
    return say(name.substr(0, name.find_last_not_of(' ') + 1));
}

// The whole game directory as one ZIP archive; its length goes to `length`, 0 on a failure
// (the reason is then the text at the pointer).
const char* brazzel_web_export(int* length) {
    std::vector<brazzel::ArchiveFile> files;
    std::string why;
    *length = 0;
    if (!brazzel::readDirectoryFiles(kDirectory, files, why)) return say(why);
    answer = brazzel::zipArchive(files);
    *length = static_cast<int>(answer.size());
    return answer.data();
}

// An archive that brazzel_web_export made becomes the game directory, whole, or nothing
// changes. Returns "" when done, else the reason.
const char* brazzel_web_import(const char* zip, int length) {
    std::vector<brazzel::ArchiveFile> files;
    std::string why;
    if (length < 0 || !brazzel::readZipArchive({zip, static_cast<size_t>(length)}, files, why) ||
        !brazzel::replaceDirectoryFiles(kDirectory, files, why))
        return say(why);
    return say("");
}

}  // extern "C"

int main(int argc, char** argv) {
    try {
        const auto machine = brazzel::WebMachine::open(kDirectory, kCanvas);
        if (!machine) return 1;
        std::optional<brazzel::Recorder> recorder;
        if (argc > 1 && std::string_view(argv[1]) == "--record") {
            // In memory, with its times on the grid, as the window records its real ones.
            recorder.emplace(*machine, fs::path(), BRAZZEL_VERSION, true);
            recorder->endAfterRound(brazzel::offerRecording);
        }
        const int status = brazzel::runGame(*machine);
        std::string error;  // none: the recording is in memory
        if (recorder) recorder->finish(status, error);
        brazzel::announceGameEnd(status);
        return status;
    } catch (const std::exception& e) {
        std::cerr << "brazzel: " << e.what() << "\n";
        brazzel::announceGameEnd(1);
        return 1;
    }
}
