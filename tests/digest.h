#pragma once
// A 64-bit FNV-1a digest: a short fingerprint of output that must stay the same byte for
// byte, so that a test can pin it and any change to it shows at once.
#include <cstdint>
#include <string_view>

namespace brazzel::test {

inline uint64_t fnv1a64(std::string_view bytes) {
    uint64_t h = 0xcbf29ce484222325u;
    for (unsigned char c : bytes) {
        h ^= c;
        h *= 0x100000001b3u;
    }
    return h;
}

}  // namespace brazzel::test
