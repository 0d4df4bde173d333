#pragma once

#include <cstdint>

namespace platform {

// Folds value into hash (splitmix64 finaliser), for fingerprints of what is drawn.
inline uint64_t mixHash(uint64_t hash, uint64_t value) {
    uint64_t z = hash ^ (value + 0x9E3779B97F4A7C15ull + (hash << 6) + (hash >> 2));
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}

} // namespace platform
