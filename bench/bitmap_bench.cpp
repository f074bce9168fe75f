// What a landscape load and a line of block letters cost; a round's set-up loads up to seven
// pictures and every screen draws dozens of lines.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <random>
#include <string>

#include "bitmap/bitmap.h"
#include "platform/bytes.h"
#include "platform/headless/headless.h"
#include "program/program.h"
#include "ui/text.h"

namespace brazzel {
namespace {

std::string largestBitmap() {
    const int width = 630, height = 290, rowBytes = 316, offset = 118;
    std::string b(offset + rowBytes * height, '\0');
    b[0] = 'B', b[1] = 'M';
    writeLE(b, 10, offset, 4);
    writeLE(b, 14, 40, 4);
    writeLE(b, 18, width, 4);
    writeLE(b, 22, height, 4);
    writeLE(b, 26, 1, 2);
    writeLE(b, 28, 4, 2);
    for (size_t i = offset; i < b.size(); ++i) b[i] = static_cast<char>(i * 37);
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

void BM_LoadLargestBitmap(benchmark::State& state) {
    Game g;
    for (auto _ : state) loadBitmap(*g.p, "land1a.bmp");
}
BENCHMARK(BM_LoadLargestBitmap);

void BM_DrawBigTextLine(benchmark::State& state) {
    Game g;
    for (auto _ : state) draw(*g.p, "DIE HILFEDATEI BRAZZEL.HLP IST FEHLERHAFT", 73, 50, {1, 3});
}
BENCHMARK(BM_DrawBigTextLine);

}  // namespace
}  // namespace brazzel
