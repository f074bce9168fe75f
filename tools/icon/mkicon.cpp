// mkicon: draws the desktop icon from the delivered crosshair sheet, in the game's colours.
//
//   mkicon SHEET OUTDIR [N...]        writes OUTDIR/NxN/apps/brazzel.png for each N (16 to
//                                     1024), by default for N = 32, 64, 128 (the desktop's)
//   mkicon --window SHEET SOURCE.cpp  writes the window's icon as the C++ source of
//                                     kWindowIcon (platform/sdl/sdl_icon.h)
//
// The icon is a target of red and white rings under the hunting rifle's crosshair, which is
// enlarged by a whole factor pixel for pixel; black, which the game draws transparent, is
// transparent here too.
#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb_image_write.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "files/delivered.h"
#include "files/sheets.h"
#include "platform/bytes.h"
#include "platform/filewrite.h"
#include "platform/sdl/sdl_icon.h"
#include "program/palette.h"

namespace {

namespace fs = std::filesystem;
using brazzel::kAttributeRgb;
using brazzel::readLE;

// The fourth crosshair on the sheet, the hunting rifle's.
constexpr brazzel::SheetArea kCrosshair = brazzel::crosshairArea(3);
constexpr int kCrosshairX = kCrosshair.x, kCrosshairW = kCrosshair.width,
              kCrosshairH = kCrosshair.height;
constexpr int kDesktopSizes[] = {32, 64, 128};
constexpr int kMinSize = 16, kMaxSize = 1024;

struct Sheet {
    int width = 0, height = 0;
    std::vector<uint8_t> attributes;  // rows from the top
    int at(int x, int y) const { return attributes[static_cast<size_t>(y) * width + x]; }
};

// The 4-bit uncompressed bitmaps that the build writes.
Sheet readSheet(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    const std::string b{std::istreambuf_iterator<char>(in), {}};
    if (b.size() < 54 || b.compare(0, 2, "BM") != 0 || readLE(b, 28, 2) != 4 ||
        readLE(b, 30, 4) != 0)
        throw std::runtime_error(file.string() + ": not a 16-colour uncompressed bitmap");
    Sheet s;
    s.width = static_cast<int>(readLE(b, 18, 4));
    const auto rawHeight = static_cast<int32_t>(readLE(b, 22, 4));
    s.height = rawHeight < 0 ? -rawHeight : rawHeight;
    const size_t offset = readLE(b, 10, 4),
                 stride = (static_cast<size_t>(s.width) * 4 + 31) / 32 * 4;
    if (offset + stride * s.height > b.size())
        throw std::runtime_error(file.string() + ": cut short");
    s.attributes.resize(static_cast<size_t>(s.width) * s.height);
    for (int y = 0; y < s.height; ++y) {
        const size_t row = offset + stride * (rawHeight < 0 ? y : s.height - 1 - y);
        for (int x = 0; x < s.width; ++x) {
            const auto byte = static_cast<uint8_t>(b[row + x / 2]);
            s.attributes[static_cast<size_t>(y) * s.width + x] = x % 2 ? byte & 15 : byte >> 4;
        }
    }
    return s;
}

// The game draws black pixels of a sprite see-through.
constexpr uint8_t kTransparent = brazzel::Black;

// The rings of the target under the crosshair, the outermost dark red.
uint8_t target(int size, int x, int y) {
    const double centre = size / 2.0, radius = size * 0.47;
    const double dx = x + 0.5 - centre, dy = y + 0.5 - centre;
    const double d = std::sqrt(dx * dx + dy * dy) / radius;
    if (d > 1.0) return kTransparent;
    if (d > 0.93) return brazzel::DarkRed;
    return static_cast<int>(d * 5) % 2 ? brazzel::White : brazzel::Red;
}

// The icon of size x size pixels, 8-bit RGBA, rows from the top.
std::vector<uint8_t> drawIcon(const Sheet& sheet, int size) {
    const int factor = std::max(1, size * 3 / 4 / kCrosshairW);
    const int left = (size - factor * kCrosshairW) / 2, top = (size - factor * kCrosshairH) / 2;
    std::vector<uint8_t> rgba(static_cast<size_t>(size) * size * 4, 0);
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            uint8_t a = target(size, x, y);
            const int cx = x - left, cy = y - top;
            if (cx >= 0 && cy >= 0 && cx < factor * kCrosshairW && cy < factor * kCrosshairH) {
                const int c = sheet.at(kCrosshairX + cx / factor, cy / factor);
                if (c != kTransparent) a = static_cast<uint8_t>(c);
            }
            if (a == kTransparent) continue;
            uint8_t* px = &rgba[(static_cast<size_t>(y) * size + x) * 4];
            std::copy(kAttributeRgb[a].begin(), kAttributeRgb[a].end(), px);
            px[3] = 255;
        }
    return rgba;
}

void writeIcon(const Sheet& sheet, int size, const fs::path& file) {
    const std::vector<uint8_t> rgba = drawIcon(sheet, size);
    fs::create_directories(file.parent_path());
    std::string png;
    auto append = [](void* to, void* data, int length) {
        static_cast<std::string*>(to)->append(static_cast<const char*>(data),
                                              static_cast<size_t>(length));
    };
    brazzel::WriteFailure failure;
    if (!stbi_write_png_to_func(append, &png, size, size, 4, rgba.data(), size * 4))
        throw std::runtime_error(file.string() + ": cannot be encoded");
    if (!brazzel::writeFile(file, png, failure))
        throw std::runtime_error(file.string() +
                                 ": cannot be written: " + brazzel::describe(failure));
}

// The window's icon as a C++ array, so that the window module carries it and needs no file.
void writeWindowIconSource(const Sheet& sheet, const fs::path& file) {
    const std::vector<uint8_t> rgba = drawIcon(sheet, brazzel::kWindowIconSize);
    std::ostringstream out;
    out << "// Drawn by brazzel_mkicon from the crosshair sheet.\n"
           "#include \"platform/sdl/sdl_icon.h\"\n\n"
           "const uint8_t brazzel::kWindowIcon[] = {";
    for (size_t i = 0; i < rgba.size(); ++i)
        out << (i % 16 ? " " : "\n    ") << static_cast<int>(rgba[i]) << ",";
    out << "\n};\n";
    brazzel::WriteFailure failure;
    if (!brazzel::writeFile(file, out.str(), failure))
        throw std::runtime_error(file.string() +
                                 ": cannot be written: " + brazzel::describe(failure));
}

}  // namespace

int main(int argc, char** argv) {
    const bool window = argc == 4 && std::string(argv[1]) == "--window";
    std::vector<int> sizes(std::begin(kDesktopSizes), std::end(kDesktopSizes));
    if (argc > 3) sizes.clear();
    bool usable = argc >= 3;
    for (int i = 3; i < argc && !window; ++i) {
        char* end = nullptr;
        const long size = std::strtol(argv[i], &end, 10);
        usable = usable && *end == '\0' && size >= kMinSize && size <= kMaxSize;
        sizes.push_back(static_cast<int>(size));
    }
    if (!usable && !window) {
        const std::string sheet(brazzel::kCrosshairSheet.name);
        std::fprintf(stderr,
                     "usage: mkicon %s OUTDIR [SIZE...]  (SIZE %d to %d)\n"
                     "       mkicon --window %s SOURCE.cpp\n",
                     sheet.c_str(), kMinSize, kMaxSize, sheet.c_str());
        return 2;
    }
    try {
        const char* sheetFile = argv[window ? 2 : 1];
        const Sheet sheet = readSheet(sheetFile);
        if (sheet.width < kCrosshairX + kCrosshairW || sheet.height < kCrosshairH)
            throw std::runtime_error(std::string(sheetFile) + ": too small for the crosshairs");
        if (window) {
            writeWindowIconSource(sheet, argv[3]);
            return 0;
        }
        for (int size : sizes) {
            const std::string dim = std::to_string(size) + "x" + std::to_string(size);
            writeIcon(sheet, size, fs::path(argv[2]) / dim / "apps" / "brazzel.png");
        }
        return 0;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "mkicon: %s\n", e.what());
        return 1;
    }
}
