/*
 * Cuts a help record down to its visible text.
 */
#include "files/helpfile.h"

#include <algorithm>

namespace brazzel {

std::string HelpFile::line(std::string record) {
    std::replace(record.begin(), record.end(), '\0', ' ');
    // In an all-blank record npos + 1 wraps to 0, so everything is erased.
    record.erase(record.find_last_not_of(' ') + 1);
    return record;
}

}  // namespace brazzel
