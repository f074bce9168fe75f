#pragma once
// The number <-> text rules the game's files and screens are built on.
#include <cstdint>
#include <string>
#include <string_view>

namespace brazzel {

// Shortest decimal form of a single-precision value: a leading blank when >= 0, "-" when
// negative, no point for a whole number, no digit before the point below 1 (" .5").
std::string numberToText(float value);
// The decimal digits of an integer, without blank ("7", "-3").
std::string decimal(long value);
// Decimal digits with "0" put in front until the text has `width` characters.
std::string zeroPadded(long value, int width);
// Blanks, tabs and line feeds are ignored wherever they stand; the longest leading number
// is read ("&H" for hexadecimal, "&O" or "&" for octal); 0 when there is none.
double textToNumber(std::string_view text);
// Nearest integer, an exact half going to the even one.
long roundHalfEven(double value);

// The random generator of the original's BASIC runtime: a 24-bit linear congruence.
class Random {
   public:
    void seed(double value);
    void seedState(uint32_t state) { state_ = state & 0xFFFFFF; }
    float next();  // uniform in [0, 1)
    int below(int n) { return static_cast<int>(next() * static_cast<float>(n)); }  // 0..n-1

   private:
    uint32_t state_ = 0x50000;
};

}  // namespace brazzel
