// The measures of a level: what makes it a puzzle rather than a walk. How far the fewest pushes lie above
// what each crate would need alone (the slack), how wide a search must look before it finds them, how
// many push sequences reach them, how many pushes lose the level, how much floor no crate can use and how
// the targets lie. Shared by the generator, the solve command and the tests; deterministic, integers only.
#pragma once

#include <stdint.h>

#include <string>
#include <vector>

#include "depth.h"
#include "shape.h"
#include "solver.h"

namespace measure {

// Positions pulled back from the solved positions, breadth first, each a sorted list of crates and the
// smallest cell of the figure's area: the depth at which a position is first stored is the fewest pushes
// that solve it, and when the search is complete the table holds every position that can still be
// solved. Only for levels with as many crates as targets.
struct Backward {
    solver::PositionTable table;
    std::vector<uint16_t> depth;
    bool complete = false;
};
void searchBackward(const solver::Board &board, uint64_t limit, Backward *search);

// How the targets lie: all in one block (side by side, one group) or spread over the room.
enum class Layout : int32_t { Block, Spread };
const char *layoutText(Layout layout);
// The targets' shape, the same for shapes that are only moved, turned or mirrored.
std::string layoutKey(const solver::Board &board);
Layout layoutOf(const solver::Board &board);

// Floor cells on which no crate can ever stand: no pushes bring any crate there from its start, even
// alone in the room.
std::vector<uint8_t> crateUnreachable(const solver::Board &board);

// The breadth-first push search from the start, which no order of trying changes: every position with
// fewer pushes than the fewest that solve the level (dead squares left out when there are as many crates
// as targets), and the number of distinct push sequences that solve it with the fewest pushes.
struct Breadth {
    bool complete = false;  // reached the fewest pushes within the limit
    int32_t pushes = -1;    // the fewest pushes it found
    uint64_t positions = 0; // positions with fewer pushes than that
    uint64_t sequences = 0; // push sequences of the fewest pushes, at most SEQUENCE_CAP
};
const uint64_t SEQUENCE_CAP = 1000000;
Breadth searchBreadth(const solver::Board &board, uint64_t limit);

// The pushes that lose the level: from the start, and summed over every position of the solution before
// each of its pushes (the start included). -1 when unknown (more crates than targets, or a search that
// could not see every position that can still be solved within the limit).
struct Fatal {
    int32_t atStart = -1;
    int32_t along = -1;
};
Fatal fatalPushes(const solver::Board &board, const std::string &solution, uint64_t limit);
// The same from the level's complete backward search.
Fatal fatalPushes(const solver::Board &board, const Backward &solvable, const std::string &solution);

// Everything at once, for a level with its solution of the fewest pushes.
struct Measures {
    bool valid = false;      // the solution solves the level
    int32_t pushes = 0;      // of the solution: the fewest
    int32_t moves = 0;       // of the solution
    int32_t alone = -1;      // the least total of each crate's pushes alone, matched to targets
    int32_t slack = 0;       // pushes - alone
    int32_t changes = 0;     // times the solution turns from one crate to another
    int32_t lines = 0;       // straight runs of one crate in one direction
    Breadth breadth;         // the search's size and the number of optimal push sequences
    Fatal fatal;             // pushes that lose the level
    int32_t floor = 0;       // floor cells
    int32_t unreachable = 0; // floor cells no crate can ever stand on
    Layout layout = Layout::Spread;
    std::string layoutKey;
    // How deep it is (depth.h).
    Forgiveness forgiveness; // of the positions reachable without an obvious loss, those still solvable
    int32_t traps = -1;      // losing pushes along the solution that no simple rule shows; -1 unknown
    uint64_t greedy = 0;     // positions a greedy search expands; 0 when not measured
    int32_t longestRun = 0;  // the solution's longest run of pushes of one crate
    int32_t idle = 0;        // floor cells the solution never uses
    int32_t opening = 0;     // pushes the start allows that are not onto a dead square
    bool figureOnTarget = false;
    int32_t shafts = 0; // targets in a dead-end corridor two or more cells deep
    // How it is drawn and how the solution spreads over the crates (shape.h).
    int32_t padding = 0;           // wall touching no floor, per thousand cells of the rectangle
    std::vector<Feature> features; // pillars and notches, whether each is needed when measured
    int32_t startArea = 0;         // cells the figure walks to before its first push
    int32_t mostPushed = 0;        // pushes of the most-pushed crate of the solution
    int32_t fewestRuns = -1;       // of a solution with the fewest pushes; -1 unknown
    std::string openingKey;        // the figure's surroundings at the start (shape.h)
};
// The pillars, the notches, and those of either that are not needed (needed 0) or not known (-1).
struct FeatureCount {
    int32_t pillars = 0, notches = 0, unneeded = 0, unknown = 0;
};
FeatureCount countFeatures(const std::vector<Feature> &features);
const uint64_t FEATURE_POSITIONS = 2000000;
struct Limits {
    uint64_t breadth = 4000000;             // positions of the breadth-first search
    uint64_t backward = 6000000;            // positions of the backward search for the fatal pushes, the forgiveness
                                            // and the traps; 0: none of them measured
    uint64_t forgiveness = FORGIVENESS_CAP; // positions reachable from the start; 0: not measured
    uint64_t greedy = GREEDY_CAP;           // positions of the greedy search; 0: not measured
    uint64_t runs = RUNS_CAP;               // positions of the fewest runs' search (with the backward search)
    uint64_t features = 0; // the solver's positions on a level with a feature turned (with the backward
                           // search); 0: whether each is needed not measured (FEATURE_POSITIONS: enough)
};
Measures measureLevel(const solver::Board &board, const std::string &solution, const Limits &limits = Limits());

// The depth measures on one line: "forgiveness 45.3 % (1234 of 2725), traps 7, greedy effort 532, pushes per
// crate 6.7, longest run 5, idle floor 3 of 40, opening 2, figure on a target no, targets in shafts 0".
// And how it is drawn: "padding 5.7 %, pillars 2, notches 1, unneeded 0, start area 7, most-pushed crate 6,
// fewest runs 5" (unknown figures as "?").
std::string depthText(const Measures &measures, int32_t crates);
std::string shapeText(const Measures &measures);

// The difficulty: pushes + 2 x slack + 4 x log2(positions + 1) of the breadth-first search, the logarithm
// in quarters, rounded down; integers only, and nothing in it depends on an order of trying.
int32_t difficulty(int32_t pushes, int32_t slack, uint64_t positions);
// 4 x log2(value), rounded down to a quarter; 0 for 0.
int32_t quarterLog2(uint64_t value);

} // namespace measure
