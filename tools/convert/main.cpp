// brazzel-convert: a picture into a figure or landscape bitmap for the game; see --help.
#include <iostream>
#include <string>
#include <vector>

#include "convert.h"

int main(int argc, char** argv) {
    const std::vector<std::string> args(argv + 1, argv + argc);
    return brazzel::convert::run(args, std::cout, std::cerr);
}
