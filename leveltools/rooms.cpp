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

// ---- Drawn rooms ----

namespace {

// Walls the cells of a straight run from (x, y), count cells in direction d, unless one is outside the
// room's inside or already wall. Returns the cells walled (none when it could not).
std::vector<int32_t> wallRun(Grid *grid, int32_t x, int32_t y, int32_t d, int32_t count) {
    const int32_t width = (int32_t)(*grid)[0].size();
    const int32_t height = (int32_t)grid->size();
    std::vector<int32_t> cells;
    for (int32_t i = 0; i < count; ++i, x += COLUMN_STEP[d], y += ROW_STEP[d]) {
        if (x < 1 || y < 1 || x >= width - 1 || y >= height - 1 || (*grid)[y][x] == '#') {
            for (int32_t at : cells) {
                (*grid)[at / width][at % width] = ' ';
            }
            return std::vector<int32_t>();
        }
        (*grid)[y][x] = '#';
        cells.push_back(x + y * width);
    }
    return cells;
}

// True when some floor cell has three or four walls around it.
bool hasDeadEnd(const Grid &grid) {
    for (int32_t y = 0; y < (int32_t)grid.size(); ++y) {
        for (int32_t x = 0; x < (int32_t)grid[y].size(); ++x) {
            if (grid[y][x] != '#' && wallNeighbours(grid, x, y) >= 3) {
                return true;
            }
        }
    }
    return false;
}

// One straight feature drawn at random into a room wide x high inside: a wall from the outer wall most of
// the way across (a gap left at its end), a short tooth from the outer wall, a block in a corner or a
// bar standing free. False (the room as it was) when it does not fit, cuts the floor apart or leaves a
// dead end.
bool drawFeature(Grid *grid, int32_t wide, int32_t high, Random *random) {
    const int32_t kind = (int32_t)randomBelow(random, 4);
    const int32_t d = (int32_t)randomBelow(random, 4);
    const bool across = COLUMN_STEP[d] != 0;
    const int32_t span = across ? wide : high; // the room's inside along d
    int32_t x = 2 + (int32_t)randomBelow(random, (uint32_t)std::max(1, wide - 2));
    int32_t y = 2 + (int32_t)randomBelow(random, (uint32_t)std::max(1, high - 2));
    int32_t length = 1;
    if (kind <= 1) { // from the outer wall on the side opposite d, inwards along d
        length = kind == 0 ? std::max(1, span / 2 + (int32_t)randomBelow(random, (uint32_t)std::max(1, span / 2 - 1)))
                           : 1 + (int32_t)randomBelow(random, 2);
        x = across ? (COLUMN_STEP[d] > 0 ? 1 : wide) : x;
        y = across ? y : (ROW_STEP[d] > 0 ? 1 : high);
    } else if (kind == 2) { // a block of one or two by one or two in a corner
        x = d & 1 ? wide : 1;
        y = d & 2 ? high : 1;
        length = 1 + (int32_t)randomBelow(random, 2);
    } else {
        length = 2 + (int32_t)randomBelow(random, 2);
    }
    std::vector<int32_t> cells = wallRun(grid, x, y, kind == 2 ? (d & 1 ? 0 : 2) : d, length);
    if (kind == 2 && !cells.empty() && randomBelow(random, 2) == 1) {
        std::vector<int32_t> more = wallRun(grid, x, y + (d & 2 ? -1 : 1), d & 1 ? 0 : 2, length);
        cells.insert(cells.end(), more.begin(), more.end());
    }
    if (!cells.empty() && connected(*grid) && !hasDeadEnd(*grid)) {
        return true;
    }
    const int32_t width = (int32_t)(*grid)[0].size();
    for (int32_t at : cells) {
        (*grid)[at / width][at % width] = ' ';
    }
    return false;
}

// A drawn room: a rectangle of floor inside its outer wall and a few straight features drawn into it.
// Empty when it came out too small.
Grid makeDrawnRoom(const Settings &settings, Random *random) {
    const int32_t wide = randomBetween(random, settings.minWide, settings.maxWide);
    const int32_t high = randomBetween(random, settings.minHigh, settings.maxHigh);
    const int32_t features = randomBetween(random, settings.minFeatures, settings.maxFeatures);
    Grid grid(high + 2, std::string(wide + 2, '#'));
    for (int32_t y = 1; y <= high; ++y) {
        grid[y].replace(1, wide, wide, ' ');
    }
    int32_t drawn = 0;
    for (int32_t tries = 0; drawn < features && tries < 4 * features; ++tries) {
        drawn += drawFeature(&grid, wide, high, random);
    }
    return floorCount(grid) < settings.minFloor ? Grid() : grid;
}

// The room with the rows and columns beyond its outer wall cut away: one wall around its floor.
Grid trimRoom(const Grid &grid) {
    const int32_t width = (int32_t)grid[0].size();
    const int32_t height = (int32_t)grid.size();
    int32_t left = width, right = -1, top = height, bottom = -1;
    for (int32_t at = 0; at < width * height; ++at) {
        if (grid[at / width][at % width] != '#') {
            left = std::min(left, at % width);
            right = std::max(right, at % width);
            top = std::min(top, at / width);
            bottom = std::max(bottom, at / width);
        }
    }
    Grid trimmed;
    for (int32_t y = top - 1; y <= bottom + 1; ++y) {
        trimmed.push_back(grid[y].substr(left - 1, right - left + 3));
    }
    return trimmed;
}

// A room laid out of pieces: an outer wall around them, its largest piece of floor, no dead ends and no
// open 3 x 3 block. Empty when the room came out too small.
Grid makePiecesRoom(const Settings &settings, Random *random) {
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

} // namespace

Grid makeRoom(const Settings &settings, Random *random) {
    Grid grid = settings.drawn ? makeDrawnRoom(settings, random) : makePiecesRoom(settings, random);
    return grid.empty() ? grid : trimRoom(grid);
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
