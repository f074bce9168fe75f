// What the decoders of the single formats share with the choice of format: the kinds of
// picture, the limits on the size a file declares, the messages, and where rows go.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "convert.h"

namespace brazzel::convert {

enum class Format { None, Png, Jpeg, Gif, Bmp };

const char* nameOf(Format f);
// The kind that a file's first bytes (at least 8 of them, where the file has them) show.
Format formatOfHead(std::string_view head);

inline constexpr char kCutOff[] = "the file ends before the picture does";

// "a truncated or damaged PNG picture that cannot be read", with the reason when there is one.
std::string damaged(Format f, const std::string& why);

// Whether a picture of the size it declares is read. Free of text, so that the readers that
// jump back on errors can ask it.
bool acceptable(Format f, int64_t w, int64_t h, int64_t fileBytes);

// Why a picture of the size it declares is turned down.
std::string refusal(Format f, int64_t w, int64_t h, int64_t fileBytes);

// How a reader that jumps back on errors ended; the text is made once it has returned. (A
// function that calls setjmp is never inlined, and holds no text of its own.)
enum class Read { Done, Refused, Damaged };

struct Declared {
    int64_t width = 0, height = 0;
};

// Where the decoders put their rows.
class RowSink {
   public:
    virtual ~RowSink() = default;
    // The size, and whether the picture has no transparent pixels, before any row.
    virtual void start(int width, int height, bool opaque) = 0;
    // As Resampler::row.
    virtual void row(int y, const uint8_t* rgba, int x0, int dx, int count) = 0;
};

// The factor (1, 2, 4 or 8) by which a JPEG of the given upright width and height is shrunk.
using Reduction = std::function<int(int, int)>;

// Every pixel of a PNG goes to the sink once, as 8-bit RGBA (decode_png.cpp).
bool readPng(Source& in, RowSink& sink, std::string& error);

// A JPEG whole, shrunk on decoding by the factor that reduction gives for its upright size,
// turned upright by its Exif orientation (decode_jpeg.cpp).
bool readJpegUpright(Source& in, const Reduction& reduction, Decoded& out, std::string& error);

// A GIF (its first frame) or a BMP, read whole from the file (decode_whole.cpp).
bool readWhole(Source& in, Format f, Decoded& out, std::string& error);

}  // namespace brazzel::convert
