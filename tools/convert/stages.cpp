// The way from a decoded picture to the game's bitmap, the same for every caller: the program
// after its decoder, and the web page after the browser's.
#include "convert.h"
#include "program/bitmapfile.h"

namespace brazzel::convert {

std::string scaledToBitmap(Picture scaled, Mode mode, bool dither) {
    if (mode == Mode::Destroyed) scaled = destroyLandscape(scaled);
    const auto attributes = toAttributes(scaled, dither, mode == Mode::Figure);
    return bmp16(scaled.width, scaled.height, attributes);
}

std::string convertToBitmap(const Decoded& in, Mode mode, bool dither) {
    return scaledToBitmap(mode == Mode::Figure ? fitFigure(in) : coverLandscape(in), mode, dither);
}

}  // namespace brazzel::convert
