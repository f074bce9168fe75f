// The page's upload panel: a picture that the browser has decoded becomes a figure, a
// landscape or a destroyed landscape in the page's game directory, through the converter's
// stages from decoded pixels on (the browser does the decoding).
#include <algorithm>
#include <cctype>
#include <cstdint>
#include <filesystem>
#include <new>
#include <string>
#include <system_error>
#include <utility>

#include "convert.h"
#include "platform/ascii.h"
#include "platform/files.h"
#include "platform/filewrite.h"
#include "platform/web/web_machine.h"

namespace {

const std::filesystem::path kDirectory = brazzel::kWebGameDirectory;

// What the last call said.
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

}  // extern "C"
