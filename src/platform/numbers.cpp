/*
 * Converts between numbers and the text forms of the game's BASIC, and supplies its rounding and
 * random numbers. Writing searches for the shortest digits that read back as the same single and
 * then places the point by the exponent. Reading takes the longest number at the front and ignores
 * what follows it.
 */
#include "platform/numbers.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace brazzel {

std::string numberToText(float value) {
    char sign = value < 0 ? '-' : ' ';
    double v = std::fabs(static_cast<double>(value));
    if (v == 0) return " 0";
    // The fewest significant digits (at most 7, a single's precision) that give the value back.
    char buffer[40];
    // Each pass allows one digit more and reads the text back as a single: 0.1 stops at one digit,
    // since 1e-01 already gives the same float.
    for (int digits = 1; digits <= 7; ++digits) {
        std::snprintf(buffer, sizeof buffer, "%.*e", digits - 1, v);
        if (static_cast<float>(std::strtod(buffer, nullptr)) == std::fabs(value) || digits == 7)
            break;
    }
    // buffer holds d.ddde±XX; lay it out as plain digits where that stays short.
    std::string text(buffer);
    size_t e = text.find('e');
    int exponent = std::atoi(text.c_str() + e + 1);
    std::string mantissa;
    for (char c : text.substr(0, e))
        if (c != '.') mantissa += c;
    while (mantissa.size() > 1 && mantissa.back() == '0') mantissa.pop_back();
    int n = static_cast<int>(mantissa.size());
    // Built by appending only: GCC 12 warns (wrongly) about the temporaries of operator+.
    std::string out;
    // From here the digits in mantissa are laid out by exponent alone; 1e7 has exponent 7 and
    // becomes "1E+07".
    if (exponent >= 7 || exponent < -8) {
        out.append(mantissa, 0, 1);
        if (n > 1) out.append(".").append(mantissa, 1);
        char exp[16];
        std::snprintf(exp, sizeof exp, "E%c%02d", exponent < 0 ? '-' : '+', std::abs(exponent));
        out.append(exp);
    } else if (exponent < 0) {
        // 0.05 has the digit 5 and exponent -2, so one zero goes between: ".05".
        out.append(".").append(static_cast<size_t>(-exponent - 1), '0').append(mantissa);
    } else if (exponent + 1 >= n) {
        // A whole number is filled up with zeros: 1500 has digits 15 and exponent 3, which adds
        // two.
        out.append(mantissa).append(static_cast<size_t>(exponent + 1 - n), '0');
    } else {
        // The point falls inside the digits: 12.5 has digits 125 and exponent 1, so two of them
        // stand before it.
        out.append(mantissa, 0, static_cast<size_t>(exponent + 1))
            .append(".")
            .append(mantissa, static_cast<size_t>(exponent + 1));
    }
    out.insert(out.begin(), sign);
    return out;
}

std::string decimal(long value) {
    return std::to_string(value);
}

std::string zeroPadded(long value, int width) {
    std::string text = decimal(value);
    if (static_cast<int>(text.size()) < width)
        text.insert(0, static_cast<size_t>(width) - text.size(), '0');
    return text;
}

double textToNumber(std::string_view text) {
    std::string s;
    // Blanks go first, so "1 2" reads as 12.
    for (char c : text)
        if (c != ' ' && c != '\t' && c != '\n') s += c;
    size_t i = 0;
    if (s.size() >= 1 && s[0] == '&') {
        int base = 8;
        i = 1;
        if (i < s.size() && (s[i] == 'H' || s[i] == 'h'))
            base = 16, ++i;
        else if (i < s.size() && (s[i] == 'O' || s[i] == 'o'))
            ++i;
        long v = 0;
        for (; i < s.size(); ++i) {
            int d = std::isxdigit(static_cast<unsigned char>(s[i]))
                        ? (std::isdigit(static_cast<unsigned char>(s[i]))
                               ? s[i] - '0'
                               : (std::toupper(s[i]) - 'A' + 10))
                        : 99;
            if (d >= base) break;
            v = v * base + d;
            if (v > 0xFFFFFFFFL) break;
        }
        // Hexadecimal and octal constants are 16-bit integers when they fit one.
        if (v <= 0xFFFF) return static_cast<double>(static_cast<int16_t>(v));
        return static_cast<double>(static_cast<int32_t>(v));
    }
    // Longest leading decimal number: sign, digits, point, digits, exponent (E or D).
    std::string number;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) number += s[i++];
    bool digits = false;
    while (i < s.size() && std::isdigit(static_cast<unsigned char>(s[i])))
        number += s[i++], digits = true;
    if (i < s.size() && s[i] == '.') {
        number += s[i++];
        while (i < s.size() && std::isdigit(static_cast<unsigned char>(s[i])))
            number += s[i++], digits = true;
    }
    // A lone sign or point is no number.
    if (!digits) return 0;
    if (i < s.size() && (s[i] == 'E' || s[i] == 'e' || s[i] == 'D' || s[i] == 'd')) {
        std::string exponent = "e";
        size_t j = i + 1;
        // The exponent is gathered apart and joined only if it has digits, so "5E" reads as 5. A
        // BASIC "D" has become "e" by then, because strtod does not know it.
        if (j < s.size() && (s[j] == '+' || s[j] == '-')) exponent += s[j++];
        bool expDigits = false;
        while (j < s.size() && std::isdigit(static_cast<unsigned char>(s[j])))
            exponent += s[j++], expDigits = true;
        if (expDigits) number += exponent;
    }
    return std::strtod(number.c_str(), nullptr);
}

long roundHalfEven(double value) {
    // lrint follows the current rounding mode, which is half to even unless changed: 2.5 gives 2,
    // 3.5 gives 4.
    return std::lrint(value);
}

void Random::seed(double value) {
    // Mix the seed's bits into the generator's middle bytes, so that nearby seeds (clock
    // values a tick apart) still start far apart.
    uint64_t bits = 0;
    std::memcpy(&bits, &value, sizeof bits);
    uint32_t folded = static_cast<uint32_t>(bits >> 32) ^ static_cast<uint32_t>(bits);
    // Only the upper 16 of the 24 bits come from the seed. The low byte is kept, so the same seed
    // repeats a sequence only from the same low byte.
    state_ = ((folded ^ (folded >> 16)) << 8 & 0xFFFF00) | (state_ & 0xFF);
}

float Random::next() {
    // Wrapping at 32 bits does no harm, as the mask keeps the low 24. The largest state, 16777215,
    // fits a float exactly, so the result stays below 1.
    state_ = (state_ * 16598013u + 12820163u) & 0xFFFFFF;
    return static_cast<float>(state_) / 16777216.0f;
}

}  // namespace brazzel
