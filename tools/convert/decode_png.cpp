// PNG, through libpng, which reads the file a piece at a time and hands on rows. It reports a
// fatal error through a function that must not return, so that jumps back into readPng with
// the message.
#include <png.h>

#include <csetjmp>
#include <cstdint>
#include <cstdio>
#include <new>
#include <string>
#include <vector>

#include "decoders.h"

namespace brazzel::convert {

namespace {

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

}  // namespace

bool readPng(Source& in, RowSink& sink, std::string& error) {
    PngErrors errors;
    Declared size;
    const Read read = readPngRows(in, sink, errors, size);
    if (read == Read::Damaged) error = damaged(Format::Png, errors.message);
    if (read == Read::Refused) error = refusal(Format::Png, size.width, size.height, in.size());
    return read == Read::Done;
}

}  // namespace brazzel::convert
