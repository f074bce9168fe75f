// brazzel-convert: turns a picture (PNG, JPEG, GIF or BMP) into the 16-colour bitmap that the
// game loads, as a figure, a landscape or the destroyed version of a landscape. The steps are
// separate so that tests can check each one; run() is the whole program.
#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <iosfwd>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "files/pictures.h"

namespace brazzel::convert {

// Inputs beyond these are refused before they are decoded: a small file can claim a size
// whose pixels would not fit in memory. PNG and JPEG pictures are read a row at a time and
// never held whole, so they may be as large as the largest camera pictures; GIF and BMP
// pictures are held whole while they are decoded, four bytes a pixel.
inline constexpr int kMaxSide = 32768;
inline constexpr int64_t kMaxPixels = 200'000'000;
inline constexpr int64_t kMaxWholePixels = 30'000'000;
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

// The bytes of a picture file, from memory or read from a stream a piece at a time, so that
// a large file need not be held whole. A stream that cannot go back to its start (a pipe) is
// read whole first, up to kMaxFileBytes and one more.
class Source {
   public:
    explicit Source(std::string_view bytes) : bytes_(bytes), size_(int64_t(bytes.size())) {}
    explicit Source(std::istream& stream);
    // Up to count bytes, fewer only at the end or on a read error.
    size_t read(void* into, size_t count);
    // Back to the first byte, for another pass over the file; false if that fails.
    bool rewind();
    int64_t size() const { return size_; }
    bool failed() const { return failed_; }

   private:
    std::string kept_;
    std::string_view bytes_;
    std::istream* stream_ = nullptr;
    size_t at_ = 0;
    int64_t size_ = 0;
    bool failed_ = false;
};

// Decodes a PNG, JPEG, GIF (its first frame) or BMP file whole, turned upright when a JPEG
// says the camera was held sideways. False with a one-line reason when it cannot.
bool decode(const std::string& bytes, Decoded& out, std::string& error);

// The kind of picture that a file's first bytes show ("PNG", "JPEG", "GIF" or "BMP"), or
// nothing when they show none that the converter reads.
std::optional<std::string> pictureKind(std::string_view head);

// Decodes and scales for the mode in one step (for Mode::Destroyed, as a landscape), which
// takes little memory for a picture of any size: a PNG goes into the scaling row by row, and
// a JPEG is decoded at the fraction of its size that still covers the result. The picture is
// as fitFigure or coverLandscape makes it, but for a JPEG shrunk on decoding.
bool decodeScaled(Source& in, Mode mode, Picture& out, std::string& error);

// Where the scaling takes a picture from and where it puts it: the window (x, y, w, h) of the
// source, in its pixels, scaled to width x height at (left, top) of a frame of frameWidth x
// frameHeight, whose rest is transparent.
struct Placement {
    double x = 0, y = 0, w = 0, h = 0;
    int width = 0, height = 0, left = 0, top = 0, frameWidth = 0, frameHeight = 0;
};

// A figure's: the inclusive bounding box of what shows, fitted into 50 x 70 and centred.
Placement figurePlacement(int x0, int y0, int x1, int y1);

// A landscape's: a picture of width x height scaled to cover 630 x 290, its middle cut out.
Placement landscapePlacement(int width, int height);

// Whether a picture of width x height is at least as large as what the mode makes of it, so
// that the scaling shrinks it or keeps its size, but never enlarges it.
bool coversResult(Mode mode, int width, int height);

// The scaling, fed row by row: averaging in linear light with colours weighted by their
// coverage, so that a shrunk picture keeps its brightness and transparent pixels lend no
// colour to their neighbours.
class Resampler {
   public:
    struct Tap {
        int index;
        float weight;
    };
    Resampler(int sourceWidth, int sourceHeight, const Placement& placement);
    // Pixels of source row y, 8-bit RGBA: count of them, from column x0 on, every dx-th (an
    // interlaced PNG's passes give every pixel once). Rows the window leaves out are ignored.
    void row(int y, const uint8_t* rgba, int x0, int dx, int count);
    void row(int y, const uint8_t* rgba) { row(y, rgba, 0, 1, sourceWidth_); }
    Picture finish() const;

   private:
    int sourceWidth_;
    Placement placement_;
    std::vector<std::vector<Tap>> columns_;
    // Which output rows each source row feeds, with its weight.
    std::vector<std::vector<std::pair<int, float>>> feeds_;
    std::vector<std::array<float, 4>> sum_, line_;
};

// The whole picture scaled to fit 50 x 70, aspect kept, centred; the margins are transparent.
// Transparent borders of the input are left out first, so that the figure fills the frame.
Picture fitFigure(const Decoded& in);

// Scaled to cover 630 x 290 and cut to its middle.
Picture coverLandscape(const Decoded& in);

// The landscape after the atom bomb: dark, burnt and broken under a red sky.
Picture destroyLandscape(const Picture& before);

// The attribute (0..15) whose colour is nearest to the given one; black only if allowed.
int nearestAttribute(float r, float g, float b, bool allowBlack = true);

// Maps every pixel to an attribute: with dither, mixing the colours between from dots; without,
// each to its nearest. Dithering is error diffusion (Floyd-Steinberg, serpentine); a
// landscape's dots are only of the colours without hue and of those whose hue lies near
// their pixel's, so that a sky gets no dots of a far colour. For a figure, a pixel less than
// half covered becomes 0 (the game's see-through colour) and every other pixel one of the
// colours 1..15, so that black in the picture stays visible.
std::vector<uint8_t> toAttributes(const Picture& picture, bool dither, bool figure);

// Floyd-Steinberg error diffusion over the whole picture with every colour, as a figure is
// dithered (and, with figure false, a landscape without the choice by hue).
std::vector<uint8_t> diffused(const Picture& picture, bool figure);

// Decoded input to the bytes of the game's bitmap file for that mode.
std::string convertToBitmap(const Decoded& in, Mode mode, bool dither);

// A picture that fitFigure or coverLandscape made to the bytes of the bitmap file for that
// mode: for Mode::Destroyed, the landscape after the bomb.
std::string scaledToBitmap(Picture scaled, Mode mode, bool dither);

// The bitmap that the file `input` becomes. False with the one-line error on `err`.
bool convertedBitmap(const std::filesystem::path& input, Mode mode, bool dither,
                     std::string& bitmap, std::ostream& err);

// Converts the file `input` into `output`, written beside it and renamed over it (only with
// `force` over an existing file). False with the one-line error on `err`.
bool writeConverted(const std::filesystem::path& input, const std::filesystem::path& output,
                    Mode mode, bool dither, bool force, std::ostream& err);

// Whether the installation screen can take the file's name: 8 letters or digits and .bmp.
bool gameName(const std::filesystem::path& path);

// A conversion that ends with the installation into a game directory.
struct InstallRequest {
    Mode mode = Mode::Figure;   // Figure or Landscape
    std::string input, output;  // output: a name of the installation screen's file field
    bool dither = true;
    std::string directory, name;
    std::string after;                       // the destroyed picture; empty: OUTPUT with an X
    std::string positions;                   // ten numbers, as the screen asks for them
    std::string positionsFile;               // or the file that holds them
    bool pick = false;                       // or the position picker chooses them
    std::vector<std::string> pickerOptions;  // its window or headless options
};
int convertAndInstall(const InstallRequest& request, std::ostream& out, std::ostream& err);

// Ten coordinates as the installation screen takes them typed: X and Y of each position,
// whole numbers of up to three digits. The position part that they make in the catalogue,
// bounded and with the screen's offsets.
bool parsePositions(const std::string& text, std::array<int, 10>& typed);
std::string positionPart(const std::array<int, 10>& typed);

// The program: arguments without the program name; output and errors go to the streams.
// Returns the exit status.
int run(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

}  // namespace brazzel::convert
