// The picture converter's decoders on any bytes: a picture it can read, or a reason why not.
// A small picture goes on through the whole conversion to a figure, and is read again as the
// program reads a file, decoded and scaled in one step.
#include "convert.h"

#include <stb_image_write.h>

#include <cstdlib>

#include "fuzz.h"
#include "program/bitmapfile.h"

namespace brazzel::fuzz {

namespace {

constexpr int64_t kConvertedPixels = 64 * 64;

struct Rgba {
    int width, height, channels;
    std::vector<uint8_t> pixels;
};

Rgba gradient(int width, int height, int channels) {
    Rgba p{width, height, channels, {}};
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            for (int c = 0; c < channels; ++c)
                p.pixels.push_back(
                    static_cast<uint8_t>(c == 3 ? (x + y) * 40 : x * 30 + y * 11 + c * 70));
    return p;
}

void append(void* context, void* data, int size) {
    static_cast<std::string*>(context)->append(static_cast<const char*>(data),
                                               static_cast<size_t>(size));
}

std::string png(const Rgba& p) {
    std::string out;
    stbi_write_png_to_func(append, &out, p.width, p.height, p.channels, p.pixels.data(),
                           p.width * p.channels);
    return out;
}

std::string jpeg(const Rgba& p, int quality) {
    std::string out;
    stbi_write_jpg_to_func(append, &out, p.width, p.height, p.channels, p.pixels.data(), quality);
    return out;
}

std::string bmp(const Rgba& p) {
    std::string out;
    stbi_write_bmp_to_func(append, &out, p.width, p.height, p.channels, p.pixels.data());
    return out;
}

// An Exif block that says the camera was held sideways (orientation 6), put after the
// start-of-image marker.
std::string withOrientation(std::string jpg, uint8_t orientation) {
    const std::string tiff = std::string("MM\0\x2a\0\0\0\x08\0\x01\x01\x12\0\x03\0\0\0\x01\0", 19) +
                             static_cast<char>(orientation) + std::string("\0\0\0\0\0\0", 6);
    const std::string exif = std::string("Exif\0\0", 6) + tiff;
    const size_t length = exif.size() + 2;
    const std::string segment = std::string("\xFF\xE1") + static_cast<char>(length >> 8) +
                                static_cast<char>(length & 0xFF) + exif;
    jpg.insert(2, segment);
    return jpg;
}

// A GIF of two-bit pixels, written with a clear code after every second pixel so that every
// code keeps three bits.
std::string gif(int width, int height) {
    std::string g = "GIF89a";
    auto word = [&](int v) { g += static_cast<char>(v & 0xFF), g += static_cast<char>(v >> 8); };
    word(width);
    word(height);
    g += std::string("\xA1\0\0", 3);  // a global table of 4 colours
    g += std::string("\0\0\0\xFF\0\0\0\xFF\0\0\0\xFF", 12);
    g += ',';
    word(0);
    word(0);
    word(width);
    word(height);
    g += '\0';
    g += '\x02';  // the smallest code size
    std::string codes;
    uint32_t bits = 0;
    int count = 0;
    auto code = [&](int c) {
        bits |= static_cast<uint32_t>(c) << count;
        count += 3;
        while (count >= 8) {
            codes += static_cast<char>(bits & 0xFF);
            bits >>= 8;
            count -= 8;
        }
    };
    constexpr int kClear = 4, kEnd = 5;
    for (int i = 0; i < width * height; ++i) {
        if (i % 2 == 0) code(kClear);
        code((i * 3 + i / width) % 4);
    }
    code(kEnd);
    if (count > 0) codes += static_cast<char>(bits & 0xFF);
    for (size_t at = 0; at < codes.size(); at += 255) {
        const std::string block = codes.substr(at, 255);
        g += static_cast<char>(block.size());
        g += block;
    }
    g += '\0';
    g += ';';
    return g;
}

}  // namespace

std::vector<std::string> seeds() {
    std::string progressiveLike = jpeg(gradient(8, 8, 3), 50);
    progressiveLike[3] = '\xC2';
    std::vector<uint8_t> attributes;
    for (int i = 0; i < 12 * 7; ++i) attributes.push_back(static_cast<uint8_t>(i % 16));
    return {
        png(gradient(7, 5, 4)),
        png(gradient(16, 3, 3)),
        png(gradient(5, 9, 1)),
        png(gradient(4, 4, 2)),
        jpeg(gradient(9, 7, 3), 90),
        jpeg(gradient(16, 16, 1), 30),
        withOrientation(jpeg(gradient(6, 4, 3), 80), 6),
        withOrientation(jpeg(gradient(6, 4, 3), 80), 3),
        progressiveLike,
        gif(5, 3),
        gif(1, 1),
        bmp(gradient(5, 4, 3)),
        bmp(gradient(3, 3, 4)),
        bmp16(12, 7, attributes),
        std::string("\xFF\xD8\xFF\xC4\x00\x14\x00\x01\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00"
                    "\x00\x00\x00\x00\x00\x00\x00",
                    25),
    };
}

}  // namespace brazzel::fuzz

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace brazzel::convert;
    Decoded picture;
    std::string error;
    if (!decode(std::string(brazzel::fuzz::text(data, size)), picture, error)) {
        if (error.empty()) std::abort();  // every refusal says why
        return 0;
    }
    if (picture.width <= 0 || picture.height <= 0 ||
        picture.rgba.size() != static_cast<size_t>(picture.width) * picture.height * 4)
        std::abort();
    if (int64_t(picture.width) * picture.height > brazzel::fuzz::kConvertedPixels) return 0;
    convertToBitmap(picture, Mode::Figure, true);
    // Decoded and scaled in one step, as the program does it, the picture reads as well (as a
    // figure: a landscape of 630 x 290 pixels would cost more than all the rest).
    Source source{std::string_view(reinterpret_cast<const char*>(data), size)};
    Picture scaled;
    if (!decodeScaled(source, Mode::Figure, scaled, error) || scaled.pixels.empty()) std::abort();
    return 0;
}
