// The solver's estimate of the pushes still needed; private to the level tools' solver.
#pragma once

#include <stdint.h>

#include <vector>

namespace solver {

// The fewest-cost matching of targets to crates (the Hungarian method), the searches' estimate: a cost
// table with a row per target and a column per crate, and the method's working rows, all from index 1.
struct Matching {
    int32_t rows = 0;
    int32_t columns = 0;
    std::vector<int32_t> cost, u, v, match, way, least;
    std::vector<uint8_t> used;
};

// Sizes the table for targets rows and crates columns, every cost 0.
void matchingResize(Matching *m, int32_t targets, int32_t crates);
// The cost of matching target to crate (from 0).
int32_t &matchingCost(Matching *m, int32_t target, int32_t crate);
// The least total cost of a matching that gives every target a crate.
int32_t matchingSolve(Matching *m);

} // namespace solver
