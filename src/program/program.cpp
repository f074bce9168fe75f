/*
 * Ties a run to its machine: building the context connects file access to the machine's trap and
 * file notices, mouse calls go through the machine's interrupt 33h, and the run ends by an
 * exception that unwinds the callers.
 */
#include "program/program.h"

#include <cstdlib>

namespace brazzel {

const std::array<const char*, 4> MouseRoutine::kHexLines = {
    "55,89,E5,8B,5E,0C,8B,07,50,8B,5E,0A,8B,07,50,8B",
    "5E,08,8B,0F,8B,5E,06,8B,17,5B,58,1E,07,CD,33,53",
    "8B,5E,0C,89,07,58,8B,5E,0A,89,07,8B,5E,08,89,0F",
    "8B,5E,06,89,17,5D,CA,08,00",
};

void MouseRoutine::build() {
    bytes_.clear();
    for (const char* line : kHexLines) {
        std::string_view rest(line);
        while (!rest.empty()) {
            size_t comma = rest.find(',');
            std::string hex(rest.substr(0, comma));
            // A zero value is stored like any other, so the length comes from size(), not from a
            // terminator. For "08,00" the first pass appends 8 and leaves "00"; the second finds
            // no comma, appends 0 and ends the line.
            bytes_ += static_cast<char>(std::strtol(hex.c_str(), nullptr, 16));
            rest = comma == std::string_view::npos ? "" : rest.substr(comma + 1);
        }
    }
}

void MouseRoutine::call(Machine& machine, int16_t& ax, int16_t& bx, int16_t& cx,
                        int16_t& dx) const {
    // The routine's whole effect: registers from the four integers, INT 33h, and back.
    MouseRegisters r{ax, bx, cx, dx};
    machine.int33(r);
    ax = r.ax;
    bx = r.bx;
    cx = r.cx;
    dx = r.dx;
}

Program::Program(Machine& m) : machine(m), screen(m.screen()), files(m.directory(), m.trap()) {
    // The callback holds a reference to the machine, which must therefore outlive this object.
    files.watch([&m](std::string_view name) { m.touchFile(name); });
}

Program::~Program() {
    // This body runs before the members are destroyed, so files still exists while the trap is
    // removed.
    machine.trap().remove();
}

void endProgram(Program& p) {
    // Must come before the throw, which leaves the function at once.
    p.screen.setTextColour(15, 0);
    throw ProgramEnd{0};
}

}  // namespace brazzel
