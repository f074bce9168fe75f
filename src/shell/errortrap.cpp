#include <string>

#include "program/program.h"
#include "program/screen.h"
#include "shell/startup.h"

namespace brazzel {

namespace {

constexpr Box kErrorBox{112, 126, 464, 196};
constexpr int kErrorBoxColour = 0;
constexpr int kMessageColour = 2;
// "Während der Ausführung trat ein Fehler auf !" in code page 437.
constexpr CellLine kErrorMessage{10, 15, "W\x84hrend der Ausf\x81hrung trat ein Fehler auf !"};
constexpr CellLine kErrorChoices{13, 18, "1) Wiederholen   2) Neustart   3) Ende"};

}  // namespace

void errorTrap(Program& p, const std::string& what) {
    if (p.inErrorTrap) {
        // A failure while the trap itself runs has nobody left to ask.
        throw PlatformFailure("error while handling an error: " + what);
    }
    p.inErrorTrap = true;
    if (!p.errorBoxBackground) p.errorBoxBackground.emplace();
    auto& saved = *p.errorBoxBackground;
    p.screen.capture(kErrorBox.x1, kErrorBox.y1, kErrorBox.x2, kErrorBox.y2, saved);
    fillBox(p.screen, kErrorBox, kErrorBoxColour);
    p.screen.setTextColour(kMessageColour);
    write(p.screen, kErrorMessage);
    write(p.screen, kErrorChoices);
    AwaitingInput choice(p.machine, Awaiting::Keys);
    for (;;) {
        std::string key = p.machine.awaitKey();
        if (key == "1") {
            p.screen.put(kErrorBox.x1, kErrorBox.y1, saved, PutMode::Copy);
            p.inErrorTrap = false;
            return;  // retry
        }
        if (key == "2") {
            p.inErrorTrap = false;
            throw Restart{};  // the box stays while the new start-up runs
        }
        if (key == "3") {
            p.screen.put(kErrorBox.x1, kErrorBox.y1, saved, PutMode::Copy);
            p.inErrorTrap = false;
            endProgram(p);
        }
    }
}

}  // namespace brazzel
