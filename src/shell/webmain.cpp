// brazzel in a web page: the game on the web backend in the page's game directory, and what
// the page's panel does with that directory (a player's picture converted into it, the whole
// directory out as one archive and back). The machine has the page fill the directory first.
#include <algorithm>
#include <cctype>
#include <exception>
#include <filesystem>
#include <iostream>
#include <new>
#include <string>
#include <system_error>
#include <vector>

#include "convert.h"
#include "platform/ascii.h"
#include "platform/files.h"
#include "platform/filewrite.h"
#include "platform/web/archive.h"
#include "platform/web/web_machine.h"
#include "round/procedures.h"
#include "shell/startup.h"

namespace {

namespace fs = std::filesystem;

const fs::path kDirectory = "/brazzel";
constexpr char kCanvas[] = "#screen";

// What the last call of the panel says, and the bytes it hands out.
std::string answer;

const char* say(std::string text) {
    answer = std::move(text);
    return answer.c_str();
}

}  // namespace

extern "C" {

// The panel's picture, as the browser decoded it: `rgba` holds width x height pixels, the top
// row first. It becomes NAME.bmp (mode 0 figure, 1 landscape, 2 destroyed landscape). Returns
// "" when written, else the reason.
const char* brazzel_web_convert(int mode, int dither, const uint8_t* rgba, int width, int height,
                                const char* name) {
    using brazzel::convert::Mode;
    const std::string stem = name ? name : "";
    if (stem.empty() || stem.size() > 8 || !std::all_of(stem.begin(), stem.end(), [](char c) {
            return std::isalnum(static_cast<unsigned char>(c));
        }))
        return say("the name must be 1 to 8 letters or digits, as the game asks for it");
    if (mode < 0 || mode > 2) return say("no such kind of picture");
    if (width <= 0 || height <= 0 ||
        static_cast<int64_t>(width) * height > brazzel::convert::kMaxPixels)
        return say("the picture is too large");
    std::string file = stem + ".bmp";
    for (char& c : file) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    // Any case: the game would find the one as the other.
    std::error_code ec;
    if (!brazzel::findAnyCase(kDirectory, file, ec).empty())
        return say(brazzel::upperCase(file) + " is there already: choose another name");
    if (ec) return say("cannot read the game directory: " + ec.message());
    try {
        brazzel::convert::Decoded in;
        in.width = width;
        in.height = height;
        in.rgba.assign(rgba, rgba + static_cast<size_t>(width) * height * 4);
        const std::string bitmap =
            brazzel::convert::convertToBitmap(in, static_cast<Mode>(mode), dither != 0);
        brazzel::WriteFailure failure;
        if (!brazzel::writeFile(kDirectory / file, bitmap, failure))
            return say("cannot write " + file + ": " + brazzel::describe(failure));
    } catch (const std::bad_alloc&) {
        return say("not enough memory to convert the picture");
    }
    return say("");
}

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

int main() {
    try {
        const auto machine = brazzel::WebMachine::open(kDirectory, kCanvas);
        if (!machine) return 1;
        const int status = brazzel::runGame(*machine);
        brazzel::announceGameEnd(status);
        return status;
    } catch (const std::exception& e) {
        std::cerr << "brazzel: " << e.what() << "\n";
        brazzel::announceGameEnd(1);
        return 1;
    }
}
