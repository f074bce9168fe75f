// The headless script parser on any text: it gives a timeline of sane events, or refuses the
// text with the number of the line it could not read.
#include "platform/headless/script.h"

#include <cmath>
#include <cstdlib>
#include <stdexcept>

#include "fuzz.h"

namespace brazzel::fuzz {

std::vector<std::string> seeds() {
    return {
        "wait 3\nshot menu\nclick 60 40        # SPIEL\nwait 6\nkey F4\nmove 300 150\n",
        "press\nwait 0.5\nrelease\nrpress\nrrelease\nkey ESC\nwait 15\nclick 60 290\nkey x\n",
        "type KATZE\nkey ENTER\nkey BACKSPACE\nkey SPACE\nkey UP\nkey DOWN\nkey F12\n",
        "# a comment\n\n  wait\t1.25  # trailing\r\nkey #\nkey  a\nshot a-b_c\n",
        "wait -1\n",
        "move 640 0\n",
        "key F13\n",
        "shot ../x\n",
        "bogus line\n",
    };
}

}  // namespace brazzel::fuzz

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace brazzel;
    std::vector<ScriptEvent> events;
    try {
        events = parseScript(fuzz::text(data, size));
    } catch (const std::invalid_argument& e) {
        // Every refusal names its line.
        if (std::string_view(e.what()).substr(0, 12) != "script line ") std::abort();
        return 0;
    }
    double last = 0;
    for (const ScriptEvent& e : events) {
        if (!std::isfinite(e.time) || e.time < last) std::abort();
        last = e.time;
        if (e.kind == ScriptEvent::Kind::Move && (e.x < 0 || e.x > 639 || e.y < 0 || e.y > 349))
            std::abort();
    }
    return 0;
}
