/*
 * Measures a level by searching its positions in two directions and by examining its room and
 * solution. A position is the sorted crate cells followed by one cell for the figure's area, so
 * positions that differ only by walking share an entry. The backward search pulls crates away from
 * the solved positions, the breadth-first one pushes them from the start; both use the growing
 * table as their queue, beside a list that must gain one element per new entry. Counting the
 * losing pushes needs a completed backward search, which measureLevel runs once and shares among
 * the measures that depend on it.
 */
#include "measures.h"

#include <algorithm>
#include <utility>

#include "depth.h"
#include "positions.h"

namespace measure {

namespace {

using file::opposite;
using positions::moveSorted;
using positions::placeStored;
using positions::targetsCovered;

// The first test catches a sum that wraps around 64 bits, the second one above the cap: 999999 + 5
// gives 1000000. Once a count is at the cap it stays there.
uint64_t addCapped(uint64_t a, uint64_t b) {
    return a + b < a || a + b > SEQUENCE_CAP ? SEQUENCE_CAP : a + b;
}

// The solved positions: the crates on the targets and the figure in each area they leave.
void seedSolved(const solver::Board &board, Backward *search, solver::Area *area) {
    const int32_t count = (int32_t)board.targets.size();
    // One byte per crate and a last one for the area, so cell numbers must fit in a byte.
    std::vector<uint8_t> key(count + 1);
    std::vector<uint8_t> crateAt(board.cells, 0);
    for (int32_t i = 0; i < count; ++i) {
        key[i] = (uint8_t)board.targets[i];
        crateAt[board.targets[i]] = 1;
    }
    std::sort(key.begin(), key.begin() + count);
    std::vector<uint8_t> claimed(board.cells, 0);
    // With the crates on the targets, walls and crates can split the floor into several areas.
    // Claiming every cell of a filled area seeds each area once, from its first cell.
    for (int32_t cell = 0; cell < board.cells; ++cell) {
        if (crateAt[cell] || claimed[cell]) {
            continue;
        }
        key[count] = (uint8_t)solver::areaFill(area, cell, crateAt);
        for (int32_t c = 0; c < board.cells; ++c) {
            claimed[c] = claimed[c] || solver::areaReached(*area, c);
        }
        bool inserted;
        solver::tableFind(&search->table, key.data(), &inserted);
        // No look at inserted is needed: each seed has a different area cell and so is a new
        // entry, and depth stays in step with the table.
        search->depth.push_back(0);
    }
}

// The positions one pull away from a stored one, stored when new at the next depth.
void pullFrom(const solver::Board &board, uint32_t index, Backward *search, solver::Area *area, solver::Area *childArea,
              std::vector<uint8_t> *crateAt) {
    const int32_t count = (int32_t)board.targets.size();
    const std::vector<uint8_t> key = placeStored(search->table, index, count, crateAt, area);
    std::vector<uint8_t> child(count + 1);
    // Entries are expanded in the order they were stored, so depths never decrease along the table
    // and the first depth given to a position is its smallest.
    const uint16_t next = (uint16_t)(search->depth[index] + 1);
    for (int32_t i = 0; i < count; ++i) {
        const int32_t crate = key[i];
        for (int32_t d = 0; d < 4; ++d) {
            // The figure stands beside the crate on side d and steps on, pulling it along.
            const int32_t stand = board.next[crate][d];
            if (stand < 0 || !solver::areaReached(*area, stand)) {
                continue;
            }
            // The pull needs two free cells in a row: with the crate on 10, stand 11 and step 12,
            // the crate ends on 11 and the figure on 12.
            const int32_t step = board.next[stand][d];
            if (step < 0 || (*crateAt)[step]) {
                continue;
            }
            (*crateAt)[crate] = 0;
            (*crateAt)[stand] = 1;
            // Each child starts from the parent's key again, and moveSorted restores the crate
            // order, so the same crates reached in another order of pulls give the same key.
            child = key;
            moveSorted(child.data(), count, i, (uint8_t)stand);
            // The area must be filled while crateAt shows the crate in its new place. The two
            // marks are then put back, because the remaining directions and crates start from the
            // parent position.
            child[count] = (uint8_t)solver::areaFill(childArea, step, *crateAt);
            (*crateAt)[stand] = 0;
            (*crateAt)[crate] = 1;
            bool inserted;
            solver::tableFind(&search->table, child.data(), &inserted);
            // A position already stored has a depth no greater than next, so it is left alone.
            // Pushing a depth for it would put the list out of step with the table.
            if (inserted) {
                search->depth.push_back(next);
            }
        }
    }
    // The caller hands the same crateAt to the next call, which expects it without marks.
    for (int32_t i = 0; i < count; ++i) {
        (*crateAt)[key[i]] = 0;
    }
}

} // namespace

void searchBackward(const solver::Board &board, uint64_t limit, Backward *search) {
    solver::tableInit(&search->table, (int32_t)board.targets.size() + 1);
    // The depths are indexed like the table's entries, so both are emptied together.
    search->depth.clear();
    search->complete = false;
    solver::Area area;
    solver::areaInit(&area, board);
    solver::Area childArea;
    solver::areaInit(&childArea, board);
    seedSolved(board, search, &area);
    std::vector<uint8_t> crateAt(board.cells, 0);
    // The table's order is the search's queue.
    for (uint32_t index = 0; index < search->table.count; ++index) {
        // Checked before each expansion, so one expansion can carry the table past the limit.
        // Stopping here leaves complete false: a position missing from the table then proves
        // nothing about whether it can be solved.
        if (search->table.count >= limit) {
            return;
        }
        pullFrom(board, index, search, &area, &childArea, &crateAt);
    }
    search->complete = true;
}

// ---- The targets ----

const char *layoutText(Layout layout) {
    return layout == Layout::Block ? "block" : "spread";
}

// Writes the targets in all eight turns and mirrorings and keeps the smallest text. Two targets
// side by side give "0,0;1,0;" as they lie and "0,0;0,1;" with x and y swapped; the second is
// smaller, so a pair one above the other gets the same key. Without targets the key is empty.
std::string layoutKey(const solver::Board &board) {
    std::string best;
    for (int32_t transform = 0; transform < 8; ++transform) {
        std::vector<std::pair<int32_t, int32_t>> cells;
        for (int16_t target : board.targets) {
            int32_t x = board.levelIndex[target] % board.width;
            int32_t y = board.levelIndex[target] / board.width;
            if (transform & 4) {
                std::swap(x, y);
            }
            cells.emplace_back(transform & 1 ? -x : x, transform & 2 ? -y : y);
        }
        // Mirroring makes coordinates negative, and the place in the room must not count, so the
        // shape is moved until its smallest x and y are 0.
        int32_t left = 0x7fffffff;
        int32_t top = 0x7fffffff;
        for (const auto &cell : cells) {
            left = std::min(left, cell.first);
            top = std::min(top, cell.second);
        }
        for (auto &cell : cells) {
            cell.first -= left;
            cell.second -= top;
        }
        // Sorting makes the text independent of the order in which the board lists its targets.
        std::sort(cells.begin(), cells.end());
        std::string text;
        for (const auto &cell : cells) {
            text += std::to_string(cell.first) + "," + std::to_string(cell.second) + ";";
        }
        if (best.empty() || text < best) {
            best = text;
        }
    }
    return best;
}

// Fills from the first target across side neighbours that are targets too. It is a block only if
// the fill finds them all, so targets touching just at a corner are spread, and so is a level with
// none.
Layout layoutOf(const solver::Board &board) {
    if (board.targets.empty()) {
        return Layout::Spread;
    }
    std::vector<uint8_t> seen(board.cells, 0);
    std::vector<int32_t> stack = {board.targets[0]};
    seen[board.targets[0]] = 1;
    size_t found = 0;
    while (!stack.empty()) {
        int32_t at = stack.back();
        stack.pop_back();
        ++found;
        for (int32_t d = 0; d < 4; ++d) {
            int32_t to = board.next[at][d];
            if (to >= 0 && board.isTarget[to] && !seen[to]) {
                // Marked when stacked, not when taken off, so a target with several neighbours is
                // counted once.
                seen[to] = 1;
                stack.push_back(to);
            }
        }
    }
    return found == board.targets.size() ? Layout::Block : Layout::Spread;
}

// Spreads from the crates' start cells by single pushes, ignoring other crates and whether the
// figure can get behind the crate. That can only reach too many cells, so a cell left over is
// certainly out of reach.
std::vector<uint8_t> crateUnreachable(const solver::Board &board) {
    std::vector<uint8_t> reached(board.cells, 0);
    std::vector<int32_t> stack;
    for (int16_t crate : board.crates) {
        if (!reached[crate]) {
            reached[crate] = 1;
            stack.push_back(crate);
        }
    }
    while (!stack.empty()) {
        int32_t at = stack.back();
        stack.pop_back();
        for (int32_t d = 0; d < 4; ++d) {
            int32_t to = board.next[at][d];
            // A push towards d needs floor on both sides of the crate: to for the crate and the
            // opposite cell for the figure. A crate at the end of a corridor therefore never leads
            // back out.
            if (to >= 0 && board.next[at][opposite(d)] >= 0 && !reached[to]) {
                reached[to] = 1;
                stack.push_back(to);
            }
        }
    }
    // Turns the marks round: the result holds 1 for cells no crate reaches and 0 for the others,
    // so callers can add them up.
    for (uint8_t &cell : reached) {
        cell = !cell;
    }
    return reached;
}

// ---- The breadth-first search ----

namespace {

// Entries from begin up to end are being expanded, and those from end on belong to the next depth.
// The paths run parallel to the table.
struct Layer {
    solver::PositionTable table;
    std::vector<uint64_t> paths; // push sequences from the start, per position, capped
    uint32_t begin = 0;          // the positions of the depth being expanded
    uint32_t end = 0;
    uint64_t solved = 0; // sequences that solve the level one push past this depth
};

// Every push from the position at index: new positions go to the next depth, solved ones are counted.
void pushFrom(const solver::Board &board, uint32_t index, bool pruneDead, Layer *layer, solver::Area *area,
              solver::Area *childArea, std::vector<uint8_t> *crateAt) {
    const int32_t count = (int32_t)board.crates.size();
    const std::vector<uint8_t> key = placeStored(layer->table, index, count, crateAt, area);
    std::vector<uint8_t> child(count + 1);
    const uint64_t paths = layer->paths[index];
    for (int32_t i = 0; i < count; ++i) {
        const int32_t crate = key[i];
        for (int32_t d = 0; d < 4; ++d) {
            const int32_t stand = board.next[crate][opposite(d)];
            const int32_t to = board.next[crate][d];
            // A reachable stand cell is also free of crates, so only the cell ahead needs its own
            // test for one.
            if (stand < 0 || to < 0 || !solver::areaReached(*area, stand) || (*crateAt)[to] ||
                (pruneDead && board.dead[to])) {
                continue;
            }
            child = key;
            moveSorted(child.data(), count, i, (uint8_t)to);
            // A solving push is counted but not stored, so the search never goes on from a solved
            // position. All the parent's sequences lead through this push, hence the sum of paths.
            if (targetsCovered(board, child.data(), count) == (int32_t)board.targets.size()) {
                layer->solved = addCapped(layer->solved, paths);
                continue;
            }
            (*crateAt)[crate] = 0;
            (*crateAt)[to] = 1;
            // After a push the figure stands where the crate was, so the area is filled from that
            // cell.
            child[count] = (uint8_t)solver::areaFill(childArea, crate, *crateAt);
            (*crateAt)[to] = 0;
            (*crateAt)[crate] = 1;
            bool inserted;
            uint32_t at = solver::tableFind(&layer->table, child.data(), &inserted);
            if (inserted) {
                layer->paths.push_back(paths);
            } else if (at >= layer->end) {
                layer->paths[at] = addCapped(layer->paths[at], paths);
            }
        }
    }
    for (int32_t i = 0; i < count; ++i) {
        (*crateAt)[key[i]] = 0;
    }
}

} // namespace

Breadth searchBreadth(const solver::Board &board, uint64_t limit) {
    Breadth result;
    const int32_t count = (int32_t)board.crates.size();
    // Without a figure or with too few crates there is nothing to search, and the result keeps
    // complete false and pushes -1.
    if (board.player < 0 || count < (int32_t)board.targets.size()) {
        return result;
    }
    std::vector<uint8_t> key(board.crates.begin(), board.crates.end());
    std::sort(key.begin(), key.end());
    // A level that starts solved has one sequence, the empty one. It must be caught here, since
    // the search below tests only positions that follow a push.
    if (targetsCovered(board, key.data(), count) == (int32_t)board.targets.size()) {
        result.complete = true;
        result.pushes = 0;
        result.sequences = 1;
        return result;
    }
    std::vector<uint8_t> crateAt(board.cells, 0);
    for (uint8_t crate : key) {
        crateAt[crate] = 1;
    }
    solver::Area area;
    solver::areaInit(&area, board);
    solver::Area childArea;
    solver::areaInit(&childArea, board);
    key.push_back((uint8_t)solver::areaFill(&area, board.player, crateAt));
    // The marks served only to fill the start area; pushFrom expects crateAt empty.
    std::fill(crateAt.begin(), crateAt.end(), 0);
    Layer layer;
    solver::tableInit(&layer.table, count + 1);
    bool inserted;
    solver::tableFind(&layer.table, key.data(), &inserted);
    layer.paths.push_back(1);
    layer.end = 1;
    // With spare crates, one stuck on a dead square need not spoil the level, so dead squares are
    // left out only when every crate is needed.
    const bool pruneDead = count == (int32_t)board.targets.size();
    for (int32_t depth = 0; layer.begin < layer.end; ++depth) {
        for (uint32_t index = layer.begin; index < layer.end; ++index) {
            if (layer.table.count >= limit) {
                result.positions = layer.table.count;
                return result;
            }
            pushFrom(board, index, pruneDead, &layer, &area, &childArea, &crateAt);
        }
        // Tested only after the whole depth is expanded, since later entries can add further
        // sequences of the same length. A solution found while expanding depth 0 has 1 push, and
        // end then counts just the start position.
        if (layer.solved > 0) {
            result.complete = true;
            result.pushes = depth + 1;
            result.positions = layer.end;
            result.sequences = layer.solved;
            return result;
        }
        // The entries added during this depth become the next one to expand; if there are none,
        // the loop ends.
        layer.begin = layer.end;
        layer.end = layer.table.count;
    }
    result.complete = true; // no solution
    result.positions = layer.table.count;
    return result;
}

// ---- The pushes that lose the level ----

Fatal fatalPushes(const solver::Board &board, const std::string &solution, uint64_t limit) {
    // The backward search describes only levels with as many crates as targets, so other levels
    // are turned away before any work is spent on it.
    if (board.player < 0 || board.crates.size() != board.targets.size() || limit == 0) {
        return Fatal();
    }
    Backward solvable;
    searchBackward(board, limit, &solvable);
    return fatalPushes(board, solvable, solution);
}

// Looks up the position after each push in the backward table, where a missing one can no longer
// be solved. That holds only for a complete table, so an incomplete one gives -1 for both counts.
Fatal fatalPushes(const solver::Board &board, const Backward &solvable, const std::string &solution) {
    if (board.player < 0 || board.crates.size() != board.targets.size() || !solvable.complete) {
        return Fatal();
    }
    solver::Area area;
    solver::areaInit(&area, board);
    solver::Area childArea;
    solver::areaInit(&childArea, board);
    auto every = [](int32_t, int32_t) { return true; };
    std::vector<uint8_t> crateAt = positions::startCrates(board);
    Fatal fatal;
    fatal.atStart = positions::losingPushes(board, solvable.table, &crateAt, board.player, &area, &childArea, every);
    // The field starts at -1 for unknown, so it has to be set to 0 before anything is added.
    fatal.along = 0;
    // Works on the same crateAt that followPushes is given, so each call counts from the position
    // the solution has reached.
    auto count = [&](int32_t player) {
        fatal.along += positions::losingPushes(board, solvable.table, &crateAt, player, &area, &childArea, every);
    };
    // If the solution cannot be followed, the sums so far are dropped and both counts are reported
    // as unknown.
    if (!positions::followPushes(board, solution, &crateAt, count)) {
        return Fatal();
    }
    return fatal;
}

// ---- All at once ----

int32_t quarterLog2(uint64_t value) {
    if (value == 0) {
        return 0;
    }
    int32_t bits = 0;
    // Ends with bits as the place of the highest set bit.
    while ((value >> bits) > 1) {
        ++bits;
    }
    // The two bits below the top one, as quarters.
    uint64_t below = bits >= 2 ? (value >> (bits - 2)) & 3 : (value << (2 - bits)) & 3;
    // For 6, bits is 2 and the two bits below the top one are 10, so the result is 4 * 2 + 2 = 10.
    // Between powers of two the quarters are evenly spaced: 4, 5, 6, 7 and 8 give 8 to 12.
    return 4 * bits + (int32_t)below;
}

// 20 pushes, slack 3 and 5 positions give 20 + 6 + quarterLog2(6) = 36. The added 1 makes zero
// positions contribute 0.
int32_t difficulty(int32_t pushes, int32_t slack, uint64_t positions) {
    return pushes + 2 * slack + quarterLog2(positions + 1);
}

Measures measureLevel(const solver::Board &board, const std::string &solution, const Limits &limits) {
    Measures measures;
    solver::Replay replayed = solver::replay(board, solution);
    measures.valid = replayed.valid && replayed.solved;
    measures.pushes = replayed.pushes;
    measures.moves = replayed.moves;
    measures.alone = solver::leastAlonePushes(board);
    // A negative alone means there is no total to compare with, so the slack stays 0 instead of
    // growing by 1.
    measures.slack = measures.alone < 0 ? 0 : measures.pushes - measures.alone;
    for (size_t i = 0; i < replayed.pushList.size(); ++i) {
        // The first push starts a line but is no change. Two pushes right and one up with one
        // crate, then one up with another, give 1 change and 3 lines.
        const bool sameCrate = i > 0 && replayed.pushList[i].first == replayed.pushList[i - 1].first;
        measures.changes += i > 0 && !sameCrate;
        measures.lines += !sameCrate || replayed.pushList[i].second != replayed.pushList[i - 1].second;
    }
    measures.breadth = searchBreadth(board, limits.breadth);
    // One backward search serves all four measures. When it is skipped, they keep their defaults,
    // such as -1 for the traps and the fewest runs.
    if (limits.backward > 0 && board.player >= 0 && board.crates.size() == board.targets.size()) {
        Backward solvable;
        searchBackward(board, limits.backward, &solvable);
        measures.fatal = fatalPushes(board, solvable, solution);
        measures.forgiveness = forgivenessOf(board, solvable, limits.forgiveness);
        measures.traps = trapsAlong(board, solvable, solution);
        measures.fewestRuns = fewestRuns(board, solvable, limits.runs);
    }
    measures.greedy = limits.greedy > 0 ? greedyEffort(board, limits.greedy) : 0;
    measures.longestRun = longestRun(board, solution);
    for (uint8_t cell : idleCells(board, solution)) {
        measures.idle += cell;
    }
    measures.opening = openingPushes(board);
    // The test for a figure comes first because a negative player must not be used as an index.
    measures.figureOnTarget = board.player >= 0 && board.isTarget[board.player];
    measures.shafts = targetsInShafts(board);
    measures.floor = board.cells;
    for (uint8_t cell : crateUnreachable(board)) {
        measures.unreachable += cell;
    }
    measures.layout = layoutOf(board);
    measures.layoutKey = layoutKey(board);
    measures.padding = paddingPermille(board);
    measures.startArea = startArea(board);
    measures.openingKey = openingKey(board);
    measures.mostPushed = mostPushedCrate(board, solution);
    measures.features = roomFeatures(board);
    // Comes last because it compares against the pushes and traps found above and fills in the
    // features already listed. Without known traps, own is passed on as not known.
    if (limits.features > 0 && limits.backward > 0) {
        Essence own;
        own.known = measures.valid && measures.traps >= 0;
        own.solvable = true;
        own.pushes = measures.pushes;
        own.traps = measures.traps;
        FeatureLimits featureLimits;
        featureLimits.solver = limits.features;
        featureLimits.backward = limits.backward;
        judgeFeatures(board, solution, own, featureLimits, &measures.features);
    }
    return measures;
}

// Unknown traps are written as "?", and a "+" after the greedy effort says the count reached its
// cap, so the true figure may be higher.
std::string depthText(const Measures &m, int32_t crates) {
    std::string text = "forgiveness " + forgivenessText(m.forgiveness);
    if (m.forgiveness.known) {
        text += " (" + std::to_string(m.forgiveness.solvable) + " of " + std::to_string(m.forgiveness.reachable) + ")";
    }
    text += ", traps " + (m.traps < 0 ? std::string("?") : std::to_string(m.traps));
    text += ", greedy effort " + std::to_string(m.greedy) + (m.greedy >= GREEDY_CAP ? "+" : "");
    text += ", pushes per crate " + tenthsText(pushesPerCrateTenths(m.pushes, crates));
    text += ", longest run " + std::to_string(m.longestRun);
    text += ", idle floor " + std::to_string(m.idle) + " of " + std::to_string(m.floor);
    text += ", opening " + std::to_string(m.opening);
    text += ", figure on a target " + std::string(m.figureOnTarget ? "yes" : "no");
    text += ", targets in shafts " + std::to_string(m.shafts);
    return text;
}

// Each feature is either a pillar or a notch, and may also count as unneeded or unknown: a notch
// with needed 0 adds to both notches and unneeded.
FeatureCount countFeatures(const std::vector<Feature> &features) {
    FeatureCount count;
    for (const Feature &feature : features) {
        count.pillars += feature.pillar;
        count.notches += !feature.pillar;
        count.unneeded += feature.needed == 0;
        count.unknown += feature.needed < 0;
    }
    return count;
}

std::string shapeText(const Measures &m) {
    const FeatureCount count = countFeatures(m.features);
    // Padding is per thousand, which is tenths of a percent, so 57 is written as 5.7 %. The
    // unknown count appears only when it is above 0.
    return "padding " + tenthsText(m.padding) + " %, pillars " + std::to_string(count.pillars) + ", notches " +
           std::to_string(count.notches) + ", unneeded " + std::to_string(count.unneeded) +
           (count.unknown > 0 ? " (" + std::to_string(count.unknown) + " unknown)" : std::string()) + ", start area " +
           std::to_string(m.startArea) + ", most-pushed crate " + std::to_string(m.mostPushed) + ", fewest runs " +
           (m.fewestRuns < 0 ? std::string("?") : std::to_string(m.fewestRuns));
}

} // namespace measure
