// The level tools' random numbers: splitmix64, the same numbers on every machine, from integer arithmetic
// alone (never the standard library's generators or distributions, which differ between libraries).
#pragma once

#include <stdint.h>

#include <string>

namespace gen {

// splitmix64: the same numbers on every machine. The state starts as the seed.
struct Random {
    uint64_t state;
};
uint64_t randomNext(Random *random);
// A number in [0, n), n > 0.
uint32_t randomBelow(Random *random, uint32_t n);
// A number in [low, high].
int32_t randomBetween(Random *random, int32_t low, int32_t high);

// The seed of the attempt-th candidate of a collection.
uint64_t attemptSeed(const std::string &collection, uint64_t attempt);

// splitmix64's mixing of a number's bits, for seeds made from other numbers.
uint64_t mixBits(uint64_t value);

} // namespace gen
