// How deep a level is rather than how long: how much of what the player can reach from the start can still
// be solved, how many pushes along the solution lose the level although no simple rule shows it, how long
// a player who always pushes towards the nearest targets searches, how the pushes are spread over the
// crates, the floor the solution never uses, how free the first push is and targets at the bottom of
// shafts. Deterministic, integers only.
#pragma once

#include <stdint.h>

#include <string>
#include <vector>

#include "solver.h"

namespace measure {

struct Backward;

// A push that loses at sight, with the pushed crate already on crateAt at to: the crate stands on a dead
// square, or it completes a 2 x 2 block of walls and crates in which a crate stands off its target.
bool obviousLoss(const solver::Board &board, const std::vector<uint8_t> &crateAt, int32_t to);

// The positions reachable from the start by pushes that are no obvious loss (a solved position ends the
// level and is not pushed from), and how many of them can still be solved: every one of them when known,
// none past the cap.
struct Forgiveness {
    bool known = false;
    uint64_t reachable = 0;
    uint64_t solvable = 0;
};
const uint64_t FORGIVENESS_CAP = 4000000;
// solvable: the complete backward search of the level (searchBackward), or the forgiveness is unknown.
Forgiveness forgivenessOf(const solver::Board &board, const Backward &solvable, uint64_t cap);
// The share in tenths of a per cent, rounded down; -1 when unknown.
int32_t forgivenessPermille(const Forgiveness &forgiveness);

// The pushes that lose the level though they are no obvious loss, from every position of the solution
// before each of its pushes (the start included), summed; -1 when unknown (an incomplete backward search
// or a solution that does not replay).
int32_t trapsAlong(const solver::Board &board, const Backward &solvable, const std::string &solution);

// The positions a greedy best-first push search expands, the solved one included: it always expands the
// stored position of the least sum, over the crates, of each crate's pushes to its nearest target in an
// empty room, the earliest stored among equal sums; children are stored crate by crate in the position's
// order, direction by direction in the game's order (left, up, right, down); pushes onto dead squares are
// not made. The cap when it reaches the cap or finds no solution.
const uint64_t GREEDY_CAP = 1000000;
uint64_t greedyEffort(const solver::Board &board, uint64_t cap);

// How the solution spreads its pushes: its longest run of pushes of one crate.
int32_t longestRun(const solver::Board &board, const std::string &solution);
// Floor cells that neither the figure nor any crate stands on at any time of the solution, marked per
// floor cell; empty when the solution does not replay.
std::vector<uint8_t> idleCells(const solver::Board &board, const std::string &solution);

// The pushes the start allows that are not onto a dead square (1: the first push is forced).
int32_t openingPushes(const solver::Board &board);
// The targets in a dead-end corridor two or more cells deep: a corridor one cell wide that ends in a cell
// with one floor neighbour, counted from that cell up to the first cell with three or more.
int32_t targetsInShafts(const solver::Board &board);

// The forgiveness as a per cent with one decimal ("45.3 %"), or "?" when unknown.
std::string forgivenessText(const Forgiveness &forgiveness);
// Tenths as a decimal ("6.7").
std::string tenthsText(int32_t tenths);
// Pushes per crate in tenths, rounded to the nearest; 0 without crates.
int32_t pushesPerCrateTenths(int32_t pushes, int32_t crates);

} // namespace measure
