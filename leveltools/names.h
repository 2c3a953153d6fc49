// The names of generated levels.
#pragma once

#include <stdint.h>

#include <string>
#include <vector>

namespace gen {

// The level names: a word list of our own, adjective and noun; the name of a level comes from its seed,
// the first free one from there on when it is taken.
int32_t nameCount();
std::string nameAt(int32_t index);
std::string pickName(uint64_t seed, std::vector<uint8_t> *taken);

} // namespace gen
