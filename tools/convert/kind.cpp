// The kinds of picture that the converter reads, known by their first bytes: also for the
// programs that only name what a file is.
#include "decoders.h"

namespace brazzel::convert {

const char* nameOf(Format f) {
    return f == Format::Png ? "PNG" : f == Format::Jpeg ? "JPEG" : f == Format::Gif ? "GIF" : "BMP";
}

Format formatOfHead(std::string_view head) {
    auto starts = [&](std::string_view magic) { return head.substr(0, magic.size()) == magic; };
    if (starts("\x89PNG\r\n\x1a\n")) return Format::Png;
    if (starts("\xFF\xD8")) return Format::Jpeg;
    if (starts("GIF87a") || starts("GIF89a")) return Format::Gif;
    if (starts("BM")) return Format::Bmp;
    return Format::None;
}

std::optional<std::string> pictureKind(std::string_view head) {
    const Format f = formatOfHead(head);
    if (f == Format::None) return std::nullopt;
    return nameOf(f);
}

}  // namespace brazzel::convert
