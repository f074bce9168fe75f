// Turns the readable sources in assets/ into the data files that lie beside the game:
//
//   mkassets picture SOURCE.txt OUT.bmp [--min WxH]   a pixel map into a 16-colour bitmap
//   mkassets font SOURCE.txt OUT.bmp                  the same, checked as the font sheet
//   mkassets help SOURCE.txt OUT.hlp                  142 text lines into 100-byte records
//
// A pixel map is a text file: a "size W H" line, legend lines "C = N" that give the attribute
// N (0..15) of the character C, then a line "pixels" followed by exactly H rows of W legend
// characters. Before "pixels", blank lines and lines starting with ";" are comments.
//
// An output named as one of the game's delivered sheets must be at least as large as the part
// of it that the game reads.
//
// Every fault in a source stops the build with the file, the line and what is wrong, and no
// output is written, so a broken picture never reaches the game directory.

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "files/delivered.h"
#include "files/helpfile.h"
#include "files/pictures.h"
#include "files/sheets.h"
#include "platform/filewrite.h"
#include "program/bitmapfile.h"

namespace brazzel {
namespace {

// The bitmap loader refuses anything larger.
constexpr int kMaxWidth = kLandscapeWidth;
constexpr int kMaxHeight = kLandscapeHeight;

constexpr int kHelpRecords = HelpFile::kRecords;
constexpr size_t kRecordBytes = HelpFile::kRecordLength;

[[noreturn]] void fail(const std::string& source, int line, const std::string& what) {
    std::ostringstream text;
    text << "mkassets: " << source;
    if (line > 0) text << ":" << line;
    text << ": " << what << "\n";
    std::fputs(text.str().c_str(), stderr);
    std::exit(1);
}

[[noreturn]] void usage() {
    std::fputs(
        "usage: mkassets picture SOURCE OUTPUT [--min WxH]\n"
        "       mkassets font SOURCE OUTPUT\n"
        "       mkassets help SOURCE OUTPUT\n",
        stderr);
    std::exit(2);
}

std::vector<std::string> readLines(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    if (!file) fail(path, 0, "cannot be opened");
    std::string all((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    std::vector<std::string> lines;
    size_t start = 0;
    while (start < all.size()) {
        size_t end = all.find('\n', start);
        if (end == std::string::npos) end = all.size();
        std::string line = all.substr(start, end - start);
        // Tolerate a checkout with Windows line ends.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        lines.push_back(line);
        start = end + 1;
    }
    return lines;
}

struct PixelMap {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> pixels;  // row 0 at the top
};

int parseNumber(const std::string& text, const std::string& path, int line, const char* what) {
    char* end = nullptr;
    const long value = std::strtol(text.c_str(), &end, 10);
    if (text.empty() || *end != '\0')
        fail(path, line, std::string("bad ") + what + " '" + text + "'");
    return static_cast<int>(value);
}

PixelMap readPixelMap(const std::string& path) {
    const std::vector<std::string> lines = readLines(path);
    PixelMap map;
    std::map<char, uint8_t> legend;
    size_t i = 0;
    bool sized = false;
    for (; i < lines.size(); ++i) {
        const std::string& line = lines[i];
        const int lineNo = static_cast<int>(i) + 1;
        if (line.empty() || line[0] == ';') continue;
        if (line == "pixels") break;
        std::istringstream words(line);
        std::string first, second, third, rest;
        words >> first >> second >> third;
        if (words >> rest) fail(path, lineNo, "too many words in '" + line + "'");
        if (first == "size") {
            map.width = parseNumber(second, path, lineNo, "width");
            map.height = parseNumber(third, path, lineNo, "height");
            if (map.width < 1 || map.height < 1)
                fail(path, lineNo, "the size must be at least 1 x 1");
            if (map.width > kMaxWidth || map.height > kMaxHeight)
                fail(path, lineNo,
                     "pictures larger than " + std::to_string(kMaxWidth) + " x " +
                         std::to_string(kMaxHeight) + " cannot be loaded");
            sized = true;
        } else if (first.size() == 1 && second == "=") {
            const int value = parseNumber(third, path, lineNo, "attribute");
            if (value < 0 || value > 15) fail(path, lineNo, "attributes run from 0 to 15");
            if (legend.count(first[0])) fail(path, lineNo, "'" + first + "' is defined twice");
            legend[first[0]] = static_cast<uint8_t>(value);
        } else {
            fail(path, lineNo, "expected 'size W H', 'C = N' or 'pixels', found '" + line + "'");
        }
    }
    if (i == lines.size()) fail(path, 0, "no 'pixels' line");
    if (!sized) fail(path, static_cast<int>(i) + 1, "no 'size W H' line before the pixels");

    const size_t firstRow = i + 1;
    size_t last = lines.size();
    while (last > firstRow && lines[last - 1].empty()) --last;  // trailing blank lines
    const size_t rows = last - firstRow;
    if (rows != static_cast<size_t>(map.height)) {
        fail(path, 0,
             "has " + std::to_string(rows) + " pixel rows, the size says " +
                 std::to_string(map.height));
    }
    map.pixels.reserve(static_cast<size_t>(map.width) * map.height);
    for (size_t r = 0; r < rows; ++r) {
        const std::string& row = lines[firstRow + r];
        const int lineNo = static_cast<int>(firstRow + r) + 1;
        if (row.size() != static_cast<size_t>(map.width)) {
            fail(path, lineNo,
                 "row " + std::to_string(r) + " has " + std::to_string(row.size()) +
                     " characters, the size says " + std::to_string(map.width));
        }
        for (size_t c = 0; c < row.size(); ++c) {
            const auto found = legend.find(row[c]);
            if (found == legend.end()) {
                fail(path, lineNo,
                     "column " + std::to_string(c) + ": '" + std::string(1, row[c]) +
                         "' is not in the legend");
            }
            map.pixels.push_back(found->second);
        }
    }
    return map;
}

// The renderer gives meaning to 0, 7 and 15 only and leaves holes for every other value, so
// a glyph with another colour would show the old screen through the letter.
void checkFontSheet(const PixelMap& map, const std::string& path) {
    const SheetArea need = kFontSheetExtent;
    if (map.width < need.width || map.height < need.height) {
        fail(path, 0,
             "a font sheet needs at least " + std::to_string(need.width) + " x " +
                 std::to_string(need.height) + " pixels");
    }
    for (int g = 0; g < kGlyphs; ++g) {
        const SheetArea cell = glyphArea(g);
        bool hasBody = false;
        for (int y = cell.y; y < cell.y + cell.height; ++y) {
            for (int x = cell.x; x < cell.x + cell.width; ++x) {
                const int v = map.pixels[static_cast<size_t>(y) * map.width + x];
                if (v != kGlyphBackground && v != kGlyphShade && v != kGlyphBody) {
                    fail(path, 0,
                         std::string("glyph ") + std::to_string(g) + " '" + kGlyphOrder[g] +
                             "' has attribute " + std::to_string(v) + " at column " +
                             std::to_string(x) + ", row " + std::to_string(y) +
                             "; glyphs may use only " + std::to_string(kGlyphBackground) + ", " +
                             std::to_string(kGlyphShade) + " and " + std::to_string(kGlyphBody));
                }
                hasBody = hasBody || v == kGlyphBody;
            }
        }
        if (!hasBody) {
            fail(path, 0,
                 std::string("glyph ") + std::to_string(g) + " '" + kGlyphOrder[g] +
                     "' has no body pixel (" + std::to_string(kGlyphBody) + ")");
        }
    }
}

std::string packHelp(const std::string& path) {
    const std::vector<std::string> lines = readLines(path);
    if (lines.size() != static_cast<size_t>(kHelpRecords)) {
        fail(path, 0,
             "has " + std::to_string(lines.size()) + " lines, the help file needs exactly " +
                 std::to_string(kHelpRecords));
    }
    std::string out;
    out.reserve(kHelpRecords * kRecordBytes);
    for (size_t i = 0; i < lines.size(); ++i) {
        const std::string& line = lines[i];
        const int lineNo = static_cast<int>(i) + 1;
        if (line.size() > kRecordBytes) {
            fail(path, lineNo,
                 "has " + std::to_string(line.size()) + " characters, a record holds " +
                     std::to_string(kRecordBytes));
        }
        for (size_t c = 0; c < line.size(); ++c) {
            const auto byte = static_cast<unsigned char>(line[c]);
            if (byte < 0x20 || byte > 0x7E) {
                fail(path, lineNo,
                     "column " + std::to_string(c + 1) + " holds byte " + std::to_string(byte) +
                         "; only printable ASCII is allowed (write AE, OE, UE, SS for umlauts)");
            }
        }
        out += line;
        out.append(kRecordBytes - line.size(), ' ');
    }
    return out;
}

void parseMinSize(const std::string& text, int& width, int& height) {
    const size_t x = text.find('x');
    if (x == std::string::npos) fail("--min", 0, "expects WxH, got '" + text + "'");
    width = parseNumber(text.substr(0, x), "--min", 0, "width");
    height = parseNumber(text.substr(x + 1), "--min", 0, "height");
}

// Whole or not at all, so that an interrupted build leaves no half file behind.
void writeOutput(const std::string& path, const std::string& bytes) {
    WriteFailure failure;
    if (!writeFile(path, bytes, failure)) fail(path, 0, "cannot be written: " + describe(failure));
}

int run(int argc, char** argv) {
    if (argc != 4 && argc != 6) usage();
    const std::string mode = argv[1];
    const std::string source = argv[2];
    const std::string output = argv[3];

    if (mode == "help") {
        if (argc != 4) usage();
        writeOutput(output, packHelp(source));
        return 0;
    }
    if (mode != "picture" && mode != "font") usage();

    // A delivered sheet must hold every picture that the system check reads from it.
    int minWidth = 1, minHeight = 1;
    if (const DeliveredFile* sheet =
            deliveredFile(std::filesystem::path(output).filename().string());
        sheet && sheet->sheet) {
        minWidth = sheet->extent.width;
        minHeight = sheet->extent.height;
    }
    if (argc == 6) {
        if (std::string(argv[4]) != "--min" || mode != "picture") usage();
        parseMinSize(argv[5], minWidth, minHeight);
    }
    const PixelMap map = readPixelMap(source);
    if (map.width < minWidth || map.height < minHeight) {
        fail(source, 0,
             "is " + std::to_string(map.width) + " x " + std::to_string(map.height) +
                 ", the game reads at least " + std::to_string(minWidth) + " x " +
                 std::to_string(minHeight));
    }
    if (mode == "font") checkFontSheet(map, source);
    writeOutput(output, bmp16(map.width, map.height, map.pixels));
    return 0;
}

}  // namespace
}  // namespace brazzel

int main(int argc, char** argv) {
    return brazzel::run(argc, argv);
}
