// Installs the demo figures and landscapes into a game directory:
//
//   brazzel_mkdemo DIR            install, unless DIR already has a catalogue
//   brazzel_mkdemo --preview DIR  enlarged PNGs of every demo picture, for drawing them
//
// Installing writes the numbered pictures, the loose pictures and brazzel.ini, and never
// replaces a file. Exit status 0 when the content is installed or a catalogue was already
// there, 1 on a failure, 2 on a wrong call.
#include <cmath>
#include <cstdio>
#include <exception>
#include <filesystem>
#include <string>
#include <vector>

#include "demo.h"
#include "paint.h"
#include "platform/pngfile.h"

namespace brazzel::demo {
namespace {

namespace fs = std::filesystem;

// An RGB image for the previews.
struct Image {
    int width, height;
    std::vector<uint8_t> rgb;
    Image(int w, int h) : width(w), height(h), rgb(static_cast<size_t>(w) * h * 3, 0) {}
    void set(int x, int y, uint8_t attribute) {
        if (x < 0 || y < 0 || x >= width || y >= height) return;
        const auto& c = kAttributeRgb[attribute & 15];
        uint8_t* at = &rgb[(static_cast<size_t>(y) * width + x) * 3];
        at[0] = c[0];
        at[1] = c[1];
        at[2] = c[2];
    }
};

// Draws the picture at (left, top) of the image, `scale` times wider and `scale` times the
// pixel aspect taller, as a 4:3 monitor shows it. Black is left out where `transparent`.
void blit(Image& image, const Picture& picture, int left, int top, int scale, bool transparent) {
    const double sy = scale * paint::kPixelAspect;
    const int rows = static_cast<int>(std::lround(picture.height * sy));
    for (int oy = 0; oy < rows; ++oy) {
        const int y = std::min(picture.height - 1, static_cast<int>(oy / sy));
        for (int ox = 0; ox < picture.width * scale; ++ox) {
            const uint8_t a = picture.at(ox / scale, y);
            if (!(transparent && a == 0)) image.set(left + ox, top + oy, a);
        }
    }
}

void fillImage(Image& image, uint8_t attribute) {
    for (int y = 0; y < image.height; ++y)
        for (int x = 0; x < image.width; ++x) image.set(x, y, attribute);
}

void writePng(const Image& image, const fs::path& file) {
    std::vector<uint32_t> pixels(image.rgb.size() / 3);
    for (size_t i = 0; i < pixels.size(); ++i)
        pixels[i] = uint32_t{image.rgb[3 * i]} << 16 | uint32_t{image.rgb[3 * i + 1]} << 8 |
                    image.rgb[3 * i + 2];
    brazzel::writePng(pixels, image.width, image.height, file);
}

// The landscape as the round shows it, a figure at every target position.
Picture withFigures(const Picture& landscape, const std::array<Target, 5>& targets,
                    const std::vector<Figure>& figs) {
    Picture out = landscape;
    for (size_t j = 0; j < targets.size(); ++j) {
        const Picture& f = figs[j % figs.size()].picture;
        const int left = targets[j].x - kPictureLeft, top = targets[j].y - 70 - kPictureTop;
        for (int y = 0; y < f.height; ++y)
            for (int x = 0; x < f.width; ++x)
                if (f.at(x, y) != 0 && left + x < out.width && top + y < out.height)
                    out.pixels[static_cast<size_t>(top + y) * out.width + left + x] = f.at(x, y);
    }
    return out;
}

Picture markHoles(Picture f) {
    const std::vector<uint8_t> hole = holes(f);
    for (size_t i = 0; i < f.pixels.size(); ++i)
        if (hole[i]) f.pixels[i] = LightMagenta;
    return f;
}

void preview(const fs::path& dir) {
    fs::create_directories(dir);
    std::vector<Figure> figs = figures();
    figs.push_back(looseFigure());
    const int scale = 4, cell = kFigureWidth * scale + 20;
    const int rowHeight = static_cast<int>(kFigureHeight * scale * paint::kPixelAspect) + 20;
    // Each figure on grey and on green, and once more with its holes in light magenta:
    // black that the outside does not reach would let the landscape through.
    Image sheet(cell * static_cast<int>(figs.size()) + 20, 3 * rowHeight + 20);
    fillImage(sheet, LightGrey);
    for (int y = rowHeight + 10; y < 2 * rowHeight + 10; ++y)
        for (int x = 0; x < sheet.width; ++x) sheet.set(x, y, DarkGreen);
    for (size_t i = 0; i < figs.size(); ++i) {
        for (int row = 0; row < 2; ++row)
            blit(sheet, figs[i].picture, 20 + cell * static_cast<int>(i), 20 + row * rowHeight,
                 scale, true);
        blit(sheet, markHoles(figs[i].picture), 20 + cell * static_cast<int>(i), 20 + 2 * rowHeight,
             scale, true);
    }
    writePng(sheet, dir / "figures.png");

    std::vector<Landscape> lands = landscapes();
    lands.push_back(looseLandscape());
    for (const Landscape& l : lands) {
        for (const auto& [suffix, picture] :
             {std::pair{"a", &l.before}, std::pair{"b", &l.after}}) {
            Image image(kLandscapeWidth * 2,
                        static_cast<int>(kLandscapeHeight * 2 * paint::kPixelAspect) + 1);
            blit(image, *picture, 0, 0, 2, false);
            writePng(image, dir / (l.name + "-" + suffix + ".png"));
            blit(image, withFigures(*picture, l.targets, figs), 0, 0, 2, false);
            writePng(image, dir / (l.name + "-" + suffix + "-targets.png"));
        }
    }
}

int run(int argc, char** argv) {
    const std::vector<std::string> args(argv + 1, argv + argc);
    if (args.size() == 2 && args[0] == "--preview") {
        preview(args[1]);
        return 0;
    }
    if (args.size() != 1 || args[0].empty() || args[0][0] == '-') {
        std::fputs("usage: brazzel_mkdemo DIR\n       brazzel_mkdemo --preview DIR\n", stderr);
        return 2;
    }
    std::string message;
    switch (installDemo(args[0], message)) {
        case InstallResult::Installed:
            std::printf("brazzel_mkdemo: %s\n", message.c_str());
            break;
        case InstallResult::CatalogueExists:
            break;  // the usual case on every build after the first: nothing to say
        case InstallResult::PicturesInTheWay:
            std::fprintf(stderr, "brazzel_mkdemo: %s\n", message.c_str());
            break;
    }
    return 0;
}

}  // namespace
}  // namespace brazzel::demo

int main(int argc, char** argv) {
    try {
        return brazzel::demo::run(argc, argv);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "brazzel_mkdemo: %s\n", e.what());
        return 1;
    }
}
