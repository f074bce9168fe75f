// brazzel-convert: how pictures are scaled, mapped to the sixteen colours and made into
// bitmaps that the game's loader draws, and how the program reports what it cannot do.
#include "convert.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <filesystem>
#include <functional>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "bitmap/bitmap.h"
#include "convert_fixture.h"
#include "digest.h"
#include "harness.h"
#include "picture_difference.h"
#include "platform/bytes.h"
#include "program/bitmapfile.h"
#include "unprivileged.h"

namespace brazzel {
namespace {

using convert::Decoded;
using convert::Mode;
using convert::Picture;
using test::cutOutFigure;
using test::filled;
using test::jpeg;
using test::Outcome;
using test::paletteColour;
using test::photoLandscape;
using test::photoPng;
using test::png;
using test::put;
using test::runConvert;

std::array<float, 3> rgbAt(const Picture& p, int x, int y) {
    const auto& c = p.at(x, y);
    return {c.r, c.g, c.b};
}

int count(const std::vector<uint8_t>& attributes, int attribute) {
    return int(std::count(attributes.begin(), attributes.end(), uint8_t(attribute)));
}

// ---------------------------------------------------------------------------------------
// Mapping to the palette

TEST(ConvertPalette, ExactColoursStayThemselvesWithAndWithoutDither) {
    // One stripe of each colour; any error diffusion would show at their borders.
    Decoded d = filled(kLandscapeWidth, kLandscapeHeight, {0, 0, 0, 255});
    for (int y = 0; y < d.height; ++y)
        for (int x = 0; x < d.width; ++x) {
            const auto& c = kAttributeRgb[size_t(x * 16 / d.width)];
            put(d, x, y, {c[0], c[1], c[2], 255});
        }
    const Picture picture = convert::coverLandscape(d);
    for (bool dither : {true, false}) {
        const auto attributes = convert::toAttributes(picture, dither, false);
        for (int x = 0; x < d.width; ++x)
            ASSERT_EQ(attributes[size_t(100 * d.width + x)], x * 16 / d.width) << x;
    }
}

TEST(ConvertPalette, AFigureKeepsItsColoursAndShowsBlackAsTheNearestOther) {
    // attribute: what a figure pixel of that palette colour becomes
    for (int a = 0; a < 16; ++a) {
        const Picture picture = convert::fitFigure(paletteColour(a, 50, 70));
        for (bool dither : {true, false}) {
            const auto attributes = convert::toAttributes(picture, dither, true);
            EXPECT_EQ(count(attributes, a == 0 ? 7 : a), 50 * 70) << a;  // 7: dark grey
        }
    }
    EXPECT_EQ(convert::nearestAttribute(0, 0, 0, false), 7);
    EXPECT_EQ(convert::nearestAttribute(0, 0, 0, true), 0);
    EXPECT_EQ(convert::nearestAttribute(20, 0, 0, false), 1);
}

TEST(ConvertPalette, LittleCoverageMakesAFigurePixelSeeThrough) {
    // alpha of the input, and whether the pixel shows
    const std::vector<std::pair<int, bool>> cases = {
        {0, false}, {100, false}, {140, true}, {255, true}};
    for (auto [alpha, shows] : cases) {
        const Picture picture = convert::fitFigure(filled(50, 70, {255, 0, 0, uint8_t(alpha)}));
        for (bool dither : {true, false}) {
            const auto attributes = convert::toAttributes(picture, dither, true);
            EXPECT_EQ(count(attributes, shows ? 9 : 0), 50 * 70) << alpha;
        }
    }
}

TEST(ConvertPalette, MidGreyIsMixedWhenDitheredAndFlatWithout) {
    const Picture grey = convert::coverLandscape(filled(630, 290, {128, 128, 128, 255}));
    const auto flat = convert::toAttributes(grey, false, false);
    EXPECT_EQ(count(flat, flat[0]), 630 * 290);

    const auto mix = convert::toAttributes(grey, true, false);
    const int dark = count(mix, 7), light = count(mix, 8);
    EXPECT_EQ(dark + light, 630 * 290) << "only the two greys between which 128 lies";
    // The mix keeps the brightness: 128 lies about half way between 85 and 170.
    EXPECT_NEAR(double(light) / (dark + light), (128.0 - 85) / 85, 0.02);
    // and is spread evenly, not in bands: every 10 x 10 block holds both greys.
    for (int by = 0; by < 290; by += 10)
        for (int bx = 0; bx < 630; bx += 10) {
            int lightHere = 0;
            for (int y = by; y < by + 10; ++y)
                for (int x = bx; x < bx + 10; ++x) lightHere += mix[size_t(y) * 630 + x] == 8;
            ASSERT_GT(lightHere, 25) << bx << "," << by;
            ASSERT_LT(lightHere, 75) << bx << "," << by;
        }
}

TEST(ConvertPalette, DitheredPhotoKeepsItsColoursOnAverage) {
    // Blocks of the converted photo, seen in the game's colours, against the same blocks of
    // the scaled photo: dithering may move single pixels far, but not an area's colour.
    const Picture picture = convert::coverLandscape(photoLandscape(630, 290));
    const auto attributes = convert::toAttributes(picture, true, false);
    double worst = 0;
    for (int by = 0; by + 15 <= 290; by += 15)
        for (int bx = 0; bx + 15 <= 630; bx += 15) {
            std::array<double, 3> want{}, got{};
            for (int y = by; y < by + 15; ++y)
                for (int x = bx; x < bx + 15; ++x) {
                    const auto c = rgbAt(picture, x, y);
                    const auto& p = kAttributeRgb[attributes[size_t(y) * 630 + x]];
                    for (int k = 0; k < 3; ++k) want[k] += c[k], got[k] += p[k];
                }
            for (int k = 0; k < 3; ++k) worst = std::max(worst, std::abs(want[k] - got[k]) / 225);
        }
    EXPECT_LT(worst, 40);
}

// The pictures that landscapes are tried on: photos with sensor noise, and a sky without it.
struct Scene {
    const char* what;
    Picture picture;
};

const std::vector<Scene>& scenes() {
    static const std::vector<Scene> all = {
        {"village", convert::coverLandscape(photoLandscape(630, 290))},
        {"pale sky", convert::coverLandscape(test::skyPhoto())},
        {"dark clouds", convert::coverLandscape(test::darkSkyPhoto())},
        {"smooth sky", convert::coverLandscape(test::smoothSky(630, 290))},
    };
    return all;
}

TEST(ConvertPalette, DitheredLandscapesLookLikeThePictureFromADistance) {
    // Blurred a little, the dots must mix to the picture's colours everywhere: a contour
    // between two ways of dithering, or an area mixed from too far a colour, shows as a large
    // difference in that place even where the mean stays small.
    for (const Scene& s : scenes()) {
        const test::Difference d =
            test::difference(s.picture, convert::toAttributes(s.picture, true, false));
        EXPECT_LT(d.mean, 3.2) << s.what;
        EXPECT_LT(d.p99, 13.5) << s.what;
    }
}

TEST(ConvertPalette, NoDotsOfAFarHueInASky) {
    // Reds, yellows and greens have no place in any of the skies; in the clear blue one,
    // nor have pink and magenta. Error diffusion that may take any colour puts pink dots into
    // the blue.
    auto count = [](const std::vector<uint8_t>& attributes, int rows,
                    std::initializer_list<int> far) {
        return std::count_if(attributes.begin(), attributes.begin() + 630 * rows, [&](uint8_t a) {
            return std::find(far.begin(), far.end(), a) != far.end();
        });
    };
    const std::vector<std::pair<const Scene*, int>> skies = {
        {&scenes()[1], 120}, {&scenes()[2], 150}, {&scenes()[3], 290}};
    for (const auto& [scene, rows] : skies) {
        EXPECT_EQ(
            count(convert::toAttributes(scene->picture, true, false), rows, {1, 2, 3, 9, 10, 11}),
            0)
            << scene->what;
    }
    const Picture& blue = scenes()[3].picture;
    EXPECT_EQ(count(convert::toAttributes(blue, true, false), 290, {5, 13}), 0);
    EXPECT_GT(count(convert::diffused(blue, false), 290, {5, 13}), 630 * 290 / 100);
}

TEST(ConvertPalette, BusyAreasOfALandscapeGetNoDotsOfFarColours) {
    // A blue of the sky with the noise of a poor camera, too busy for a pattern: error
    // diffusion mixes it, but each dot is one of the few colours near its pixel's own, and
    // reds and yellows stay out. Diffused without that limit, they are one dot in seven.
    Decoded d = filled(630, 290, {0, 0, 0, 255});
    std::mt19937 random(3);
    std::normal_distribution<float> grain(0, 15);
    for (int y = 0; y < 290; ++y)
        for (int x = 0; x < 630; ++x) {
            auto v = [&](float base) {
                return uint8_t(std::clamp(base + grain(random), 0.0f, 255.0f));
            };
            put(d, x, y, {v(100), v(140), v(220), 255});
        }
    const Picture picture = convert::coverLandscape(d);
    auto far = [](const std::vector<uint8_t>& attributes) {
        return std::count_if(attributes.begin(), attributes.end(), [](uint8_t a) {
            return a == 1 || a == 3 || a == 5 || a == 9 || a == 11 || a == 13;
        });
    };
    EXPECT_LT(far(convert::toAttributes(picture, true, false)), 630 * 290 / 100);
    EXPECT_GT(far(convert::diffused(picture, false)), 630 * 290 / 10);
}

// ---------------------------------------------------------------------------------------
// Scaling

struct Bounds {
    int left, top, width, height;
};

// The part of a figure that shows.
Bounds shownPart(const Picture& p) {
    int x0 = p.width, y0 = p.height, x1 = -1, y1 = -1;
    for (int y = 0; y < p.height; ++y)
        for (int x = 0; x < p.width; ++x)
            if (p.at(x, y).a >= 0.5f)
                x0 = std::min(x0, x), y0 = std::min(y0, y), x1 = std::max(x1, x),
                y1 = std::max(y1, y);
    return {x0, y0, x1 - x0 + 1, y1 - y0 + 1};
}

TEST(ConvertScale, AFigureFitsWholeAndCentred) {
    struct Case {
        int w, h;
        Bounds shown;
    };
    const std::vector<Case> cases = {
        {200, 100, {0, 22, 50, 25}},  // wide: full width, centred vertically
        {100, 700, {20, 0, 10, 70}},  // tall: full height, centred across
        {25, 35, {0, 0, 50, 70}},     // small and of the frame's shape: enlarged to fill it
        {500, 700, {0, 0, 50, 70}},
    };
    for (const Case& c : cases) {
        const Picture p = convert::fitFigure(filled(c.w, c.h, {255, 255, 0, 255}));
        ASSERT_EQ(p.width, 50);
        ASSERT_EQ(p.height, 70);
        const Bounds b = shownPart(p);
        EXPECT_EQ(b.left, c.shown.left) << c.w << "x" << c.h;
        EXPECT_EQ(b.top, c.shown.top) << c.w << "x" << c.h;
        EXPECT_EQ(b.width, c.shown.width) << c.w << "x" << c.h;
        EXPECT_EQ(b.height, c.shown.height) << c.w << "x" << c.h;
    }
}

TEST(ConvertScale, TransparentBordersOfAFigureAreLeftOut) {
    // A small character in the corner of a large transparent canvas fills the frame.
    Decoded d = filled(400, 400, {0, 0, 0, 0});
    for (int y = 10; y < 38; ++y)
        for (int x = 300; x < 320; ++x) put(d, x, y, {255, 0, 0, 255});
    const Bounds b = shownPart(convert::fitFigure(d));
    EXPECT_EQ(b.left, 0);
    EXPECT_EQ(b.top, 0);
    EXPECT_EQ(b.width, 50);
    EXPECT_EQ(b.height, 70);
}

TEST(ConvertScale, ALandscapeCoversTheFieldAndKeepsTheMiddle) {
    // Three bands across a picture twice as wide as the field, and three down one that is
    // taller: only the middle band is left.
    Decoded wide = filled(1260, 290, {0, 0, 255, 255});
    Decoded tall = filled(630, 1000, {0, 0, 255, 255});
    for (int y = 0; y < 290; ++y)
        for (int x = 315; x < 945; ++x) put(wide, x, y, {255, 0, 0, 255});
    for (int y = 355; y < 645; ++y)
        for (int x = 0; x < 630; ++x) put(tall, x, y, {255, 0, 0, 255});
    for (const Decoded* d : {&wide, &tall}) {
        const Picture p = convert::coverLandscape(*d);
        ASSERT_EQ(p.width, 630);
        ASSERT_EQ(p.height, 290);
        const auto attributes = convert::toAttributes(p, true, false);
        EXPECT_EQ(count(attributes, 9), 630 * 290) << d->width;
    }
}

TEST(ConvertScale, ShrinkingAveragesTheLightOfEveryPixel) {
    // Black and white columns, shrunk to half: picking pixels would give black or white, and
    // averaging the stored values 128; the light of the two averages to 188.
    Decoded d = filled(1260, 580, {0, 0, 0, 255});
    for (int y = 0; y < 580; ++y)
        for (int x = 1; x < 1260; x += 2) put(d, x, y, {255, 255, 255, 255});
    const Picture p = convert::coverLandscape(d);
    for (int x : {0, 1, 300, 629})
        for (int y : {0, 145, 289})
            for (float v : rgbAt(p, x, y)) EXPECT_NEAR(v, 188, 1) << x << "," << y;
}

// ---------------------------------------------------------------------------------------
// The destroyed landscape

bool blue(int a) {
    return a == 4 || a == 6 || a == 12 || a == 14;
}

double lightOf(const std::vector<uint8_t>& attributes, size_t from, size_t to) {
    double sum = 0;
    for (size_t i = from; i < to; ++i) {
        const auto& c = kAttributeRgb[attributes[i]];
        sum += 0.299 * c[0] + 0.587 * c[1] + 0.114 * c[2];
    }
    return sum / double(to - from);
}

TEST(ConvertDestroyed, TheSkyTurnsRedAndTheGroundDark) {
    // Sky blue above, green below.
    Decoded d = filled(630, 290, {0, 170, 255, 255});
    for (int y = 150; y < 290; ++y)
        for (int x = 0; x < 630; ++x) put(d, x, y, {60, 170, 60, 255});
    const auto before = convert::toAttributes(convert::coverLandscape(d), true, false);
    const auto after =
        convert::toAttributes(convert::destroyLandscape(convert::coverLandscape(d)), true, false);
    const size_t ground = size_t(200) * 630;  // below the fires along the skyline

    int skyBlue = 0, skyRed = 0;
    for (size_t i = 0; i < size_t(100) * 630; ++i) {
        skyBlue += blue(after[i]);
        skyRed += after[i] == 1 || after[i] == 9;
    }
    EXPECT_EQ(skyBlue, 0);
    EXPECT_GT(skyRed, 100 * 630 / 2);
    EXPECT_LT(lightOf(after, ground, after.size()), 0.5 * lightOf(before, ground, before.size()));
    EXPECT_EQ(count(after, 10), 0) << "no green grass left";
}

TEST(ConvertDestroyed, APictureWithoutSkyGetsNoRedSky) {
    // Light grey walls from top to bottom: darkened, but no sky appears.
    const Decoded d = paletteColour(8, 630, 290);
    const auto after =
        convert::toAttributes(convert::destroyLandscape(convert::coverLandscape(d)), true, false);
    EXPECT_LT(lightOf(after, 0, 630 * 50), 0.6 * 170);
}

TEST(ConvertDestroyed, TheSameInputGivesTheSameFile) {
    const Decoded d = photoLandscape(700, 350);
    EXPECT_EQ(convert::convertToBitmap(d, Mode::Destroyed, true),
              convert::convertToBitmap(d, Mode::Destroyed, true));
}

// ---------------------------------------------------------------------------------------
// Decoding

TEST(ConvertDecode, ReadsPngJpegGifAndBmp) {
    Decoded d = filled(40, 30, {255, 0, 0, 255});
    for (int y = 0; y < 30; ++y)
        for (int x = 20; x < 40; ++x) put(d, x, y, {0, 0, 255, 255});
    std::string gif;  // a 2 x 1 GIF87a: red and blue
    const unsigned char gifBytes[] = {'G', 'I', 'F', '8', '7', 'a', 2,   0,    1,    0, 0x80, 0,
                                      0,   255, 0,   0,   0,   0,   255, ',',  0,    0, 0,    0,
                                      2,   0,   1,   0,   0,   2,   2,   0x44, 0x0A, 0, ';'};
    gif.assign(reinterpret_cast<const char*>(gifBytes), sizeof gifBytes);
    std::vector<uint8_t> indices(40 * 30, 9);
    for (int y = 0; y < 30; ++y)
        for (int x = 20; x < 40; ++x) indices[size_t(y) * 40 + x] = 12;
    // A JPEG without Huffman tables, as video frames are stored, decodes with the standard
    // ones, which are those the writer used.
    std::string noTables = jpeg(d);
    for (size_t at; (at = noTables.find("\xFF\xC4")) != std::string::npos;)
        noTables.erase(at, 2 + readBE(noTables, at + 2, 2));
    // An empty data chunk before the first one, right behind the header chunk, holds nothing.
    std::string emptyChunkFirst = png(d);
    emptyChunkFirst.insert(33, std::string("\0\0\0\0IDAT\x35\xAF\x06\x1E", 12));
    struct Case {
        const char* what;
        std::string bytes;
        int w, h;
    };
    const std::string whole = jpeg(d);
    for (const Case& c :
         {Case{"png", png(d), 40, 30}, Case{"jpeg", whole, 40, 30},
          Case{"progressive jpeg", test::jpegAs(d, true), 40, 30},
          Case{"jpeg without its end marker", whole.substr(0, whole.size() - 2), 40, 30},
          Case{"bmp", bmp16(40, 30, indices), 40, 30}, Case{"gif", gif, 2, 1},
          Case{"png with an empty data chunk first", emptyChunkFirst, 40, 30},
          Case{"jpeg without Huffman tables", noTables, 40, 30}}) {
        Decoded out;
        std::string error;
        ASSERT_TRUE(convert::decode(c.bytes, out, error)) << c.what << ": " << error;
        ASSERT_EQ(out.width, c.w) << c.what;
        ASSERT_EQ(out.height, c.h) << c.what;
        const uint8_t* left = &out.rgba[0];
        const uint8_t* right = &out.rgba[size_t(out.width - 1) * 4];
        EXPECT_GT(left[0], 200) << c.what;
        EXPECT_LT(left[2], 60) << c.what;
        EXPECT_GT(right[2], 200) << c.what;
        EXPECT_LT(right[0], 60) << c.what;
    }
}

// A picture of colours that change from pixel to pixel, alpha included, so that a pixel put
// in the wrong place shows.
Decoded speckled(int w, int h) {
    Decoded d{w, h, std::vector<uint8_t>(size_t(w) * h * 4)};
    for (size_t i = 0; i < d.rgba.size(); ++i) d.rgba[i] = uint8_t((i * 2654435761u) >> 13);
    return d;
}

// The pictures scaled in one step from the file and from the decoded picture are the same,
// but for the order in which an interlaced PNG's parts are summed.
void expectSameScaling(const std::string& file, const Decoded& decoded, const std::string& what) {
    for (Mode mode : {Mode::Figure, Mode::Landscape}) {
        convert::Source source{std::string_view(file)};
        Picture scaled;
        std::string error;
        ASSERT_TRUE(convert::decodeScaled(source, mode, scaled, error)) << what << ": " << error;
        const Picture want =
            mode == Mode::Figure ? convert::fitFigure(decoded) : convert::coverLandscape(decoded);
        ASSERT_EQ(scaled.width, want.width) << what;
        ASSERT_EQ(scaled.height, want.height) << what;
        for (size_t i = 0; i < want.pixels.size(); ++i) {
            const auto &a = scaled.pixels[i], &b = want.pixels[i];
            ASSERT_NEAR(a.a, b.a, 1e-4) << what << " at " << i;
            for (auto [x, y] : {std::pair{a.r, b.r}, {a.g, b.g}, {a.b, b.b}})
                ASSERT_NEAR(x, y, 1e-2) << what << " at " << i;
        }
    }
}

TEST(ConvertDecode, EveryFormOfPngGivesItsPixelsAndScalesAsTheWholePicture) {
    struct Form {
        const char* what;
        int type, depth;
        bool interlaced;
        int w, h;
    };
    const std::vector<Form> forms = {
        {"rgba", PNG_COLOR_TYPE_RGB_ALPHA, 8, false, 13, 11},
        {"rgba, interlaced", PNG_COLOR_TYPE_RGB_ALPHA, 8, true, 13, 11},
        {"rgba, interlaced, 1 x 1", PNG_COLOR_TYPE_RGB_ALPHA, 8, true, 1, 1},
        {"rgba, interlaced, 3 x 2", PNG_COLOR_TYPE_RGB_ALPHA, 8, true, 3, 2},
        {"rgba, interlaced, larger than the field", PNG_COLOR_TYPE_RGB_ALPHA, 8, true, 701, 333},
        {"rgb, 16 bits, interlaced", PNG_COLOR_TYPE_RGB, 16, true, 13, 11},
        {"grey, 1 bit", PNG_COLOR_TYPE_GRAY, 1, false, 13, 11},
        {"grey, 4 bits, interlaced", PNG_COLOR_TYPE_GRAY, 4, true, 13, 11},
        {"grey and alpha, 16 bits", PNG_COLOR_TYPE_GRAY_ALPHA, 16, false, 13, 11},
        {"palette of 4 bits with alpha", PNG_COLOR_TYPE_PALETTE, 4, false, 13, 11},
        {"palette, interlaced", PNG_COLOR_TYPE_PALETTE, 8, true, 13, 11},
    };
    for (const Form& f : forms) {
        // The picture as the form holds it.
        Decoded want = speckled(f.w, f.h);
        for (size_t i = 0; i < want.rgba.size(); i += 4) {
            uint8_t* p = &want.rgba[i];
            if (f.type == PNG_COLOR_TYPE_PALETTE) {
                // Twelve colours, one see-through and one half.
                const uint8_t k = p[0] % 12;
                p[0] = uint8_t(k * 20), p[1] = uint8_t(255 - k * 20), p[2] = uint8_t(k * 7);
                p[3] = k == 0 ? 0 : k == 1 ? 128 : 255;
            }
            if ((f.type & PNG_COLOR_MASK_COLOR) == 0) {
                const int levels = (1 << std::min(f.depth, 8)) - 1;
                p[0] = p[1] = p[2] = uint8_t((p[0] >> (8 - std::min(f.depth, 8))) * 255 / levels);
            }
            if (f.type == PNG_COLOR_TYPE_RGB || f.type == PNG_COLOR_TYPE_GRAY) p[3] = 255;
        }
        const std::string file = test::pngAs(want, f.type, f.depth, f.interlaced);
        Decoded got;
        std::string error;
        ASSERT_TRUE(convert::decode(file, got, error)) << f.what << ": " << error;
        ASSERT_EQ(got.width, f.w) << f.what;
        ASSERT_EQ(got.height, f.h) << f.what;
        EXPECT_TRUE(got.rgba == want.rgba) << f.what;
        expectSameScaling(file, got, f.what);
    }
}

TEST(ConvertDecode, AJpegShrunkOnDecodingLooksAsTheWholePictureScaled) {
    // Sizes at which the decoder may take 1/8, 1/4, 1/2 or all of the picture, each just
    // covering what the mode makes of it.
    struct Case {
        int w, h;
        Mode mode;
    };
    for (const Case& c :
         {Case{400, 560, Mode::Figure}, Case{392, 552, Mode::Figure}, Case{196, 276, Mode::Figure},
          Case{98, 138, Mode::Figure}, Case{1260, 580, Mode::Landscape}}) {
        const Decoded picture = photoLandscape(c.w, c.h);
        const std::string file = jpeg(picture);
        Decoded whole;
        std::string error;
        ASSERT_TRUE(convert::decode(file, whole, error)) << error;
        const Picture want =
            c.mode == Mode::Figure ? convert::fitFigure(whole) : convert::coverLandscape(whole);
        convert::Source source{std::string_view(file)};
        Picture got;
        ASSERT_TRUE(convert::decodeScaled(source, c.mode, got, error)) << error;
        ASSERT_EQ(got.width, want.width);
        ASSERT_EQ(got.height, want.height);
        double sum = 0;
        for (size_t i = 0; i < want.pixels.size(); ++i)
            sum += std::abs(got.pixels[i].r - want.pixels[i].r) +
                   std::abs(got.pixels[i].g - want.pixels[i].g) +
                   std::abs(got.pixels[i].b - want.pixels[i].b);
        EXPECT_LT(sum / (3.0 * want.pixels.size()), 3) << c.w << " x " << c.h;
    }
}

// The JPEG with an Exif block after its start marker that gives the orientation.
std::string withOrientation(const std::string& jpg, int orientation) {
    std::string tiff = std::string("MM\0*\0\0\0\x08", 8) + std::string("\0\x01", 2) +
                       std::string("\x01\x12\0\x03\0\0\0\x01", 8) +
                       std::string{'\0', char(orientation), '\0', '\0'} + std::string(4, '\0');
    std::string segment = std::string("Exif\0\0", 6) + tiff;
    const size_t length = segment.size() + 2;
    std::string app1 = {char(0xFF), char(0xE1)};
    appendBE(app1, static_cast<uint32_t>(length), 2);
    return jpg.substr(0, 2) + app1 + segment + jpg.substr(2);
}

TEST(ConvertDecode, APhotoTakenSidewaysIsTurnedUpright) {
    // Stored 40 x 20, red on the left; the camera was turned so that the left is the top.
    Decoded d = filled(40, 20, {0, 0, 255, 255});
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 20; ++x) put(d, x, y, {255, 0, 0, 255});
    // orientation, and where the red half is then: top, right, bottom or left
    const std::vector<std::pair<int, char>> cases = {{1, 'L'}, {3, 'R'}, {6, 'T'}, {8, 'B'}};
    for (auto [orientation, red] : cases) {
        Decoded out;
        std::string error;
        ASSERT_TRUE(convert::decode(withOrientation(jpeg(d), orientation), out, error)) << error;
        const bool turned = orientation >= 5;
        ASSERT_EQ(out.width, turned ? 20 : 40) << orientation;
        const int w = out.width, h = out.height;
        // Every pixel more than 3 away from the middle line is red on the red side.
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                const int along = red == 'L' || red == 'R' ? x : y;
                const int size = red == 'L' || red == 'R' ? w : h;
                if (std::abs(2 * along + 1 - size) < 6) continue;
                const bool first = 2 * along < size;
                const bool want = (red == 'L' || red == 'T') == first;
                ASSERT_EQ(out.rgba[(size_t(y) * w + x) * 4] > 128, want)
                    << orientation << ": " << x << "," << y;
            }
    }
}

TEST(ConvertDecode, RefusesBrokenAndAbsurdPictures) {
    std::string truncated = png(photoLandscape(64, 64));
    truncated.resize(truncated.size() / 2);
    std::string huge = png(filled(8, 8, {1, 2, 3, 255}));
    // Width and height in the header claim 40000 x 40000 (the checksum is not checked).
    const char side[4] = {0, 0, char(0x9C), 0x40};
    huge.replace(16, 4, side, 4);
    huge.replace(20, 4, side, 4);
    // A Huffman table whose counts add up to 512 codes, where at most 256 can be.
    const std::string overlongTable = std::string("\xFF\xD8\xFF\xC4\x02\x00\x01", 7) +
                                      std::string(16, '\x20') + std::string(600, '\0');
    // A GIF of 16967 x 7245 pixels in 27 bytes, for which the decoder would reserve a
    // gigabyte before it finds out.
    std::string tooDense = "GIF87aGBM\x1C" + std::string(17, '\0');
    // The first data chunk claims 1.3 GB, which the decoder would reserve before it reads.
    std::string longChunk = png(filled(8, 8, {1, 2, 3, 255}));
    const char chunkLength[4] = {0x4E, 0, 0, 0};
    longChunk.replace(33, 4, chunkLength, 4);
    const Decoded photo = photoLandscape(64, 48);
    auto cut = [](const std::string& file, double part) {
        return file.substr(0, size_t(double(file.size()) * part));
    };
    // 36 million pixels declared, in enough bytes to hold them.
    std::string largeGif = "GIF89a\x70\x17\x70\x17" + std::string(20000, '\0');
    // what, bytes, a word that the reason must hold
    const std::vector<std::array<std::string, 3>> cases = {
        {"empty", "", "not a PNG"},
        {"text", "hello, this is not a picture", "not a PNG, JPEG, GIF or BMP"},
        {"truncated", truncated, "damaged PNG"},
        {"huge", huge, "too large"},
        {"overlong Huffman table", overlongTable,
         "damaged JPEG picture that cannot be read (Bogus Huffman table definition)"},
        {"more pixels than bytes", tooDense, "(16967 x 7245 pixels in 27 bytes)"},
        {"data chunk past the end", longChunk,
         "truncated or damaged PNG picture that cannot be read (the file ends before the picture "
         "does)"},
        {"truncated jpeg", cut(jpeg(photo), 0.6), "truncated or damaged JPEG"},
        {"truncated progressive jpeg", cut(test::jpegAs(photo, true), 0.9),
         "truncated or damaged JPEG"},
        {"truncated interlaced png", cut(test::pngAs(photo, PNG_COLOR_TYPE_RGB, 8, true), 0.9),
         "truncated or damaged PNG"},
        {"a GIF too large to be read whole", largeGif,
         "6000 x 6000 pixels, too large to convert: brazzel-convert takes GIF pictures of up to "
         "30 million pixels"},
    };
    for (const auto& [what, bytes, word] : cases) {
        Decoded out;
        std::string error;
        EXPECT_FALSE(convert::decode(bytes, out, error)) << what;
        EXPECT_NE(error.find(word), std::string::npos) << what << ": " << error;
        EXPECT_EQ(error.find('\n'), std::string::npos) << what;
    }
}

// ---------------------------------------------------------------------------------------
// Whole conversions, pinned: the steps may be rearranged, but the bitmap that a picture
// gives stays the same to the byte. A digest changes only when the output is meant to.

TEST(ConvertOutput, EveryModeGivesTheSameBitmapAsBefore) {
    Decoded photo;
    std::string error;
    ASSERT_TRUE(convert::decode(photoPng(), photo, error)) << error;
    const Decoded figure = cutOutFigure(160, 240);  // shrunk to fit
    const Decoded small = cutOutFigure(30, 44);     // enlarged to fit
    const Decoded narrow = photoLandscape(320, 150);
    struct Case {
        const char* what;
        const Decoded& in;
        Mode mode;
        bool dither;
        uint64_t digest;
    };
    for (const Case& c : {
             Case{"figure", figure, Mode::Figure, true, 0x2a334391d1df3f10u},
             Case{"figure, no dither", figure, Mode::Figure, false, 0x6e50ba89d6eb4d19u},
             Case{"small figure", small, Mode::Figure, true, 0x7fa69485178cf16eu},
             Case{"landscape", photo, Mode::Landscape, true, 0x26a497d1bb50faebu},
             Case{"landscape, no dither", photo, Mode::Landscape, false, 0xe7a4135a608207ebu},
             Case{"enlarged landscape", narrow, Mode::Landscape, true, 0xda3077d985456914u},
             Case{"destroyed", photo, Mode::Destroyed, true, 0x3c8da259779c2dd9u},
             Case{"destroyed, no dither", photo, Mode::Destroyed, false, 0x1dff30e1b3770d65u},
             Case{"destroyed figure", figure, Mode::Destroyed, true, 0x0fe7f2f04d1d5535u},
         }) {
        const uint64_t digest = test::fnv1a64(convert::convertToBitmap(c.in, c.mode, c.dither));
        EXPECT_EQ(digest, c.digest) << c.what << " now digests to 0x" << std::hex << digest;
    }
}

// ---------------------------------------------------------------------------------------
// The program, and its files in the game

bool oneLine(const std::string& s) {
    return !s.empty() && s.find('\n') == s.size() - 1;
}

// A game directory with a converted file in it, loaded by the game.
struct Game {
    Game() { h.program(); }
    std::string path(const std::string& name) const { return (h.dir.path() / name).string(); }
    // Loads the file onto page 1 over a page of attribute 13; false on a warning.
    bool load(const std::string& name) {
        Program& p = *h.p;
        p.screen.setPages(1, 1);
        p.screen.fillBox(0, 0, 639, 349, 13);
        try {
            loadBitmap(p, name);
        } catch (const Restart&) {
            return false;
        }
        return true;
    }
    int pixel(int x, int y) const { return h.p->screen.pixel(1, 5 + x, 56 + y); }
    test::Harness h;
};

TEST(ConvertProgram, APhotoBecomesALandscapeAndItsDestroyedVersionThatTheGameDraws) {
    Game g;
    g.h.dir.write("photo.png", photoPng());
    for (const char* mode : {"--landscape", "--destroyed"}) {
        const std::string out = mode[2] == 'l' ? "land.bmp" : "landx.bmp";
        const Outcome r = runConvert({mode, g.path("photo.png"), g.path(out)});
        ASSERT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(r.err, "");
        ASSERT_TRUE(g.load(out)) << mode;
        // The whole field is drawn from the file, exactly as the library mapped it.
        Decoded decoded;
        std::string error;
        ASSERT_TRUE(convert::decode(photoPng(), decoded, error));
        Picture picture = convert::coverLandscape(decoded);
        if (mode[2] == 'd') picture = convert::destroyLandscape(picture);
        const auto attributes = convert::toAttributes(picture, true, false);
        for (int y = 0; y < 290; ++y)
            for (int x = 0; x < 630; ++x)
                ASSERT_EQ(g.pixel(x, y), attributes[size_t(y) * 630 + x]) << x << "," << y;
        EXPECT_EQ(g.h.p->screen.pixel(1, 635, 200), 13) << "nothing beyond the field";
    }
    // The sky of the photo, as the game shows it, stays blue before and turns red after.
    auto skyColour = [&](const char* file) {
        g.load(file);
        std::array<double, 3> sum{};
        for (int y = 0; y < 20; ++y)
            for (int x = 0; x < 630; ++x)
                for (int k = 0; k < 3; ++k)
                    sum[size_t(k)] += kAttributeRgb[size_t(g.pixel(x, y))][size_t(k)];
        return sum;
    };
    const auto before = skyColour("land.bmp"), after = skyColour("landx.bmp");
    EXPECT_GT(before[2], 1.5 * before[0]);
    EXPECT_GT(after[0], 3 * after[2]);
}

TEST(ConvertProgram, APictureWithAlphaBecomesAFigureOnBlack) {
    Game g;
    g.h.dir.write("hero.png", png(cutOutFigure(160, 240)));
    const Outcome r = runConvert({"--figure", g.path("hero.png"), g.path("hero.bmp")});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_TRUE(oneLine(r.out)) << r.out;
    EXPECT_NE(r.out.find("HERO"), std::string::npos) << r.out;
    ASSERT_TRUE(g.load("hero.bmp"));
    Decoded hero;
    std::string error;
    ASSERT_TRUE(convert::decode(g.h.dir.read("hero.png"), hero, error));
    const Picture picture = convert::fitFigure(hero);
    // Black exactly where the picture is transparent; its black parts show in dark grey, its
    // red shirt in reds.
    int outline = 0, shirt = 0, red = 0;
    for (int y = 0; y < 70; ++y)
        for (int x = 0; x < 50; ++x) {
            const convert::Rgba& c = picture.at(x, y);
            const int a = g.pixel(x, y);
            ASSERT_EQ(a == 0, c.a < 0.5f) << x << "," << y;
            if (a == 0) continue;
            if (c.r + c.g + c.b < 60) {
                ++outline;
                EXPECT_EQ(a, 7) << x << "," << y;
            }
            if (c.r > 180 && c.g < 70 && c.b < 70) shirt += 1, red += a == 1 || a == 9;
        }
    EXPECT_GT(outline, 30);
    EXPECT_GT(shirt, 100);
    EXPECT_GT(red, shirt / 2);
    EXPECT_EQ(g.pixel(0, 0), 0) << "transparent corner";
    EXPECT_EQ(g.h.p->screen.pixel(1, 5 + 51, 56 + 30), 13) << "nothing beyond the figure";
}

TEST(ConvertProgram, APhotoWithoutAlphaBecomesAFigureWithNoBlackInIt) {
    Game g;
    Decoded photo = photoLandscape(300, 400);
    for (int y = 0; y < 60; ++y)
        for (int x = 0; x < 300; ++x) put(photo, x, y, {0, 0, 0, 255});  // a black band
    g.h.dir.write("foto.jpg", jpeg(photo));
    for (const char* dither : {"--no-dither", "--force"}) {
        const Outcome r = runConvert({"--figure", dither, g.path("foto.jpg"), g.path("tank.bmp")});
        ASSERT_EQ(r.status, 0) << r.err;
        ASSERT_TRUE(g.load("tank.bmp"));
        // 300 x 400 fits as 50 x 67 at rows 1..67: black above and below, none inside.
        for (int x = 0; x < 50; ++x) {
            EXPECT_EQ(g.pixel(x, 0), 0);
            EXPECT_EQ(g.pixel(x, 69), 0);
            for (int y = 2; y < 67; ++y) ASSERT_NE(g.pixel(x, y), 0) << x << "," << y;
        }
    }
}

TEST(ConvertProgram, ErrorsAreOneLineAndExitOne) {
    test::TempDir dir;
    auto path = [&](const char* name) { return (dir.path() / name).string(); };
    dir.write("broken.png", "\x89PNG\r\n\x1a\n and then nothing of a picture");
    dir.write("photo.png", png(photoLandscape(80, 60)));
    dir.write("taken.bmp", "keep me");
    std::filesystem::create_directory(dir.path() / "folder");
    struct Case {
        std::vector<std::string> args;
        const char* word;  // the message names the problem
    };
    const std::vector<Case> cases = {
        {{"--figure", path("missing.png"), path("out.bmp")}, "no such file"},
        {{"--figure", path("broken.png"), path("out.bmp")}, "damaged PNG"},
        {{"--figure", path("folder"), path("out.bmp")}, "directory"},
        {{"--landscape", path("photo.png"), path("taken.bmp")}, "--force"},
        {{"--landscape", "--force", path("photo.png"), path("folder")}, "directory"},
        {{"--landscape", path("photo.png"), path("nodir/out.bmp")}, "cannot write"},
        {{path("photo.png"), path("out.bmp")}, "--figure"},
        {{"--figure", "--landscape", path("photo.png"), path("out.bmp")}, "only one"},
        {{"--figure", "--dither", path("photo.png"), path("out.bmp")}, "--dither"},
        {{"--figure", path("photo.png")}, "name the input"},
        {{"--figure", path("photo.png"), path("a.bmp"), path("b.bmp")}, "too many"},
        {{"--figure", path("photo.png"), path("out.png")}, "name it out.bmp, or add --force"},
    };
    for (const Case& c : cases) {
        const Outcome r = runConvert(c.args);
        EXPECT_EQ(r.status, 1) << c.word;
        EXPECT_TRUE(oneLine(r.err)) << r.err;
        EXPECT_NE(r.err.find(c.word), std::string::npos) << r.err;
        EXPECT_EQ(r.out, "") << c.word;
    }
    EXPECT_EQ(dir.read("taken.bmp"), "keep me");
    EXPECT_FALSE(dir.exists("out.bmp"));
    // Nothing is left behind but the files that were there.
    int files = 0;
    for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator(dir.path())) ++files;
    EXPECT_EQ(files, 4);

    const Outcome forced =
        runConvert({"--landscape", "--force", path("photo.png"), path("taken.bmp")});
    EXPECT_EQ(forced.status, 0) << forced.err;
    EXPECT_EQ(dir.read("taken.bmp").substr(0, 2), "BM");
}

TEST(ConvertProgram, APictureFromAPipeIsConvertedAsFromAFile) {
    // A figure with transparent borders is read twice, once for its bounds.
    test::TempDir dir;
    const std::string picture = png(cutOutFigure(160, 240));
    dir.write("hero.png", picture);
    const auto fifo = dir.path() / "pipe";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    std::thread writer([&] { dir.write("pipe", picture); });
    const Outcome r = runConvert({"--figure", fifo.string(), (dir.path() / "piped.bmp").string()});
    writer.join();
    ASSERT_EQ(r.status, 0) << r.err;
    ASSERT_EQ(runConvert({"--figure", (dir.path() / "hero.png").string(),
                          (dir.path() / "file.bmp").string()})
                  .status,
              0);
    EXPECT_EQ(dir.read("piped.bmp"), dir.read("file.bmp"));
}

TEST(ConvertProgram, AnUnreadablePictureAndAnUnwritableDirectoryAreOneLineErrors) {
    test::TempDir dir;
    dir.write("photo.png", png(photoLandscape(80, 60)));
    dir.write("secret.png", png(photoLandscape(80, 60)));
    test::makeReadOnly(dir.path());
    std::filesystem::permissions(dir.path() / "secret.png", std::filesystem::perms::none);
    const test::UnprivilegedRun run = test::runUnprivileged(dir.path(), [&] {
        std::string report;
        const auto path = [&](const char* name) { return (dir.path() / name).string(); };
        // arguments, and a word the message must hold
        const std::vector<std::pair<std::vector<std::string>, std::string>> cases = {
            {{"--figure", path("secret.png"), "/tmp/brazzel-convert-never.bmp"},
             "cannot be read: Permission denied"},
            {{"--figure", path("photo.png"), path("out.bmp")}, "cannot write"},
        };
        for (const auto& [args, word] : cases) {
            const Outcome r = runConvert(args);
            if (r.status != 1 || !oneLine(r.err) || r.err.find(word) == std::string::npos)
                report += "status " + std::to_string(r.status) + ": " + r.err;
        }
        return report;
    });
    test::makeWritable(dir.path());
    if (!run.ran) GTEST_SKIP() << run.skipped;
    EXPECT_EQ(run.report, "");
    EXPECT_FALSE(dir.exists("out.bmp"));
    EXPECT_FALSE(std::filesystem::exists("/tmp/brazzel-convert-never.bmp"));
}

TEST(ConvertProgram, ANameTheGameCannotInstallGetsOneNoteWithTheNameToGiveIt) {
    test::TempDir dir;
    dir.write("photo.png", png(photoLandscape(80, 60)));
    // output name, the name to rename it to, and the name to install it as
    const std::vector<std::array<std::string, 3>> cases = {
        {"my_long_name.bmp", "mylongna.bmp", "MYLONGNA"},
        {"bild.png", "bild.bmp", "BILD"},  // written only with --force
        {"__.bmp", "bild.bmp", "BILD"},
    };
    for (const auto& [output, rename, install] : cases) {
        const Outcome r = runConvert({"--figure", "--force", (dir.path() / "photo.png").string(),
                                      (dir.path() / output).string()});
        EXPECT_EQ(r.status, 0);
        EXPECT_TRUE(dir.exists(output)) << output;
        EXPECT_EQ(r.out.find("install"), std::string::npos) << r.out;
        EXPECT_TRUE(oneLine(r.err)) << r.err;
        for (const std::string& word :
             {std::string("8 letters or digits"), "rename " + output + " to " + rename,
              "install it as " + install + ", through OPTIONEN, 4, 1"})
            EXPECT_NE(r.err.find(word), std::string::npos) << r.err;
    }
}

TEST(ConvertProgram, HelpShowsEveryModeWithAnExample) {
    const Outcome r = runConvert({"--help"});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.err, "");
    for (const char* text : {"brazzel-convert --figure foto.jpg tank.bmp", "TANK", "OPTIONEN",
                             "--landscape ", "--destroyed ", "--no-dither", "--force",
                             "8 letters or digits", "200 million pixels", "30 million"})
        EXPECT_NE(r.out.find(text), std::string::npos) << text;
}

// ---------------------------------------------------------------------------------------
// What the converter makes of a test picture, as the game draws it

TEST(ConvertShow, WritesTheTestPicturesAsTheGameShowsThem) {
    const std::filesystem::path dir = std::filesystem::path(BRAZZEL_TEST_OUTPUT) / "convert";
    std::filesystem::create_directories(dir);
    Game g;
    g.h.dir.write("photo.png", photoPng());
    g.h.dir.write("hero.png", png(cutOutFigure(160, 240)));
    g.h.dir.write("foto.jpg", jpeg(photoLandscape(300, 400)));
    struct Job {
        std::vector<std::string> args;
        const char* file;
    };
    for (const Job& j :
         {Job{{"--landscape", "photo.png"}, "land.bmp"},
          Job{{"--destroyed", "photo.png"}, "landx.bmp"},
          Job{{"--landscape", "--no-dither", "photo.png"}, "landflat.bmp"},
          Job{{"--figure", "hero.png"}, "hero.bmp"}, Job{{"--figure", "foto.jpg"}, "tank.bmp"},
          // The destroyed version made from the converted bitmap, dots and all.
          Job{{"--destroyed", "land.bmp"}, "landy.bmp"}}) {
        std::vector<std::string> args = j.args;
        args.back() = g.path(args.back());
        args.push_back(g.path(j.file));
        ASSERT_EQ(runConvert(args).status, 0) << j.file;
    }
    Raster& s = g.h.p->screen;
    // The figures as the round draws them: black lets the landscape show through.
    auto figures = [&](const char* landscape) {
        ASSERT_TRUE(g.load("hero.bmp"));
        std::vector<uint8_t> hero(50 * 70), tank(50 * 70);
        for (int i = 0; i < 50 * 70; ++i) hero[size_t(i)] = uint8_t(g.pixel(i % 50, i / 50));
        ASSERT_TRUE(g.load("tank.bmp"));
        for (int i = 0; i < 50 * 70; ++i) tank[size_t(i)] = uint8_t(g.pixel(i % 50, i / 50));
        ASSERT_TRUE(g.load(landscape));
        const std::vector<std::pair<int, int>> at = {{60, 270}, {200, 240}, {340, 250}, {480, 275}};
        for (size_t k = 0; k < at.size(); ++k)
            for (int i = 0; i < 50 * 70; ++i) {
                const uint8_t v = (k % 2 ? tank : hero)[size_t(i)];
                if (v) s.pixelRef(1, at[k].first + i % 50, at[k].second - 70 + i / 50) = v;
            }
    };
    const std::vector<std::pair<const char*, std::function<void()>>> shots = {
        {"landscape.png", [&] { ASSERT_TRUE(g.load("land.bmp")); }},
        {"destroyed.png", [&] { ASSERT_TRUE(g.load("landx.bmp")); }},
        {"landscape-no-dither.png", [&] { ASSERT_TRUE(g.load("landflat.bmp")); }},
        {"destroyed-from-bitmap.png", [&] { ASSERT_TRUE(g.load("landy.bmp")); }},
        {"figures.png", [&] { figures("land.bmp"); }},
        {"figures-destroyed.png", [&] { figures("landx.bmp"); }},
    };
    for (const auto& [name, draw] : shots) {
        draw();
        s.setPages(1, 1);
        writePagePng(s, dir / name);
    }
}

TEST(ConvertShow, WritesPhotosDitheredNowAndAsBefore) {
    const std::filesystem::path dir = std::filesystem::path(BRAZZEL_TEST_OUTPUT) / "convert";
    std::filesystem::create_directories(dir);
    Game g;
    Raster& s = g.h.p->screen;
    for (const auto& [name, photo] :
         {std::pair{"sky", &test::skyPhoto()}, std::pair{"dark", &test::darkSkyPhoto()}}) {
        const Picture picture = convert::coverLandscape(*photo);
        // Diffused with every colour, and as landscapes are: with the colours near each hue.
        for (const auto& [when, attributes] :
             {std::pair{"before", convert::diffused(picture, false)},
              std::pair{"after", convert::toAttributes(picture, true, false)}}) {
            g.h.dir.write("land.bmp", bmp16(630, 290, attributes));
            ASSERT_TRUE(g.load("land.bmp"));
            s.setPages(1, 1);
            writePagePng(s, dir / (std::string(name) + "-" + when + ".png"));
        }
    }
}

}  // namespace
}  // namespace brazzel
