#include "ui/sprites.h"

#include "program/program.h"

namespace brazzel {

namespace {

constexpr int kTransparent = 0;
constexpr int kMaskOpaque = 15;

}  // namespace

void maskRectangle(Program& p, Box box) {
    for (int y = box.y1; y <= box.y2; ++y)
        for (int x = box.x1; x <= box.x2; ++x)
            if (p.screen.readPixel(x, y) == kTransparent) p.screen.plot(x, y, kMaskOpaque);
}

void captureSprite(Program& p, Box box, std::span<int16_t> image, std::span<int16_t> mask) {
    p.screen.capture(box.x1, box.y1, box.x2, box.y2, image);
    maskRectangle(p, box);
    p.screen.capture(box.x1, box.y1, box.x2, box.y2, mask);
}

void captureImage(Program& p, Box box, std::span<int16_t> image) {
    p.screen.capture(box.x1, box.y1, box.x2, box.y2, image);
}

void drawSprite(Program& p, int x, int y, std::span<const int16_t> image,
                std::span<const int16_t> mask) {
    // (screen OR image) AND mask: where the image is black the mask is white and the screen
    // stays; elsewhere the mask equals the image and the image's colour results.
    p.screen.put(x, y, image, PutMode::Or);
    p.screen.put(x, y, mask, PutMode::And);
}

void putImage(Program& p, int x, int y, std::span<const int16_t> image) {
    p.screen.put(x, y, image, PutMode::Copy);
}

void saveBackground(Program& p, Box box, std::span<int16_t> background) {
    p.screen.capture(box.x1, box.y1, box.x2, box.y2, background);
}

void restoreBackground(Program& p, int x, int y, std::span<const int16_t> background) {
    p.screen.put(x, y, background, PutMode::Copy);
}

}  // namespace brazzel
