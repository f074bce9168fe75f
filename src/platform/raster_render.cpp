// The visible page as RGB pixels through the palette: the part of the raster that every
// frame of the window and the page runs, apart from the drawing.
#include <algorithm>
#include <cstring>

#if defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>
#endif

#include "platform/raster.h"

namespace brazzel {

namespace {

// Two neighbouring pixels of a page, as they lie in memory, read as one number with each
// attribute kept to 0..15: the place of their two colours in the pair table.
constexpr size_t kColourPairs = 0x0F0F + 1;
size_t pairIndex(const uint8_t* two) {
    uint16_t both;
    std::memcpy(&both, two, sizeof both);
    return both & 0x0F0F;
}

}  // namespace

void Raster::render(std::span<uint32_t> rgb) const {
    render({0, 0, kPageWidth - 1, kPageHeight - 1}, rgb);
}

void Raster::render(const PageArea& area, std::span<uint32_t> rgb) const {
    const int x1 = std::max(area.x1, 0), x2 = std::min(area.x2, kPageWidth - 1);
    const int y1 = std::max(area.y1, 0), y2 = std::min(area.y2, kPageHeight - 1);
    if (x1 > x2 || y1 > y2) return;
    const PaletteColours& colours = paletteColours();
    if (!textMode_) {
        // Rows that span the page lie one behind the other: one run for all of them.
        const bool whole = x1 == 0 && x2 == kPageWidth - 1;
        const size_t run = static_cast<size_t>(x2 - x1 + 1) * (whole ? y2 - y1 + 1 : 1);
        for (int y = y1; y <= (whole ? y1 : y2); ++y) {
            const size_t at = static_cast<size_t>(y) * kPageWidth + static_cast<size_t>(x1);
            renderRun(colours, pages_[visible_].data() + at, rgb.data() + at, run);
        }
        return;
    }
    for (int y = y1; y <= y2; ++y) {
        for (int x = x1; x <= x2; ++x) {
            const Cell cell = cells_[y / kCellHeight * kTextColumns + x / kCellWidth];
            const bool lit = kTextFont[cell.ch][y % kCellHeight] & (0x80 >> x % kCellWidth);
            rgb[y * kPageWidth + x] =
                colours.single[(lit ? cell.attribute : cell.attribute >> 4) & 15];
        }
    }
}

#if defined(__x86_64__) && defined(__GNUC__)
namespace {

// Sixteen pixels a step: each byte of the sixteen colours looked up at once (SSSE3's byte
// shuffle), then interleaved into pixels. Returns how many pixels it did.
__attribute__((target("ssse3"))) size_t renderSixteens(
    const std::array<std::array<uint8_t, 16>, 4>& channels, const uint8_t* page, uint32_t* out,
    size_t n) {
    const __m128i low = _mm_set1_epi8(0x0F);
    __m128i table[4];
    for (int c = 0; c < 4; ++c)
        table[c] = _mm_loadu_si128(reinterpret_cast<const __m128i*>(channels[c].data()));
    size_t i = 0;
    for (; i + 16 <= n; i += 16) {
        const __m128i a =
            _mm_and_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(page + i)), low);
        const __m128i b = _mm_shuffle_epi8(table[0], a), g = _mm_shuffle_epi8(table[1], a);
        const __m128i r = _mm_shuffle_epi8(table[2], a), x = _mm_shuffle_epi8(table[3], a);
        const __m128i bgLow = _mm_unpacklo_epi8(b, g), bgHigh = _mm_unpackhi_epi8(b, g);
        const __m128i rxLow = _mm_unpacklo_epi8(r, x), rxHigh = _mm_unpackhi_epi8(r, x);
        auto* to = reinterpret_cast<__m128i*>(out + i);
        _mm_storeu_si128(to, _mm_unpacklo_epi16(bgLow, rxLow));
        _mm_storeu_si128(to + 1, _mm_unpackhi_epi16(bgLow, rxLow));
        _mm_storeu_si128(to + 2, _mm_unpacklo_epi16(bgHigh, rxHigh));
        _mm_storeu_si128(to + 3, _mm_unpackhi_epi16(bgHigh, rxHigh));
    }
    return i;
}

const bool kHaveSsse3 = __builtin_cpu_supports("ssse3");

}  // namespace
#endif

void Raster::renderRun(const PaletteColours& colours, const uint8_t* page, uint32_t* out,
                       size_t n) {
    // Where there is no byte shuffle, and for the rest of a row: four pixels a step from two
    // lookups of colour pairs, about half the speed of copying the result, where a lookup per
    // pixel takes five times as long.
    const uint64_t* pairs = colours.pairs.data();
    size_t i = 0;
#if defined(__x86_64__) && defined(__GNUC__)
    if (kHaveSsse3) i = renderSixteens(colours.channels, page, out, n);
#endif
    for (; i + 4 <= n; i += 4) {
        const uint64_t four[2] = {pairs[pairIndex(page + i)], pairs[pairIndex(page + i + 2)]};
        std::memcpy(out + i, four, sizeof four);
    }
    for (; i < n; ++i) out[i] = colours.single[page[i] & 15];
}

const Raster::PaletteColours& Raster::paletteColours() const {
    if (colours_.pairs.empty() || colours_.palette != palette_) {
        colours_.palette = palette_;
        for (int a = 0; a < 16; ++a) {
            colours_.single[a] = colourValueToRgb(palette_[a]);
            for (int k = 0; k < 4; ++k)
                colours_.channels[k][a] = static_cast<uint8_t>(colours_.single[a] >> 8 * k);
        }
        colours_.pairs.assign(kColourPairs, 0);
        for (uint8_t first = 0; first < 16; ++first) {
            for (uint8_t second = 0; second < 16; ++second) {
                const std::array<uint8_t, 2> attributes{first, second};
                const std::array<uint32_t, 2> both{colours_.single[first], colours_.single[second]};
                std::memcpy(&colours_.pairs[pairIndex(attributes.data())], both.data(),
                            sizeof(uint64_t));
            }
        }
    }
    return colours_;
}

std::vector<uint32_t> Raster::render() const {
    std::vector<uint32_t> rgb(kPageWidth * kPageHeight);
    render(rgb);
    return rgb;
}

}  // namespace brazzel
