// The searches' common ground: the position table, the figure's area, a level read into a board and a
// solution replayed by the board's rules; see solver.h.
#include "solver.h"

#include "notation.h"

#include <string.h>

#include <algorithm>

namespace solver {

namespace {

using file::COLUMN_STEP;
using file::opposite;
using file::ROW_STEP;

} // namespace

namespace {

// Folds in the stride bytes of the key one at a time, then shifts high bits down over low ones.
// The callers keep only the low bits through mask, so this last mixing lets the whole hash have a
// say in the slot.
uint64_t tableHash(const PositionTable &table, const uint8_t *key) {
    uint64_t h = 0xcbf29ce484222325ull;
    for (int32_t i = 0; i < table.stride; ++i) {
        h = (h ^ key[i]) * 0x100000001b3ull;
    }
    h ^= h >> 33;
    h *= 0xff51afd7ed558ccdull;
    h ^= h >> 33;
    return h;
}

// Doubles the slots and enters each stored key afresh, since its slot depends on the mask. The
// keys themselves stay where they are, so indices handed out earlier remain valid. They are known
// to differ, so looking for a free slot is enough and none are compared.
void tableGrow(PositionTable *table) {
    size_t size = table->slots.size() * 2;
    table->slots.assign(size, 0);
    table->mask = (uint32_t)(size - 1);
    for (uint32_t index = 0; index < table->count; ++index) {
        uint32_t slot = (uint32_t)tableHash(*table, tableKey(*table, index)) & table->mask;
        while (table->slots[slot] != 0) {
            slot = (slot + 1) & table->mask;
        }
        // A slot holds the index plus one, which leaves 0 to mean empty: position 0 is stored as
        // 1.
        table->slots[slot] = index + 1;
    }
}

} // namespace

// The area keeps a pointer to the board, so the board must outlive it and keep its cell count. The
// first fill raises mark to 1, which none of the zeroed stamps match.
void areaInit(Area *area, const Board &board) {
    area->board = &board;
    area->stamp.assign(board.cells, 0);
    area->mark = 0;
    area->stack.assign(board.cells, 0);
}

// Floods the floor around cell, stopped by walls and crates, and returns the smallest cell number
// met. That number names the area: wherever the figure stands within it, the result is the same.
// Raising mark makes the stamps of earlier fills stale without clearing them.
int32_t areaFill(Area *area, int32_t cell, const std::vector<uint8_t> &crateAt) {
    const uint32_t mark = ++area->mark;
    uint32_t *stamp = area->stamp.data();
    const std::array<int16_t, 4> *next = area->board->next.data();
    auto step = [next](int32_t at, int32_t d) { return (int32_t)next[at][d]; };
    auto enter = [stamp, mark, &crateAt](int32_t to) {
        if (stamp[to] == mark || crateAt[to]) {
            return false;
        }
        // Stamped on entry, so a cell is accepted only once per fill and the stack of one entry
        // per cell suffices.
        stamp[to] = mark;
        return true;
    };
    return file::floodFill(cell, area->stack.data(), step, enter).smallest;
}

// Empties the table for keys of stride bytes. The slot count must be a power of two and mask one
// less, because probing wraps with a bitwise and.
void tableInit(PositionTable *table, int32_t stride) {
    table->stride = stride;
    table->mask = 1023;
    table->count = 0;
    table->slots.assign(1024, 0);
    table->keys.clear();
}

// Gives the key's index, storing the key first if it is new. Indices run from 0 in order of
// arrival, so a search can walk the table as its queue. The key must not point into the table's
// own keys, which the insertion may move.
uint32_t tableFind(PositionTable *table, const uint8_t *key, bool *inserted) {
    // At most half the slots are ever filled, so every probe ends at an empty one. With 1024 slots
    // the 512th key still fits; the next call doubles them.
    if ((uint64_t)(table->count + 1) * 2 > table->slots.size()) {
        tableGrow(table);
    }
    // Taken after any growth, which changes the mask.
    uint32_t slot = (uint32_t)tableHash(*table, key) & table->mask;
    while (table->slots[slot] != 0) {
        uint32_t index = table->slots[slot] - 1;
        if (memcmp(tableKey(*table, index), key, (size_t)table->stride) == 0) {
            *inserted = false;
            return index;
        }
        slot = (slot + 1) & table->mask;
    }
    table->slots[slot] = table->count + 1;
    table->keys.insert(table->keys.end(), key, key + table->stride);
    *inserted = true;
    return table->count++;
}

// Probes as tableFind does but changes nothing. The wider return type leaves room for -1 beside
// every 32-bit index.
int64_t tableLookup(const PositionTable &table, const uint8_t *key) {
    uint32_t slot = (uint32_t)tableHash(table, key) & table.mask;
    while (table.slots[slot] != 0) {
        uint32_t index = table.slots[slot] - 1;
        if (memcmp(tableKey(table, index), key, (size_t)table.stride) == 0) {
            return index;
        }
        slot = (slot + 1) & table.mask;
    }
    return -1;
}

const char *outcomeText(Outcome outcome) {
    switch (outcome) {
    case SOLVED:
        return "solved";
    case UNSOLVABLE:
        return "unsolvable";
    case STATE_LIMIT:
        return "state limit";
    case TIME_LIMIT:
        return "time limit";
    case MEMORY_LIMIT:
        return "memory limit";
    case NOT_A_PUZZLE:
        return "not a puzzle";
    }
    return "?";
}

namespace {

// Numbers the cells that are no wall row by row and notes the targets, the crates and the figure; false
// past 255 floor cells. The figures found are counted in *players.
bool numberCells(const TileState *cells, Board *board, int32_t *players) {
    const int32_t size = board->width * board->height;
    board->cellAt.assign(size, -1);
    *players = 0;
    for (int32_t at = 0; at < size; ++at) {
        TileState state = cells[at];
        // The range test relies on the states that have floor lying together in the enum, from
        // STATE_PLAYER to STATE_FLOOR.
        if (state < STATE_PLAYER || state > STATE_FLOOR) {
            continue; // a wall, or no cell
        }
        // Tested before numbering, so the cells run from 0 to 254 at most and each fits one byte
        // of a position key.
        if (board->cells >= 255) {
            return false;
        }
        int16_t cell = (int16_t)board->cells++;
        board->cellAt[at] = cell;
        board->levelIndex.push_back(at);
        bool target = state == STATE_TARGET || state == STATE_PLAYER_ON_TARGET || state == STATE_CRATE_ON_TARGET;
        board->isTarget.push_back(target);
        if (target) {
            board->targets.push_back(cell);
        }
        if (state == STATE_CRATE || state == STATE_CRATE_ON_TARGET) {
            board->crates.push_back(cell);
        }
        if (state == STATE_PLAYER || state == STATE_PLAYER_ON_TARGET) {
            board->player = cell;
            ++*players;
        }
    }
    return true;
}

// Each floor cell's neighbour in each direction.
void linkNeighbours(Board *board) {
    board->next.resize(board->cells);
    for (int32_t cell = 0; cell < board->cells; ++cell) {
        int32_t column = board->levelIndex[cell] % board->width;
        int32_t row = board->levelIndex[cell] / board->width;
        for (int32_t d = 0; d < 4; ++d) {
            int32_t c = column + COLUMN_STEP[d];
            int32_t r = row + ROW_STEP[d];
            // Column and row are tested apart, since the index alone would wrap: in a board 5
            // wide, a step right from column 4 of row 0 gives index 5, the first cell of row 1.
            bool inside = c >= 0 && c < board->width && r >= 0 && r < board->height;
            board->next[cell][d] = inside ? board->cellAt[c + r * board->width] : (int16_t)-1;
        }
    }
}

// The pushes that bring a crate from each cell onto target, found by pulling a crate back from it: it
// came to cell `to` from `from` when the figure could stand behind `from`.
std::vector<uint16_t> pullDistances(const Board &board, int16_t target) {
    // A breadth-first search, so the first distance a cell gets is its least. Other crates are
    // ignored, as is whether the figure can get round. In a corridor of cells 0 to 3 with the
    // target at 3, cell 2 gets 1 and cell 1 gets 2; cell 0 stays UNREACHABLE, having no floor
    // behind it.
    std::vector<uint16_t> distance(board.cells, UNREACHABLE);
    std::vector<int16_t> queue = {target};
    distance[target] = 0;
    for (size_t i = 0; i < queue.size(); ++i) {
        int32_t to = queue[i];
        for (int32_t d = 0; d < 4; ++d) {
            int32_t from = board.next[to][opposite(d)];
            if (from < 0 || distance[from] != UNREACHABLE) {
                continue;
            }
            int32_t behind = board.next[from][opposite(d)];
            if (behind < 0) {
                continue;
            }
            distance[from] = (uint16_t)(distance[to] + 1);
            queue.push_back((int16_t)from);
        }
    }
    return distance;
}

// Numbers the cells, links them, then measures distances, each step needing the one before. Crates
// may outnumber targets but not the reverse, and there must be exactly one figure. After false the
// board may be half filled and is not to be used.
bool boardOfCells(int32_t width, int32_t height, const TileState *cells, Board *board) {
    *board = Board();
    if (width <= 0 || height <= 0) {
        return false;
    }
    board->width = width;
    board->height = height;
    int32_t players = 0;
    if (!numberCells(cells, board, &players) || players != 1 || board->crates.size() < board->targets.size()) {
        return false;
    }
    linkNeighbours(board);
    // Every cell counts as dead until some target can be reached from it; with no targets all stay
    // dead.
    board->dead.assign(board->cells, 1);
    for (int16_t target : board->targets) {
        std::vector<uint16_t> distance = pullDistances(*board, target);
        for (int32_t cell = 0; cell < board->cells; ++cell) {
            if (distance[cell] != UNREACHABLE) {
                board->dead[cell] = 0;
            }
        }
        // Pushed in the order of the targets, so distance[i] belongs to targets[i].
        board->distance.push_back(std::move(distance));
    }
    return true;
}

} // namespace

bool makeBoard(const Level *level, Board *board) {
    if (level == nullptr) {
        *board = Board();
        return false;
    }
    return boardOfCells(level->width, level->height, level->cells, board);
}

bool makeBoardFromRows(const std::vector<std::string> &rows, Board *board) {
    int32_t width = 0;
    std::vector<TileState> cells;
    const int32_t height = (int32_t)rows.size();
    if (!notation::rowsToCells(rows, &width, &cells) || width > LEVEL_MAX_WIDTH || height > LEVEL_MAX_HEIGHT) {
        *board = Board();
        return false;
    }
    return boardOfCells(width, height, cells.data(), board);
}

// Plays the letters until one breaks a rule. The result then stays not valid but still holds the
// crates, pushes and used cells up to that point. An empty solution is valid if the board has a
// figure.
Replay replay(const Board &board, const std::string &solution) {
    Replay result;
    result.crates = board.crates;
    result.used.assign(board.cells, 0);
    std::vector<int32_t> crateAt(board.cells, -1);
    for (size_t i = 0; i < board.crates.size(); ++i) {
        crateAt[board.crates[i]] = (int32_t)i;
        result.used[board.crates[i]] = 1;
    }
    if (board.player < 0) {
        return result;
    }
    int32_t player = board.player;
    result.used[player] = 1;
    for (char letter : solution) {
        const char *push = (const char *)memchr(PUSH_LETTERS, letter, 4);
        const char *move = (const char *)memchr(MOVE_LETTERS, letter, 4);
        if (letter == '\0' || (push == nullptr && move == nullptr)) {
            return result;
        }
        // The letter's place in its string is the direction, so both strings must follow the order
        // of next.
        int32_t d = push != nullptr ? (int32_t)(push - PUSH_LETTERS) : (int32_t)(move - MOVE_LETTERS);
        int32_t next = board.next[player][d];
        if (next < 0) {
            return result;
        }
        // A push letter must meet a crate and a move letter must not; either mismatch ends the
        // replay.
        if (crateAt[next] >= 0) {
            int32_t beyond = board.next[next][d];
            if (push == nullptr || beyond < 0 || crateAt[beyond] >= 0) {
                return result;
            }
            int32_t crate = crateAt[next];
            crateAt[beyond] = crate;
            crateAt[next] = -1;
            // A crate keeps its starting index wherever it goes, which is how pushList tells which
            // one was pushed.
            result.crates[crate] = (int16_t)beyond;
            result.used[beyond] = 1;
            result.pushList.emplace_back(crate, d);
            ++result.pushes;
        } else if (push != nullptr) {
            return result;
        }
        player = next;
        result.used[player] = 1;
        ++result.moves;
    }
    result.valid = true;
    // Only the targets are asked about, so surplus crates may stand anywhere.
    result.solved = true;
    for (int16_t target : board.targets) {
        result.solved = result.solved && crateAt[target] >= 0;
    }
    return result;
}

} // namespace solver
