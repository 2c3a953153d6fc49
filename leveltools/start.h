// Where a generated level starts: a position that the backward search reached from the solved position,
// as few pushes from it as the collection asks for, chosen among a sample of such positions for the
// longest search a greedy player makes from it.
#pragma once

#include <stdint.h>

#include <vector>

#include "measures.h"
#include "random.h"
#include "record.h"
#include "solver.h"

namespace gen {

// The start chosen: its crates (per floor cell), the figure's cell, its fewest pushes and its greedy
// effort while choosing (capped at the settings' screen).
struct Start {
    bool found = false;
    std::vector<uint8_t> crateAt;
    int32_t player = -1;
    int32_t depth = 0;
    uint64_t greedy = 0;
};
// From the complete backward search of the room and targets (board's crates and figure are not read):
// the positions whose fewest pushes lie within the settings' range and at most ten per crate, with no
// crate on a target, more than one push open at the start and a slack within the settings' range (never
// 0); of up to settings.starts of them drawn at random, the one of the most greedy effort (then the
// fewest pushes, then the first drawn). The figure stands on a random cell of its area, one without a
// target when there is one.
Start chooseStart(const Settings &settings, const solver::Board &board, const measure::Backward &backward,
                  Random *random);

// The fewest pushes of a start (crates per floor cell, the figure's cell) by the complete backward search;
// -1 when the search does not hold it.
int32_t startDepth(const solver::Board &board, const measure::Backward &backward, const std::vector<uint8_t> &crateAt,
                   int32_t player);

} // namespace gen
