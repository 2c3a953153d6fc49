// The level generator: rooms that fit 19 x 11, targets, and the start farthest from the solved position
// found by pulling the crates backwards from it; the figures of a solution, the quality filters, the
// difficulty measure, the level names and the collection files. Seeded and deterministic: only integer
// arithmetic and its own random numbers (splitmix64), never the standard library's.
#pragma once

#include <stdint.h>

#include <string>
#include <vector>

#include "solver.h"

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

// What a collection's candidates are made of and what they must show to be kept. Written and read as
// "key=value" words, ranges as "low-high".
struct Settings {
    int32_t minWidth = 7, maxWidth = 9; // the room's outer size, walls included
    int32_t minHeight = 6, maxHeight = 8;
    int32_t minCrates = 2, maxCrates = 3;
    int32_t minNotches = 0, maxNotches = 2; // rectangles cut from the room's sides and corners
    int32_t walls = 12;                     // wall pieces tried, per hundred cells inside the room
    int32_t minFloor = 12;                  // floor cells of the room at least
    uint64_t pulls = 100000;                // positions of the backward search at most
    int32_t minPushes = 6, maxPushes = 40;  // the fewest pushes of a kept level
    int32_t turns = 1;                      // pushes that change a crate's direction, at least
    int32_t returns = 0;                    // times a crate is taken up again after another one, at least
    int32_t straight = 1;                   // crates pushed in one straight run all at once, at most
    int32_t cluster = 0;                    // targets drawn beside one drawn before, per hundred
    uint64_t positions = 4000000;           // the solver's limit on positions for a candidate
};
std::string settingsText(const Settings &settings);
// False for an unknown key or a bad value; nothing is changed then.
bool settingsParse(Settings *settings, const std::string &text);

// A generated level before it is judged: its rows and what the backward search found.
struct Candidate {
    bool made = false;
    std::string reject;            // why there is no level, when not made
    std::vector<std::string> rows; // the level in the usual characters, every row as wide as the level
    int32_t depth = 0;             // the fewest pushes, as the backward search measured them; -1 unknown
    uint64_t pulled = 0;           // positions the backward search stored
    bool complete = false;         // the backward search saw every position it could reach
    std::string start;             // the start: "crate,crate,.../figure", floor cells of the room in order
};
// The candidate of a seed: the room, the targets, and the start that the backward search finds farthest
// from the solved position; with start, that start instead of the search (a recorded start, quickly).
Candidate makeCandidate(const Settings &settings, uint64_t seed, const std::string *start = nullptr);

// A level made from rows ('~' for no cell is not used); freed with freeLevel. None when memory ran out.
Level *levelFromRows(const std::vector<std::string> &rows, const char *name);

// The figures of a level and its solution. A push changes direction when its crate was pushed before in
// another direction; a session is a run of pushes of one crate; a straight crate is pushed in a single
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
    uint64_t positions = 0; // positions expanded by the solver's push search
    int32_t difficulty = 0;
};
Figures figuresOf(const std::vector<std::string> &rows, const std::string &solution, uint64_t positions);

// The difficulty measure: pushes + 2 x direction changes + 4 x log2(positions + 1), the logarithm in
// quarters, rounded down; integers only.
int32_t difficulty(int32_t pushes, int32_t turns, uint64_t positions);
// 4 x log2(value), rounded down to a quarter; 0 for 0.
int32_t quarterLog2(uint64_t value);

// The quality filters; the reason when a candidate fails them, empty when it passes.
std::string judge(const Settings &settings, const Candidate &candidate, const Figures &figures);
// True when each crate that starts on a target must move: the level with that crate turned into a wall
// has no solution (the solver proves it within the limits). Slow; the search for levels asks it.
bool cratesOnTargetsMustMove(const std::vector<std::string> &rows, const solver::Limits &limits);
// No 3 x 3 block of the level is all floor (the figure's and the targets' cells count as floor).
bool hasOpenBlock(const std::vector<std::string> &rows);

// The level names: a word list of our own, adjective and noun; the name of a level comes from its seed,
// the first free one from there on when it is taken.
int32_t nameCount();
std::string nameAt(int32_t index);
std::string pickName(uint64_t seed, std::vector<uint8_t> *taken);

// The remark line after a level's rows.
std::string remarkLine(int32_t pushes, int32_t moves);

// ---- The record of the shipped collections (tools/collections.txt) ----

struct RecordedLevel {
    uint64_t seed = 0; // none (0) for a level drawn by hand
    int32_t pushes = 0;
    int32_t moves = 0;
    uint64_t positions = 0; // the solver's push search, the measure's "size of the search"
    std::string start;      // of a generated level: where the backward search put the crates and the figure
    std::string solution;
    std::string name; // of a level drawn by hand; a generated level's name comes from its seed
};

// A generated collection, or (handmade) one drawn by hand in the editor, whose levels the record only
// holds the solutions and figures of. The levels are recorded in the file's order.
struct Collection {
    std::string file; // its name in levels/
    bool handmade = false;
    std::string title; // the file's first line, a remark the game keeps
    Settings settings;
    std::vector<RecordedLevel> levels;
};

struct Record {
    std::vector<std::string> head; // comment lines at the top
    std::vector<Collection> collections;
};

bool readRecord(const std::string &path, Record *record, std::string *error);
std::string recordText(const Record &record);

// A generated collection as the game's writer would write it, levels in order of difficulty (then seed),
// each named and followed by its remark line. How much is made again from the seeds:
// - QUICK: the room and the targets; the start is the recorded one; the recorded solution is replayed.
// - SEARCH: also the backward search, which must find the recorded start and its fewest pushes.
// - FULL: also the solver, which must find the recorded fewest moves, solution and positions.
// False with the reason when a level does not come out as recorded (the first such level of the record).
// Written's order gets the record's levels in the file's order. The levels are made on as many threads as
// the machine has; the result does not depend on it.
enum WriteMode : int32_t { WRITE_QUICK = 0, WRITE_SEARCH = 1, WRITE_FULL = 2 };
struct Written {
    std::string text;
    std::vector<int32_t> difficulties; // in the file's order
    std::vector<std::string> names;
    std::vector<RecordedLevel> order;
};
bool writeCollection(const Collection &collection, WriteMode mode, std::vector<uint8_t> *taken, Written *written,
                     std::string *error);

} // namespace gen
