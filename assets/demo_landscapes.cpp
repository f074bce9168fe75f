// The demo landscapes, 630 x 290 each, one file each (demo_dorf.cpp, demo_hafen.cpp,
// demo_burg.cpp, demo_wueste.cpp), drawn with the scenery kit of demo_scenery.h.
#include "demo_scenery.h"

namespace brazzel::demo {

// Drawn once per run: the installation, the previews and the tests all ask for them.
std::vector<Landscape> landscapes() {
    static const std::vector<Landscape> drawn = {village(), harbour(), castle()};
    return drawn;
}

Landscape looseLandscape() {
    static const Landscape drawn = desert();
    return drawn;
}

}  // namespace brazzel::demo
