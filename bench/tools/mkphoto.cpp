// brazzel_mkphoto WIDTH HEIGHT OUT.png|OUT.jpg: writes a photo-like landscape of any size (a
// sky, a sun, hills, grass and a camera's noise), row by row, so that a picture of a hundred
// million pixels is made without holding it; bench/convert-memory converts it.
#include <cstdio>
// After <cstdio>: it uses FILE and size_t without including them.
#include <jpeglib.h>
#include <png.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

namespace {

// Fills one row from the top, y = 0, down. `rgb` must already hold 3 * w bytes, and w and h must
// be above zero. The noise comes from `random`, so the picture depends on calling the rows in
// order with one generator.
void sceneRow(int y, int w, int h, std::mt19937& random, std::vector<uint8_t>& rgb) {
    std::normal_distribution<float> grain(0, 6);
    const float v = float(y) / float(h);
    for (int x = 0; x < w; ++x) {
        const float u = float(x) / float(w);
        float r = 60 + 120 * v, g = 120 + 90 * v, b = 220 + 20 * v;
        // Offsets are scaled back to pixels so the sun stays round at any aspect ratio: at 1000 x
        // 500 its centre is (800, 75) and its radius 40.
        if (std::hypot((u - 0.8f) * w, (v - 0.15f) * h) < 0.04f * w) r = 255, g = 240, b = 160;
        // The two waves keep the crest between 0.46 and 0.64 of the height, so the divisor 1 -
        // hill below never nears zero.
        const float hill = 0.55f + 0.06f * std::sin(u * 11) + 0.03f * std::sin(u * 37 + 1);
        if (v > hill) {
            const float d = (v - hill) / (1 - hill);
            r = 60 - 30 * d, g = 140 - 60 * d + 15 * std::sin(u * 900 + v * 300), b = 50 - 20 * d;
        }
        const float c[3] = {r, g, b};
        // Clamped before the cast, because converting an out-of-range float to uint8_t is
        // undefined: red 255 with grain 10 stays 255.
        for (int k = 0; k < 3; ++k)
            rgb[size_t(x) * 3 + k] =
                uint8_t(std::fmin(255.0f, std::fmax(0.0f, c[k] + grain(random))));
    }
}

bool writePng(const char* path, int w, int h) {
    FILE* file = std::fopen(path, "wb");
    if (!file) return false;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    png_init_io(png, file);
    png_set_compression_level(png, 1);
    png_set_IHDR(png, info, png_uint_32(w), png_uint_32(h), 8, PNG_COLOR_TYPE_RGB,
                 PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    // The fixed seed, the same in both writers, gives the same pixels for a given size on every
    // run.
    std::mt19937 random(1);
    std::vector<uint8_t> row(size_t(w) * 3);
    for (int y = 0; y < h; ++y) {
        sceneRow(y, w, h, random, row);
        png_write_row(png, row.data());
    }
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    // Closing flushes the last buffered bytes, so a failure there also counts as a failed write.
    return std::fclose(file) == 0;
}

bool writeJpeg(const char* path, int w, int h) {
    FILE* file = std::fopen(path, "wb");
    if (!file) return false;
    jpeg_compress_struct info;
    jpeg_error_mgr errors;
    info.err = jpeg_std_error(&errors);
    jpeg_create_compress(&info);
    jpeg_stdio_dest(&info, file);
    info.image_width = JDIMENSION(w);
    info.image_height = JDIMENSION(h);
    info.input_components = 3;
    info.in_color_space = JCS_RGB;
    // The defaults depend on the input colour space set above and reset the quality, so this call
    // stays between the two.
    jpeg_set_defaults(&info);
    jpeg_set_quality(&info, 90, TRUE);
    jpeg_start_compress(&info, TRUE);
    std::mt19937 random(1);
    std::vector<uint8_t> row(size_t(w) * 3);
    for (int y = 0; y < h; ++y) {
        sceneRow(y, w, h, random, row);
        JSAMPROW line = row.data();
        jpeg_write_scanlines(&info, &line, 1);
    }
    jpeg_finish_compress(&info);
    jpeg_destroy_compress(&info);
    return std::fclose(file) == 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 4) {
        std::fprintf(stderr, "usage: brazzel_mkphoto WIDTH HEIGHT OUT.png|OUT.jpg\n");
        return 2;
    }
    const int w = std::atoi(argv[1]), h = std::atoi(argv[2]);
    const std::string out = argv[3];
    // The match is case-sensitive; any other ending, .jpeg included, gives a PNG.
    const bool jpeg = out.size() > 4 && out.substr(out.size() - 4) == ".jpg";
    // atoi turns text that is no number into 0, which is refused here before a file is opened.
    if (w <= 0 || h <= 0 || !(jpeg ? writeJpeg(argv[3], w, h) : writePng(argv[3], w, h))) {
        std::fprintf(stderr, "brazzel_mkphoto: cannot write %s\n", argv[3]);
        return 1;
    }
    return 0;
}
