/*
 * Reads a draw command string from left to right into a list of steps. Reader holds the place in
 * the text; parseDrawString takes a letter from it and then the numbers that the letter calls for.
 * Bad input stops nothing: it leaves an Invalid step for the caller to judge. Each turn of the
 * loop takes at least one character, so the reading ends.
 */
#include "platform/drawstring.h"

#include <algorithm>
#include <cctype>
#include <optional>

namespace brazzel {

namespace {

// Capping after every digit keeps the sum at 10000009 or less, which a 32-bit long holds.
constexpr long kLargestNumber = 1000000;

class Reader {
   public:
    explicit Reader(std::string_view text) : text_(text) {}

    bool atEnd() const { return i_ >= text_.size(); }
    char take() { return text_[i_++]; }

    void skipSeparators() {
        while (!atEnd() && (text_[i_] == ' ' || text_[i_] == '\t' || text_[i_] == ';')) ++i_;
    }

    bool skip(char c) {
        if (atEnd() || text_[i_] != c) return false;
        ++i_;
        return true;
    }

    // An optional sign, then digits; blanks between the digits are passed over.
    std::optional<long> number() {
        skipSeparators();
        bool negative = false;
        if (!atEnd() && (text_[i_] == '-' || text_[i_] == '+')) negative = take() == '-';
        skipSeparators();
        long v = 0;
        bool any = false;
        while (!atEnd() && isDigit(text_[i_])) {
            v = std::min(v * 10 + (take() - '0'), kLargestNumber);
            any = true;
            size_t j = i_;
            while (j < text_.size() && (text_[j] == ' ' || text_[j] == '\t')) ++j;
            // Blanks are passed only when another digit follows: "1 0 U" gives 10 and leaves the
            // blank before U.
            if (j < text_.size() && isDigit(text_[j])) i_ = j;
        }
        if (!any) return std::nullopt;
        return negative ? -v : v;
    }

   private:
    static bool isDigit(char c) { return c >= '0' && c <= '9'; }

    std::string_view text_;
    size_t i_ = 0;
};

}  // namespace

std::vector<DrawStep> parseDrawString(std::string_view commands) {
    using Op = DrawStep::Op;
    std::vector<DrawStep> steps;
    Reader in(commands);
    for (;;) {
        in.skipSeparators();
        if (in.atEnd()) break;
        // toupper is undefined for most negative values, and a byte from 0x80 up may be negative
        // as a char.
        const char letter = static_cast<char>(std::toupper(static_cast<unsigned char>(in.take())));
        switch (letter) {
            case 'B':
                steps.push_back({Op::Blind});
                break;
            case 'C': {
                std::optional<long> colour = in.number();
                steps.push_back(colour ? DrawStep{Op::Colour, *colour} : DrawStep{Op::Invalid});
                break;
            }
            case 'M': {
                std::optional<long> x = in.number();
                in.skipSeparators();
                // The comma may be missing if something else ends x: "M10;20" works, but in "M10
                // 20" the blank joins the digits to 1020, y is missing and the step is Invalid.
                in.skip(',');
                std::optional<long> y = in.number();
                steps.push_back(x && y ? DrawStep{Op::Move, *x, *y} : DrawStep{Op::Invalid});
                break;
            }
            case 'U':
            case 'D':
            case 'L':
            case 'R': {
                const Op op = letter == 'U'   ? Op::Up
                              : letter == 'D' ? Op::Down
                              : letter == 'L' ? Op::Left
                                              : Op::Right;
                steps.push_back({op, in.number().value_or(1)});
                break;
            }
            default:
                // Only the letter itself is taken, so "X5" gives two Invalid steps.
                steps.push_back({Op::Invalid});
                break;
        }
    }
    return steps;
}

}  // namespace brazzel
