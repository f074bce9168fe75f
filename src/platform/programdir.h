#pragma once
// Where the running program lies: the programs find what was installed with them (the
// window backend, the font sheet, each other) relative to it, never by a search.
#include <filesystem>

namespace brazzel {

// The directory of the running program; empty where the system does not say.
std::filesystem::path programDirectory();

}  // namespace brazzel
