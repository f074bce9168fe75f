// What a landscape load and a line of block letters cost; a round's set-up loads up to seven
// pictures and every screen draws dozens of lines. The loader runs beside SDL's own reading of
// the same file into ARGB pixels, what a programmer would reach for, and beside the least a
// loader can do: read the file and unpack its nibbles.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <random>
#include <string>

#include "bitmap/bitmap.h"
#include "platform/bytes.h"
#include "platform/headless/headless.h"
#include "program/program.h"
#include "sdl_bitmap.h"
#include "side_by_side.h"
#include "ui/text.h"

namespace brazzel {
namespace {

constexpr int kWidth = 630, kHeight = 290, kRowBytes = 316, kOffset = 118;

std::string largestBitmap() {
    std::string b(kOffset + kRowBytes * kHeight, '\0');
    b[0] = 'B', b[1] = 'M';
    writeLE(b, 2, static_cast<uint32_t>(b.size()), 4);
    writeLE(b, 10, kOffset, 4);
    writeLE(b, 14, 40, 4);
    writeLE(b, 18, kWidth, 4);
    writeLE(b, 22, kHeight, 4);
    writeLE(b, 26, 1, 2);
    writeLE(b, 28, 4, 2);
    writeLE(b, 46, 16, 4);  // colours in the palette, which SDL wants to know
    for (int i = 0; i < 16; ++i)
        writeLE(b, 54 + 4 * static_cast<size_t>(i), static_cast<uint32_t>(i) * 0x111111u, 4);
    for (size_t i = kOffset; i < b.size(); ++i) b[i] = static_cast<char>(i * 37);
    return b;
}

struct Game {
    Game() {
        dir = std::filesystem::temp_directory_path() /
              ("brazzel-bench-" + std::to_string(std::random_device{}()));
        std::filesystem::create_directories(dir);
        std::ofstream(dir / "land1a.bmp", std::ios::binary) << largestBitmap();
        HeadlessOptions o;
        o.directory = dir;
        machine = std::make_unique<HeadlessMachine>(o, std::vector<ScriptEvent>{});
        p = std::make_unique<Program>(*machine);
        p->machine.trap().install([](const std::string&) {});
        p->screen.setMode();
        for (auto& glyph : p->glyphs)
            for (int k = 0; k < 30; ++k) glyph[k] = static_cast<int16_t>(k % 3 == 0 ? 15 : 7);
    }
    ~Game() {
        p.reset();
        machine.reset();
        std::filesystem::remove_all(dir);
    }
    std::filesystem::path dir;
    std::unique_ptr<HeadlessMachine> machine;
    std::unique_ptr<Program> p;
};

// The limit: the header and the pixel rows read with stdio, every byte split into its two
// pixels, the rows stored bottom-up where the loader puts them.
void readAndUnpack(const std::filesystem::path& file, std::vector<uint8_t>& page) {
    std::FILE* f = std::fopen(file.c_str(), "rb");
    if (!f) return;
    unsigned char header[54];
    std::vector<unsigned char> rows(kRowBytes * kHeight);
    if (std::fread(header, 1, sizeof header, f) == sizeof header &&
        std::fseek(f, header[10] | header[11] << 8, SEEK_SET) == 0 &&
        std::fread(rows.data(), 1, rows.size(), f) == rows.size()) {
        const int width = header[18] | header[19] << 8, height = header[22] | header[23] << 8;
        for (int i = 0; i < height; ++i) {
            uint8_t* out = &page[(56 + height - 1 - i) * 640 + 5];
            const unsigned char* in = &rows[i * kRowBytes];
            for (int c = 0; c < width; ++c) out[c] = c % 2 == 0 ? in[c / 2] >> 4 : in[c / 2] & 15;
        }
    }
    std::fclose(f);
}

void BM_LoadLargestBitmap(benchmark::State& state) {
    Game g;
    const std::filesystem::path file = g.dir / "land1a.bmp";
    std::vector<uint8_t> page(640 * 350);
    sideBySide(state, [&] { loadBitmap(*g.p, "land1a.bmp"); },
               {{"x_fread_unpack",
                 [&] {
                     readAndUnpack(file, page);
                     benchmark::DoNotOptimize(page.data());
                 }},
                {"x_sdl_loadbmp", [&] { benchmark::DoNotOptimize(sdlLoadBitmapArgb(file)); }}});
}
BENCHMARK(BM_LoadLargestBitmap)->UseManualTime();

// The longest remark a figure makes, in big letters on the round's remark line.
void BM_DrawRemark(benchmark::State& state) {
    Game g;
    for (auto _ : state)
        draw(*g.p, "HOER AUF DAMIT, DU KOENTEST NOCH JEMANDEN VERLETZEN.", 5, 37, {12, 4});
}
BENCHMARK(BM_DrawRemark);

void BM_DrawBigTextLine(benchmark::State& state) {
    Game g;
    for (auto _ : state) draw(*g.p, "DIE HILFEDATEI BRAZZEL.HLP IST FEHLERHAFT", 73, 50, {1, 3});
}
BENCHMARK(BM_DrawBigTextLine);

}  // namespace
}  // namespace brazzel
