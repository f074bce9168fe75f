#pragma once
// Flood fill on a picture's grid of width x height cells, stored row by row from the top:
// the cells that a walk from the seeds reaches through the four neighbours of each cell,
// stepping only on cells that `open(index)` accepts. Which cells are reached does not depend
// on the order of the walk.
#include <cstddef>
#include <cstdint>
#include <vector>

namespace brazzel {

template <class Open>
std::vector<uint8_t> flood(int width, int height, const std::vector<size_t>& seeds,
                           const Open& open) {
    const size_t w = static_cast<size_t>(width);
    std::vector<uint8_t> reached(w * static_cast<size_t>(height), 0);
    std::vector<size_t> todo;
    auto visit = [&](size_t i) {
        if (reached[i] || !open(i)) return;
        reached[i] = 1;
        todo.push_back(i);
    };
    for (size_t i : seeds) visit(i);
    while (!todo.empty()) {
        const size_t i = todo.back();
        todo.pop_back();
        const size_t x = i % w, y = i / w;
        if (x > 0) visit(i - 1);
        if (x + 1 < w) visit(i + 1);
        if (y > 0) visit(i - w);
        if (y + 1 < static_cast<size_t>(height)) visit(i + w);
    }
    return reached;
}

// The cells of the bottom row, and of all four edges: seeds for what is joined to the
// ground, or to the outside.
inline std::vector<size_t> bottomRow(int width, int height) {
    std::vector<size_t> cells;
    for (int x = 0; x < width; ++x) cells.push_back(static_cast<size_t>(height - 1) * width + x);
    return cells;
}
inline std::vector<size_t> edges(int width, int height) {
    std::vector<size_t> cells = bottomRow(width, height);
    for (int x = 0; x < width; ++x) cells.push_back(static_cast<size_t>(x));
    for (int y = 0; y < height; ++y) {
        cells.push_back(static_cast<size_t>(y) * width);
        cells.push_back(static_cast<size_t>(y) * width + width - 1);
    }
    return cells;
}

}  // namespace brazzel
