#pragma once
// brazzel-positions --preview: the picker's picture written as a file, on this machine only.
#include <filesystem>

namespace brazzel {
class Machine;
}

namespace brazzel::positions {

// The visible page as the window shows it at 4:3, 640 x 480, as a PNG file.
void writeWindowPng(Machine& machine, const std::filesystem::path& file);

}  // namespace brazzel::positions
