/*
 * Tells whether the game can draw a picture file and, where it cannot, builds a one-line English
 * error that points to brazzel-convert. explainedDrawable stops at the first of three failures:
 * the name, the file's presence, then its contents. For a fault in the contents it joins whatItIs,
 * which words the warning, with the option of the wanted role and, for most files, an output name
 * from convertedName. The error text is set only when the result is false.
 */
#include "explain.h"

#include <cstdio>
#include <string>

#include "bitmap/bitmap.h"
#include "bitmap/warning.h"
#include "convert.h"
#include "files/pictures.h"
#include "platform/files.h"
#include "program/program.h"

namespace brazzel::positions {

namespace fs = std::filesystem;

namespace {

// whatItIs returns this text and explainedDrawable compares with it to choose its wording, so both
// must use this one constant.
constexpr char kNotAPicture[] = "not a picture";

// What a file that the game cannot draw is, said for this tool's English line.
std::string whatItIs(const fs::path& file, Warning warning) {
    switch (warning) {
        case Warning::FileMissing:
            return "an empty file";
        case Warning::NotABitmap: {
            char head[16] = {};
            size_t got = 0;
            // If the file cannot be opened, got stays 0 and pictureKind is given an empty view,
            // not the zeros in head.
            if (std::FILE* in = std::fopen(file.c_str(), "rb")) {
                got = std::fread(head, 1, sizeof head, in);
                std::fclose(in);
            }
            const auto kind = convert::pictureKind(std::string_view(head, got));
            return kind ? "a " + *kind + " picture, not one of the game's 16-colour bitmaps"
                        : kNotAPicture;
        }
        case Warning::NotWindowsBitmap:
            return "a bitmap in a form the game does not read";
        case Warning::TooManyPlanes:
        case Warning::NotFourBit:
            return "a bitmap that does not have the game's 16 colours";
        case Warning::Compressed:
            return "a compressed bitmap, which the game does not read";
        case Warning::TooWide:
        case Warning::TooHigh:
            return "a bitmap larger than the game's " + std::to_string(kLandscapeWidth) + " x " +
                   std::to_string(kLandscapeHeight) + " pixels";
        default:
            return std::string(warningMessage(warning));
    }
}

// A DOS name for the picture that brazzel-convert would make of `file`, beside it.
fs::path convertedName(const fs::path& file) {
    // Keeps the first eight ASCII letters and digits, in lower case: "My Photo-2024.png" becomes
    // "myphoto2.bmp", and a stem with none of them becomes "picture.bmp".
    std::string stem;
    for (char c : file.stem().string()) {
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
        const bool kept = (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
        if (kept && stem.size() < 8) stem += c;
    }
    fs::path out = file.parent_path() / ((stem.empty() ? "picture" : stem) + ".bmp");
    // A file already called land.bmp would be given its own name as output, so picture.bmp is
    // proposed instead.
    return out == file ? file.parent_path() / "picture.bmp" : out;
}

// What a picture is read as, and brazzel-convert's option that makes one.
struct Role {
    const char* what;
    const char* convertOption;
};
constexpr Role kAsLandscape{"a landscape", "--landscape"}, kAsFigure{"a figure", "--figure"};

}  // namespace

bool explainedDrawable(Program& reader, const fs::path& file, bool figure, std::string& error) {
    const Role& role = figure ? kAsFigure : kAsLandscape;
    const std::string name = file.filename().string();
    // Comes before the search, so that a name the game cannot use is not reported as a missing
    // file.
    if (!isDosName(name)) {
        error =
            file.string() + ": the game reads only DOS names: up to 8 letters or digits, and .bmp";
        return false;
    }
    if (reader.files.find(name).empty()) {
        error = file.string() + ": no such file";
        return false;
    }
    if (const auto warning = bitmapProblem(reader, name)) {
        const std::string what = whatItIs(file, *warning);
        // This general advice stands only for contents of no known picture kind; otherwise the
        // complete command, with both file names, replaces it.
        error = file.string() + ": " + what + "; brazzel-convert " + role.convertOption +
                " makes " + role.what + " of a PNG, JPEG, GIF or BMP picture";
        if (what != kNotAPicture)
            error = file.string() + ": " + what + "; make " + role.what +
                    " of it with: brazzel-convert " + role.convertOption + " " + file.string() +
                    " " + convertedName(file).string();
        return false;
    }
    return true;
}

}  // namespace brazzel::positions
