// loadBitmap on any bytes as the file of a figure: it draws the picture or shows the warning
// screen, whose choice the script answers with N (restart).
#include "bitmap/bitmap.h"

#include "fuzz.h"
#include "program/bitmapfile.h"

namespace brazzel::fuzz {

namespace {

constexpr char kFile[] = "figur1.bmp";
constexpr int kLoaderFileNumber = 7;

std::vector<uint8_t> pattern(int width, int height) {
    std::vector<uint8_t> pixels;
    for (int i = 0; i < width * height; ++i) pixels.push_back(static_cast<uint8_t>(i * 7 % 16));
    return pixels;
}

std::string withFields(BmpFields fields) {
    if (fields.width == 0 && fields.height == 0) fields.width = fields.height = 4;
    return bmp16(fields, pattern(std::abs(fields.width), std::abs(fields.height)));
}

}  // namespace

std::vector<std::string> seeds() {
    std::vector<std::string> s = {
        "",
        bmp16(1, 1, {5}),
        bmp16(3, 2, pattern(3, 2)),
        bmp16(8, 1, pattern(8, 1)),
        bmp16(17, 5, pattern(17, 5)),
        bmp16(50, 70, pattern(50, 70)),
        bmp16(630, 3, pattern(630, 3)),
        bmp16(2, 290, pattern(2, 290)),
        withFields({.signature = "BA"}),
        withFields({.headerSize = 12}),
        withFields({.planes = 2}),
        withFields({.bpp = 8}),
        withFields({.compression = 2}),
        withFields({.width = 631, .height = 1}),
        withFields({.width = 1, .height = 291}),
        withFields({.width = 4, .height = -4}),
        withFields({.width = 0, .height = 4}),
        withFields({.width = 4, .height = 4, .offset = 1 << 20}),
        withFields({.width = 4, .height = 4, .offset = -1}),
        withFields({.width = 4, .height = 4, .offset = 54}),
    };
    std::string truncated = bmp16(20, 20, pattern(20, 20));
    truncated.resize(truncated.size() / 2);
    s.push_back(truncated);
    s.push_back(truncated.substr(0, 30));
    return s;
}

}  // namespace brazzel::fuzz

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace brazzel;
    fuzz::writeFile(fuzz::kFile, fuzz::text(data, size));
    fuzz::Game game("key n");
    game.play([](Program& p) {
        loadBitmap(p, fuzz::kFile);
        // A picture it drew leaves its file closed and page 1 to draw on.
        if (p.files.isOpen(fuzz::kLoaderFileNumber) || p.screen.drawingPage() != 1) std::abort();
    });
    return 0;
}
