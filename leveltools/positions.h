// Positions of the push searches, shared by the measures: a position is its crates' floor cells, sorted,
// and one cell of the figure's area (the smallest), so that positions that differ only by where the
// figure walks are one. Private to the level tools' measures.
#pragma once

#include <stdint.h>
#include <string.h>

#include <algorithm>
#include <string>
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

// The pushes from the position whose crates stand on crateAt, the figure at player, that keep(crate, to)
// lets through (as forEachPush asks it) and that lead to no position of solvable: the table of a complete
// backward search, which holds every position from which the level can still be solved.
template <typename Keep>
int32_t losingPushes(const solver::Board &board, const solver::PositionTable &solvable, std::vector<uint8_t> *crateAt,
                     int32_t player, solver::Area *area, solver::Area *childArea, Keep keep) {
    std::vector<uint8_t> key;
    for (int32_t cell = 0; cell < board.cells; ++cell) {
        if ((*crateAt)[cell]) {
            key.push_back((uint8_t)cell);
        }
    }
    key.push_back((uint8_t)solver::areaFill(area, player, *crateAt));
    int32_t losing = 0;
    std::vector<uint8_t> child;
    auto visit = [&](const std::vector<uint8_t> &next) { losing += solver::tableLookup(solvable, next.data()) < 0; };
    forEachPush(board, key, crateAt, *area, childArea, &child, keep, visit);
    return losing;
}

// The start's crates, marked per cell.
inline std::vector<uint8_t> startCrates(const solver::Board &board) {
    std::vector<uint8_t> crateAt(board.cells, 0);
    for (int16_t crate : board.crates) {
        crateAt[crate] = 1;
    }
    return crateAt;
}

// Follows a solution's walks and pushes from the start, whose crates crateAt holds: before each push,
// beforePush(player) is called with crateAt and the figure's cell as they stand. False, part-way, at the
// first letter that is no walk or push of the board there.
template <typename BeforePush>
bool followPushes(const solver::Board &board, const std::string &solution, std::vector<uint8_t> *crateAt,
                  BeforePush beforePush) {
    int32_t player = board.player;
    for (char letter : solution) {
        const char *push = (const char *)memchr(solver::PUSH_LETTERS, letter, 4);
        const char *walk = (const char *)memchr(solver::MOVE_LETTERS, letter, 4);
        if (push == nullptr && walk == nullptr) {
            return false;
        }
        const int32_t d =
            push != nullptr ? (int32_t)(push - solver::PUSH_LETTERS) : (int32_t)(walk - solver::MOVE_LETTERS);
        const int32_t next = board.next[player][d];
        if (next < 0) {
            return false;
        }
        if ((*crateAt)[next]) {
            const int32_t beyond = board.next[next][d];
            if (push == nullptr || beyond < 0 || (*crateAt)[beyond]) {
                return false;
            }
            beforePush(player);
            (*crateAt)[next] = 0;
            (*crateAt)[beyond] = 1;
        }
        player = next;
    }
    return true;
}

} // namespace positions
} // namespace measure
