// Rooms for the generator: see rooms.h.
#include "rooms.h"

#include <algorithm>

#include "file.h"

namespace gen {

namespace {

using file::COLUMN_STEP;
using file::ROW_STEP;

// ---- Rooms ----

bool isFloor(const Grid &grid, int32_t x, int32_t y) {
    return y >= 0 && y < (int32_t)grid.size() && x >= 0 && x < (int32_t)grid[y].size() && grid[y][x] != '#';
}

int32_t floorCount(const Grid &grid) {
    int32_t count = 0;
    for (const std::string &row : grid) {
        for (char c : row) {
            count += c != '#';
        }
    }
    return count;
}

// The floor cells reachable from (x, y), marked in seen (column + row * width); their number.
int32_t floodGrid(const Grid &grid, int32_t x, int32_t y, std::vector<uint8_t> *seen) {
    const int32_t width = (int32_t)grid[0].size();
    std::vector<int32_t> stack(seen->size());
    auto step = [&grid, width](int32_t at, int32_t d) {
        const int32_t nx = at % width + COLUMN_STEP[d];
        const int32_t ny = at / width + ROW_STEP[d];
        return isFloor(grid, nx, ny) ? nx + ny * width : -1;
    };
    auto enter = [seen](int32_t at) {
        const bool open = !(*seen)[at];
        (*seen)[at] = 1;
        return open;
    };
    return file::floodFill(x + y * width, stack.data(), step, enter).count;
}

// True when every floor cell is reachable from every other.
bool connected(const Grid &grid) {
    const int32_t width = grid.empty() ? 0 : (int32_t)grid[0].size();
    for (int32_t at = 0; at < width * (int32_t)grid.size(); ++at) {
        if (grid[at / width][at % width] != '#') {
            std::vector<uint8_t> seen(grid.size() * width, 0);
            return floodGrid(grid, at % width, at / width, &seen) == floorCount(grid);
        }
    }
    return true;
}

// Keeps the largest piece of floor (the first of the largest) and walls up the others.
void keepLargestFloor(Grid *grid) {
    const int32_t width = (int32_t)(*grid)[0].size();
    const int32_t size = width * (int32_t)grid->size();
    std::vector<uint8_t> seen(size, 0);
    std::vector<uint8_t> best;
    int32_t bestCount = 0;
    for (int32_t at = 0; at < size; ++at) {
        if ((*grid)[at / width][at % width] == '#' || seen[at]) {
            continue;
        }
        std::vector<uint8_t> piece(size, 0);
        int32_t count = floodGrid(*grid, at % width, at / width, &piece);
        for (int32_t i = 0; i < size; ++i) {
            seen[i] = seen[i] || piece[i];
        }
        if (count > bestCount) {
            bestCount = count;
            best = piece;
        }
    }
    for (int32_t at = 0; at < size; ++at) {
        if (best.empty() || !best[at]) {
            (*grid)[at / width][at % width] = '#';
        }
    }
}

int32_t wallNeighbours(const Grid &grid, int32_t x, int32_t y) {
    int32_t walls = 0;
    for (int32_t d = 0; d < 4; ++d) {
        walls += !isFloor(grid, x + COLUMN_STEP[d], y + ROW_STEP[d]);
    }
    return walls;
}

// Fills floor cells with three walls around them until none is left: a crate there could never leave.
void fillDeadEnds(Grid *grid) {
    bool changed = true;
    while (changed) {
        changed = false;
        for (int32_t y = 0; y < (int32_t)grid->size(); ++y) {
            for (int32_t x = 0; x < (int32_t)(*grid)[y].size(); ++x) {
                if ((*grid)[y][x] != '#' && wallNeighbours(*grid, x, y) >= 3) {
                    (*grid)[y][x] = '#';
                    changed = true;
                }
            }
        }
    }
}

// The top left corner of a 3 x 3 block of floor, or false.
bool findOpenBlock(const Grid &grid, int32_t *column, int32_t *row) {
    for (int32_t y = 0; y + 3 <= (int32_t)grid.size(); ++y) {
        for (int32_t x = 0; x + 3 <= (int32_t)grid[y].size(); ++x) {
            bool open = true;
            for (int32_t i = 0; i < 9 && open; ++i) {
                open = grid[y + i / 3][x + i % 3] != '#';
            }
            if (open) {
                *column = x;
                *row = y;
                return true;
            }
        }
    }
    return false;
}

// Open blocks get a wall in their middle, or one of their other cells, while the floor stays whole;
// false when one cannot.
bool breakOpenBlocks(Grid *grid) {
    int32_t column;
    int32_t row;
    while (findOpenBlock(*grid, &column, &row)) {
        static const int32_t ORDER[9] = {4, 0, 2, 6, 8, 1, 3, 5, 7};
        bool placed = false;
        for (int32_t i = 0; i < 9 && !placed; ++i) {
            int32_t x = column + ORDER[i] % 3;
            int32_t y = row + ORDER[i] / 3;
            (*grid)[y][x] = '#';
            placed = connected(*grid);
            if (!placed) {
                (*grid)[y][x] = ' ';
            }
        }
        if (!placed) {
            return false;
        }
        fillDeadEnds(grid);
    }
    return true;
}

// The pieces a room is put together from, 3 x 3 cells each, every one turned and mirrored at random:
// open floor, a corner, a pillar, short and long bars along a side, an L, a stub, two diagonal corners,
// a hook, a block, a corner wall, teeth.
const char *const PIECES[][3] = {
    {"   ", "   ", "   "}, {"#  ", "   ", "   "}, {"   ", " # ", "   "}, {"## ", "   ", "   "}, {"###", "   ", "   "},
    {"#  ", "#  ", "   "}, {"## ", "#  ", "   "}, {"   ", "## ", "   "}, {"#  ", "   ", "  #"}, {" # ", " ##", "   "},
    {"## ", "## ", "   "}, {"###", "#  ", "#  "}, {"# #", "   ", "   "}, {" # ", "   ", "   "}, {"  #", "   ", "#  "},
};
const int32_t PIECE_COUNT = (int32_t)(sizeof PIECES / sizeof PIECES[0]);

// The cell of a piece at (x, y) after one of the eight turns and mirrors.
char pieceCell(int32_t piece, int32_t transform, int32_t x, int32_t y) {
    if (transform & 4) {
        std::swap(x, y);
    }
    if (transform & 1) {
        x = 2 - x;
    }
    if (transform & 2) {
        y = 2 - y;
    }
    return PIECES[piece][y][x];
}

} // namespace

// A room: an outer wall around pieces laid side by side, its largest piece of floor, no dead ends and no
// open 3 x 3 block. Empty when the room came out too small.
Grid makeRoom(const Settings &settings, Random *random) {
    const int32_t columns = randomBetween(random, settings.minColumns, settings.maxColumns);
    const int32_t rows = randomBetween(random, settings.minRows, settings.maxRows);
    Grid grid(rows * 3 + 2, std::string(columns * 3 + 2, '#'));
    for (int32_t by = 0; by < rows; ++by) {
        for (int32_t bx = 0; bx < columns; ++bx) {
            const int32_t piece = (int32_t)randomBelow(random, PIECE_COUNT);
            const int32_t transform = (int32_t)randomBelow(random, 8);
            for (int32_t i = 0; i < 9; ++i) {
                grid[1 + by * 3 + i / 3][1 + bx * 3 + i % 3] = pieceCell(piece, transform, i % 3, i / 3);
            }
        }
    }
    keepLargestFloor(&grid);
    fillDeadEnds(&grid);
    if (!breakOpenBlocks(&grid) || floorCount(grid) < settings.minFloor || !connected(grid)) {
        return Grid();
    }
    return grid;
}

// ---- Rows ----

Grid paddedRows(const std::vector<std::string> &rows) {
    size_t width = 0;
    for (const std::string &row : rows) {
        width = std::max(width, row.size());
    }
    Grid grid = rows;
    for (std::string &row : grid) {
        row.resize(width, ' ');
    }
    return grid;
}

namespace {

// The cells the figure reaches through everything that is no wall, crates included; false without a
// figure.
bool figureReach(const Grid &grid, std::vector<uint8_t> *seen) {
    const int32_t width = grid.empty() ? 0 : (int32_t)grid[0].size();
    seen->assign(grid.size() * width, 0);
    for (int32_t at = 0; at < width * (int32_t)grid.size(); ++at) {
        char c = grid[at / width][at % width];
        if (c == '@' || c == '+') {
            floodGrid(grid, at % width, at / width, seen);
            return true;
        }
    }
    return false;
}

} // namespace

std::vector<std::string> closeRows(const std::vector<std::string> &rows) {
    Grid grid = paddedRows(rows);
    std::vector<uint8_t> seen;
    if (!figureReach(grid, &seen)) {
        return grid;
    }
    const int32_t width = (int32_t)grid[0].size();
    const int32_t height = (int32_t)grid.size();
    int32_t left = width, right = -1, top = height, bottom = -1;
    for (int32_t at = 0; at < width * height; ++at) {
        if (!seen[at]) {
            grid[at / width][at % width] = '#';
            continue;
        }
        left = std::min(left, at % width);
        right = std::max(right, at % width);
        top = std::min(top, at / width);
        bottom = std::max(bottom, at / width);
    }
    left = std::max(0, left - 1);
    top = std::max(0, top - 1);
    right = std::min(width - 1, right + 1);
    bottom = std::min(height - 1, bottom + 1);
    Grid closed;
    for (int32_t y = top; y <= bottom; ++y) {
        closed.push_back(grid[y].substr(left, right - left + 1));
    }
    return closed;
}

bool isClosed(const std::vector<std::string> &rows) {
    Grid grid = paddedRows(rows);
    std::vector<uint8_t> seen;
    if (grid != rows || !figureReach(grid, &seen)) {
        return false;
    }
    const int32_t width = (int32_t)grid[0].size();
    const int32_t height = (int32_t)grid.size();
    for (int32_t at = 0; at < width * height; ++at) {
        const int32_t x = at % width;
        const int32_t y = at / width;
        const bool border = x == 0 || y == 0 || x == width - 1 || y == height - 1;
        if (grid[y][x] != '#' && (border || !seen[at])) {
            return false;
        }
    }
    return true;
}

bool hasOpenBlock(const std::vector<std::string> &rows) {
    // Blanks outside the room are no floor a player sees as open: only cells the figure reaches count.
    Grid grid = paddedRows(rows);
    std::vector<uint8_t> seen;
    if (!figureReach(grid, &seen)) {
        return true;
    }
    const int32_t width = grid.empty() ? 0 : (int32_t)grid[0].size();
    for (int32_t at = 0; at < width * (int32_t)grid.size(); ++at) {
        grid[at / width][at % width] = seen[at] ? ' ' : '#';
    }
    int32_t column;
    int32_t row;
    return findOpenBlock(grid, &column, &row);
}

} // namespace gen
