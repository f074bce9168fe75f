/*
 * Follows Linux's link to the running executable and returns its directory.
 */
#include "platform/programdir.h"

#include <system_error>

namespace brazzel {

std::filesystem::path programDirectory() {
    std::error_code ec;
    return std::filesystem::read_symlink("/proc/self/exe", ec).parent_path();
}

}  // namespace brazzel
