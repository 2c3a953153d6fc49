// What the generator takes away from a room once it is solved: the floor the solution never uses, and the
// pillars and notches the level does not need. See generator.h.
#include "generator.h"

#include <stdlib.h>

#include <algorithm>

#include "file.h"

namespace gen {

namespace {

// The cells listed, turned into wall.
std::string cellList(const std::vector<int32_t> &cells) {
    std::string list;
    for (int32_t cell : cells) {
        list += (list.empty() ? "" : ",") + std::to_string(cell);
    }
    return list.empty() ? "-" : list;
}

// The least total of each crate's pushes alone once the cells are walls; -2 when the rows are no board.
int32_t aloneWith(const std::vector<std::string> &rows, const std::vector<int32_t> &cells) {
    std::vector<std::string> carved;
    solver::Board board;
    if (!applyCarve(rows, cellList(cells), &carved) || !solver::makeBoardFromRows(carved, &board)) {
        return -2;
    }
    return solver::leastAlonePushes(board);
}

// The idle floor cells of the solution that carving may take (plain floor), marked per floor cell.
std::vector<uint8_t> carvable(const solver::Board &board, const std::vector<std::string> &rows,
                              const std::string &solution) {
    std::vector<uint8_t> idle = measure::idleCells(board, solution);
    for (int32_t cell = 0; cell < (int32_t)idle.size(); ++cell) {
        const int32_t at = board.levelIndex[cell];
        idle[cell] = idle[cell] && rows[at / board.width][at % board.width] == ' ';
    }
    return idle;
}

// Reads a list "cell,cell,..." of increasing numbers below limit ("-" none); false when it is no such list.
bool readCells(const std::string &text, int32_t limit, std::vector<int32_t> *cells) {
    cells->clear();
    if (text == "-") {
        return true;
    }
    for (size_t at = 0; at <= text.size();) {
        const size_t end = std::min(text.find(',', at), text.size());
        const std::string item = text.substr(at, end - at);
        char *stop = nullptr;
        const long cell = strtol(item.c_str(), &stop, 10);
        if (item.empty() || *stop != '\0' || cell >= limit || (!cells->empty() && cell <= cells->back()) || cell < 0) {
            return false;
        }
        cells->push_back((int32_t)cell);
        at = end + 1;
    }
    return true;
}

} // namespace

std::string carveCells(const std::vector<std::string> &rows, const std::string &solution) {
    solver::Board board;
    if (!solver::makeBoardFromRows(rows, &board)) {
        return "-";
    }
    const std::vector<uint8_t> idle = carvable(board, rows, solution);
    std::vector<int32_t> cells;
    for (int32_t cell = 0; cell < (int32_t)idle.size(); ++cell) {
        if (idle[cell]) {
            cells.push_back(cell);
        }
    }
    // The solution never uses these cells, so the fewest pushes stay; the slack stays while each crate's
    // own way does. All at once when they keep it, else one by one.
    const int32_t alone = solver::leastAlonePushes(board);
    if (cells.empty() || aloneWith(rows, cells) == alone) {
        return cellList(cells);
    }
    std::vector<int32_t> kept;
    for (int32_t cell : cells) {
        kept.push_back(cell);
        if (aloneWith(rows, kept) != alone) {
            kept.pop_back();
        }
    }
    return cellList(kept);
}

namespace {

// The floor neighbours of (x, y) in rows, the cells marked in walled counted as wall.
int32_t floorAround(const solver::Board &board, const std::vector<uint8_t> &walled, int32_t at) {
    int32_t floor = 0;
    for (int32_t d = 0; d < 4; ++d) {
        const int32_t x = at % board.width + file::COLUMN_STEP[d];
        const int32_t y = at / board.width + file::ROW_STEP[d];
        const int32_t cell =
            x < 0 || y < 0 || x >= board.width || y >= board.height ? -1 : board.cellAt[x + y * board.width];
        floor += cell >= 0 && !walled[cell];
    }
    return floor;
}

// Whether the wall cell at (x, y) (beyond the board counts as wall) has floor among its eight neighbours,
// the cells marked in walled counted as wall.
bool touchesFloor(const solver::Board &board, const std::vector<uint8_t> &walled, int32_t x, int32_t y) {
    for (int32_t i = 0; i < 9; ++i) {
        const int32_t nx = x + i % 3 - 1;
        const int32_t ny = y + i / 3 - 1;
        const int32_t cell =
            nx < 0 || ny < 0 || nx >= board.width || ny >= board.height ? -1 : board.cellAt[nx + ny * board.width];
        if (cell >= 0 && !walled[cell]) {
            return true;
        }
    }
    return false;
}

// The rectangle the level keeps once closed: its floor's, one wall around it.
struct Box {
    int32_t left = 0, top = 0, right = -1, bottom = -1;
};
Box keptBox(const solver::Board &board, const std::vector<uint8_t> &walled) {
    Box box;
    box.left = board.width;
    box.top = board.height;
    for (int32_t cell = 0; cell < board.cells; ++cell) {
        if (!walled[cell]) {
            const int32_t at = board.levelIndex[cell];
            box.left = std::min(box.left, at % board.width - 1);
            box.right = std::max(box.right, at % board.width + 1);
            box.top = std::min(box.top, at / board.width - 1);
            box.bottom = std::max(box.bottom, at / board.width + 1);
        }
    }
    return box;
}

// Whether walling the cell (with those marked in walled) would leave a wall near it, within the rectangle
// the level keeps, that touches no floor: padding, wall for nothing.
bool padsAround(const solver::Board &board, const std::vector<uint8_t> &walled, const Box &box, int32_t at) {
    for (int32_t i = 0; i < 9; ++i) {
        const int32_t x = at % board.width + i % 3 - 1;
        const int32_t y = at / board.width + i / 3 - 1;
        if (x < box.left || y < box.top || x > box.right || y > box.bottom) {
            continue;
        }
        const int32_t cell = board.cellAt[x + y * board.width];
        if ((cell < 0 || walled[cell]) && !touchesFloor(board, walled, x, y)) {
            return true;
        }
    }
    return false;
}

} // namespace

std::string carveBlocks(const std::vector<std::string> &rows, const std::string &solution) {
    solver::Board board;
    if (!solver::makeBoardFromRows(rows, &board)) {
        return "-";
    }
    std::vector<uint8_t> walled = carvable(board, rows, solution);
    // A carved cell that would stand out of the wall with three or four floor cells around it, or leave a
    // wall near it touching no floor (but where closing the level cuts the wall away), stays floor, until
    // none is left: every carved cell lies along a wall, and every wall kept still touches floor.
    for (bool changed = true; changed;) {
        changed = false;
        const Box box = keptBox(board, walled);
        for (int32_t cell = 0; cell < board.cells; ++cell) {
            const int32_t at = board.levelIndex[cell];
            if (walled[cell] && (floorAround(board, walled, at) >= 3 || padsAround(board, walled, box, at))) {
                walled[cell] = 0;
                changed = true;
            }
        }
    }
    std::vector<int32_t> cells;
    for (int32_t cell = 0; cell < board.cells; ++cell) {
        if (walled[cell]) {
            cells.push_back(cell);
        }
    }
    const int32_t alone = solver::leastAlonePushes(board);
    return cells.empty() || aloneWith(rows, cells) == alone ? cellList(cells) : "-";
}

bool applyCarve(const std::vector<std::string> &rows, const std::string &carve, std::vector<std::string> *carved) {
    solver::Board board;
    if (!solver::makeBoardFromRows(rows, &board)) {
        return false;
    }
    const size_t plus = carve.find('+');
    std::vector<int32_t> cells;
    if (!readCells(carve.substr(0, plus), board.cells, &cells)) {
        return false;
    }
    Grid grid = paddedRows(rows);
    for (int32_t cell : cells) {
        const int32_t index = board.levelIndex[cell];
        if (grid[index / board.width][index % board.width] != ' ') {
            return false; // only plain floor is carved
        }
        grid[index / board.width][index % board.width] = '#';
    }
    *carved = closeRows(grid);
    if (plus == std::string::npos) {
        return true;
    }
    const int32_t width = (int32_t)(*carved)[0].size();
    if (!readCells(carve.substr(plus + 1), width * (int32_t)carved->size(), &cells) || cells.empty()) {
        return false;
    }
    for (int32_t at : cells) {
        char &c = (*carved)[at / width][at % width];
        if (c != '#' && c != ' ') {
            return false; // only plain floor and wall are turned
        }
        c = c == '#' ? ' ' : '#';
    }
    *carved = closeRows(*carved);
    return true;
}

std::string pruneFeatures(const std::vector<std::string> &rows, const std::string &solution,
                          const measure::FeatureLimits &limits) {
    solver::Board board;
    if (!solver::makeBoardFromRows(rows, &board)) {
        return std::string();
    }
    const measure::Essence own = measure::essenceOf(board, solution, limits);
    std::vector<int32_t> turned;
    for (bool changed = own.known; changed;) {
        changed = false;
        for (const measure::Feature &feature : measure::roomFeatures(board)) {
            solver::Board without;
            // A notch walled up may leave wall that touches no floor: it stays, and the level with it.
            if (!measure::turnedBoard(board, feature.at, &without) ||
                measure::paddingPermille(without) > measure::paddingPermille(board)) {
                continue;
            }
            const measure::Essence essence = measure::essenceOf(without, solution, limits);
            if (essence.known && essence.solvable && essence.pushes == own.pushes && essence.traps == own.traps) {
                board = without;
                turned.push_back(feature.at);
                changed = true;
                break;
            }
        }
    }
    std::sort(turned.begin(), turned.end());
    std::string list;
    for (int32_t at : turned) {
        list += (list.empty() ? "+" : ",") + std::to_string(at);
    }
    return list;
}

} // namespace gen
