// The level solver: the fewest pushes and, among the solutions with that many pushes, the fewest moves,
// with a limit on positions, time and memory that it reports instead of running on. Shared by the solve
// and generate tools, the tests and the benchmark; it reads levels with the game's level module.
#pragma once

#include <stdint.h>

#include <array>
#include <string>
#include <vector>

#include "file.h"

namespace solver {

// The four directions in the game's order (DIR_LEFT, DIR_UP, DIR_RIGHT, DIR_DOWN) and their letters:
// a walk is written l u r d, a push L U R D.
extern const char MOVE_LETTERS[4];
extern const char PUSH_LETTERS[4];

// Positions of a fixed number of bytes, each stored once, found by hashing (the same on every machine):
// an open-addressing table of indices into the keys. Indices count from 0 in the order of insertion.
struct PositionTable {
    int32_t stride = 0;
    uint32_t mask = 0;
    uint32_t count = 0;
    std::vector<uint32_t> slots; // index + 1, or 0 for a free slot
    std::vector<uint8_t> keys;   // count keys of stride bytes
};
void tableInit(PositionTable *table, int32_t stride);
// The index of key, inserted when it is new (*inserted tells which).
uint32_t tableFind(PositionTable *table, const uint8_t *key, bool *inserted);
// The index of key, or -1 when the table does not hold it.
int64_t tableLookup(const PositionTable &table, const uint8_t *key);
inline const uint8_t *tableKey(const PositionTable &table, uint32_t index) {
    return table.keys.data() + (size_t)index * table.stride;
}
inline uint64_t tableBytes(const PositionTable &table) {
    return table.keys.capacity() + table.slots.capacity() * sizeof(uint32_t);
}

// A distance that no pushes cover.
enum : uint16_t { UNREACHABLE = 0xFFFF };

// A level as the searches see it: the cells a figure or a crate may stand on (every cell that is no wall,
// numbered row by row), their neighbours, the targets, the start and what is known of every cell before
// any search.
struct Board {
    int32_t width = 0;                           // of the level
    int32_t height = 0;                          // of the level
    int32_t cells = 0;                           // floor cells, at most 209
    std::vector<int32_t> levelIndex;             // floor cell -> column + row * width
    std::vector<int16_t> cellAt;                 // column + row * width -> floor cell, or -1 for a wall
    std::vector<std::array<int16_t, 4>> next;    // floor cell, direction -> floor cell, or -1
    std::vector<uint8_t> isTarget;               // per floor cell
    std::vector<int16_t> targets;                // floor cells, in order
    std::vector<int16_t> crates;                 // floor cells at the start, in order
    int16_t player = -1;                         // floor cell of the figure at the start
    std::vector<uint8_t> dead;                   // per floor cell: no pushes bring a crate from it to a target
    std::vector<std::vector<uint16_t>> distance; // per target, per floor cell: the fewest pushes that bring a
                                                 // crate from the cell onto it in an otherwise empty room
};

// The figure's area around the crates (crateAt per floor cell): the cells it reaches from a cell, marked
// with the number of the last fill, so that they stay readable until the next.
struct Area {
    const Board *board = nullptr;
    std::vector<uint32_t> stamp;
    uint32_t mark = 0;
    std::vector<int16_t> stack;
};
void areaInit(Area *area, const Board &board);
// Fills the area from cell (no crate stands on it); returns its smallest cell.
int32_t areaFill(Area *area, int32_t cell, const std::vector<uint8_t> &crateAt);
inline bool areaReached(const Area &area, int32_t cell) {
    return area.stamp[cell] == area.mark;
}

// Reads a level into a board. False when it is no puzzle the solver takes: not exactly one figure, fewer
// crates than targets, or more than 255 floor cells.
bool makeBoard(const Level *level, Board *board);
// The same from rows of level characters (at most 19 x 11, taken as the reader takes them: shorter rows
// filled with floor, false for a character that is no level character), without a Level: what the
// generator uses, also from several threads at once.
bool makeBoardFromRows(const std::vector<std::string> &rows, Board *board);

enum Outcome : int32_t {
    SOLVED = 0,
    UNSOLVABLE = 1,   // every position the search may reach was seen: no solution
    STATE_LIMIT = 2,  // stopped at the limit on positions
    TIME_LIMIT = 3,   // stopped at the time limit
    MEMORY_LIMIT = 4, // stopped at the memory limit
    NOT_A_PUZZLE = 5  // makeBoard refused the level
};
const char *outcomeText(Outcome outcome);

struct Limits {
    uint64_t states = 40000000;     // positions stored, both searches together
    uint64_t milliseconds = 0;      // 0: no time limit
    uint64_t bytes = 2048ull << 20; // the searches' tables and queues
};

// The pruning of positions from which no solution can follow; each may be switched off (the tests show
// levels that fail within a limit without it).
struct Pruning {
    bool deadSquares = true;  // no crate onto a cell from which no target can be reached; the estimate
                              // also counts such a crate as lost
    bool frozenCrates = true; // no push that leaves a crate off its target unable to move again
};

struct Result {
    Outcome outcome = NOT_A_PUZZLE;     // of the push search: SOLVED when a solution was found
    Outcome moveOutcome = NOT_A_PUZZLE; // of the move search: SOLVED when moves is the fewest
    int32_t pushes = -1;                // the fewest pushes, when solved
    int32_t moves = -1;      // the moves of solution: the fewest among the fewest pushes when moveOutcome is SOLVED
    std::string solution;    // lurdLURD
    uint64_t pushStates = 0; // positions expanded by the push search (a figure's area counts once)
    uint64_t moveStates = 0; // positions expanded by the move search (each figure's cell counts)
    uint64_t peakBytes = 0;
    double seconds = 0; // wall time, for reports only
};

// Solves a level: first the fewest pushes with an A* search over the crates and the figure's area, then
// the fewest moves among solutions with that many pushes with a second A* over the crates and the
// figure's cell, bounded by the first's count.
// The fewest pushes alone: the push search without the move search; its solution has the fewest pushes,
// its moves are not always the fewest among those (moveOutcome stays NOT_A_PUZZLE).
Result solvePushes(const Board &board, const Limits &limits = Limits(), const Pruning &pruning = Pruning());
// The least total of each crate's pushes alone in an otherwise empty room, crates matched to targets at
// the least cost (the searches' estimate at the start); -1 when some target can get no crate.
int32_t leastAlonePushes(const Board &board);
Result solve(const Level *level, const Limits &limits = Limits(), const Pruning &pruning = Pruning());
Result solveBoard(const Board &board, const Limits &limits = Limits(), const Pruning &pruning = Pruning());

// A solution replayed by the rules of the board (a move into a wall or a push of two crates is an error).
struct Replay {
    bool valid = false;  // every letter was a legal step and its case told rightly whether it pushed
    bool solved = false; // after the last step every target holds a crate
    int32_t pushes = 0;
    int32_t moves = 0;
    std::vector<int16_t> crates; // where the crates ended, in the board's start order
    // Per push, in order: which crate (its index in the board's start order) and the direction.
    std::vector<std::pair<int32_t, int32_t>> pushList;
    // Per floor cell: whether the figure or a crate stood on it at any time.
    std::vector<uint8_t> used;
};
Replay replay(const Board &board, const std::string &solution);

} // namespace solver
