#pragma once
// The seven speaker effects.
#include <cstdint>

namespace brazzel {

struct Program;

// Nothing when sound is off or for values outside 1..7.
void playEffect(Program& p, int16_t effect);

}  // namespace brazzel
