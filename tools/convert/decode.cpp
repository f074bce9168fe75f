// Decoding: the bytes of a PNG, JPEG, GIF or BMP file into upright RGBA pixels, whole or
// scaled for a mode as the rows come. Here the format is told from the first bytes and the
// size a file declares is checked; each format's reader has a file of its own: PNG goes to
// libpng and JPEG to libjpeg, which read a file a piece at a time and hand on rows; stb_image
// reads the other two whole.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <istream>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "convert.h"
#include "decoders.h"

namespace brazzel::convert {

Source::Source(std::istream& stream) : stream_(&stream) {
    stream.seekg(0, std::ios::end);
    const auto end = stream.tellg();
    if (end >= 0 && rewind()) {
        size_ = int64_t(end);
        return;
    }
    stream.clear();
    std::vector<char> piece(64 * 1024);
    while (stream && kept_.size() <= size_t(kMaxFileBytes)) {
        stream.read(piece.data(), std::streamsize(piece.size()));
        kept_.append(piece.data(), size_t(stream.gcount()));
    }
    failed_ = stream.bad();
    stream_ = nullptr;
    bytes_ = kept_;
    size_ = int64_t(kept_.size());
}

size_t Source::read(void* into, size_t count) {
    if (!stream_) {
        const size_t n = std::min(count, bytes_.size() - at_);
        std::memcpy(into, bytes_.data() + at_, n);
        at_ += n;
        return n;
    }
    stream_->read(static_cast<char*>(into), static_cast<std::streamsize>(count));
    if (stream_->bad()) failed_ = true;
    return static_cast<size_t>(stream_->gcount());
}

bool Source::rewind() {
    at_ = 0;
    if (!stream_) return true;
    stream_->clear();
    stream_->seekg(0);
    return bool(*stream_);
}

std::string damaged(Format f, const std::string& why) {
    std::string error =
        std::string("a truncated or damaged ") + nameOf(f) + " picture that cannot be read";
    return why.empty() ? error : error + " (" + why + ")";
}

namespace {

// The most pixels that one byte of a file can carry in each format: deflate packs at most
// 1032 bytes into one, and a byte holds up to 8 pixels; a GIF code of 12 bits stands for at
// most 4096 pixels; a JPEG spends at least one bit on every block of 8 x 8 pixels; a bitmap
// at least one bit on every pixel. A file that claims more pixels is damaged, and is refused
// before anything is reserved for them.
int64_t densestPixelsPerByte(Format f) {
    if (f == Format::Png) return 1032 * 8;
    if (f == Format::Gif) return 4096 * 8 / 12;
    if (f == Format::Jpeg) return 8 * 8 * 8;
    return 8;
}

}  // namespace

bool acceptable(Format f, int64_t w, int64_t h, int64_t fileBytes) {
    const bool whole = f == Format::Gif || f == Format::Bmp;
    return w > 0 && h > 0 && w <= kMaxSide && h <= kMaxSide && w * h <= kMaxPixels &&
           w * h <= fileBytes * densestPixelsPerByte(f) && (!whole || w * h <= kMaxWholePixels);
}

std::string refusal(Format f, int64_t w, int64_t h, int64_t fileBytes) {
    const std::string size = std::to_string(w) + " x " + std::to_string(h) + " pixels";
    if (w <= 0 || h <= 0) return damaged(f, "a picture of " + size);
    if (w > kMaxSide || h > kMaxSide || w * h > kMaxPixels)
        return "the picture is " + size + ", too large to convert: brazzel-convert takes up to " +
               std::to_string(kMaxSide) + " pixels on a side and " +
               std::to_string(kMaxPixels / 1000000) + " million in all";
    if (w * h > fileBytes * densestPixelsPerByte(f))
        return damaged(f, size + " in " + std::to_string(fileBytes) + " bytes");
    return "the picture is " + size + ", too large to convert: brazzel-convert takes " + nameOf(f) +
           " pictures of up to " + std::to_string(kMaxWholePixels / 1000000) +
           " million pixels (PNG and JPEG pictures of up to " +
           std::to_string(kMaxPixels / 1000000) + " million)";
}

namespace {

// The kind of picture, from the first bytes of its file, and the source back at its start.
Format formatOf(Source& in) {
    char head[8] = {};
    const std::string_view bytes(head, in.read(head, sizeof head));
    in.rewind();
    return formatOfHead(bytes);
}

// Collects the rows into a whole picture.
class Whole : public RowSink {
   public:
    explicit Whole(Decoded& out) : out_(out) {}
    void start(int width, int height, bool) override {
        out_.width = width, out_.height = height;
        out_.rgba.assign(static_cast<size_t>(width) * height * 4, 0);
    }
    void row(int y, const uint8_t* rgba, int x0, int dx, int count) override {
        uint8_t* to = &out_.rgba[static_cast<size_t>(y) * out_.width * 4];
        for (int i = 0; i < count; ++i)
            std::memcpy(to + static_cast<size_t>(x0 + i * dx) * 4, rgba + size_t(i) * 4, 4);
    }

   private:
    Decoded& out_;
};

// The whole picture of the format, upright; a JPEG shrunk on decoding by `reduction`.
bool readAll(Source& in, Format f, const Reduction& reduction, Decoded& out, std::string& error) {
    switch (f) {
        case Format::Png: {
            Whole whole(out);
            return readPng(in, whole, error);
        }
        case Format::Jpeg:
            return readJpegUpright(in, reduction, out, error);
        case Format::Gif:
        case Format::Bmp:
            return readWhole(in, f, out, error);
        case Format::None:
            break;
    }
    error = "not a PNG, JPEG, GIF or BMP picture";
    return false;
}

// The picture scaled for the mode, row by row as a PNG hands them on. A figure with
// transparent pixels is cut to what shows, which is known only at the end: its rows are
// bounded first and scaled in a second pass over the file.
class Scaling : public RowSink {
   public:
    explicit Scaling(Mode mode) : mode_(mode) {}
    void start(int width, int height, bool opaque) override {
        width_ = width, height_ = height;
        if (mode_ == Mode::Figure && !opaque) return;  // bounding first
        resampler_.emplace(width, height,
                           mode_ == Mode::Figure ? figurePlacement(0, 0, width - 1, height - 1)
                                                 : landscapePlacement(width, height));
    }
    void row(int y, const uint8_t* rgba, int x0, int dx, int count) override {
        if (resampler_) return resampler_->row(y, rgba, x0, dx, count);
        for (int i = 0; i < count; ++i)
            if (rgba[size_t(i) * 4 + 3] > 0) {
                const int x = x0 + i * dx;
                bx0_ = std::min(bx0_, x), bx1_ = std::max(bx1_, x);
                by0_ = std::min(by0_, y), by1_ = std::max(by1_, y);
            }
    }
    bool scaled() const { return resampler_.has_value(); }
    Picture finish() const { return resampler_->finish(); }
    // After the bounding pass: ready for the rows again.
    void bounded() {
        if (bx1_ < 0) bx0_ = 0, by0_ = 0, bx1_ = width_ - 1, by1_ = height_ - 1;
        resampler_.emplace(width_, height_, figurePlacement(bx0_, by0_, bx1_, by1_));
    }

   private:
    Mode mode_;
    int width_ = 0, height_ = 0;
    int bx0_ = kMaxSide, by0_ = kMaxSide, bx1_ = -1, by1_ = -1;
    std::optional<Resampler> resampler_;
};

// The scaled rows again, for the second pass: the size is known.
class SecondPass : public RowSink {
   public:
    explicit SecondPass(Scaling& scaling) : scaling_(scaling) {}
    void start(int, int, bool) override {}
    void row(int y, const uint8_t* rgba, int x0, int dx, int count) override {
        scaling_.row(y, rgba, x0, dx, count);
    }

   private:
    Scaling& scaling_;
};

}  // namespace

bool decode(const std::string& bytes, Decoded& out, std::string& error) {
    Source in{std::string_view(bytes)};
    return readAll(
        in, formatOf(in), [](int, int) { return 1; }, out, error);
}

bool decodeScaled(Source& in, Mode mode, Picture& out, std::string& error) {
    const Mode scaling = mode == Mode::Figure ? Mode::Figure : Mode::Landscape;
    const Format format = formatOf(in);
    if (format == Format::Png) {
        Scaling s(scaling);
        if (!readPng(in, s, error)) return false;
        if (!s.scaled()) {
            s.bounded();
            SecondPass again(s);
            if (!in.rewind()) {
                error = "cannot be read again from its start";
                return false;
            }
            if (!readPng(in, again, error)) return false;
        }
        out = s.finish();
        return true;
    }
    // The largest reduction whose picture still needs no enlarging; libjpeg rounds up.
    auto reduction = [scaling](int w, int h) {
        for (int k : {8, 4, 2})
            if (coversResult(scaling, (w + k - 1) / k, (h + k - 1) / k)) return k;
        return 1;
    };
    Decoded d;
    if (!readAll(in, format, reduction, d, error)) return false;
    out = scaling == Mode::Figure ? fitFigure(d) : coverLandscape(d);
    return true;
}

}  // namespace brazzel::convert
