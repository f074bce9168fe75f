#include "shell/program.h"
#include "shell/screens.h"

namespace brazzel {

void systemCheck(Program& p) {
    Raster& s = p.screen;
    s.setMode();
    // Attribute -> colour value, in the order the palette is set.
    static constexpr int kPalette[][2] = {{1, 4},  {3, 6},   {4, 1},  {6, 3},  {7, 56},
                                          {8, 7},  {14, 11}, {12, 9}, {11, 54}, {9, 36}};
    for (const auto& [attribute, value] : kPalette) s.setPalette(attribute, value);
    s.setPages(0, 0);
    s.fillBox(0, 0, 639, 349, 8);
    s.draw("BM3,346 C7 U343 R633 C15 D343 L633 ");
}

}  // namespace brazzel
