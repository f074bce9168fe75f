#pragma once
// What brazzel-positions says of a picture that the game cannot draw: what the file is, in
// English, and the brazzel-convert command that makes one the game draws of it.
#include <filesystem>
#include <string>

namespace brazzel {
struct Program;
}

namespace brazzel::positions {

// A check for readPictures.
bool explainedDrawable(Program& reader, const std::filesystem::path& file, bool figure,
                       std::string& error);

}  // namespace brazzel::positions
