/*
 * Builds picture file names from a fixed stem, the number and, for landscapes, a letter.
 */
#include "files/pictures.h"

#include "platform/numbers.h"

namespace brazzel {

std::string figureFileName(int n) {
    return "figur" + decimal(n) + ".bmp";
}

std::string landscapeFileName(int n, char picture) {
    return "land" + decimal(n) + picture + ".bmp";
}

}  // namespace brazzel
