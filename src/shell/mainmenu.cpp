#include "shell/program.h"
#include "shell/screens.h"

namespace brazzel {

int mainMenu(Program& p) {
    std::string key = p.machine.awaitKey();
    return key == "4" ? 4 : 6;
}

}  // namespace brazzel
