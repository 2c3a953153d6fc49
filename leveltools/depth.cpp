/*
 * Measures how a level plays: how many of the positions a player can drift into are still
 * solvable, how many losing pushes lie beside a solution, how much work a simple search needs, and
 * what the room itself shows. The searches keep each position once in a PositionTable, as one byte
 * per crate and a last one that is no crate, and get new positions from forEachPush through a keep
 * test and a visit callback. Their crateAt is shared between these steps: placeStored fills it for
 * a position and clearCrates must empty it before the next. Forgiveness and traps also need a
 * complete Backward search and report unknown without one.
 */
#include "depth.h"

#include <queue>
#include <utility>

#include "measures.h"
#include "positions.h"

namespace measure {

using positions::forEachPush;
using positions::placeStored;

namespace {

// A wall, the outside of the level, or a crate.
bool blocked(const solver::Board &board, const std::vector<uint8_t> &crateAt, int32_t x, int32_t y) {
    if (x < 0 || y < 0 || x >= board.width || y >= board.height) {
        return true;
    }
    const int32_t cell = board.cellAt[x + y * board.width];
    return cell < 0 || crateAt[cell];
}

// A crate off its target at (x, y).
bool crateOff(const solver::Board &board, const std::vector<uint8_t> &crateAt, int32_t x, int32_t y) {
    if (x < 0 || y < 0 || x >= board.width || y >= board.height) {
        return false;
    }
    const int32_t cell = board.cellAt[x + y * board.width];
    return cell >= 0 && crateAt[cell] && !board.isTarget[cell];
}

} // namespace

// Whether a crate now at `to` is lost at a glance: on a dead square, or stuck in a two by two
// block. The crate at `to` is taken for granted, but crateAt must no longer show it on the cell it
// left, or that cell would count as blocking. The verdict holds only when every crate is needed,
// so the callers here insist on as many crates as targets.
bool obviousLoss(const solver::Board &board, const std::vector<uint8_t> &crateAt, int32_t to) {
    if (board.dead[to]) {
        return true;
    }
    const int32_t x = board.levelIndex[to] % board.width;
    const int32_t y = board.levelIndex[to] / board.width;
    // The four blocks that contain the cell, one per diagonal. For (3, 3) with dx 1 and dy -1 the
    // others are (4, 3), (3, 2) and (4, 2).
    for (int32_t dx = -1; dx <= 1; dx += 2) {
        for (int32_t dy = -1; dy <= 1; dy += 2) {
            if (!blocked(board, crateAt, x + dx, y) || !blocked(board, crateAt, x, y + dy) ||
                !blocked(board, crateAt, x + dx, y + dy)) {
                continue;
            }
            // No crate in a full block can ever move again. That is harmless while all of them are
            // on targets, and a loss as soon as one is not.
            if (!board.isTarget[to] || crateOff(board, crateAt, x + dx, y) || crateOff(board, crateAt, x, y + dy) ||
                crateOff(board, crateAt, x + dx, y + dy)) {
                return true;
            }
        }
    }
    return false;
}

// ---- Forgiveness ----

Forgiveness forgivenessOf(const solver::Board &board, const Backward &solvable, uint64_t cap) {
    // Collects every position reachable from the start without an obvious loss, then counts those
    // the backward search also holds. The result is returned as unknown if that search is
    // incomplete, the figure is missing, the crates do not match the targets, or more than cap
    // positions turn up.
    Forgiveness result;
    const int32_t count = (int32_t)board.crates.size();
    if (!solvable.complete || board.player < 0 || count != (int32_t)board.targets.size() || cap == 0) {
        return result;
    }
    solver::Area area;
    solver::areaInit(&area, board);
    solver::Area childArea;
    // A second area for the positions after a push, so that the current position's area stays
    // intact while its pushes are tried.
    solver::areaInit(&childArea, board);
    solver::PositionTable reached;
    solver::tableInit(&reached, count + 1);
    bool inserted;
    solver::tableFind(&reached, positions::startKey(board, &area).data(), &inserted);
    std::vector<uint8_t> crateAt(board.cells, 0);
    std::vector<uint8_t> child;
    // Captures crateAt by reference, so each push is judged by the crates as they stand at that
    // moment.
    auto keep = [&](int32_t, int32_t to) { return !obviousLoss(board, crateAt, to); };
    auto visit = [&](const std::vector<uint8_t> &key) { solver::tableFind(&reached, key.data(), &inserted); };
    // The table's order is the search's queue.
    for (uint32_t index = 0; index < reached.count; ++index) {
        // Tested once per position, so the table may pass cap by one position's children before
        // the search gives up. Children added by the last position keep the loop going, so a known
        // result never exceeds cap.
        if (reached.count > cap) {
            return result;
        }
        // A copy, not a pointer into the table: visit adds keys, which may move the stored ones.
        const std::vector<uint8_t> key = placeStored(reached, index, count, &crateAt, &area);
        // A solved position counts as reached but is not played on from.
        if (positions::targetsCovered(board, key.data(), count) < count) {
            forEachPush(board, key, &crateAt, area, &childArea, &child, keep, visit);
        }
        positions::clearCrates(key, count, &crateAt);
    }
    result.known = true;
    result.reachable = reached.count;
    for (uint32_t index = 0; index < reached.count; ++index) {
        // The lookup matches only because both tables write a position in the same form.
        result.solvable += solver::tableLookup(solvable.table, solver::tableKey(reached, index)) >= 0;
    }
    return result;
}

// Rounded down: 150 solvable of 400 reachable gives 375. Unknown gives -1, which no real share can
// be.
int32_t forgivenessPermille(const Forgiveness &forgiveness) {
    if (!forgiveness.known || forgiveness.reachable == 0) {
        return -1;
    }
    return (int32_t)(forgiveness.solvable * 1000 / forgiveness.reachable);
}

// ---- Traps ----

int32_t trapsAlong(const solver::Board &board, const Backward &solvable, const std::string &solution) {
    if (!solvable.complete || board.player < 0 || board.crates.size() != board.targets.size()) {
        return -1;
    }
    solver::Area area;
    solver::areaInit(&area, board);
    solver::Area childArea;
    solver::areaInit(&childArea, board);
    std::vector<uint8_t> crateAt = positions::startCrates(board);
    // Leaves out pushes that are lost at a glance, so that they do not count as traps.
    auto keep = [&](int32_t, int32_t to) { return !obviousLoss(board, crateAt, to); };
    int32_t traps = 0;
    auto count = [&](int32_t player) {
        traps += positions::losingPushes(board, solvable.table, &crateAt, player, &area, &childArea, keep);
    };
    // The replay comes first, so followPushes is given only a solution that obeys the rules. If
    // either fails, the traps counted so far are dropped.
    if (!solver::replay(board, solution).valid || !positions::followPushes(board, solution, &crateAt, count)) {
        return -1;
    }
    return traps;
}

// ---- Greedy effort ----

namespace {

// Each floor cell's pushes to its nearest target in an empty room (UNREACHABLE on a dead square).
std::vector<uint16_t> nearestTarget(const solver::Board &board) {
    std::vector<uint16_t> nearest(board.cells, solver::UNREACHABLE);
    for (const std::vector<uint16_t> &distance : board.distance) {
        for (int32_t cell = 0; cell < board.cells; ++cell) {
            // Relies on UNREACHABLE being larger than any true distance.
            nearest[cell] = std::min(nearest[cell], distance[cell]);
        }
    }
    return nearest;
}

// Sums each crate's distance to its nearest target, leaving out the key's last byte. Two crates
// may count the same target, so the sum can be too low; it only ranks positions.
uint32_t estimate(const std::vector<uint16_t> &nearest, const std::vector<uint8_t> &key) {
    uint32_t sum = 0;
    for (size_t i = 0; i + 1 < key.size(); ++i) {
        sum += nearest[key[i]];
    }
    return sum;
}

} // namespace

// The number of positions taken from the queue until one covers all targets, that one included, so
// a level solved at the start gives 1. Running out of positions gives cap too, as does reaching
// the limit.
uint64_t greedyEffort(const solver::Board &board, uint64_t cap) {
    const int32_t count = (int32_t)board.crates.size();
    if (board.player < 0 || count < (int32_t)board.targets.size() || cap == 0) {
        return cap;
    }
    const std::vector<uint16_t> nearest = nearestTarget(board);
    solver::Area area;
    solver::areaInit(&area, board);
    solver::Area childArea;
    solver::areaInit(&childArea, board);
    solver::PositionTable stored;
    solver::tableInit(&stored, count + 1);
    // The least sum first, then the earliest stored: a total order, the same on every machine.
    typedef std::pair<uint32_t, uint32_t> Entry;
    // std::greater turns the queue round so that the smallest entry is on top. The table index in
    // second place settles equal sums.
    std::priority_queue<Entry, std::vector<Entry>, std::greater<Entry>> open;
    bool inserted;
    const std::vector<uint8_t> start = positions::startKey(board, &area);
    open.push(Entry(estimate(nearest, start), solver::tableFind(&stored, start.data(), &inserted)));
    std::vector<uint8_t> crateAt(board.cells, 0);
    std::vector<uint8_t> child;
    // Only dead squares are ruled out, not stuck blocks, so the search can walk into those and
    // pays for them in effort.
    auto keep = [&](int32_t, int32_t to) { return !board.dead[to]; };
    auto visit = [&](const std::vector<uint8_t> &key) {
        const uint32_t index = solver::tableFind(&stored, key.data(), &inserted);
        // Only new positions are queued, so none is expanded twice.
        if (inserted) {
            open.push(Entry(estimate(nearest, key), index));
        }
    };
    uint64_t expanded = 0;
    while (!open.empty() && expanded < cap) {
        const uint32_t index = open.top().second;
        open.pop();
        ++expanded;
        const std::vector<uint8_t> key = placeStored(stored, index, count, &crateAt, &area);
        if (positions::targetsCovered(board, key.data(), count) == (int32_t)board.targets.size()) {
            return expanded;
        }
        forEachPush(board, key, &crateAt, area, &childArea, &child, keep, visit);
        positions::clearCrates(key, count, &crateAt);
    }
    return cap;
}

// ---- The solution's spread, the idle floor ----

int32_t longestRun(const solver::Board &board, const std::string &solution) {
    // The most pushes in a row of one crate; moves in between do not end a run, as pushList holds
    // pushes alone. Crates 0, 0, 1, 1, 1, 0 give 3, and no pushes give 0.
    solver::Replay replayed = solver::replay(board, solution);
    int32_t longest = 0;
    int32_t run = 0;
    for (size_t i = 0; i < replayed.pushList.size(); ++i) {
        run = i > 0 && replayed.pushList[i].first == replayed.pushList[i - 1].first ? run + 1 : 1;
        longest = std::max(longest, run);
    }
    return longest;
}

std::vector<uint8_t> idleCells(const solver::Board &board, const std::string &solution) {
    // The cells where neither the figure nor a crate ever stood, starting places included. A
    // solution that breaks a rule gives an empty vector, so callers must check the size before
    // indexing by cell.
    solver::Replay replayed = solver::replay(board, solution);
    if (!replayed.valid) {
        return std::vector<uint8_t>();
    }
    std::vector<uint8_t> idle(board.cells, 0);
    for (int32_t cell = 0; cell < board.cells; ++cell) {
        idle[cell] = !replayed.used[cell];
    }
    return idle;
}

// ---- The opening, the shafts ----

int32_t openingPushes(const solver::Board &board) {
    if (board.player < 0) {
        return 0;
    }
    solver::Area area;
    solver::areaInit(&area, board);
    std::vector<uint8_t> crateAt(board.cells, 0);
    for (int16_t crate : board.crates) {
        crateAt[crate] = 1;
    }
    solver::areaFill(&area, board.player, crateAt);
    int32_t pushes = 0;
    for (int16_t crate : board.crates) {
        for (int32_t d = 0; d < 4; ++d) {
            const int32_t stand = board.next[crate][file::opposite(d)];
            const int32_t to = board.next[crate][d];
            // A crate that can go two ways counts twice. The floor tests come first because stand
            // and to may be -1 and are used as indices after them. A crate on the standing cell
            // needs no test, since the fill never enters it.
            pushes += stand >= 0 && to >= 0 && solver::areaReached(area, stand) && !crateAt[to] && !board.dead[to];
        }
    }
    return pushes;
}

namespace {

int32_t floorNeighbours(const solver::Board &board, int32_t cell) {
    int32_t count = 0;
    for (int32_t d = 0; d < 4; ++d) {
        count += board.next[cell][d] >= 0;
    }
    return count;
}

// The cells of the dead-end corridor that ends at cell (one floor neighbour), from there to the first
// cell with three or more floor neighbours (not included).
std::vector<int32_t> corridorFrom(const solver::Board &board, int32_t cell) {
    std::vector<int32_t> corridor = {cell};
    int32_t previous = cell;
    int32_t at = -1;
    for (int32_t d = 0; d < 4 && at < 0; ++d) {
        at = board.next[cell][d];
    }
    // Stops at a junction, or at -1 when the corridor ends in a second dead end, which is then
    // included.
    while (at >= 0 && floorNeighbours(board, at) <= 2 && (int32_t)corridor.size() < board.cells) {
        corridor.push_back(at);
        int32_t next = -1;
        for (int32_t d = 0; d < 4; ++d) {
            const int32_t beside = board.next[at][d];
            // With at most two floor neighbours, only one can differ from the cell just left, so
            // the way on is never in doubt.
            if (beside >= 0 && beside != previous) {
                next = beside;
            }
        }
        previous = at;
        at = next;
    }
    return corridor;
}

} // namespace

int32_t targetsInShafts(const solver::Board &board) {
    std::vector<uint8_t> inShaft(board.cells, 0);
    for (int32_t cell = 0; cell < board.cells; ++cell) {
        if (floorNeighbours(board, cell) != 1) {
            continue;
        }
        const std::vector<int32_t> corridor = corridorFrom(board, cell);
        // A single dead-end cell beside a junction is only a niche and does not count. Marking
        // cells instead of adding up targets keeps a corridor found from both its ends from
        // counting twice.
        if (corridor.size() >= 2) {
            for (int32_t at : corridor) {
                inShaft[at] = 1;
            }
        }
    }
    int32_t count = 0;
    for (int16_t target : board.targets) {
        count += inShaft[target];
    }
    return count;
}

// ---- As text ----

std::string tenthsText(int32_t tenths) {
    // Expects no negative number: 375 becomes "37.5".
    return std::to_string(tenths / 10) + "." + std::to_string(tenths % 10);
}

// A permille is a tenth of a percent, so tenthsText fits it directly.
std::string forgivenessText(const Forgiveness &forgiveness) {
    const int32_t permille = forgivenessPermille(forgiveness);
    return permille < 0 ? std::string("?") : tenthsText(permille) + " %";
}

// Rounds to the nearest tenth in whole numbers, halves up: 5 pushes for 4 crates give 104 / 8 =
// 13, that is 1.3 for 1.25.
int32_t pushesPerCrateTenths(int32_t pushes, int32_t crates) {
    return crates > 0 ? (20 * pushes + crates) / (2 * crates) : 0;
}

} // namespace measure
