// The start of a generated level: see start.h.
#include "start.h"

#include <algorithm>

#include "depth.h"

namespace gen {

namespace {

// The positions the start may be: their indices in the backward search's table.
std::vector<uint32_t> eligibleStarts(const Settings &settings, const solver::Board &board,
                                     const measure::Backward &backward) {
    const int32_t crates = (int32_t)board.targets.size();
    const int32_t most = std::min(settings.maxPushes, 10 * crates);
    std::vector<uint32_t> eligible;
    for (uint32_t index = 0; index < backward.table.count; ++index) {
        const int32_t depth = backward.depth[index];
        if (depth < settings.minPushes || depth > most) {
            continue;
        }
        const uint8_t *key = solver::tableKey(backward.table, index);
        bool onTarget = false;
        for (int32_t i = 0; i < crates; ++i) {
            onTarget = onTarget || board.isTarget[key[i]];
        }
        if (!onTarget) {
            eligible.push_back(index);
        }
    }
    return eligible;
}

// The board with the crates and the figure of a stored position (the figure on the area's smallest cell).
solver::Board boardAt(const solver::Board &board, const measure::Backward &backward, uint32_t index) {
    const int32_t crates = (int32_t)board.targets.size();
    const uint8_t *key = solver::tableKey(backward.table, index);
    solver::Board at = board;
    at.crates.assign(key, key + crates);
    at.player = key[crates];
    return at;
}

// A cell of the figure's area around the crates of at, drawn at random, one without a target when the
// area has one.
int32_t placeFigure(const solver::Board &at, Random *random, std::vector<uint8_t> *crateAt) {
    crateAt->assign(at.cells, 0);
    for (int16_t crate : at.crates) {
        (*crateAt)[crate] = 1;
    }
    solver::Area area;
    solver::areaInit(&area, at);
    solver::areaFill(&area, at.player, *crateAt);
    std::vector<int32_t> plain;
    std::vector<int32_t> all;
    for (int32_t cell = 0; cell < at.cells; ++cell) {
        if (solver::areaReached(area, cell)) {
            all.push_back(cell);
            if (!at.isTarget[cell]) {
                plain.push_back(cell);
            }
        }
    }
    const std::vector<int32_t> &cells = plain.empty() ? all : plain;
    return cells[randomBelow(random, (uint32_t)cells.size())];
}

} // namespace

Start chooseStart(const Settings &settings, const solver::Board &board, const measure::Backward &backward,
                  Random *random) {
    Start start;
    // The positions that open more than one push and keep the slack in range, all of them (cheap), then a
    // draw of them for the greedy search (dear).
    std::vector<uint32_t> fit;
    solver::Board at = board;
    const int32_t crates = (int32_t)board.targets.size();
    for (uint32_t index : eligibleStarts(settings, board, backward)) {
        const uint8_t *key = solver::tableKey(backward.table, index);
        at.crates.assign(key, key + crates);
        at.player = key[crates];
        const int32_t slack = backward.depth[index] - solver::leastAlonePushes(at);
        if (measure::openingPushes(at) >= 2 && slack >= std::max(1, settings.minSlack) && slack <= settings.maxSlack) {
            fit.push_back(index);
        }
    }
    const size_t draws = std::min(fit.size(), (size_t)settings.starts);
    uint32_t best = 0;
    for (size_t k = 0; k < draws; ++k) {
        std::swap(fit[k], fit[k + randomBelow(random, (uint32_t)(fit.size() - k))]);
        const uint64_t greedy = measure::greedyEffort(boardAt(board, backward, fit[k]), settings.screen);
        const int32_t depth = backward.depth[fit[k]];
        if (!start.found || greedy > start.greedy || (greedy == start.greedy && depth < start.depth)) {
            start.found = true;
            start.greedy = greedy;
            start.depth = depth;
            best = fit[k];
        }
    }
    if (start.found) {
        start.player = placeFigure(boardAt(board, backward, best), random, &start.crateAt);
    }
    return start;
}

int32_t startDepth(const solver::Board &board, const measure::Backward &backward, const std::vector<uint8_t> &crateAt,
                   int32_t player) {
    if (!backward.complete) {
        return -1;
    }
    std::vector<uint8_t> key;
    for (int32_t cell = 0; cell < board.cells; ++cell) {
        if (crateAt[cell]) {
            key.push_back((uint8_t)cell);
        }
    }
    solver::Area area;
    solver::areaInit(&area, board);
    key.push_back((uint8_t)solver::areaFill(&area, player, crateAt));
    const int64_t index = solver::tableLookup(backward.table, key.data());
    return index < 0 ? -1 : backward.depth[index];
}

} // namespace gen
