#pragma once
// Pictures as PNG files, for the headless shots, the picker's preview and the tests: with a
// palette where the picture has few colours (a page has sixteen), compressed for speed, so
// that a run that takes a shot at every screen change stays fast.
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace brazzel {

class Raster;

// The visible page as it shows, 640 x 350: in graphics mode the page's attributes themselves
// with the sixteen colours of its palette.
std::string encodePagePng(const Raster& screen);
// Pixels of 0xRRGGBB, width by height: with a palette when there are at most 256 colours.
std::string encodePng(const std::vector<uint32_t>& pixels, int width, int height);

// The same into a file; failures throw std::runtime_error naming the file.
void writePagePng(const Raster& screen, const std::filesystem::path& file);
void writePng(const std::vector<uint32_t>& pixels, int width, int height,
              const std::filesystem::path& file);

}  // namespace brazzel
