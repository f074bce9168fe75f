// brazzel-convert: turns a picture (PNG, JPEG, GIF or BMP) into the 16-colour bitmap that the
// game loads, as a figure, a landscape or the destroyed version of a landscape. The steps are
// separate so that tests can check each one; run() is the whole program.
#pragma once

#include <cstdint>
#include <iosfwd>
#include <string>
#include <vector>

#include "files/pictures.h"

namespace brazzel::convert {

// Inputs beyond these are refused before they are decoded: a small file can claim a size
// whose pixels would not fit in memory. 200 million pixels still takes the largest phone
// photos.
inline constexpr int kMaxSide = 32768;
inline constexpr int64_t kMaxPixels = 200'000'000;
inline constexpr int64_t kMaxFileBytes = 512 * 1024 * 1024;

enum class Mode { Figure, Landscape, Destroyed };

// A decoded input: 8-bit red, green, blue, alpha, the top row first.
struct Decoded {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> rgba;
};

// A picture on its way to the palette: red, green and blue as 0..255 in the usual (sRGB)
// encoding, alpha as coverage 0..1; the top row first.
struct Rgba {
    float r = 0, g = 0, b = 0, a = 0;
};
struct Picture {
    int width = 0;
    int height = 0;
    std::vector<Rgba> pixels;

    Picture() = default;
    Picture(int w, int h) : width(w), height(h), pixels(static_cast<size_t>(w) * h) {}
    Rgba& at(int x, int y) { return pixels[static_cast<size_t>(y) * width + x]; }
    const Rgba& at(int x, int y) const { return pixels[static_cast<size_t>(y) * width + x]; }
};

// Decodes the bytes of a PNG, JPEG, GIF (its first frame) or BMP file, turned upright when a
// JPEG says the camera was held sideways. False with a one-line reason when it cannot.
bool decode(const std::string& bytes, Decoded& out, std::string& error);

// The whole picture scaled to fit 50 x 70, aspect kept, centred; the margins are transparent.
// Transparent borders of the input are left out first, so that the figure fills the frame.
Picture fitFigure(const Decoded& in);

// Scaled to cover 630 x 290 and cut to its middle.
Picture coverLandscape(const Decoded& in);

// The landscape after the atom bomb: dark, burnt and broken under a red sky.
Picture destroyLandscape(const Picture& before);

// The attribute (0..15) whose colour is nearest to the given one; black only if allowed.
int nearestAttribute(float r, float g, float b, bool allowBlack = true);

// Maps every pixel to an attribute, with Floyd-Steinberg error diffusion when dither is set.
// For a figure, a pixel less than half covered becomes 0 (the game's see-through colour) and
// every other pixel one of the colours 1..15, so that black in the picture stays visible.
std::vector<uint8_t> toAttributes(const Picture& picture, bool dither, bool figure);

// Decoded input to the bytes of the game's bitmap file for that mode.
std::string convertToBitmap(const Decoded& in, Mode mode, bool dither);

// The program: arguments without the program name; output and errors go to the streams.
// Returns the exit status.
int run(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

}  // namespace brazzel::convert
