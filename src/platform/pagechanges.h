#pragma once
// The areas of the visible page that have changed since the window last took them: a frame
// costs what the game drew in it, and a screen at rest costs nothing.
#include <array>
#include <cstdint>
#include <vector>

namespace brazzel {

// An area of the page by its inclusive corners, as the game gives rectangles.
struct PageArea {
    int x1 = 0, y1 = 0, x2 = -1, y2 = -1;
    bool empty() const { return x2 < x1 || y2 < y1; }
    bool operator==(const PageArea&) const = default;
};

class PageChanges {
   public:
    PageChanges(int width, int height) : width_(width), height_(height) {}

    // Every pixel of the area may have changed; what lies outside the page is left out.
    void add(int x1, int y1, int x2, int y2);
    // The whole picture may have changed: another page on view, a page copied onto it, the
    // palette or the mode.
    void addAll();
    // Goes up with every change: who saw the same count before has nothing to do.
    uint64_t count() const { return count_; }
    // Goes up with every change of the whole picture, or of half of it or more, at once: a
    // new screen, most often.
    uint64_t wholeCount() const { return whole_; }
    // The areas changed since the last call, which are then forgotten. Areas that touch are
    // joined, so that a moving sprite gives one area; a few far apart stay apart.
    std::vector<PageArea> take();

   private:
    static constexpr int kMaxAreas = 8;
    int width_, height_;
    uint64_t count_ = 0, whole_ = 0;
    bool all_ = false;
    int size_ = 0;
    std::array<PageArea, kMaxAreas> areas_;
};

}  // namespace brazzel
