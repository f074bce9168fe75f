// JPEG, through libjpeg, which reads the file a piece at a time, with the same jump back on a
// fatal error as the PNG reader, and the picture turned upright by its Exif orientation.
#include <csetjmp>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "decoders.h"
#include "platform/bytes.h"

// After <cstdio>: it uses FILE and size_t without including them.
#include <jerror.h>
#include <jpeglib.h>

namespace brazzel::convert {

namespace {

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

}  // namespace

bool readJpegUpright(Source& in, const Reduction& reduction, Decoded& out, std::string& error) {
    Decoded d;
    int orientation = 1;
    if (!readJpeg(in, reduction, d, orientation, error)) return false;
    out = upright(std::move(d), orientation);
    return true;
}

}  // namespace brazzel::convert
