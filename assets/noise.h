#pragma once
// Value noise for pictures drawn by code: values on a lattice, taken from a hash of the
// lattice point, blended with smooth steps in between. The demo painter and the converter's
// destroyed landscape hash their lattices differently; each hash draws its own pictures, so
// neither may change without changing them.
#include <cmath>
#include <cstdint>

namespace brazzel::noise {

// 3t² - 2t³: from 0 at 0 to 1 at 1, flat at both ends.
template <class T>
constexpr T smooth(T t) {
    return t * t * (3 - 2 * t);
}

// The low 24 bits of a hash as a fraction in [0, 1), exact in float and double alike.
template <class T>
constexpr T unit(uint32_t h) {
    return static_cast<T>(h & 0xFFFFFF) / static_cast<T>(0x1000000);
}

// The painter's hash of a point: multiply, xor-shift, multiply, as in MurmurHash2.
constexpr uint32_t murmurHash(int32_t x, int32_t y, uint32_t seed) {
    uint32_t h = static_cast<uint32_t>(x) * 0x8da6b343u ^ static_cast<uint32_t>(y) * 0xd8163841u ^
                 seed * 0xcb1ab31fu;
    h ^= h >> 13;
    h *= 0x5bd1e995u;
    h ^= h >> 15;
    return h;
}

// The converter's hash of a point, with the primes of xxHash.
constexpr uint32_t primeHash(int x, int y, uint32_t seed) {
    uint32_t h = uint32_t(x) * 374761393u + uint32_t(y) * 668265263u + seed * 2246822519u;
    h = (h ^ (h >> 13)) * 1274126177u;
    return h ^ (h >> 16);
}

// Noise in [0, 1) at (x, y), with features about one lattice unit apart; `lattice(ix, iy)`
// gives the value in [0, 1) at each lattice point.
template <class T, class Lattice>
T value(T x, T y, const Lattice& lattice) {
    const int ix = static_cast<int>(std::floor(x)), iy = static_cast<int>(std::floor(y));
    const T fx = smooth(x - ix), fy = smooth(y - iy);
    const T top = lattice(ix, iy) * (1 - fx) + lattice(ix + 1, iy) * fx;
    const T bottom = lattice(ix, iy + 1) * (1 - fx) + lattice(ix + 1, iy + 1) * fx;
    return top * (1 - fy) + bottom * fy;
}

}  // namespace brazzel::noise
