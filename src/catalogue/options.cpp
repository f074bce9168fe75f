/*
 * An options menu that returns at once and changes nothing.
 */
#include "catalogue/options.h"

#include "program/program.h"

namespace brazzel {

void optionsMenu(Program&) {}

}  // namespace brazzel
