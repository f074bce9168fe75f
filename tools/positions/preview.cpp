/*
 * Renders the machine's visible page, scales it into a 640 x 480 buffer and hands that buffer to
 * the PNG writer.
 */
#include "preview.h"

#include <cstdint>
#include <vector>

#include "platform/machine.h"
#include "platform/pagescaler.h"
#include "platform/pngfile.h"

namespace brazzel::positions {

void writeWindowPng(Machine& machine, const std::filesystem::path& file) {
    constexpr int kWidth = 640, kHeight = 480;
    const std::vector<uint32_t> page = machine.screen().render();
    std::vector<uint32_t> window(static_cast<size_t>(kWidth) * kHeight);
    const PageScaler scaler(Rect{0, 0, kWidth, kHeight});
    // Page corners are inclusive, hence the - 1 on the last column and row.
    scaler.scale(page.data(), PageArea{0, 0, kPageWidth - 1, kPageHeight - 1}, window.data(),
                 kWidth);
    writePng(window, kWidth, kHeight, file);
}

}  // namespace brazzel::positions
