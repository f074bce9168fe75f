// psf2cpp: turns an 8 x 14 Linux console font (PSF1 or PSF2, with its Unicode table) into the
// C++ source of kTextFont, the 256 code-page-437 text cells of the game.
//
//   psf2cpp FONT.psf OUT.cpp [NAME]   write the table; NAME is recorded in the header comment
//   psf2cpp --show FONT.psf [CODE...] print the chosen glyphs (all 256 by default) as ASCII art
//
// Each code point is looked up through the font's Unicode table. The console fonts lack a few
// of the PC symbols, so such code points fall back to a look-alike (possibly mirrored) or to a
// blank cell, and the run says how many did.
#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <iterator>
#include <map>
#include <optional>
#include <set>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/bytes.h"
#include "platform/filewrite.h"

namespace brazzel {
namespace {

constexpr int kWidth = 8;
constexpr int kHeight = 14;
using Glyph = std::array<uint8_t, kHeight>;

// The IBM PC character set. 0x00 stands for the blank NUL cell and is never looked up.
constexpr std::array<char32_t, 256> kCp437 = {
    0x0000, 0x263A, 0x263B, 0x2665, 0x2666, 0x2663, 0x2660, 0x2022,  // 0x00
    0x25D8, 0x25CB, 0x25D9, 0x2642, 0x2640, 0x266A, 0x266B, 0x263C,  //
    0x25BA, 0x25C4, 0x2195, 0x203C, 0x00B6, 0x00A7, 0x25AC, 0x21A8,  // 0x10
    0x2191, 0x2193, 0x2192, 0x2190, 0x221F, 0x2194, 0x25B2, 0x25BC,  //
    0x0020, 0x0021, 0x0022, 0x0023, 0x0024, 0x0025, 0x0026, 0x0027,  // 0x20
    0x0028, 0x0029, 0x002A, 0x002B, 0x002C, 0x002D, 0x002E, 0x002F,  //
    0x0030, 0x0031, 0x0032, 0x0033, 0x0034, 0x0035, 0x0036, 0x0037,  // 0x30
    0x0038, 0x0039, 0x003A, 0x003B, 0x003C, 0x003D, 0x003E, 0x003F,  //
    0x0040, 0x0041, 0x0042, 0x0043, 0x0044, 0x0045, 0x0046, 0x0047,  // 0x40
    0x0048, 0x0049, 0x004A, 0x004B, 0x004C, 0x004D, 0x004E, 0x004F,  //
    0x0050, 0x0051, 0x0052, 0x0053, 0x0054, 0x0055, 0x0056, 0x0057,  // 0x50
    0x0058, 0x0059, 0x005A, 0x005B, 0x005C, 0x005D, 0x005E, 0x005F,  //
    0x0060, 0x0061, 0x0062, 0x0063, 0x0064, 0x0065, 0x0066, 0x0067,  // 0x60
    0x0068, 0x0069, 0x006A, 0x006B, 0x006C, 0x006D, 0x006E, 0x006F,  //
    0x0070, 0x0071, 0x0072, 0x0073, 0x0074, 0x0075, 0x0076, 0x0077,  // 0x70
    0x0078, 0x0079, 0x007A, 0x007B, 0x007C, 0x007D, 0x007E, 0x2302,  //
    0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7,  // 0x80
    0x00EA, 0x00EB, 0x00E8, 0x00EF, 0x00EE, 0x00EC, 0x00C4, 0x00C5,  //
    0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9,  // 0x90
    0x00FF, 0x00D6, 0x00DC, 0x00A2, 0x00A3, 0x00A5, 0x20A7, 0x0192,  //
    0x00E1, 0x00ED, 0x00F3, 0x00FA, 0x00F1, 0x00D1, 0x00AA, 0x00BA,  // 0xA0
    0x00BF, 0x2310, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB,  //
    0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x2561, 0x2562, 0x2556,  // 0xB0
    0x2555, 0x2563, 0x2551, 0x2557, 0x255D, 0x255C, 0x255B, 0x2510,  //
    0x2514, 0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x255E, 0x255F,  // 0xC0
    0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550, 0x256C, 0x2567,  //
    0x2568, 0x2564, 0x2565, 0x2559, 0x2558, 0x2552, 0x2553, 0x256B,  // 0xD0
    0x256A, 0x2518, 0x250C, 0x2588, 0x2584, 0x258C, 0x2590, 0x2580,  //
    0x03B1, 0x00DF, 0x0393, 0x03C0, 0x03A3, 0x03C3, 0x00B5, 0x03C4,  // 0xE0
    0x03A6, 0x0398, 0x03A9, 0x03B4, 0x221E, 0x03C6, 0x03B5, 0x2229,  //
    0x2261, 0x00B1, 0x2265, 0x2264, 0x2320, 0x2321, 0x00F7, 0x2248,  // 0xF0
    0x00B0, 0x2219, 0x00B7, 0x221A, 0x207F, 0x00B2, 0x25A0, 0x00A0,  //
};

// A stand-in glyph for a character the font lacks, tried in order.
struct Substitute {
    char32_t unicode;
    bool mirrored = false;  // the stand-in is the left-right mirror image of the wanted glyph
};

const std::map<char32_t, std::vector<Substitute>>& substitutes() {
    static const std::map<char32_t, std::vector<Substitute>> table = {
        {0x25D8, {{0x2588}}},            // inverse bullet: a full cell
        {0x25D9, {{0x2588}}},            // inverse white circle: a full cell
        {0x25CB, {{0x25E6}, {'o'}}},     // white circle
        {0x25BA, {{0x25B6}, {0x25B8}}},  // right-pointing pointer
        {0x25C4, {{0x25C0}, {0x25C2}}},  // left-pointing pointer
        {0x25AC, {{0x25A0}}},            // black rectangle: black square
        {0x20A7, {{'P'}}},               // peseta sign
        {0x2310, {{0x00AC, true}}},      // reversed not sign
        {0x2593, {{0x2592}}},            // dark shade: medium shade
        {0x2590, {{0x258C, true}}},      // right half block
        {0x258C, {{0x2590, true}}},      // left half block
        {0x03B1, {{'a'}}},               // alpha
        {0x03C3, {{'o'}}},               // sigma
        {0x03C4, {{'t'}}},               // tau
        {0x03A6, {{0x00D8}}},            // Phi
        {0x0398, {{'O'}}},               // Theta
        {0x03B4, {{0x00F0}}},            // delta: eth
        {0x03C6, {{0x00F8}}},            // phi: o with stroke
        {0x03B5, {{0x2208}}},            // epsilon: element of
        {0x2229, {{'n'}}},               // intersection
        {0x2261, {{'='}}},               // identical to
        {0x2219, {{0x00B7}}},            // bullet operator: middle dot
        {0x00B7, {{0x2219}}},            // middle dot
        {0x00A0, {{' '}}},               // no-break space
        // Double and mixed box-drawing lines: the single line of the same shape.
        // clang-format off
        {0x2550, {{0x2500}}}, {0x2551, {{0x2502}}}, {0x2552, {{0x250C}}}, {0x2553, {{0x250C}}},
        {0x2554, {{0x250C}}}, {0x2555, {{0x2510}}}, {0x2556, {{0x2510}}}, {0x2557, {{0x2510}}},
        {0x2558, {{0x2514}}}, {0x2559, {{0x2514}}}, {0x255A, {{0x2514}}}, {0x255B, {{0x2518}}},
        {0x255C, {{0x2518}}}, {0x255D, {{0x2518}}}, {0x255E, {{0x251C}}}, {0x255F, {{0x251C}}},
        {0x2560, {{0x251C}}}, {0x2561, {{0x2524}}}, {0x2562, {{0x2524}}}, {0x2563, {{0x2524}}},
        {0x2564, {{0x252C}}}, {0x2565, {{0x252C}}}, {0x2566, {{0x252C}}}, {0x2567, {{0x2534}}},
        {0x2568, {{0x2534}}}, {0x2569, {{0x2534}}}, {0x256A, {{0x253C}}}, {0x256B, {{0x253C}}},
        {0x256C, {{0x253C}}},
        // clang-format on
    };
    return table;
}

[[noreturn]] void fail(const std::string& message) {
    throw std::runtime_error(message);
}

struct Font {
    std::vector<Glyph> glyphs;
    std::map<char32_t, size_t> glyphOf;  // first glyph whose table entry lists the character
};

void checkSize(const std::string& name, uint32_t width, uint32_t height) {
    if (width != kWidth || height != kHeight) {
        fail(name + ": glyphs are " + std::to_string(width) + " x " + std::to_string(height) +
             ", the text cells need " + std::to_string(kWidth) + " x " + std::to_string(kHeight) +
             " (set BRAZZEL_TEXT_FONT to an 8 x 14 console font)");
    }
}

void readGlyphs(Font& font, const std::vector<uint8_t>& data, size_t offset, size_t count,
                size_t bytesPerGlyph, const std::string& name) {
    if (offset + count * bytesPerGlyph > data.size()) fail(name + ": glyph data is cut short");
    font.glyphs.resize(count);
    for (size_t g = 0; g < count; ++g) {
        std::copy_n(data.begin() + offset + g * bytesPerGlyph, kHeight, font.glyphs[g].begin());
    }
}

void addMapping(Font& font, char32_t unicode, size_t glyph) {
    font.glyphOf.emplace(unicode, glyph);
}

// PSF1: 16-bit little-endian entries per glyph; 0xFFFE starts the combining sequences, which
// do not name a single character and are skipped; 0xFFFF ends the glyph's entry.
Font readPsf1(const std::vector<uint8_t>& data, const std::string& name) {
    constexpr uint8_t kMode512 = 0x01, kModeHasTab = 0x02, kModeSeq = 0x04;
    if (data.size() < 4) fail(name + ": header is cut short");
    uint8_t mode = data[2];
    uint8_t charSize = data[3];
    checkSize(name, kWidth, charSize);
    if (!(mode & (kModeHasTab | kModeSeq))) fail(name + ": the font has no Unicode table");
    Font font;
    size_t count = mode & kMode512 ? 512 : 256;
    readGlyphs(font, data, 4, count, charSize, name);
    size_t at = 4 + count * charSize;
    for (size_t g = 0; g < count; ++g) {
        bool inSequences = false;
        for (;;) {
            if (at + 2 > data.size()) fail(name + ": Unicode table is cut short");
            char32_t value = readLE(data, at, 2);
            at += 2;
            if (value == 0xFFFF) break;
            if (value == 0xFFFE)
                inSequences = true;
            else if (!inSequences)
                addMapping(font, value, g);
        }
    }
    return font;
}

// PSF2: UTF-8 characters per glyph; 0xFE starts the sequences, 0xFF ends the entry.
Font readPsf2(const std::vector<uint8_t>& data, const std::string& name) {
    constexpr uint32_t kHasUnicodeTable = 0x01;
    if (data.size() < 32) fail(name + ": header is cut short");
    uint32_t headerSize = readLE(data, 8, 4), flags = readLE(data, 12, 4),
             count = readLE(data, 16, 4);
    uint32_t charSize = readLE(data, 20, 4), height = readLE(data, 24, 4),
             width = readLE(data, 28, 4);
    checkSize(name, width, height);
    if (charSize != height * ((width + 7) / 8)) fail(name + ": odd glyph size");
    if (!(flags & kHasUnicodeTable)) fail(name + ": the font has no Unicode table");
    Font font;
    readGlyphs(font, data, headerSize, count, charSize, name);
    size_t at = headerSize + size_t(count) * charSize;
    for (size_t g = 0; g < count; ++g) {
        bool inSequences = false;
        for (;;) {
            if (at >= data.size()) fail(name + ": Unicode table is cut short");
            uint8_t lead = data[at];
            if (lead == 0xFF) {
                ++at;
                break;
            }
            if (lead == 0xFE) {
                inSequences = true;
                ++at;
                continue;
            }
            int extra = lead < 0x80    ? 0
                        : lead >= 0xF0 ? 3
                        : lead >= 0xE0 ? 2
                        : lead >= 0xC0 ? 1
                                       : -1;
            if (extra < 0 || at + 1 + extra > data.size())
                fail(name + ": bad UTF-8 in Unicode table");
            char32_t value = extra == 0 ? lead : lead & (0x3F >> extra);
            for (int i = 1; i <= extra; ++i) value = value << 6 | (data[at + i] & 0x3F);
            at += 1 + extra;
            if (!inSequences) addMapping(font, value, g);
        }
    }
    return font;
}

Font readFont(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) fail(path + ": cannot open");
    std::vector<uint8_t> data{std::istreambuf_iterator<char>(in), {}};
    if (data.size() >= 2 && data[0] == 0x1F && data[1] == 0x8B) {
        fail(path + ": gzip-compressed; decompress it first (gzip -dc)");
    }
    if (data.size() >= 2 && data[0] == 0x36 && data[1] == 0x04) return readPsf1(data, path);
    if (data.size() >= 4 && readLE(data, 0, 4) == 0x864AB572) return readPsf2(data, path);
    fail(path + ": not a PSF font");
}

Glyph mirror(Glyph glyph) {
    for (auto& row : glyph) {
        uint8_t out = 0;
        for (int bit = 0; bit < kWidth; ++bit) out |= ((row >> bit) & 1) << (kWidth - 1 - bit);
        row = out;
    }
    return glyph;
}

enum class Source { Font, Substitute, Blank };

struct Cell {
    Glyph glyph{};
    Source source = Source::Blank;
};

// Guards the hand-typed table: the PC set is 256 different characters, ASCII in its place.
void checkCodePage() {
    std::set<char32_t> seen(kCp437.begin(), kCp437.end());
    if (seen.size() != kCp437.size()) fail("internal: code page 437 table repeats a character");
    for (char32_t c = 0x20; c < 0x7F; ++c) {
        if (kCp437[c] != c) fail("internal: code page 437 table is out of step at ASCII");
    }
}

std::array<Cell, 256> mapCodePage(const Font& font) {
    checkCodePage();
    std::array<Cell, 256> cells{};
    auto find = [&font](char32_t unicode) -> std::optional<Glyph> {
        auto it = font.glyphOf.find(unicode);
        if (it == font.glyphOf.end()) return std::nullopt;
        return font.glyphs[it->second];
    };
    for (int code = 1; code < 256; ++code) {
        Cell& cell = cells[code];
        if (auto glyph = find(kCp437[code])) {
            cell = {*glyph, Source::Font};
            continue;
        }
        auto alternatives = substitutes().find(kCp437[code]);
        if (alternatives == substitutes().end()) continue;
        for (const Substitute& s : alternatives->second) {
            if (auto glyph = find(s.unicode)) {
                cell = {s.mirrored ? mirror(*glyph) : *glyph, Source::Substitute};
                break;
            }
        }
    }
    return cells;
}

std::string hex(unsigned value, int digits) {
    char text[16];
    std::snprintf(text, sizeof text, "0x%0*X", digits, value);
    return text;
}

std::string generate(const std::array<Cell, 256>& cells, const std::string& name) {
    std::ostringstream out;
    out << "// Generated by psf2cpp from " << name << "; do not edit.\n"
        << "#include \"platform/raster.h\"\n\n"
        << "namespace brazzel {\n\n"
        << "const std::array<std::array<uint8_t, kCellHeight>, 256> kTextFont = {{\n";
    for (int code = 0; code < 256; ++code) {
        out << "    // " << hex(code, 2) << " U+" << hex(kCp437[code], 4).substr(2);
        if (cells[code].source == Source::Substitute) out << " (look-alike)";
        if (cells[code].source == Source::Blank && code != 0) out << " (blank)";
        out << "\n    {{";
        for (int row = 0; row < kHeight; ++row) {
            out << (row ? ", " : "") << hex(cells[code].glyph[row], 2);
        }
        out << "}},\n";
    }
    out << "}};\n\n}  // namespace brazzel\n";
    return out.str();
}

// The characters that the game's own texts use in text mode: ASCII and the German letters.
bool needed(int code) {
    static const std::set<int> german{0x81, 0x84, 0x8E, 0x94, 0x99, 0x9A, 0xE1};
    return (code >= 0x20 && code < 0x7F) || german.count(code) != 0;
}

// Silent when every character the game needs comes from the font itself: a console font
// always lacks some of the PC's symbols, and look-alikes or blanks for those are expected.
void report(const std::array<Cell, 256>& cells) {
    std::string similar, blank, missing;
    int nSimilar = 0, nBlank = 0;
    for (int code = 1; code < 256; ++code) {
        if (cells[code].source == Source::Font) continue;
        if (needed(code)) missing += ' ' + hex(code, 2);
        if (cells[code].source == Source::Substitute) {
            similar += ' ' + hex(code, 2);
            ++nSimilar;
        } else {
            blank += ' ' + hex(code, 2);
            ++nBlank;
        }
    }
    if (missing.empty()) return;
    std::fprintf(stderr, "psf2cpp: warning: the font lacks characters that the game shows:%s\n",
                 missing.c_str());
    std::fprintf(stderr,
                 "psf2cpp: %d of 256 code points fell back (%d to a look-alike, %d blank)\n",
                 nSimilar + nBlank, nSimilar, nBlank);
    if (nSimilar) std::fprintf(stderr, "psf2cpp:   look-alike:%s\n", similar.c_str());
    if (nBlank) std::fprintf(stderr, "psf2cpp:   blank:%s\n", blank.c_str());
}

void show(const std::array<Cell, 256>& cells, const std::vector<int>& codes) {
    for (int code : codes) {
        std::printf("%s U+%04X%s\n", hex(code, 2).c_str(), unsigned(kCp437[code]),
                    cells[code].source == Source::Substitute ? " (look-alike)"
                    : cells[code].source == Source::Blank    ? " (blank)"
                                                             : "");
        for (uint8_t row : cells[code].glyph) {
            std::string line;
            for (int bit = kWidth - 1; bit >= 0; --bit) line += (row >> bit) & 1 ? '#' : '.';
            std::printf("  %s\n", line.c_str());
        }
    }
}

int run(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    if (args.size() >= 2 && args[0] == "--show") {
        std::vector<int> codes;
        for (size_t i = 2; i < args.size(); ++i)
            codes.push_back(std::stoi(args[i], nullptr, 0) & 255);
        if (codes.empty()) {
            for (int code = 0; code < 256; ++code) codes.push_back(code);
        }
        show(mapCodePage(readFont(args[1])), codes);
        return 0;
    }
    if (args.size() != 2 && args.size() != 3) {
        std::fprintf(stderr,
                     "usage: psf2cpp FONT.psf OUT.cpp [NAME]\n"
                     "       psf2cpp --show FONT.psf [CODE...]\n");
        return 2;
    }
    auto cells = mapCodePage(readFont(args[0]));
    std::string name =
        args.size() == 3 ? args[2] : std::filesystem::path(args[0]).filename().string();
    std::string text = generate(cells, name);
    WriteFailure failure;
    if (!writeFile(args[1], text, failure)) fail(args[1] + ": cannot write: " + describe(failure));
    report(cells);
    return 0;
}

}  // namespace
}  // namespace brazzel

int main(int argc, char** argv) {
    try {
        return brazzel::run(argc, argv);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "psf2cpp: %s\n", e.what());
        return 1;
    }
}
