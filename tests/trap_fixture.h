#pragma once
// A trap for the unit tests of the machine's services: it counts the faults reported to it
// and ends each failing operation by throwing, so that a test sees the fault where it arose.
#include <string>

#include "platform/trap.h"

namespace brazzel::test {

struct Trapped {
    std::string what;
};

struct CountingTrap {
    CountingTrap() {
        trap.install([this](const std::string& what) {
            ++faults;
            throw Trapped{what};
        });
    }
    CountingTrap(const CountingTrap&) = delete;
    CountingTrap& operator=(const CountingTrap&) = delete;

    Trap trap;
    int faults = 0;
};

}  // namespace brazzel::test
