// How a level is drawn and how its solution spreads over the crates: see shape.h.
#include "shape.h"

#include <algorithm>

#include "measures.h"
#include "positions.h"

namespace measure {

namespace {

using file::COLUMN_STEP;
using file::ROW_STEP;

// Whether (x, y) is floor of the board; cells beyond its rectangle are wall.
bool floorAt(const solver::Board &board, int32_t x, int32_t y) {
    // The bounds tests run before the lookup: x == width would otherwise read the first cell of
    // the next row.
    return x >= 0 && y >= 0 && x < board.width && y < board.height && board.cellAt[x + y * board.width] >= 0;
}

int32_t floorNeighbours(const solver::Board &board, int32_t at) {
    int32_t floor = 0;
    for (int32_t d = 0; d < 4; ++d) {
        floor += floorAt(board, at % board.width + COLUMN_STEP[d], at / board.width + ROW_STEP[d]);
    }
    return floor;
}

} // namespace

int32_t paddingPermille(const solver::Board &board) {
    const int32_t size = board.width * board.height;
    int32_t padding = 0;
    for (int32_t at = 0; at < size; ++at) {
        // A floor cell starts as touching, so only walls can count as padding.
        bool touches = board.cellAt[at] >= 0;
        for (int32_t i = 0; i < 9 && !touches; ++i) {
            // i walks the 3 x 3 block around the cell: i = 5 gives column 5 % 3 - 1 = 1 and row 5
            // / 3 - 1 = 0, the right neighbour.
            touches = floorAt(board, at % board.width + i % 3 - 1, at / board.width + i / 3 - 1);
        }
        padding += !touches;
    }
    return size == 0 ? 0 : padding * 1000 / size;
}

std::vector<Feature> roomFeatures(const solver::Board &board) {
    std::vector<Feature> features;
    for (int32_t at = 0; at < board.width * board.height; ++at) {
        const int32_t floor = floorNeighbours(board, at);
        const bool wall = board.cellAt[at] < 0;
        // A floor cell with no floor neighbour at all is no notch: it takes exactly one.
        if ((wall && floor >= 3) || (!wall && floor == 1)) {
            Feature feature;
            feature.at = at;
            feature.pillar = wall;
            features.push_back(feature);
        }
    }
    return features;
}

std::vector<std::string> boardRows(const solver::Board &board) {
    // Everything starts as wall; the loop overwrites only the numbered cells, through levelIndex,
    // which leads from a cell's number back to its place in the rectangle.
    std::vector<std::string> rows(board.height, std::string(board.width, '#'));
    std::vector<uint8_t> crateAt = positions::startCrates(board);
    for (int32_t cell = 0; cell < board.cells; ++cell) {
        const int32_t at = board.levelIndex[cell];
        char c = board.isTarget[cell] ? '.' : ' ';
        if (crateAt[cell]) {
            c = board.isTarget[cell] ? '*' : '$';
        } else if (cell == board.player) {
            c = board.isTarget[cell] ? '+' : '@';
        }
        rows[at / board.width][at % board.width] = c;
    }
    return rows;
}

bool turnedBoard(const solver::Board &board, int32_t at, solver::Board *turned) {
    std::vector<std::string> rows = boardRows(board);
    // A reference into rows, so turning c below changes the row the new board is built from.
    char &c = rows[at / board.width][at % board.width];
    if (c != '#' && c != ' ') {
        return false;
    }
    c = c == '#' ? ' ' : '#';
    return solver::makeBoardFromRows(rows, turned);
}

Essence essenceOf(const solver::Board &board, const std::string &solution, const FeatureLimits &limits) {
    Essence essence;
    solver::Limits solverLimits;
    solverLimits.states = limits.solver;
    const solver::Result result = solver::solvePushes(board, solverLimits);
    // An unsolvable level is a known result with pushes and traps left at -1, so two unsolvable
    // boards compare as equal in judgeFeatures.
    if (result.outcome == solver::UNSOLVABLE) {
        essence.known = true;
        return essence;
    }
    if (result.outcome != solver::SOLVED) {
        return essence;
    }
    essence.solvable = true;
    essence.pushes = result.pushes;
    Backward backward;
    searchBackward(board, limits.backward, &backward);
    const solver::Replay replayed = solver::replay(board, solution);
    // judgeFeatures passes the unturned level's solution, which may not replay on a turned board
    // or may no longer be the shortest there; then the solver's own solution is measured.
    const bool own = replayed.valid && replayed.solved && replayed.pushes == result.pushes;
    essence.traps = trapsAlong(board, backward, own ? solution : result.solution);
    essence.known = essence.traps >= 0;
    return essence;
}

void judgeFeatures(const solver::Board &board, const std::string &solution, const Essence &original,
                   const FeatureLimits &limits, std::vector<Feature> *features) {
    for (Feature &feature : *features) {
        solver::Board turned;
        // Notches are tried before original.known is looked at, so an occupied one is marked as
        // needed even when the level's own essence is unknown.
        if (!feature.pillar && !turnedBoard(board, feature.at, &turned)) {
            feature.needed = 1; // it holds a target, a crate or the figure
            continue;
        }
        // For a pillar the board is turned here, so past this test turned is filled for both
        // kinds.
        if (!original.known || (feature.pillar && !turnedBoard(board, feature.at, &turned))) {
            feature.needed = -1;
            continue;
        }
        const Essence changed = essenceOf(turned, solution, limits);
        feature.needed = !changed.known ? -1
                                        : changed.solvable != original.solvable || changed.pushes != original.pushes ||
                                              changed.traps != original.traps;
    }
}

int32_t startArea(const solver::Board &board) {
    if (board.player < 0) {
        return 0;
    }
    solver::Area area;
    solver::areaInit(&area, board);
    // Crates are marked where they stand at the start, so the area is the one before any push.
    solver::areaFill(&area, board.player, positions::startCrates(board));
    int32_t cells = 0;
    for (int32_t cell = 0; cell < board.cells; ++cell) {
        cells += solver::areaReached(area, cell);
    }
    return cells;
}

std::string openingKey(const solver::Board &board) {
    if (board.player < 0) {
        return std::string();
    }
    const std::vector<uint8_t> crateAt = positions::startCrates(board);
    const int32_t px = board.levelIndex[board.player] % board.width;
    const int32_t py = board.levelIndex[board.player] / board.width;
    std::string best;
    // Builds the key under all eight turns and mirrors and keeps the smallest string, so openings
    // that differ only by these end with the same key.
    for (int32_t transform = 0; transform < 8; ++transform) {
        std::string key;
        for (int32_t i = 0; i < 25; ++i) {
            int32_t dx = i % 5 - 2;
            int32_t dy = i / 5 - 2;
            // The swap comes before the mirrors. With transform 5, i = 1 starts as (-1, -2), is
            // swapped to (-2, -1) and mirrored to (2, -1): two columns right, one row up.
            if (transform & 4) {
                std::swap(dx, dy);
            }
            dx = transform & 1 ? -dx : dx;
            dy = transform & 2 ? -dy : dy;
            const int32_t x = px + dx;
            const int32_t y = py + dy;
            const int32_t cell = floorAt(board, x, y) ? board.cellAt[x + y * board.width] : -1;
            // crateAt goes by cell number, not by place in the rectangle, and the wall test keeps
            // -1 from being used as an index.
            key += cell < 0 ? '#' : crateAt[cell] ? '$' : ' ';
        }
        best = best.empty() || key < best ? key : best;
    }
    return best;
}

int32_t mostPushedCrate(const solver::Board &board, const std::string &solution) {
    const solver::Replay replayed = solver::replay(board, solution);
    if (!replayed.valid) {
        return 0;
    }
    std::vector<int32_t> pushes(board.crates.size(), 0);
    for (const auto &push : replayed.pushList) {
        ++pushes[push.first];
    }
    // max_element of an empty list returns its end, which must not be read.
    return pushes.empty() ? 0 : *std::max_element(pushes.begin(), pushes.end());
}

namespace {

// No crate pushed yet, as the crate pushed last.
const uint8_t NO_CRATE = 0xFF;

// The positions a push further on a shortest way, each with its crate pushed last (the key's last byte):
// the fewest runs that reach it, in runs (index of the table). False past cap.
bool nextLayer(const solver::Board &board, const Backward &solvable, const solver::PositionTable &layer,
               const std::vector<int32_t> &runs, int32_t left, uint64_t cap, solver::PositionTable *next,
               std::vector<int32_t> *nextRuns) {
    const int32_t count = (int32_t)board.targets.size();
    solver::Area area;
    solver::areaInit(&area, board);
    solver::Area childArea;
    solver::areaInit(&childArea, board);
    std::vector<uint8_t> crateAt(board.cells, 0);
    std::vector<uint8_t> child;
    solver::tableInit(next, count + 2);
    nextRuns->clear();
    for (uint32_t index = 0; index < layer.count; ++index) {
        const uint8_t *stored = solver::tableKey(layer, index);
        // A stored key holds count crate cells, one byte for the figure and the cell of the crate
        // pushed last. The last byte is dropped here because the backward table's keys do not have
        // it.
        const std::vector<uint8_t> key(stored, stored + count + 1);
        const uint8_t last = stored[count + 1];
        for (int32_t i = 0; i < count; ++i) {
            crateAt[key[i]] = 1;
        }
        solver::areaFill(&area, key[count], crateAt);
        int32_t pushed = -1;
        int32_t movedTo = -1;
        // Notes the crate's cell before and after the push for visit, which reads both; returning
        // true turns no push down.
        auto keep = [&](int32_t crate, int32_t to) {
            pushed = crate;
            movedTo = to;
            return true;
        };
        auto visit = [&](const std::vector<uint8_t> &position) {
            const int64_t at = solver::tableLookup(solvable.table, position.data());
            // Only positions exactly one push nearer to the end stay: with left = 12, those of
            // depth 11. Others cannot lie on a shortest way.
            if (at < 0 || solvable.depth[at] != left - 1) {
                return;
            }
            // The same position reached with different last crates makes separate entries, since
            // the next push may continue the run of one and not of the other.
            std::vector<uint8_t> entry = position;
            entry.push_back((uint8_t)movedTo);
            bool inserted = false;
            const uint32_t slot = solver::tableFind(next, entry.data(), &inserted);
            // A crate is known by its cell. If the last push ended on cell 14, pushing the crate
            // on 14 continues the run and adds 0; pushing the one on 20 adds 1.
            const int32_t total = runs[index] + (pushed != last);
            if (inserted) {
                // nextRuns has to grow in step with the table, as the next layer reads runs by
                // table index.
                nextRuns->push_back(total);
            } else {
                (*nextRuns)[slot] = std::min((*nextRuns)[slot], total);
            }
        };
        positions::forEachPush(board, key, &crateAt, area, &childArea, &child, keep, visit);
        // crateAt is shared by all positions of the layer, so this one's crates must be unmarked
        // before the next.
        positions::clearCrates(key, count, &crateAt);
        if (next->count > cap) {
            return false;
        }
    }
    return true;
}

} // namespace

int32_t fewestRuns(const solver::Board &board, const Backward &solvable, uint64_t cap) {
    // nextLayer takes the number of targets as the number of crates in a key, so the two must
    // agree; depths are relied on only from a complete search.
    if (!solvable.complete || board.player < 0 || board.crates.size() != board.targets.size()) {
        return -1;
    }
    solver::Area area;
    solver::areaInit(&area, board);
    std::vector<uint8_t> start = positions::startKey(board, &area);
    const int64_t at = solver::tableLookup(solvable.table, start.data());
    if (at < 0) {
        return -1;
    }
    const int32_t fewest = solvable.depth[at];
    const int32_t count = (int32_t)board.targets.size();
    solver::PositionTable layer;
    solver::tableInit(&layer, count + 2);
    // NO_CRATE matches no crate's cell as long as cell numbers stay below 255, so the first push
    // opens run 1.
    start.push_back(NO_CRATE);
    bool inserted = false;
    solver::tableFind(&layer, start.data(), &inserted);
    std::vector<int32_t> runs(1, 0);
    uint64_t seen = 1;
    // Goes forward one push at a time, holding one layer. A level solved at its start has fewest =
    // 0, skips the loop and returns 0.
    for (int32_t left = fewest; left > 0; --left) {
        solver::PositionTable next;
        std::vector<int32_t> nextRuns;
        // The cap covers all layers together: with cap 3000000 and 1000 seen, the next may hold
        // 2999000. The min keeps the unsigned subtraction from wrapping below zero.
        if (!nextLayer(board, solvable, layer, runs, left, cap - std::min(cap, seen), &next, &nextRuns)) {
            return -1;
        }
        seen += next.count;
        layer = std::move(next);
        runs = std::move(nextRuns);
    }
    // The last layer holds solved positions, perhaps several with different last crates, so the
    // smallest of their run counts is the answer.
    return runs.empty() ? -1 : *std::min_element(runs.begin(), runs.end());
}

} // namespace measure
