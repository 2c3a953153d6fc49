// The level tools' random numbers: see random.h.
#include "random.h"

namespace gen {

// Mixes bits by shifts and odd multiplications that lose nothing, so different inputs give
// different outputs; randomNext applies this to a stepped state, and attemptSeed to a hash of the
// collection's text.
uint64_t mixBits(uint64_t z) {
    z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ull;
    z = (z ^ (z >> 27)) * 0x94d049bb133111ebull;
    return z ^ (z >> 31);
}

uint64_t randomNext(Random *random) {
    random->state += 0x9e3779b97f4a7c15ull;
    return mixBits(random->state);
}

uint32_t randomBelow(Random *random, uint32_t n) {
    // Scales the upper 32 bits to [0, n) without a division: 0x80000000 with n = 10 gives 5.
    return (uint32_t)(((randomNext(random) >> 32) * (uint64_t)n) >> 32);
}

int32_t randomBetween(Random *random, int32_t low, int32_t high) {
    // An empty or single-value range returns low without drawing, so the state does not advance.
    return high <= low ? low : low + (int32_t)randomBelow(random, (uint32_t)(high - low + 1));
}

uint64_t attemptSeed(const std::string &collection, uint64_t attempt) {
    uint64_t h = 0xcbf29ce484222325ull;
    for (unsigned char c : collection) {
        h = (h ^ c) * 0x100000001b3ull;
    }
    // The + 1 keeps attempt 0 from mixing to 0, which would leave the hash unchanged.
    return mixBits(h ^ mixBits(attempt + 1));
}

} // namespace gen
