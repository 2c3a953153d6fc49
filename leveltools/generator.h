// The level generator: compact rooms put together from small pieces (rooms.h), targets, and a start that
// the backward search from the solved position reached, chosen for the long search a greedy player makes
// from it (start.h); the floor the solution never uses carved away; the figures and measures of a level,
// the filters on its length and depth, the choice of the best candidates, and the collection files.
// Seeded and deterministic: only integer arithmetic and its own random numbers (random.h), never the
// standard library's.
#pragma once

#include <stdint.h>

#include <functional>
#include <string>
#include <vector>

#include "measures.h"
#include "names.h"
#include "random.h"
#include "record.h"
#include "rooms.h"
#include "solver.h"

namespace gen {

// Why a candidate is no level.
enum class Reject : int32_t {
    None,
    Room,        // the pieces made no room with enough floor
    Board,       // the rows are no puzzle the solver takes
    Start,       // a recorded start or carving that does not fit the room
    Shallow,     // the backward search found no start far enough
    Unsolved,    // the solver found no solution within its limit
    Differs,     // the solver's fewest pushes are not the backward search's
    Pushes,      // the fewest pushes outside the collection's range
    Unmoved,     // a crate never moves
    Resting,     // a crate that starts on its target need not move
    Turns,       // too few pushes change a crate's direction
    Straight,    // too many crates are pushed in one straight run
    OpenBlock,   // a 3 x 3 block of floor
    Slack,       // too little slack: each crate may take its own way
    Unreachable, // a quarter of the floor or more is floor no crate can reach
    Unmeasured,  // the backward search did not see every position that can be solved within its limit
    Hauling,     // more than ten pushes per crate
    Idle,        // more than a tenth of the floor unused by the solution
    Forgiving,   // too many of the positions the player can reach can still be solved (or unknown)
    Greedy,      // a greedy search finds the solution too soon
    Padding,     // too much wall touches no floor
    Haul,        // one crate is pushed too often
    Unneeded     // a pillar or notch the level does not need (or cannot tell) stays
};
// The forgiveness of a generated level at most, per thousand.
const int32_t MOST_FORGIVENESS = 600;
const char *rejectText(Reject reject);

// A generated room with its targets and start, before it is judged.
struct Candidate {
    bool made = false;
    Reject reject = Reject::None;  // why there is no candidate, when not made
    std::vector<std::string> rows; // the level, closed: every cell outside the room is wall
    solver::Board board;           // the rows' board, its crates and figure at the start
    int32_t depth = 0;             // the fewest pushes, as the backward search measured them; -1 unknown
    uint64_t pulled = 0;           // positions the backward search stored
    bool complete = false;         // the backward search saw every position it could reach
    std::string start;             // the start: "crate,crate,.../figure", floor cells of the room in order
};
// The candidate of a seed: the room, the targets, and the start chosen from the backward search
// (start.h); with start, that start instead of the choice (a recorded start), its fewest pushes taken
// from the backward search when verify.
Candidate makeCandidate(const Settings &settings, uint64_t seed, const std::string *start = nullptr,
                        bool verify = false);

// The floor cells of rows that neither the figure nor a crate uses in the solution, as "cell,cell,..."
// (floor cells of the rows in order), or "-" for none: every one of them when walling them all keeps the
// least total of each crate's pushes alone (and so the slack; the fewest pushes stay, the solution never
// using them), else those that keep it, tried one by one in order.
std::string carveCells(const std::vector<std::string> &rows, const std::string &solution);
// For a drawn room, whose walls stay straight: the floor the solution never uses, but for the cells that
// would stand out of the wall with three or four floor neighbours (none at all unless walling them keeps
// each crate's own least pushes).
std::string carveBlocks(const std::vector<std::string> &rows, const std::string &solution);
// The rows with those cells turned into wall and closed again; false when the list does not fit them. A
// carving may go on after a "+" with cells (column + row * width of the carved and closed rows) turned
// the other way, wall into floor and floor into wall: the pillars and notches a drawn room did not need.
bool applyCarve(const std::vector<std::string> &rows, const std::string &carve, std::vector<std::string> *carved);
// The pillars and notches of closed rows that the level does not need (measure::judgeFeatures, with the
// solution of the fewest pushes), turned one after another, as "+cell,cell,..." to follow a carving (""
// for none).
std::string pruneFeatures(const std::vector<std::string> &rows, const std::string &solution,
                          const measure::FeatureLimits &limits);
// The figures of a solution, for the filters. A push changes direction when its crate was pushed before
// in another direction; a session is a run of pushes of one crate; a straight crate is pushed in a single
// session in a single direction.
struct Figures {
    bool valid = false; // the solution solves the level
    int32_t pushes = 0;
    int32_t moves = 0;
    int32_t turns = 0;    // pushes that change a crate's direction
    int32_t sessions = 0; // runs of pushes of one crate
    int32_t straight = 0; // crates pushed in one straight run
    int32_t unmoved = 0;  // crates never pushed
    int32_t onTarget = 0; // crates that start on a target
    int32_t crates = 0;
};
Figures figuresOf(const std::vector<std::string> &rows, const std::string &solution);
Figures figuresOf(const solver::Board &board, const std::string &solution);

// True when each crate that starts on a target must move: the level with that crate turned into a wall
// has no solution (the solver proves it within the limits).
bool cratesOnTargetsMustMove(const std::vector<std::string> &rows, const solver::Limits &limits);

// The remark line after a level's rows.
std::string remarkLine(int32_t pushes, int32_t moves);

// How much of a level is made again from its seed:
// - QUICK: the room and the targets; the start, the carving, the solution and the searches' figures are
//   the recorded ones.
// - SEARCH: also the backward search, which must hold the recorded start at its fewest pushes.
// - FULL: also the solver before and after carving and the measures, which must give the recorded
//   carving, figures, solution, search size, greedy effort, traps and forgiveness.
enum WriteMode : int32_t { WRITE_QUICK = 0, WRITE_SEARCH = 1, WRITE_FULL = 2 };

// A level made from its seed: its final rows, its record and, in FULL, its measures.
struct Made {
    Reject reject = Reject::None;
    std::string error; // when a recorded level did not come out as recorded
    std::vector<std::string> rows;
    RecordedLevel recorded;
    Figures figures;
    measure::Measures measures; // FULL only
    int32_t difficulty = 0;
    int32_t quality = 0; // how good a puzzle it is, for the choice
};
// With recorded, the level must come out as recorded (error says where it did not); without, a new
// candidate is made and judged in full.
Made makeLevel(const Settings &settings, uint64_t seed, const RecordedLevel *recorded, WriteMode mode);

// The filters on the figures of a solution with the fewest pushes: its pushes, every crate moved, the
// changes of direction, the straight crates.
Reject judgeFigures(const Settings &settings, const Figures &figures);
// Those and the filters on the level and its measures: no open block (but in a drawn room), the slack, the floor no
// crate reaches, and (not for the first lessons) at most ten pushes per crate, a tenth of the floor idle, the padding
// and the most-pushed crate within the collection's.
Reject judge(const Settings &settings, const Made &made, bool firstLessons);
// The filters on how deep a level is: its forgiveness known, within the collection's range and at most
// MOST_FORGIVENESS, its greedy effort at least the collection's least.
Reject judgeDepth(const Settings &settings, const measure::Measures &measures);
// How good a puzzle a made level is, higher better: mostly how long a greedy player searches (twice
// its quarter-logarithm), the traps along the solution (twice, up to 25), how little of what the player
// can reach can still be solved, the fewest runs of one crate a solution needs (twice, up to 20; the
// crate changes of the one recorded, which may be fiddly, count nothing) and the slack; a little for
// fewer pushes. Nothing in it needs more than the record.
int32_t quality(const measure::Measures &measures);
// The difficulty that orders a file: the greedy effort's quarter-logarithm, the traps along the solution,
// a point for every two per cent of unsolvable positions among those the player can reach, and the
// slack. Unknown figures count nothing.
int32_t levelDifficulty(const measure::Measures &measures);
// The levels chosen from a pool of passed candidates: the best by quality first, no target layout twice,
// no opening twice, at most a third with every target in one block, a quarter with a forced first push,
// a sixth with the figure on a target, a third with a target in a shaft, a sixth with the figure's start
// area three cells or fewer; fewer than half with a padding above PADDING_MEDIAN or a most-pushed crate
// above HAUL_MEDIAN (so the medians stay within). Indices into pool, at most count of them.
const int32_t PADDING_MEDIAN = 80;
const int32_t HAUL_MEDIAN = 9;
const int32_t BOXED_AREA = 3;
std::vector<size_t> chooseLevels(const std::vector<Made> &pool, size_t count);

// A level list with one owner, freed with it (unloadLevel); it moves, it is never copied.
struct LevelList {
    Level *first = nullptr;
    LevelList() = default;
    LevelList(const LevelList &) = delete;
    LevelList &operator=(const LevelList &) = delete;
    LevelList(LevelList &&other) noexcept : first(other.first) { other.first = nullptr; }
    LevelList &operator=(LevelList &&other) noexcept;
    ~LevelList() { unloadLevel(first); }
};

// A generated collection as levels for the game's writer (saveCollection): levels in order of difficulty
// (then seed), each named and keeping its remark line after its rows, the first keeping the title before
// it. False with the reason when a level does not come out as recorded or memory ran out. Written's
// order gets the record's levels in the file's order. The levels are made on as many threads as the
// machine has; the result does not depend on it.
struct Written {
    LevelList levels;
    std::vector<int32_t> difficulties; // in the file's order
    std::vector<std::string> names;
    std::vector<RecordedLevel> order;
};
bool writeCollection(const Collection &collection, WriteMode mode, std::vector<uint8_t> *taken, Written *written,
                     std::string *error);

// Runs work(i) for i in [0, count) on as many threads as the machine has.
void forEachParallel(size_t count, const std::function<void(size_t)> &work);

} // namespace gen
