// How a level is drawn and how its solution spreads over the crates: the wall that touches no floor
// (padding), the pillars and notches and whether the puzzle needs each, the figure's room to walk before
// its first push, the most-pushed crate, and the fewest runs of one crate that a solution with the fewest
// pushes can be cut into. Deterministic, integers only.
#pragma once

#include <stdint.h>

#include <string>
#include <vector>

#include "solver.h"

namespace measure {

struct Backward;

// Wall cells of the level's rectangle with no floor among their eight neighbours (cells beyond the
// rectangle count as wall), per thousand cells of the rectangle, rounded down.
int32_t paddingPermille(const solver::Board &board);

// A pillar is a wall cell with three or four floor neighbours (of its four); a notch a floor cell with
// three wall neighbours. Cells in level order (column + row * width).
struct Feature {
    int32_t at = 0;
    bool pillar = false;
    int32_t needed = -1; // 1: turned into floor (a pillar) or wall (a notch), the level changes; 0: it does
                         // not; -1: not known
};
std::vector<Feature> roomFeatures(const solver::Board &board);

// The rows of a board: walls, floor, targets, the crates and the figure as they stand at its start.
std::vector<std::string> boardRows(const solver::Board &board);

// What a level is, for telling whether a feature is needed: whether it can be solved, its fewest pushes,
// and the traps along a solution with them (depth.h). Unknown when a search stops at its limit.
struct Essence {
    bool known = false;
    bool solvable = false;
    int32_t pushes = -1;
    int32_t traps = -1;
};
// Limits of the searches that tell whether a feature is needed: the solver's positions and the backward
// search's.
struct FeatureLimits {
    uint64_t solver = 2000000;
    uint64_t backward = 6000000;
};
// The essence of a board: solvable and its fewest pushes by the solver, the traps along the given
// solution when it solves the board with those pushes, else along the solver's own.
Essence essenceOf(const solver::Board &board, const std::string &solution, const FeatureLimits &limits);
// The board with the cell at (column + row * width) turned: wall into floor, floor into wall; false when
// it can no longer be a puzzle (a notch holding a target, a crate or the figure, or no board).
bool turnedBoard(const solver::Board &board, int32_t at, solver::Board *turned);
// Whether the level needs each feature: with it turned, the level's solvability, fewest pushes or traps
// change. A notch that holds a target, a crate or the figure is needed. original is the level's own
// essence (unknown leaves every feature unknown), solution its solution with the fewest pushes.
void judgeFeatures(const solver::Board &board, const std::string &solution, const Essence &original,
                   const FeatureLimits &limits, std::vector<Feature> *features);

// The cells the figure can walk to before its first push.
int32_t startArea(const solver::Board &board);

// How the level opens: the figure, the crates and the walls in the five by five cells around the figure
// (beyond the level is wall; floor and targets alike), the same for openings only turned or mirrored.
std::string openingKey(const solver::Board &board);

// The most pushes any one crate gets in the solution; 0 when it does not replay.
int32_t mostPushedCrate(const solver::Board &board, const std::string &solution);

// The fewest runs of pushes of one crate that a solution with the fewest pushes can be cut into, by a
// search over every such solution (the positions on a shortest way, from the complete backward search,
// each with the crate pushed last); -1 when unknown: the backward search incomplete, the level not solvable
// from its start, or more than cap positions with their last crate on the way.
const uint64_t RUNS_CAP = 3000000;
int32_t fewestRuns(const solver::Board &board, const Backward &solvable, uint64_t cap);

} // namespace measure
