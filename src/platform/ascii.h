#pragma once
// Upper case as the game compares and draws its texts and file names: only "a".."z" change;
// every other byte, code-page-437 letters included, stays.
#include <string>
#include <string_view>

namespace brazzel {

constexpr char upperCase(char c) {
    return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

inline std::string upperCase(std::string_view text) {
    std::string out(text);
    for (char& c : out) c = upperCase(c);
    return out;
}

}  // namespace brazzel
