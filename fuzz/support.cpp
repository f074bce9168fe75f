/*
 * Gives the fuzz targets their surroundings: a work directory named after the process id, helpers
 * that take file names relative to it, generated bitmaps and a game on the headless machine. The
 * first call of workDir() creates the directory, and the file helpers and the Game constructor all
 * go through it, so no set-up call is needed. The generated font sheet and the glyphs put straight
 * into a Game come from the same glyphValue(), so they agree.
 */
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <iostream>

#include "fuzz.h"
#include "program/bitmapfile.h"
#include "shell/screens.h"
#include "shell/startup.h"

namespace brazzel::fuzz {

namespace {

void removeWorkDir() {
    std::error_code ec;
    std::filesystem::remove_all(workDir(), ec);
}

// The font sheet's layout: glyph g in columns 6g to 6g + 4, six rows.
constexpr int kGlyphs = 41, kGlyphPitch = 6, kGlyphColumns = 5, kGlyphRows = 6;
constexpr uint8_t kBody = 15, kShade = 7, kClear = 0;

// Value k (row by row) of glyph g: g + 1 in binary along the top row over a shaded body, so
// that every glyph differs from the others.
uint8_t glyphValue(int g, int k) {
    if (k >= kGlyphColumns) return kShade;
    return ((g + 1) >> k & 1) != 0 ? kBody : kClear;
}

}  // namespace

const std::filesystem::path& workDir() {
    static const std::filesystem::path dir = [] {
        std::filesystem::path d =
            std::filesystem::temp_directory_path() / ("brazzel-fuzz-" + std::to_string(getpid()));
        // A directory left by an earlier process with the same id would otherwise bring its old
        // files into this run.
        std::filesystem::remove_all(d);
        std::filesystem::create_directories(d);
        std::atexit(removeWorkDir);
        return d;
    }();
    return dir;
}

// Opening truncates an existing file, and the temporary stream closes at the end of the statement,
// so the bytes are on file before the game opens it.
void writeFile(const std::string& name, std::string_view bytes) {
    std::ofstream(workDir() / name, std::ios::binary)
        .write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// A file that is missing reads as an empty string, not as an error.
std::string readFile(const std::string& name) {
    std::ifstream in(workDir() / name, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

// Only the contents go; the directory must stay, because workDir() creates it just once per
// process.
void clearWorkDir() {
    for (const auto& entry : std::filesystem::directory_iterator(workDir()))
        std::filesystem::remove_all(entry.path());
}

std::string plainBitmap(int width, int height, uint8_t attribute) {
    return bmp16(width, height,
                 std::vector<uint8_t>(static_cast<size_t>(width) * height, attribute));
}

std::string fontSheet() {
    const int width = kGlyphs * kGlyphPitch;
    std::vector<uint8_t> pixels(static_cast<size_t>(width) * kGlyphRows, kClear);
    // k / 5 gives the row and k % 5 the column. With width 246, glyph 2 and k = 7 land at 1 * 246
    // + 2 * 6 + 2 = 260. The sixth column of each glyph is never written and stays clear as the
    // gap.
    for (int g = 0; g < kGlyphs; ++g)
        for (int k = 0; k < kGlyphColumns * kGlyphRows; ++k)
            pixels[static_cast<size_t>(k / kGlyphColumns * width + g * kGlyphPitch +
                                       k % kGlyphColumns)] = glyphValue(g, k);
    return bmp16(width, kGlyphRows, pixels);
}

Game::Game(std::string_view script, uint32_t seed, double tailSeconds)
    : machine_(
          [&] {
              HeadlessOptions options;
              options.directory = workDir();
              options.seed = seed;
              options.tailSeconds = tailSeconds;
              return options;
          }(),
          parseScript(script)) {
    // The program refers to machine_, which is declared first and so is built before it and
    // destroyed after it.
    program_ = std::make_unique<Program>(machine_);
    Program& p = *program_;
    p.machine.trap().install([&p](const std::string& what) { errorTrap(p, what); });
    p.screen.setMode();
    setGamePalette(p.screen);
    // Filled in directly, so a target can draw text without loading a font sheet first.
    for (int g = 0; g < kGlyphs; ++g)
        for (int k = 0; k < kGlyphColumns * kGlyphRows; ++k) p.glyphs[g][k] = glyphValue(g, k);
}

}  // namespace brazzel::fuzz

// `TARGET --seeds=DIR` writes the target's seeds into DIR and ends; libFuzzer itself never
// sees the flag.
extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    const std::string_view flag = "--seeds=";
    for (int i = 1; i < *argc; ++i) {
        std::string_view arg = (*argv)[i];
        // substr clamps to the argument's length, so a shorter argument simply fails to match.
        if (arg.substr(0, flag.size()) != flag) continue;
        const std::filesystem::path dir(arg.substr(flag.size()));
        std::filesystem::create_directories(dir);
        const std::vector<std::string> seeds = brazzel::fuzz::seeds();
        for (size_t n = 0; n < seeds.size(); ++n) {
            std::ofstream out(dir / ("seed-" + std::to_string(n)), std::ios::binary);
            out.write(seeds[n].data(), static_cast<std::streamsize>(seeds[n].size()));
            // Tested after the write, so a file that could not be opened ends the process with
            // status 1 as well.
            if (!out) {
                std::cerr << "cannot write the seeds into " << dir << "\n";
                std::exit(1);
            }
        }
        std::cout << seeds.size() << " seeds in " << dir.string() << "\n";
        std::exit(0);
    }
    return 0;
}
