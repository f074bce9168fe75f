#pragma once
// What this build of the program is made with, as the credits name it: the browser's build
// runs in WebAssembly and has no SDL.
#include <string_view>

namespace brazzel {

#ifdef __EMSCRIPTEN__
inline constexpr std::string_view kMadeWith = "C-PLUS-PLUS UND WEBASSEMBLY";
#else
inline constexpr std::string_view kMadeWith = "C-PLUS-PLUS UND SDL2";
#endif

}  // namespace brazzel
