#include "shell/startup.h"

#include <iostream>

#include "help/help.h"
#include "options/options.h"
#include "program/program.h"
#include "round/hiscore.h"
#include "round/round.h"
#include "shell/screens.h"
#include "ui/credits.h"

namespace brazzel {

void runProgram(Program& p) {
    // The tables are reserved with the Program; from here on every failure goes to the trap.
    p.machine.trap().install([&p](const std::string& what) {
        // The screen only says that something went wrong; the terminal says what.
        std::cerr << "brazzel: run-time error: " << what << "\n";
        errorTrap(p, what);
    });
    if (auto seed = p.machine.fixedSeed())
        p.random.seed(*seed);
    else
        p.random.seed(p.machine.clock());
    p.mouseRoutine.build();
    systemCheck(p);
    for (;;) {
        switch (mainMenu(p)) {
            case 1:
                runRound(p);
                break;
            case 2:
                showHelp(p);
                break;
            case 3:
                optionsMenu(p);
                break;
            case 4:
                showInfo(p);
                break;
            case 5:
                showHiscore(p);
                break;
            case 6:
                showFarewell(p);
            default:
                break;
        }
    }
}

int runGame(Machine& machine) {
    for (;;) {
        try {
            Program p(machine);
            runProgram(p);
        } catch (const Restart&) {
            continue;  // a fresh Program runs the whole start-up again
        } catch (const ProgramEnd& end) {
            return end.status;
        }
    }
}

}  // namespace brazzel
