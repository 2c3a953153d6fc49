// The generator's settings of a collection and the record of the shipped collections
// (leveltools/collections.txt): each generated collection's file, first line, settings and levels, and the
// levels drawn by hand with their figures.
#pragma once

#include <stdint.h>

#include <string>
#include <vector>

namespace gen {

// What a collection's candidates are made of, what they must show to be kept and how many are weighed
// for each place. Written and read as "key=value" words, ranges as "low-high".
struct Settings {
    int32_t minColumns = 2, maxColumns = 3; // the room's pieces of 3 x 3 cells across (at most 5)
    int32_t minRows = 2, maxRows = 2;       // and down (at most 3)
    int32_t minCrates = 2, maxCrates = 3;
    int32_t minFloor = 12;                            // floor cells of the room at least
    int32_t cluster = 0;                              // targets drawn beside one drawn before, per hundred
    uint64_t pulls = 100000;                          // positions of the backward search at most
    int32_t minPushes = 6, maxPushes = 40;            // the fewest pushes of a kept level
    int32_t minSlack = 1, maxSlack = 1000;            // the slack of a kept level (never less than 1)
    int32_t turns = 1;                                // pushes that change a crate's direction, at least
    int32_t straight = 1;                             // crates pushed in one straight run all at once, at most
    uint64_t positions = 4000000;                     // the solver's limit on positions for a candidate
    int32_t choose = 6;                               // candidates that pass the filters, per place in the file
    int32_t starts = 1;                               // starts drawn to choose from, per room
    uint64_t screen = 100000;                         // the greedy search's cap while the start is chosen
    int32_t minForgiveness = 0, maxForgiveness = 600; // the forgiveness of a kept level, per thousand
    uint64_t greedy = 0;                              // the greedy effort of a kept level at least
    // A drawn room (room=drawn) instead of one laid out of pieces: a rectangle of floor, wide x high cells
    // inside its outer wall, with a few straight features (pillars, bars, corner blocks).
    bool drawn = false;
    int32_t minWide = 5, maxWide = 9;
    int32_t minHigh = 3, maxHigh = 5;
    int32_t minFeatures = 1, maxFeatures = 3;
    int32_t padding = 1000; // wall touching no floor at most, per thousand cells of the rectangle
    int32_t haul = 1000;    // pushes of the most-pushed crate of the solution at most
    bool lean = false;      // every pillar and notch needed (an unneeded one is removed or the level refused)
};
std::string settingsText(const Settings &settings);
// False for an unknown key or a bad value; nothing is changed then.
bool settingsParse(Settings *settings, const std::string &text);

// ---- The record of the shipped collections (leveltools/collections.txt) ----

struct RecordedLevel {
    uint64_t seed = 0; // none (0) for a level drawn by hand
    int32_t pushes = 0;
    int32_t moves = 0;
    uint64_t breadth = 0; // positions of the breadth-first search: the measure's size of the search
    // Of a generated level, how deep it is (leveltools/depth.h): the greedy effort, the traps along the
    // solution, and of the positions reachable without an obvious loss, how many can be solved.
    uint64_t greedy = 0;
    int32_t traps = 0;
    uint64_t solvable = 0;
    uint64_t reachable = 0;
    // How the solution spreads (shape.h), recorded for the levels made since it is measured (spread): the
    // fewest runs of one crate (-1 unknown) and the pushes of the most-pushed crate.
    bool spread = false;
    int32_t runs = -1;
    int32_t mostPushed = 0;
    std::string start; // of a generated level: where the backward search put the crates and the figure
    std::string carve; // of a generated level: the floor cells turned into wall, "-" for none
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

// A level line of the record without its first word ("level"): "SEED PUSHES MOVES BREADTH GREEDY TRAPS
// SOLVABLE/REACHABLE [RUNS:MOST] START CARVE SOLUTION" for a generated level (RUNS "?" when unknown), "- PUSHES MOVES
// BREADTH SOLUTION NAME" for one drawn by hand; false when it is no such line.
bool readLevelLine(const std::string &rest, bool handmade, RecordedLevel *level);
// The whole line, "level" first, without a line end.
std::string levelLine(const RecordedLevel &level, bool handmade);

bool readRecord(const std::string &path, Record *record, std::string *error);
std::string recordText(const Record &record);

} // namespace gen
