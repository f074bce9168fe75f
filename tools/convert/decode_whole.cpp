// GIF and BMP, through stb_image, from the whole file, once the size they declare has been
// checked.
#include <string>

#include "decoders.h"

#define STB_IMAGE_IMPLEMENTATION
#define STB_IMAGE_STATIC
#define STBI_NO_STDIO
#define STBI_ONLY_GIF
#define STBI_ONLY_BMP
#include <stb_image.h>

namespace brazzel::convert {

// On failure, out is left untouched and error holds the reason.
bool readWhole(Source& in, Format f, Decoded& out, std::string& error) {
    if (in.size() > kMaxFileBytes) {
        error = "too large a file to be a picture to convert";
        return false;
    }
    std::string bytes(static_cast<size_t>(in.size()), '\0');
    // A read may come up short, so the padding zeros are cut off and the decoder sees only bytes
    // from the file.
    bytes.resize(in.read(bytes.data(), bytes.size()));
    const auto* data = reinterpret_cast<const stbi_uc*>(bytes.data());
    const int length = static_cast<int>(bytes.size());
    // The reason may be null, from which no std::string can be made.
    auto failed = [&] {
        error = damaged(f, stbi_failure_reason() ? stbi_failure_reason() : "");
        return false;
    };
    int w = 0, h = 0, channels = 0;
    // This parses only the headers, so an oversized picture is refused before its pixels are
    // allocated.
    if (!stbi_info_from_memory(data, length, &w, &h, &channels)) return failed();
    if (!acceptable(f, w, h, length)) {
        error = refusal(f, w, h, length);
        return false;
    }
    // The 4 forces RGBA output, whatever channels reports.
    stbi_uc* pixels = stbi_load_from_memory(data, length, &w, &h, &channels, 4);
    if (!pixels) return failed();
    out.width = w;
    out.height = h;
    // The cast comes first to keep the product out of int: 30000 x 20000 x 4 is 2.4 billion.
    out.rgba.assign(pixels, pixels + static_cast<size_t>(w) * h * 4);
    stbi_image_free(pixels);
    return true;
}

}  // namespace brazzel::convert
