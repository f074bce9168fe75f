// Decoding: the bytes of a PNG, JPEG, GIF or BMP file into upright RGBA pixels. PNG goes to
// libpng and JPEG to libjpeg, which read a file a piece at a time and hand on rows; stb_image
// reads the other two whole, once the size they declare has been checked.
#include <algorithm>
#include <csetjmp>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <functional>
#include <istream>
#include <memory>
#include <new>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "convert.h"
#include "platform/bytes.h"

// After <cstdio>: it uses FILE and size_t without including them.
#include <jerror.h>
#include <jpeglib.h>
#include <png.h>

#define STB_IMAGE_IMPLEMENTATION
#define STB_IMAGE_STATIC
#define STBI_NO_STDIO
#define STBI_ONLY_GIF
#define STBI_ONLY_BMP
#include <stb_image.h>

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

namespace {

enum class Format { None, Png, Jpeg, Gif, Bmp };

const char* nameOf(Format f) {
    return f == Format::Png ? "PNG" : f == Format::Jpeg ? "JPEG" : f == Format::Gif ? "GIF" : "BMP";
}

// The kind of picture, from the first bytes of its file, and the source back at its start.
Format formatOf(Source& in) {
    char head[8] = {};
    const std::string_view bytes(head, in.read(head, sizeof head));
    in.rewind();
    auto starts = [&](std::string_view magic) { return bytes.substr(0, magic.size()) == magic; };
    if (starts("\x89PNG\r\n\x1a\n")) return Format::Png;
    if (starts("\xFF\xD8")) return Format::Jpeg;
    if (starts("GIF87a") || starts("GIF89a")) return Format::Gif;
    if (starts("BM")) return Format::Bmp;
    return Format::None;
}

constexpr char kCutOff[] = "the file ends before the picture does";

std::string damaged(Format f, const std::string& why) {
    std::string error =
        std::string("a truncated or damaged ") + nameOf(f) + " picture that cannot be read";
    return why.empty() ? error : error + " (" + why + ")";
}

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

// Whether a picture of the size it declares is read. Free of text, so that the readers that
// jump back on errors can ask it.
bool acceptable(Format f, int64_t w, int64_t h, int64_t fileBytes) {
    const bool whole = f == Format::Gif || f == Format::Bmp;
    return w > 0 && h > 0 && w <= kMaxSide && h <= kMaxSide && w * h <= kMaxPixels &&
           w * h <= fileBytes * densestPixelsPerByte(f) && (!whole || w * h <= kMaxWholePixels);
}

// Why a picture of the size it declares is turned down.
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

// ---------------------------------------------------------------------------------------
// PNG, through libpng. It reports a fatal error through a function that must not return, so
// that jumps back into readPng with the message.

struct PngErrors {
    std::jmp_buf back;
    char message[200] = "";
};

[[noreturn]] void leavePng(png_structp png, png_const_charp message) {
    auto* errors = static_cast<PngErrors*>(png_get_error_ptr(png));
    std::snprintf(errors->message, sizeof errors->message, "%s", message);
    std::longjmp(errors->back, 1);
}

// Its warnings are about chunks it leaves out; the picture is read all the same.
void quietPng(png_structp, png_const_charp) {}

void readFromSource(png_structp png, png_bytep into, size_t count) {
    if (static_cast<Source*>(png_get_io_ptr(png))->read(into, count) != count)
        png_error(png, kCutOff);
}

struct PngReader {
    png_structp png = nullptr;
    png_infop info = nullptr;
    ~PngReader() { png_destroy_read_struct(&png, &info, nullptr); }
};

// Every pixel of the picture goes to the sink once, as 8-bit RGBA, row by row or, when it is
// interlaced, in the seven passes as they are stored.
Read readPngRows(Source& in, RowSink& sink, PngErrors& errors, Declared& size) {
    PngReader r;
    std::vector<uint8_t> row;
    if (setjmp(errors.back)) return Read::Damaged;
    r.png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &errors, leavePng, quietPng);
    if (!r.png) throw std::bad_alloc();
    r.info = png_create_info_struct(r.png);
    if (!r.info) throw std::bad_alloc();
    png_set_read_fn(r.png, &in, readFromSource);
    // The sizes are checked below, with a reason that says what is allowed.
    png_set_user_limits(r.png, PNG_UINT_31_MAX, PNG_UINT_31_MAX);
    // A wrong checksum alone does not stop the picture: what it guards is checked all the same.
    png_set_crc_action(r.png, PNG_CRC_QUIET_USE, PNG_CRC_QUIET_USE);
    png_read_info(r.png, r.info);
    png_uint_32 w = 0, h = 0;
    int depth = 0, type = 0, interlace = 0;
    png_get_IHDR(r.png, r.info, &w, &h, &depth, &type, &interlace, nullptr, nullptr);
    size = {w, h};
    if (!acceptable(Format::Png, w, h, in.size())) return Read::Refused;
    const bool opaque =
        (type & PNG_COLOR_MASK_ALPHA) == 0 && !png_get_valid(r.png, r.info, PNG_INFO_tRNS);
    // Palette, grey and fewer or more than 8 bits all become 8-bit RGBA; of 16 bits the
    // upper 8 are kept.
    png_set_expand(r.png);
    png_set_strip_16(r.png);
    png_set_gray_to_rgb(r.png);
    png_set_filler(r.png, 0xFF, PNG_FILLER_AFTER);
    png_read_update_info(r.png, r.info);
    if (png_get_rowbytes(r.png, r.info) != size_t(w) * 4) png_error(r.png, "an unknown layout");
    row.resize(size_t(w) * 4);
    sink.start(int(w), int(h), opaque);
    if (interlace != PNG_INTERLACE_ADAM7) {
        for (png_uint_32 y = 0; y < h; ++y) {
            png_read_row(r.png, row.data(), nullptr);
            sink.row(int(y), row.data(), 0, 1, int(w));
        }
        return Read::Done;
    }
    // libpng hands on each pass as a picture of its own; passes without pixels are left out.
    for (int pass = 0; pass < 7; ++pass) {
        const png_uint_32 rows = PNG_PASS_ROWS(h, pass), columns = PNG_PASS_COLS(w, pass);
        if (rows == 0 || columns == 0) continue;
        for (png_uint_32 i = 0; i < rows; ++i) {
            png_read_row(r.png, row.data(), nullptr);
            sink.row(int(PNG_ROW_FROM_PASS_ROW(i, pass)), row.data(), PNG_PASS_START_COL(pass),
                     1 << PNG_PASS_COL_SHIFT(pass), int(columns));
        }
    }
    return Read::Done;
}

bool readPng(Source& in, RowSink& sink, std::string& error) {
    PngErrors errors;
    Declared size;
    const Read read = readPngRows(in, sink, errors, size);
    if (read == Read::Damaged) error = damaged(Format::Png, errors.message);
    if (read == Read::Refused) error = refusal(Format::Png, size.width, size.height, in.size());
    return read == Read::Done;
}

// ---------------------------------------------------------------------------------------
// JPEG, through libjpeg, with the same jump back on a fatal error.

struct JpegErrors {
    jpeg_error_mgr manager;
    std::jmp_buf back;
    char message[JMSG_LENGTH_MAX];
    bool hitEnd = false;  // the file ended, and a marker was put in its place
    bool dataMissing = false;
};

[[noreturn]] void leaveJpeg(j_common_ptr info) {
    auto* errors = reinterpret_cast<JpegErrors*>(info->err);
    info->err->format_message(info, errors->message);
    std::longjmp(errors->back, 1);
}

// Warnings about damaged data would go to the terminal; the picture is read as far as it
// goes. Only data cut off by the end of the file counts: that picture is refused.
void noteJpeg(j_common_ptr info, int level) {
    auto* errors = reinterpret_cast<JpegErrors*>(info->err);
    if (level < 0 && info->err->msg_code == JWRN_HIT_MARKER && errors->hitEnd)
        errors->dataMissing = true;
}

constexpr size_t kJpegBuffer = 64 * 1024;

struct JpegInput {
    jpeg_source_mgr manager;
    Source* source;
    JpegErrors* errors;
    JOCTET buffer[kJpegBuffer];
};

void startJpegInput(j_decompress_ptr) {}

// At the end of the file, an end-of-picture marker, as libjpeg's own readers do, so that a
// file without its last two bytes still reads; the decoder says when data was missing.
boolean fillJpegInput(j_decompress_ptr info) {
    auto* in = reinterpret_cast<JpegInput*>(info->src);
    size_t n = in->source->read(in->buffer, kJpegBuffer);
    if (n == 0) {
        in->errors->hitEnd = true;
        in->buffer[0] = 0xFF;
        in->buffer[1] = JPEG_EOI;
        n = 2;
    }
    in->manager.next_input_byte = in->buffer;
    in->manager.bytes_in_buffer = n;
    return TRUE;
}

void skipJpegInput(j_decompress_ptr info, long count) {
    jpeg_source_mgr& m = *info->src;
    while (count > long(m.bytes_in_buffer)) {
        count -= long(m.bytes_in_buffer);
        fillJpegInput(info);
    }
    if (count > 0) m.next_input_byte += count, m.bytes_in_buffer -= size_t(count);
}

void endJpegInput(j_decompress_ptr) {}

// The orientation tag (1..8) of an Exif block; 1, upright, when it has none. Phones store a
// portrait photo sideways and say so here.
int exifOrientation(const uint8_t* seg, size_t segLength) {
    if (segLength < 14 || std::memcmp(seg, "Exif\0\0", 6) != 0) return 1;
    const uint8_t* tiff = seg + 6;
    const size_t tiffLength = segLength - 6;
    const bool big = tiff[0] == 'M';  // Motorola's byte order, or Intel's
    auto number = [tiff, big](size_t offset, int count) {
        return big ? readBE(tiff, offset, count) : readLE(tiff, offset, count);
    };
    if ((tiff[0] != 'M' && tiff[0] != 'I') || tiff[1] != tiff[0]) return 1;
    const size_t ifd = number(4, 4);
    if (ifd + 2 > tiffLength) return 1;
    const size_t entries = number(ifd, 2);
    for (size_t e = 0; e < entries; ++e) {
        const size_t entry = ifd + 2 + 12 * e;
        if (entry + 12 > tiffLength) break;
        if (number(entry, 2) != 0x0112) continue;
        const uint32_t value = number(entry + 8, 2);
        return value >= 1 && value <= 8 ? static_cast<int>(value) : 1;
    }
    return 1;
}

// The factor (1, 2, 4 or 8) by which a JPEG of the given upright width and height is shrunk.
using Reduction = std::function<int(int, int)>;

// Decodes a JPEG file into RGBA, shrunk on decoding by the factor (1, 2, 4 or 8) that
// reduction gives for its upright size, with its Exif orientation. Four components are CMYK
// as Adobe stores it, inverted.
Read readJpegRows(Source& source, const Reduction& reduction, Decoded& out, int& orientation,
                  JpegErrors& errors, Declared& size) {
    jpeg_decompress_struct info;
    std::vector<uint8_t> row;
    auto input = std::make_unique<JpegInput>();
    info.err = jpeg_std_error(&errors.manager);
    errors.manager.error_exit = leaveJpeg;
    errors.manager.emit_message = noteJpeg;
    if (setjmp(errors.back)) {
        jpeg_destroy_decompress(&info);
        return Read::Damaged;
    }
    jpeg_create_decompress(&info);
    input->source = &source;
    input->errors = &errors;
    input->manager.init_source = startJpegInput;
    input->manager.fill_input_buffer = fillJpegInput;
    input->manager.skip_input_data = skipJpegInput;
    input->manager.resync_to_restart = jpeg_resync_to_restart;
    input->manager.term_source = endJpegInput;
    input->manager.bytes_in_buffer = 0;
    input->manager.next_input_byte = nullptr;
    info.src = &input->manager;
    jpeg_save_markers(&info, JPEG_APP0 + 1, 0xFFFF);
    jpeg_read_header(&info, TRUE);
    size = {info.image_width, info.image_height};
    if (!acceptable(Format::Jpeg, size.width, size.height, source.size())) {
        jpeg_destroy_decompress(&info);
        return Read::Refused;
    }
    orientation = 1;
    for (auto* m = info.marker_list; m && orientation == 1; m = m->next)
        orientation = exifOrientation(m->data, m->data_length);
    const bool turned = orientation >= 5;
    info.scale_num = 1;
    info.scale_denom = unsigned(reduction(int(turned ? info.image_height : info.image_width),
                                          int(turned ? info.image_width : info.image_height)));
    const bool cmyk = info.num_components == 4;
    info.out_color_space = cmyk ? JCS_CMYK : JCS_EXT_RGBA;
    jpeg_start_decompress(&info);
    out.width = static_cast<int>(info.output_width);
    out.height = static_cast<int>(info.output_height);
    out.rgba.assign(static_cast<size_t>(out.width) * out.height * 4, 0);
    row.resize(static_cast<size_t>(out.width) * 4);
    while (info.output_scanline < info.output_height) {
        uint8_t* rgba = &out.rgba[static_cast<size_t>(info.output_scanline) * out.width * 4];
        JSAMPROW line = cmyk ? row.data() : rgba;
        jpeg_read_scanlines(&info, &line, 1);
        if (!cmyk) continue;
        for (int x = 0; x < out.width; ++x) {
            const uint8_t* c = &row[static_cast<size_t>(x) * 4];
            for (int i = 0; i < 3; ++i) rgba[4 * x + i] = static_cast<uint8_t>(c[i] * c[3] / 255);
            rgba[4 * x + 3] = 255;
        }
    }
    // A progressive file is read whole before its first row, so its end came too soon.
    errors.dataMissing = errors.dataMissing || jpeg_has_multiple_scans(&info);
    // The end-of-picture marker is not looked for: everything the picture needs is there.
    jpeg_destroy_decompress(&info);
    return errors.hitEnd && errors.dataMissing ? Read::Damaged : Read::Done;
}

bool readJpeg(Source& source, const Reduction& reduction, Decoded& out, int& orientation,
              std::string& error) {
    JpegErrors errors;
    Declared size;
    const Read read = readJpegRows(source, reduction, out, orientation, errors, size);
    // Past the end of the file, whatever the decoder found wrong came of the missing rest.
    if (read == Read::Damaged)
        error = damaged(Format::Jpeg, errors.hitEnd ? kCutOff : errors.message);
    if (read == Read::Refused)
        error = refusal(Format::Jpeg, size.width, size.height, source.size());
    return read == Read::Done;
}

// Turns a picture stored with the given Exif orientation upright.
Decoded upright(Decoded in, int orientation) {
    if (orientation <= 1) return in;
    const int w = in.width, h = in.height;
    const bool turned = orientation >= 5;
    Decoded out;
    out.width = turned ? h : w;
    out.height = turned ? w : h;
    out.rgba.resize(in.rgba.size());
    for (int y = 0; y < out.height; ++y) {
        for (int x = 0; x < out.width; ++x) {
            int sx = x, sy = y;
            switch (orientation) {
                case 2:
                    sx = w - 1 - x;
                    break;
                case 3:
                    sx = w - 1 - x, sy = h - 1 - y;
                    break;
                case 4:
                    sy = h - 1 - y;
                    break;
                case 5:
                    sx = y, sy = x;
                    break;
                case 6:
                    sx = y, sy = h - 1 - x;
                    break;
                case 7:
                    sx = w - 1 - y, sy = h - 1 - x;
                    break;
                case 8:
                    sx = w - 1 - y, sy = x;
                    break;
            }
            std::memcpy(&out.rgba[(static_cast<size_t>(y) * out.width + x) * 4],
                        &in.rgba[(static_cast<size_t>(sy) * w + sx) * 4], 4);
        }
    }
    return out;
}

bool readJpegUpright(Source& in, const Reduction& reduction, Decoded& out, std::string& error) {
    Decoded d;
    int orientation = 1;
    if (!readJpeg(in, reduction, d, orientation, error)) return false;
    out = upright(std::move(d), orientation);
    return true;
}

// ---------------------------------------------------------------------------------------
// GIF and BMP, through stb_image, from the whole file.

bool readWhole(Source& in, Format f, Decoded& out, std::string& error) {
    if (in.size() > kMaxFileBytes) {
        error = "too large a file to be a picture to convert";
        return false;
    }
    std::string bytes(static_cast<size_t>(in.size()), '\0');
    bytes.resize(in.read(bytes.data(), bytes.size()));
    const auto* data = reinterpret_cast<const stbi_uc*>(bytes.data());
    const int length = static_cast<int>(bytes.size());
    auto failed = [&] {
        error = damaged(f, stbi_failure_reason() ? stbi_failure_reason() : "");
        return false;
    };
    int w = 0, h = 0, channels = 0;
    if (!stbi_info_from_memory(data, length, &w, &h, &channels)) return failed();
    if (!acceptable(f, w, h, length)) {
        error = refusal(f, w, h, length);
        return false;
    }
    stbi_uc* pixels = stbi_load_from_memory(data, length, &w, &h, &channels, 4);
    if (!pixels) return failed();
    out.width = w;
    out.height = h;
    out.rgba.assign(pixels, pixels + static_cast<size_t>(w) * h * 4);
    stbi_image_free(pixels);
    return true;
}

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
