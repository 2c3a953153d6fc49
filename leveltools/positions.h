// Positions of the push searches, shared by the measures: a position is its crates' floor cells, sorted,
// and one cell of the figure's area (the smallest), so that positions that differ only by where the
// figure walks are one. Private to the level tools' measures.
#pragma once

#include <stdint.h>

#include <algorithm>
#include <vector>

#include "solver.h"

namespace measure {
namespace positions {

// Puts the crate at i, moved to cell to, in its sorted place among the count crates.
inline void moveSorted(uint8_t *crates, int32_t count, int32_t i, uint8_t to) {
    crates[i] = to;
    std::sort(crates, crates + count);
}

// The crates on targets among the count crates.
inline int32_t targetsCovered(const solver::Board &board, const uint8_t *crates, int32_t count) {
    int32_t covered = 0;
    for (int32_t i = 0; i < count; ++i) {
        covered += board.isTarget[crates[i]];
    }
    return covered;
}

// A stored position's key (count crates, then a cell of the figure's area), its crates placed on crateAt
// and the figure's area filled.
inline std::vector<uint8_t> placeStored(const solver::PositionTable &table, uint32_t index, int32_t count,
                                        std::vector<uint8_t> *crateAt, solver::Area *area) {
    const uint8_t *stored = solver::tableKey(table, index);
    std::vector<uint8_t> key(stored, stored + count + 1);
    for (int32_t i = 0; i < count; ++i) {
        (*crateAt)[key[i]] = 1;
    }
    solver::areaFill(area, key[count], *crateAt);
    return key;
}

// The key of the start: its crates, sorted, and the smallest cell of the figure's area (area filled).
inline std::vector<uint8_t> startKey(const solver::Board &board, solver::Area *area) {
    std::vector<uint8_t> key(board.crates.begin(), board.crates.end());
    std::sort(key.begin(), key.end());
    std::vector<uint8_t> crateAt(board.cells, 0);
    for (uint8_t crate : key) {
        crateAt[crate] = 1;
    }
    key.push_back((uint8_t)solver::areaFill(area, board.player, crateAt));
    return key;
}

// Takes a position's crates off crateAt again.
inline void clearCrates(const std::vector<uint8_t> &key, int32_t count, std::vector<uint8_t> *crateAt) {
    for (int32_t i = 0; i < count; ++i) {
        (*crateAt)[key[i]] = 0;
    }
}

// Every push from a position whose crates stand on crateAt and whose figure's area is filled in area, in
// a fixed order (the crates in the key's order, the directions in the game's): keep(crate, to) is asked
// with the crate already moved on crateAt and says whether to go on; visit(child) then gets the child's
// key, its figure's cell the smallest of its area. crateAt is as before when it returns.
template <typename Keep, typename Visit>
void forEachPush(const solver::Board &board, const std::vector<uint8_t> &key, std::vector<uint8_t> *crateAt,
                 const solver::Area &area, solver::Area *childArea, std::vector<uint8_t> *child, Keep keep,
                 Visit visit) {
    const int32_t count = (int32_t)key.size() - 1;
    for (int32_t i = 0; i < count; ++i) {
        const int32_t crate = key[i];
        for (int32_t d = 0; d < 4; ++d) {
            const int32_t stand = board.next[crate][file::opposite(d)];
            const int32_t to = board.next[crate][d];
            if (stand < 0 || to < 0 || !solver::areaReached(area, stand) || (*crateAt)[to]) {
                continue;
            }
            (*crateAt)[crate] = 0;
            (*crateAt)[to] = 1;
            if (keep(crate, to)) {
                *child = key;
                moveSorted(child->data(), count, i, (uint8_t)to);
                (*child)[count] = (uint8_t)solver::areaFill(childArea, crate, *crateAt);
                (*crateAt)[to] = 0;
                (*crateAt)[crate] = 1;
                visit(*child);
            } else {
                (*crateAt)[to] = 0;
                (*crateAt)[crate] = 1;
            }
        }
    }
}

} // namespace positions
} // namespace measure
