// The text-font generator of the build: quiet when the font has what the game shows.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "harness.h"
#include "platform/bytes.h"

namespace brazzel {
namespace {

// A PSF1 font of 256 blank 8 x 14 glyphs whose Unicode table gives glyph g the character
// chars[g] (or nothing past the end of chars).
std::string psf1(const std::vector<char16_t>& chars) {
    std::string out{'\x36', '\x04', '\x02', '\x0e'};
    out.append(256 * 14, '\0');
    for (size_t g = 0; g < 256; ++g) {
        if (g < chars.size()) appendLE(out, chars[g], 2);
        out += "\xff\xff";
    }
    return out;
}

struct Outcome {
    int status;
    std::string said;
};

Outcome generate(const test::TempDir& dir, const std::vector<char16_t>& chars) {
    dir.write("font.psf", psf1(chars));
    const std::string command =
        std::string(BRAZZEL_PSF2CPP) + " " + (dir.path() / "font.psf").string() + " " +
        (dir.path() / "font.cpp").string() + " >" + (dir.path() / "said.txt").string() + " 2>&1";
    int status = std::system(command.c_str());
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, dir.read("said.txt")};
}

std::vector<char16_t> asciiAndGerman() {
    std::vector<char16_t> chars;
    for (char16_t c = 0x20; c < 0x7F; ++c) chars.push_back(c);
    for (char16_t c : {u'ä', u'ö', u'ü', u'Ä', u'Ö', u'Ü', u'ß'}) chars.push_back(c);
    return chars;
}

TEST(Psf2cpp, SaysNothingWhenOnlySymbolsTheGameNeverShowsFallBack) {
    test::TempDir dir;
    Outcome run = generate(dir, asciiAndGerman());
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.said, "");
    EXPECT_TRUE(dir.exists("font.cpp"));
}

TEST(Psf2cpp, WarnsAboutEachCharacterOfTheGameThatTheFontLacks) {
    test::TempDir dir;
    std::vector<char16_t> chars = asciiAndGerman();
    chars.erase(chars.begin() + ('a' - 0x20));  // no "a"; "b" takes its glyph
    chars.pop_back();                           // no "ß"
    Outcome run = generate(dir, chars);
    EXPECT_EQ(run.status, 0);
    EXPECT_NE(run.said.find("warning"), std::string::npos) << run.said;
    EXPECT_NE(run.said.find(" 0x61"), std::string::npos) << run.said;
    EXPECT_NE(run.said.find(" 0xE1"), std::string::npos) << run.said;
    EXPECT_EQ(run.said.find(" 0x62"), std::string::npos) << run.said;
}

}  // namespace
}  // namespace brazzel
