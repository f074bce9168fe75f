#pragma once
// Code page 437, the character set of the game's texts and files, and UTF-8, the desktop's.
#include <string>
#include <string_view>

namespace brazzel {

// The characters of a UTF-8 text that code page 437 has, as its bytes; control characters
// and what the code page lacks are dropped.
std::string utf8ToCp437(std::string_view utf8);
// Code-page-437 bytes as UTF-8; control bytes other than tab and line feed become blanks.
std::string cp437ToUtf8(std::string_view cp437);

}  // namespace brazzel
