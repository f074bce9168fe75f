/*
 * Blanks the same box and waits for a key; the farewell then ends the program.
 */
#include "shell/program.h"
#include "shell/screens.h"

namespace brazzel {

void showInfo(Program& p) {
    p.screen.fillBox(4, 4, 635, 345, 8);
    p.machine.awaitKey();
}

void showFarewell(Program& p) {
    p.screen.fillBox(4, 4, 635, 345, 8);
    p.machine.awaitKey();
    endProgram(p);
}

}  // namespace brazzel
