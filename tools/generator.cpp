// The level generator: see generator.h.
#include "generator.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <algorithm>
#include <atomic>
#include <fstream>
#include <sstream>
#include <thread>

namespace gen {

namespace {

// The two arrays are read together: direction 0 is left, 1 up, 2 right and 3 down, with rows
// growing downwards.
const int32_t COLUMN_STEP[4] = {-1, 0, 1, 0};
const int32_t ROW_STEP[4] = {0, -1, 0, 1};

// ---- Rooms ----

typedef std::vector<std::string> Grid; // '#' wall, ' ' floor

// Coordinates outside the grid count as not floor, so callers may probe neighbours without a
// bounds check. Whatever is not '#' is floor here, marks such as '*' included.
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

// True when every floor cell is reachable from every other.
bool connected(const Grid &grid) {
    const int32_t height = (int32_t)grid.size();
    // The first row's length is used for the whole grid, because cells are numbered x + y * width;
    // the rows must be equally long.
    const int32_t width = height > 0 ? (int32_t)grid[0].size() : 0;
    if (width <= 0) {
        return true;
    }
    std::vector<uint8_t> seen((size_t)width * height, 0);
    std::vector<int32_t> stack;
    int32_t total = 0;
    for (int32_t y = 0; y < height; ++y) {
        for (int32_t x = 0; x < width; ++x) {
            if (grid[y][x] != '#') {
                // The first floor cell met seeds the search; total is still 0 at that moment and
                // no later one, so a single cell is pushed here.
                if (stack.empty() && total == 0) {
                    stack.push_back(x + y * width);
                    seen[x + y * width] = 1;
                }
                ++total;
            }
        }
    }
    int32_t reached = 0;
    while (!stack.empty()) {
        int32_t at = stack.back();
        stack.pop_back();
        // A cell is marked when it is pushed, not when it is popped, so it enters the stack once
        // and is counted once.
        ++reached;
        for (int32_t d = 0; d < 4; ++d) {
            int32_t x = at % width + COLUMN_STEP[d];
            int32_t y = at / width + ROW_STEP[d];
            // isFloor has to come first: a step off the grid gives an x or y that must not be used
            // as an index into seen.
            if (isFloor(grid, x, y) && !seen[x + y * width]) {
                seen[x + y * width] = 1;
                stack.push_back(x + y * width);
            }
        }
    }
    // A grid without floor gives 0 == 0 and passes as connected, so makeRoom tests floorCount
    // separately after cutting a notch.
    return reached == total;
}

// Neighbours beyond the grid count as walls, so the result runs from 0 to 4.
int32_t wallNeighbours(const Grid &grid, int32_t x, int32_t y) {
    int32_t walls = 0;
    for (int32_t d = 0; d < 4; ++d) {
        walls += !isFloor(grid, x + COLUMN_STEP[d], y + ROW_STEP[d]);
    }
    return walls;
}

// Fills floor cells with three walls around them until none is left: a crate there could never leave.
void fillDeadEnds(Grid *grid) {
    // Passes repeat because filling one cell can turn its neighbour into the next dead end: a
    // blind corridor one cell wide is eaten back to where it opens. A cell with at most one floor
    // neighbour is never a link between others, so the filling cannot split the floor, but it can
    // use it up entirely.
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
    // The column bound comes from row y and is used for the two rows below it as well, so the rows
    // must be equally long.
    for (int32_t y = 0; y + 3 <= (int32_t)grid.size(); ++y) {
        for (int32_t x = 0; x + 3 <= (int32_t)grid[y].size(); ++x) {
            bool open = true;
            for (int32_t i = 0; i < 9 && open; ++i) {
                // i counts through the block row by row: i = 5 is one row down and two columns to
                // the right of the corner.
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

// Offsets are counted from an anchor cell and are never negative; entries from index cells onwards
// are not read.
struct Piece {
    int32_t cells;
    int32_t x[3];
    int32_t y[3];
};
// The wall pieces placed inside a room: a block, bars of two and three, and the four corners of three.
const Piece PIECES[] = {
    {1, {0}, {0}},
    {2, {0, 1}, {0, 0}},
    {2, {0, 0}, {0, 1}},
    {3, {0, 1, 2}, {0, 0, 0}},
    {3, {0, 0, 0}, {0, 1, 2}},
    {3, {0, 1, 0}, {0, 0, 1}},
    {3, {0, 1, 1}, {0, 0, 1}},
    {3, {0, 0, 1}, {0, 1, 1}},
    {3, {1, 0, 1}, {0, 1, 1}},
};
const int32_t PIECE_COUNT = (int32_t)(sizeof PIECES / sizeof PIECES[0]);

// A room: an outer wall, rectangles cut from its sides, wall pieces inside that keep the floor in one
// piece, no dead ends and no open 3 x 3 block. Empty when the room came out too small.
Grid makeRoom(const Settings &settings, Random *random) {
    // The number and order of the draws are part of the result. writeCollection makes recorded
    // levels again from their seeds, so adding, dropping or moving a draw changes what an old seed
    // gives from that point on.
    const int32_t width = randomBetween(random, settings.minWidth, settings.maxWidth);
    const int32_t height = randomBetween(random, settings.minHeight, settings.maxHeight);
    Grid grid(height, std::string(width, '#'));
    for (int32_t y = 1; y < height - 1; ++y) {
        for (int32_t x = 1; x < width - 1; ++x) {
            grid[y][x] = ' ';
        }
    }
    const int32_t innerWidth = width - 2;
    const int32_t innerHeight = height - 2;
    const int32_t notches = randomBetween(random, settings.minNotches, settings.maxNotches);
    for (int32_t n = 0; n < notches; ++n) {
        // A notch takes at most a third of the inner size and at least one cell: with width 10 the
        // inner width is 8, so w is 1 or 2.
        int32_t w = randomBetween(random, 1, std::max(1, innerWidth / 3));
        int32_t h = randomBetween(random, 1, std::max(1, innerHeight / 3));
        int32_t place = (int32_t)randomBelow(random, 8);
        int32_t x0 = 1;
        int32_t y0 = 1;
        switch (place) {
        case 0: // top left
            break;
        case 1: // top right
            // The notch ends on the last inner column, width - 2: with width 10 and w = 2 it
            // covers columns 7 and 8. The bottom cases do the same with rows.
            x0 = width - 1 - w;
            break;
        case 2: // bottom left
            y0 = height - 1 - h;
            break;
        case 3: // bottom right
            x0 = width - 1 - w;
            y0 = height - 1 - h;
            break;
        case 4: // top side
            x0 = randomBetween(random, 1, width - 1 - w);
            break;
        case 5: // bottom side
            x0 = randomBetween(random, 1, width - 1 - w);
            y0 = height - 1 - h;
            break;
        case 6: // left side
            y0 = randomBetween(random, 1, height - 1 - h);
            break;
        default: // right side
            x0 = width - 1 - w;
            y0 = randomBetween(random, 1, height - 1 - h);
            break;
        }
        // The whole grid is kept for undoing, since a notch may overlap an earlier one; turning
        // its cells back to floor would reopen that earlier cut.
        Grid before = grid;
        for (int32_t y = y0; y < y0 + h; ++y) {
            for (int32_t x = x0; x < x0 + w; ++x) {
                grid[y][x] = '#';
            }
        }
        if (floorCount(grid) == 0 || !connected(grid)) {
            grid = before;
        }
    }
    // walls is a number of attempts per hundred inner cells, not of pieces placed: walls = 20 in
    // an 8 x 6 interior gives 20 * 48 / 100 = 9 attempts, some of which may fail.
    const int32_t tries = settings.walls * innerWidth * innerHeight / 100;
    for (int32_t t = 0; t < tries; ++t) {
        const Piece &piece = PIECES[randomBelow(random, PIECE_COUNT)];
        int32_t x0 = randomBetween(random, 1, width - 2);
        int32_t y0 = randomBetween(random, 1, height - 2);
        bool fits = true;
        for (int32_t i = 0; i < piece.cells && fits; ++i) {
            int32_t x = x0 + piece.x[i];
            int32_t y = y0 + piece.y[i];
            // The anchor is at least 1 and the offsets are not negative, so only the right and
            // bottom borders need a test. It stands before the read of grid, which keeps the index
            // in range.
            fits = x < width - 1 && y < height - 1 && grid[y][x] != '#';
        }
        if (!fits) {
            continue;
        }
        for (int32_t i = 0; i < piece.cells; ++i) {
            grid[y0 + piece.y[i]][x0 + piece.x[i]] = '#';
        }
        if (!connected(grid)) {
            // A piece is placed only where each of its cells was floor, so blanks undo it exactly
            // and no copy is needed, unlike for the notches.
            for (int32_t i = 0; i < piece.cells; ++i) {
                grid[y0 + piece.y[i]][x0 + piece.x[i]] = ' ';
            }
        }
    }
    fillDeadEnds(&grid);
    // Open blocks get a wall in their middle, or one of their other cells, while the floor stays whole.
    int32_t column;
    int32_t row;
    // Each round either turns a floor cell into wall or gives the room up, so the loop ends. Walls
    // are only added, so a block once broken stays broken.
    while (findOpenBlock(grid, &column, &row)) {
        // Cells of the block by number, 0 to 8 row by row: the middle first, then the corners,
        // then the sides. A wall on any of them breaks this block; the middle also breaks the most
        // overlapping ones.
        static const int32_t ORDER[9] = {4, 0, 2, 6, 8, 1, 3, 5, 7};
        bool placed = false;
        for (int32_t i = 0; i < 9 && !placed; ++i) {
            int32_t x = column + ORDER[i] % 3;
            int32_t y = row + ORDER[i] / 3;
            grid[y][x] = '#';
            placed = connected(grid);
            if (!placed) {
                grid[y][x] = ' ';
            }
        }
        if (!placed) {
            return Grid();
        }
        // The new wall may have left a neighbour with three walls around it, so dead ends are
        // filled again before the next block is looked for.
        fillDeadEnds(&grid);
    }
    // The floor is measured last because filling dead ends and breaking blocks have both reduced
    // it since the pieces were placed.
    if (floorCount(grid) < settings.minFloor || !connected(grid)) {
        return Grid();
    }
    return grid;
}

// The level's rows: walls that touch no floor cell (even at a corner) become blanks outside the room, and
// the rows and columns that hold nothing else are cut away.
std::vector<std::string> finish(const Grid &grid) {
    // Needs at least one row, since the width is taken from row 0.
    const int32_t height = (int32_t)grid.size();
    const int32_t width = (int32_t)grid[0].size();
    Grid out = grid;
    for (int32_t y = 0; y < height; ++y) {
        for (int32_t x = 0; x < width; ++x) {
            if (grid[y][x] != '#') {
                continue;
            }
            bool touches = false;
            for (int32_t dy = -1; dy <= 1; ++dy) {
                for (int32_t dx = -1; dx <= 1; ++dx) {
                    int32_t nx = x + dx;
                    int32_t ny = y + dy;
                    // The test reads grid and not out, so walls already blanked in this pass have
                    // no influence on the ones after them.
                    touches = touches || (ny >= 0 && ny < height && nx >= 0 && nx < width && grid[ny][nx] != '#');
                }
            }
            if (!touches) {
                // The marker differs from ' ' so that the trimming below can tell blanks outside
                // the room from floor; it becomes an ordinary blank only once the bounds are
                // known.
                out[y][x] = '\x01';
            }
        }
    }
    // The bounds start inside out, so the first kept cell sets all four. If nothing is kept, top
    // stays above bottom in number and no rows come back.
    int32_t top = height;
    int32_t bottom = -1;
    int32_t left = width;
    int32_t right = -1;
    for (int32_t y = 0; y < height; ++y) {
        for (int32_t x = 0; x < width; ++x) {
            if (out[y][x] != '\x01') {
                top = std::min(top, y);
                bottom = std::max(bottom, y);
                left = std::min(left, x);
                right = std::max(right, x);
            }
        }
    }
    std::vector<std::string> rows;
    for (int32_t y = top; y <= bottom; ++y) {
        std::string row = out[y].substr(left, right - left + 1);
        std::replace(row.begin(), row.end(), '\x01', ' ');
        rows.push_back(row);
    }
    return rows;
}

// ---- The backward search ----

// Pulls crates back from the solved position, breadth first, over the sorted crates and the smallest
// cell of the figure's area: the depth at which a position is first stored is the fewest pushes that
// solve it. Stops storing at the limit; the positions stored by then keep their exact depth.
struct Backward {
    solver::PositionTable table;
    // Parallel to the table: depth[i] belongs to the position stored as number i, so an entry must
    // be added exactly when an insertion took place. Values never fall as i rises, which
    // makeCandidate uses to find the deepest positions at the end.
    std::vector<uint16_t> depth;
    // Set only when the queue ran empty; it stays false when the search returned at the limit.
    bool complete = false;
};

// The cells the figure reaches around the crates, marked with the number of the last run.
struct Flood {
    // A cell belongs to the last run when its stamp equals mark, so a new run needs no clearing,
    // just a higher mark. Before the first run both are 0 and floodReached would say yes to each
    // cell, so floodRun must come first.
    const solver::Board *board = nullptr;
    std::vector<uint32_t> stamp;
    uint32_t mark = 0;
    std::vector<int32_t> stack;
};

// The flood keeps a pointer to the board, which must therefore stay alive and in place as long as
// the flood is used.
void floodInit(Flood *flood, const solver::Board &board) {
    flood->board = &board;
    flood->stamp.assign(board.cells, 0);
    flood->mark = 0;
    // One slot per cell is enough: floodRun stamps a cell as it is pushed, so no cell is on the
    // stack twice in a run.
    flood->stack.assign(board.cells, 0);
}

// Marks the cells reachable from cell around the crates; returns the smallest.
int32_t floodRun(Flood *flood, int32_t cell, const std::vector<uint8_t> &crateAt) {
    ++flood->mark;
    int32_t top = 0;
    // The starting cell is marked without a look at crateAt, so the caller has to pass one that
    // holds no crate.
    flood->stack[top++] = cell;
    flood->stamp[cell] = flood->mark;
    // The smallest cell names the area: wherever in it the figure stands, the result is the same,
    // so such positions share one key in the search.
    int32_t smallest = cell;
    while (top > 0) {
        int32_t at = flood->stack[--top];
        smallest = std::min(smallest, at);
        for (int32_t d = 0; d < 4; ++d) {
            int32_t to = flood->board->next[at][d];
            // A negative entry in next means there is no cell on that side, and it has to be ruled
            // out before it is used as an index.
            if (to >= 0 && flood->stamp[to] != flood->mark && !crateAt[to]) {
                flood->stamp[to] = flood->mark;
                flood->stack[top++] = to;
            }
        }
    }
    return smallest;
}

bool floodReached(const Flood &flood, int32_t cell) {
    return flood.stamp[cell] == flood.mark;
}

// A position is stored as count sorted crate cells followed by the smallest cell of the figure's
// area, one byte each, so cell numbers must fit in a byte. The search starts from the crates on
// their targets and undoes pushes. The caller prepares the table for keys of count + 1 bytes.
void searchBackward(const solver::Board &board, uint64_t limit, Backward *search) {
    const int32_t count = (int32_t)board.targets.size();
    const int32_t stride = count + 1;
    std::vector<uint8_t> crateAt(board.cells, 0);
    std::vector<uint8_t> key(stride);
    std::vector<uint8_t> child(stride);
    Flood area;
    floodInit(&area, board);
    // The parent's area is still consulted while its children are flooded, and a run forgets the
    // marks of the one before, hence two floods.
    Flood childArea;
    floodInit(&childArea, board);
    for (int32_t i = 0; i < count; ++i) {
        key[i] = (uint8_t)board.targets[i];
        crateAt[board.targets[i]] = 1;
    }
    // Crates are interchangeable, so sorting makes arrangements that differ only in which crate
    // stands where into one key.
    std::sort(key.begin(), key.begin() + count);
    // The solved positions: the figure in each area the crates leave.
    std::vector<uint8_t> claimed(board.cells, 0);
    for (int32_t cell = 0; cell < board.cells; ++cell) {
        // A cell already claimed lies in an area that has its solved position, so each separate
        // area is flooded once.
        if (crateAt[cell] || claimed[cell]) {
            continue;
        }
        key[count] = (uint8_t)floodRun(&area, cell, crateAt);
        for (int32_t c = 0; c < board.cells; ++c) {
            claimed[c] = claimed[c] || floodReached(area, c);
        }
        bool inserted;
        // The pass began in an unclaimed area, so the key is new and a depth can be added without
        // looking at inserted.
        solver::tableFind(&search->table, key.data(), &inserted);
        search->depth.push_back(0);
    }
    // The loop below sets and clears the crates of one position at a time and needs an empty board
    // to begin with.
    std::fill(crateAt.begin(), crateAt.end(), 0);
    // The table's order is the search's queue.
    for (uint32_t index = 0; index < search->table.count; ++index) {
        // Tested once per position taken from the queue, so count can pass the limit by the
        // children of one position, at most four per crate; the solved positions are stored before
        // the first test.
        if (search->table.count >= limit) {
            return;
        }
        const uint8_t *stored = solver::tableKey(search->table, index);
        // The key is copied out because children are added to the same table while it is still in
        // use.
        std::copy(stored, stored + stride, key.begin());
        for (int32_t i = 0; i < count; ++i) {
            crateAt[key[i]] = 1;
        }
        // The smallest cell is already known from the key; the run is made for its marks, which
        // floodReached reads below.
        floodRun(&area, key[count], crateAt);
        // Positions leave the queue in order of depth, so the first time a position turns up is
        // also the shallowest, and later finds need not correct it.
        const uint16_t next = (uint16_t)(search->depth[index] + 1);
        for (int32_t i = 0; i < count; ++i) {
            const int32_t crate = key[i];
            for (int32_t d = 0; d < 4; ++d) {
                // The figure stands beside the crate on side d and steps on, pulling it along.
                const int32_t stand = board.next[crate][d];
                // For example, a crate in column 5 with d pointing right: the figure stands in
                // column 6, steps to 7, and the crate follows to 6. Played forwards, that is a
                // push to the left from 6 to 5. Cells with crates are not marked as reached, so
                // stand is known to be free.
                if (stand < 0 || !floodReached(area, stand)) {
                    continue;
                }
                const int32_t step = board.next[stand][d];
                if (step < 0 || crateAt[step]) {
                    continue;
                }
                // The crate is moved on the board just for the child's flood and put back right
                // after, so the other pulls start from the same parent.
                crateAt[crate] = 0;
                crateAt[stand] = 1;
                std::copy(key.begin(), key.end(), child.begin());
                child[i] = (uint8_t)stand;
                // The moved crate may have passed others in cell order, so the key has to be
                // sorted again; its last byte, the figure's area, stays out of the sort.
                std::sort(child.begin(), child.begin() + count);
                child[count] = (uint8_t)floodRun(&childArea, step, crateAt);
                crateAt[stand] = 0;
                crateAt[crate] = 1;
                bool inserted;
                solver::tableFind(&search->table, child.data(), &inserted);
                // A position found before has a depth that is no greater, so it keeps it; adding
                // another entry would also shift depth against the table.
                if (inserted) {
                    search->depth.push_back(next);
                }
            }
        }
        // Clearing just these crates leaves the board empty for the next position without touching
        // the other cells.
        for (int32_t i = 0; i < count; ++i) {
            crateAt[key[i]] = 0;
        }
    }
    search->complete = true;
}

// ---- Names ----

const char *const ADJECTIVES[] = {
    "Csendes",      "Poros",   "Rejtett",   "Kanyargós",  "Szűk",        "Hosszú",  "Régi",      "Hűvös",   "Sötét",
    "Titkos",       "Ferde",   "Kopott",    "Zegzugos",   "Elfeledett",  "Néma",    "Álmos",     "Fényes",  "Dohos",
    "Tágas",        "Apró",    "Keskeny",   "Rozsdás",    "Tekervényes", "Ravasz",  "Furfangos", "Makacs",  "Lépcsős",
    "Kacskaringós", "Deres",   "Nyirkos",   "Hideg",      "Langyos",     "Szeles",  "Huzatos",   "Napos",   "Árnyas",
    "Mély",         "Kerek",   "Szögletes", "Girbegurba", "Csorba",      "Ódon",    "Piros",     "Kék",     "Zöld",
    "Sárga",        "Fehér",   "Szürke",    "Barna",      "Zajos",       "Zsúfolt", "Csalóka",   "Trükkös", "Cseles",
    "Szeszélyes",   "Békés",   "Alsó",      "Felső",      "Belső",       "Külső",   "Hátsó",     "Északi",  "Déli",
    "Keleti",       "Nyugati", "Téli",      "Nyári",      "Őszi",        "Tavaszi", "Esti",      "Hajnali", "Éjféli",
};
// The order and length of both word lists decide which name a seed gets, because pickName works
// with remainders by their counts. Adding, removing or moving a word renames levels.
const char *const NOUNS[] = {
    "pince",      "padlás",   "kamra",   "folyosó", "udvar",  "raktár",    "műhely",    "csűr",
    "istálló",    "pajta",    "terem",   "zug",     "sarok",  "átjáró",    "tornác",    "verem",
    "sikátor",    "rakpart",  "hangár",  "dokk",    "kikötő", "malom",     "akna",      "tárna",
    "csarnok",    "fészer",   "présház", "magtár",  "garázs", "lépcsőház", "kazánház",  "mosókonyha",
    "labirintus", "kapualj",  "bástya",  "torony",  "kúria",  "tanya",     "major",     "kocsiszín",
    "szertár",    "levéltár", "rakodó",  "állomás", "tároló", "lerakat",   "éléskamra", "borospince",
};
const int32_t ADJECTIVE_COUNT = (int32_t)(sizeof ADJECTIVES / sizeof ADJECTIVES[0]);
const int32_t NOUN_COUNT = (int32_t)(sizeof NOUNS / sizeof NOUNS[0]);

// The finishing step of SplitMix64. Each operation can be undone, so different inputs give
// different outputs; 0 gives 0.
uint64_t mix(uint64_t z) {
    z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ull;
    z = (z ^ (z >> 27)) * 0x94d049bb133111ebull;
    return z ^ (z >> 31);
}

// Reads "7" as 7 to 7 and "4-9" as 4 to 9, while "9-4" is refused. The results are written only on
// success.
bool readRange(const std::string &value, int32_t *low, int32_t *high) {
    char *end = nullptr;
    long a = strtol(value.c_str(), &end, 10);
    long b = a;
    if (end == value.c_str()) {
        return false;
    }
    if (*end == '-') {
        const char *start = end + 1;
        b = strtol(start, &end, 10);
        if (end == start) {
            return false;
        }
    }
    // Also catches trailing text, a leading minus sign and numbers too big for strtol, which come
    // back as its largest value. The upper bound makes the conversion to int32_t lossless.
    if (*end != '\0' || a < 0 || b < a || b > 1000000) {
        return false;
    }
    *low = (int32_t)a;
    *high = (int32_t)b;
    return true;
}

bool readNumber(const std::string &value, uint64_t *number) {
    char *end = nullptr;
    unsigned long long v = strtoull(value.c_str(), &end, 10);
    // strtoull accepts a minus sign and wraps the number around, so "-1" would come out huge; the
    // first character is tested to refuse it.
    if (end == value.c_str() || *end != '\0' || value[0] == '-') {
        return false;
    }
    *number = v;
    return true;
}

// The counterpart of readRange: equal ends are written as a single number, which reads back as the
// same pair.
std::string range(int32_t low, int32_t high) {
    return low == high ? std::to_string(low) : std::to_string(low) + "-" + std::to_string(high);
}

} // namespace

// ---- Random numbers ----

uint64_t randomNext(Random *random) {
    // The state is a counter that moves by a fixed step, and mix scrambles it. Nothing else is
    // kept, so the same seed gives the same sequence.
    random->state += 0x9e3779b97f4a7c15ull;
    return mix(random->state);
}

uint32_t randomBelow(Random *random, uint32_t n) {
    // Scales the upper 32 bits to 0 .. n - 1 by multiplying and keeping the high half: 0x80000000
    // with n = 8 gives 4. It takes one draw whatever n is.
    return (uint32_t)(((randomNext(random) >> 32) * (uint64_t)n) >> 32);
}

int32_t randomBetween(Random *random, int32_t low, int32_t high) {
    // Both ends are included. When the range is a single value nothing is drawn, so changing a
    // setting from "5" to "5-6" also shifts the draws that follow.
    return high <= low ? low : low + (int32_t)randomBelow(random, (uint32_t)(high - low + 1));
}

uint64_t attemptSeed(const std::string &collection, uint64_t attempt) {
    // An FNV-1a hash of the name, combined with the attempt number, so that collections get
    // separate series of seeds.
    uint64_t h = 0xcbf29ce484222325ull;
    for (unsigned char c : collection) {
        h = (h ^ c) * 0x100000001b3ull;
    }
    // One is added because mix(0) is 0 and would leave the hash unchanged for attempt 0.
    return mix(h ^ mix(attempt + 1));
}

// ---- Settings ----

std::string settingsText(const Settings &settings) {
    // These are the words settingsParse reads, and a record is written with this text and read
    // back. A new setting has to be added to both functions.
    return "width=" + range(settings.minWidth, settings.maxWidth) +
           " height=" + range(settings.minHeight, settings.maxHeight) +
           " crates=" + range(settings.minCrates, settings.maxCrates) +
           " notches=" + range(settings.minNotches, settings.maxNotches) + " walls=" + std::to_string(settings.walls) +
           " floor=" + std::to_string(settings.minFloor) + " pulls=" + std::to_string(settings.pulls) +
           " pushes=" + range(settings.minPushes, settings.maxPushes) + " turns=" + std::to_string(settings.turns) +
           " returns=" + std::to_string(settings.returns) + " straight=" + std::to_string(settings.straight) +
           " cluster=" + std::to_string(settings.cluster) + " positions=" + std::to_string(settings.positions);
}

bool settingsParse(Settings *settings, const std::string &text) {
    // Parsing works on a copy, so a bad word leaves the caller's settings untouched. Keys that are
    // missing keep the values they had, and for a repeated key the last one counts.
    Settings read = *settings;
    std::istringstream words(text);
    std::string word;
    while (words >> word) {
        size_t equals = word.find('=');
        if (equals == std::string::npos) {
            return false;
        }
        std::string key = word.substr(0, equals);
        std::string value = word.substr(equals + 1);
        int32_t low = 0;
        int32_t high = 0;
        uint64_t number = 0;
        bool ok = true;
        if (key == "width") {
            // At least 3, so that one cell remains between the outer walls. readRange has already
            // ensured low <= high, so testing the low end against the minimum and the high end
            // against the maximum covers the range.
            ok = readRange(value, &read.minWidth, &read.maxWidth) && read.minWidth >= 3 &&
                 read.maxWidth <= LEVEL_MAX_WIDTH;
        } else if (key == "height") {
            ok = readRange(value, &read.minHeight, &read.maxHeight) && read.minHeight >= 3 &&
                 read.maxHeight <= LEVEL_MAX_HEIGHT;
        } else if (key == "crates") {
            ok = readRange(value, &read.minCrates, &read.maxCrates) && read.minCrates >= 1;
        } else if (key == "notches") {
            ok = readRange(value, &read.minNotches, &read.maxNotches);
        } else if (key == "pushes") {
            ok = readRange(value, &read.minPushes, &read.maxPushes);
        } else if (key == "walls" || key == "floor" || key == "turns" || key == "returns" || key == "straight" ||
                   key == "cluster") {
            // Single numbers go through readRange for its limits; a range with two different ends
            // is refused.
            ok = readRange(value, &low, &high) && low == high;
            // straight is what remains when no other key matches, so a new key needs both the
            // condition above and a branch here.
            int32_t *field = key == "walls"     ? &read.walls
                             : key == "floor"   ? &read.minFloor
                             : key == "turns"   ? &read.turns
                             : key == "returns" ? &read.returns
                             : key == "cluster" ? &read.cluster
                                                : &read.straight;
            *field = low;
        } else if (key == "pulls" || key == "positions") {
            ok = readNumber(value, &number) && number > 0;
            (key == "pulls" ? read.pulls : read.positions) = number;
        } else {
            ok = false;
        }
        if (!ok) {
            return false;
        }
    }
    *settings = read;
    return true;
}

// ---- Candidates ----

Level *levelFromRows(const std::vector<std::string> &rows, const char *name) {
    // The widest row sets the width; cells beyond the end of a shorter row keep what
    // makeBlankLevel gave them.
    int32_t width = 0;
    for (const std::string &row : rows) {
        width = std::max(width, (int32_t)row.size());
    }
    Level *level = makeBlankLevel(width, (int32_t)rows.size(), name);
    if (level == nullptr) {
        return nullptr;
    }
    for (int32_t y = 0; y < (int32_t)rows.size(); ++y) {
        for (int32_t x = 0; x < (int32_t)rows[y].size(); ++x) {
            level->cells[x + y * width] = charToTile(rows[y][x]);
        }
    }
    return level;
}

namespace {

// Reads a start "crate,crate,.../figure" of floor cells of the board; false when it does not fit.
bool readStart(const std::string &text, const solver::Board &board, int32_t crates, std::vector<uint8_t> *crateAt,
               int32_t *player) {
    // For three crates the text looks like "12,17,30/25": crates on cells 12, 17 and 30, the
    // figure on 25. These are the board's cell numbers, not positions in the rows.
    crateAt->assign(board.cells, 0);
    std::vector<int32_t> numbers;
    size_t at = 0;
    size_t slash = text.find('/');
    if (slash == std::string::npos) {
        return false;
    }
    // The end of the text acts as a separator too, and at may equal the size, so a text ending in
    // ',' or '/' yields an empty number and is refused.
    while (at <= text.size()) {
        size_t end = text.find_first_of(",/", at);
        if (end == std::string::npos) {
            end = text.size();
        }
        std::string digits = text.substr(at, end - at);
        // Digits alone rule out signs and blanks, and at most three of them keep atoi far from
        // overflow.
        if (digits.empty() || digits.size() > 3 || digits.find_first_not_of("0123456789") != std::string::npos) {
            return false;
        }
        numbers.push_back(atoi(digits.c_str()));
        at = end + 1;
    }
    if ((int32_t)numbers.size() != crates + 1) {
        return false;
    }
    for (int32_t i = 0; i <= crates; ++i) {
        // The figure's number comes last, when the crates are already set, so the same test
        // refuses two crates on one cell and a figure on a crate.
        if (numbers[i] >= board.cells || (*crateAt)[numbers[i]]) {
            return false;
        }
        if (i < crates) {
            (*crateAt)[numbers[i]] = 1;
        }
    }
    *player = numbers[crates];
    return true;
}

} // namespace

// The room, the number of crates and the targets come from the seed. Then either the backward
// search picks a start among the deepest positions, or the given start is used as it is. Because
// start is looked at only after the shared draws, both ways get the same room and targets. An
// early return leaves a reason in reject.
Candidate makeCandidate(const Settings &settings, uint64_t seed, const std::string *start) {
    Candidate candidate;
    Random random = {seed};
    Grid room = makeRoom(settings, &random);
    if (room.empty()) {
        candidate.reject = "room";
        return candidate;
    }
    std::vector<int32_t> floor;
    const int32_t width = (int32_t)room[0].size();
    if (width <= 0) {
        candidate.reject = "room";
        return candidate;
    }
    for (int32_t y = 0; y < (int32_t)room.size(); ++y) {
        for (int32_t x = 0; x < width; ++x) {
            if (room[y][x] != '#') {
                // Cells are numbered over the room's full grid here, walls included; the board has
                // its own numbering, and levelIndex leads from that back to this one.
                floor.push_back(x + y * width);
            }
        }
    }
    const int32_t crates = randomBetween(&random, settings.minCrates, settings.maxCrates);
    // Asks for four floor cells beyond the targets, so 3 crates need 7; at least one is then left
    // for the figure.
    if ((int32_t)floor.size() < crates + 4) {
        candidate.reject = "room";
        return candidate;
    }
    Grid level = room;
    // The targets: distinct floor cells, drawn one by one; with clustering, a target is drawn next to one
    // already drawn that often (per hundred).
    for (int32_t n = 0; n < crates; ++n) {
        std::vector<int32_t> beside;
        // The order of the conditions matters for the draws: for the first target, or with cluster
        // at 0, no number is drawn here.
        if (n > 0 && settings.cluster > 0 && (int32_t)randomBelow(&random, 100) < settings.cluster) {
            // The first n entries of floor are the targets drawn so far, so the choice starts at
            // n.
            for (int32_t i = n; i < (int32_t)floor.size(); ++i) {
                int32_t x = floor[i] % width;
                int32_t y = floor[i] / width;
                bool near = false;
                for (int32_t d = 0; d < 4; ++d) {
                    // Needs no bounds check: makeRoom leaves an outer wall, so a floor cell has a
                    // neighbour in the grid on all four sides.
                    near = near || level[y + ROW_STEP[d]][x + COLUMN_STEP[d]] == '*';
                }
                if (near) {
                    beside.push_back(i);
                }
            }
        }
        // When no free cell borders a target, the draw falls back to the whole remaining floor.
        int32_t pick = beside.empty() ? n + (int32_t)randomBelow(&random, (uint32_t)(floor.size() - n))
                                      : beside[randomBelow(&random, (uint32_t)beside.size())];
        // Swapping the pick to place n takes it out of later draws, so the targets are distinct.
        // It is marked '*', a crate on a target, which gives the board as many crates as targets.
        std::swap(floor[n], floor[pick]);
        level[floor[n] / width][floor[n] % width] = '*';
    }
    // A figure anywhere, for the board; the search places it later.
    for (int32_t at : floor) {
        if (level[at / width][at % width] == ' ') {
            level[at / width][at % width] = '@';
            break;
        }
    }
    solver::Board board;
    if (!solver::makeBoardFromRows(level, &board)) {
        candidate.reject = "board";
        return candidate;
    }
    std::vector<uint8_t> crateAt;
    int32_t player = -1;
    if (start != nullptr) {
        // The start as recorded: no backward search.
        if (!readStart(*start, board, crates, &crateAt, &player)) {
            candidate.reject = "start";
            return candidate;
        }
        // Tells judge that there is no backward depth to compare the pushes with.
        candidate.depth = -1;
    } else {
        crateAt.assign(board.cells, 0);
        Backward backward;
        // The key size has to match the stride in searchBackward: one byte per crate and one for
        // the figure's area.
        solver::tableInit(&backward.table, crates + 1);
        searchBackward(board, settings.pulls, &backward);
        candidate.pulled = backward.table.count;
        candidate.complete = backward.complete;
        const uint32_t size = backward.table.count;
        // Depths never fall along the table, so the last entry is the greatest. If the search
        // stopped at the limit, this is the deepest stored, not necessarily the deepest there is.
        const uint16_t deepest = backward.depth[size - 1];
        candidate.depth = deepest;
        if (deepest < settings.minPushes) {
            candidate.reject = "shallow";
            return candidate;
        }
        // The deepest positions, the ones with the fewest crates on targets first; one of those at random.
        uint32_t first = size;
        // Equal depths lie next to each other, so walking back from the end finds where the
        // deepest group begins.
        while (first > 0 && backward.depth[first - 1] == deepest) {
            --first;
        }
        // One more than the possible maximum, so the first position examined sets it.
        int32_t bestOn = crates + 1;
        std::vector<uint32_t> choice;
        for (uint32_t index = first; index < size; ++index) {
            const uint8_t *key = solver::tableKey(backward.table, index);
            int32_t on = 0;
            for (int32_t i = 0; i < crates; ++i) {
                on += board.isTarget[key[i]];
            }
            // A better count empties the list, so choice ends up holding just the positions that
            // share the lowest count.
            if (on < bestOn) {
                bestOn = on;
                choice.clear();
            }
            if (on == bestOn) {
                choice.push_back(index);
            }
        }
        if (choice.empty()) {
            candidate.reject = "search";
            return candidate;
        }
        const uint8_t *key = solver::tableKey(backward.table, choice[randomBelow(&random, (uint32_t)choice.size())]);
        // The figure on a cell of its area, at random.
        for (int32_t i = 0; i < crates; ++i) {
            crateAt[key[i]] = 1;
        }
        // The key knows only the area's smallest cell. The area is flooded again to list its
        // cells; starting from any of them takes the same number of pushes, as walking within the
        // area costs none.
        Flood area;
        floodInit(&area, board);
        floodRun(&area, key[crates], crateAt);
        std::vector<int32_t> cells;
        for (int32_t cell = 0; cell < board.cells; ++cell) {
            if (floodReached(area, cell)) {
                cells.push_back(cell);
            }
        }
        player = cells[randomBelow(&random, (uint32_t)cells.size())];
    }
    candidate.start.clear();
    // Crates are written in rising cell order, which gives a start a single spelling; makeAgain
    // compares it as text.
    for (int32_t cell = 0; cell < board.cells; ++cell) {
        if (crateAt[cell]) {
            candidate.start += std::to_string(cell) + ",";
        }
    }
    // Replaces the comma after the last crate, so "12,17," becomes "12,17/" before the figure is
    // added. At least one crate is needed, or there would be no last character.
    candidate.start.back() = '/';
    candidate.start += std::to_string(player);
    for (int32_t cell = 0; cell < board.cells; ++cell) {
        const int32_t at = board.levelIndex[cell];
        // Each board cell is written afresh, which removes the provisional crates on the targets
        // and the provisional figure.
        char c = board.isTarget[cell] ? '.' : ' ';
        if (crateAt[cell]) {
            c = board.isTarget[cell] ? '*' : '$';
        } else if (cell == player) {
            c = board.isTarget[cell] ? '+' : '@';
        }
        level[at / width][at % width] = c;
    }
    candidate.rows = finish(level);
    int32_t widest = 0;
    for (const std::string &row : candidate.rows) {
        widest = std::max(widest, (int32_t)row.size());
    }
    for (std::string &row : candidate.rows) {
        row.resize(widest, ' ');
    }
    candidate.made = true;
    return candidate;
}

// ---- Figures, filters and the measure ----

int32_t quarterLog2(uint64_t value) {
    if (value == 0) {
        return 0;
    }
    int32_t bits = 0;
    // Finds the position of the top bit, the whole part of the logarithm.
    while ((value >> bits) > 1) {
        ++bits;
    }
    // The two bits below the top one, as quarters.
    uint64_t below = bits >= 2 ? (value >> (bits - 2)) & 3 : (value << (2 - bits)) & 3;
    // Four times the base 2 logarithm, with the part after the point read off linearly. For 6,
    // bits is 2 and the two bits below the top are 10, so the result is 4 * 2 + 2 = 10; for 8 it
    // is 12.
    return 4 * bits + (int32_t)below;
}

int32_t difficulty(int32_t pushes, int32_t turns, uint64_t positions) {
    // For 40 pushes, 12 turns and 1023 positions this is 40 + 24 + 40 = 104. Doubling the
    // positions adds about 4, as much as two turns.
    return pushes + 2 * turns + quarterLog2(positions + 1);
}

Figures figuresOf(const std::vector<std::string> &rows, const std::string &solution, uint64_t positions) {
    Figures figures;
    solver::Board board;
    if (!solver::makeBoardFromRows(rows, &board)) {
        return figures;
    }
    solver::Replay replayed = solver::replay(board, solution);
    // The solution has to be playable to its end and also leave the level solved.
    figures.valid = replayed.valid && replayed.solved;
    figures.pushes = replayed.pushes;
    figures.moves = replayed.moves;
    figures.crates = (int32_t)board.crates.size();
    figures.positions = positions;
    // -1 stands for a crate not pushed yet, so its first push is no turn.
    std::vector<int32_t> lastDirection(board.crates.size(), -1);
    std::vector<int32_t> sessions(board.crates.size(), 0);
    std::vector<uint8_t> directions(board.crates.size(), 0);
    int32_t previous = -1;
    for (const auto &push : replayed.pushList) {
        int32_t crate = push.first;
        int32_t d = push.second;
        // The comparison is with this crate's own last push, even if others were pushed between.
        // Crate 0 right, crate 1 up, crate 0 up makes one turn and three sessions, two of them for
        // crate 0.
        if (lastDirection[crate] >= 0 && lastDirection[crate] != d) {
            ++figures.turns;
        }
        lastDirection[crate] = d;
        directions[crate] |= (uint8_t)(1 << d);
        // A session is an unbroken run of pushes on one crate; walking between the pushes does not
        // end it.
        if (crate != previous) {
            ++figures.sessions;
            ++sessions[crate];
        }
        previous = crate;
    }
    for (size_t i = 0; i < board.crates.size(); ++i) {
        figures.unmoved += sessions[i] == 0;
        // A value with a single bit set has nothing in common with itself minus one: 4 & 3 is 0,
        // while 5 & 4 is 4. So this counts crates pushed in one session and one direction.
        figures.straight += sessions[i] == 1 && (directions[i] & (directions[i] - 1)) == 0;
        figures.onTarget += board.isTarget[board.crates[i]];
    }
    figures.difficulty = difficulty(figures.pushes, figures.turns, positions);
    return figures;
}

// Shows for each crate that starts on a target that no solution leaves it there. Without such
// crates the answer is true and nothing is solved; otherwise there is up to one solver run per
// crate.
bool cratesOnTargetsMustMove(const std::vector<std::string> &rows, const solver::Limits &limits) {
    for (size_t y = 0; y < rows.size(); ++y) {
        for (size_t x = 0; x < rows[y].size(); ++x) {
            if (rows[y][x] != '*') {
                continue;
            }
            std::vector<std::string> walled = rows;
            // A wall takes away both the crate and its target, which is how the level behaves if
            // that crate is never pushed.
            walled[y][x] = '#';
            solver::Board board;
            if (!solver::makeBoardFromRows(walled, &board)) {
                return false;
            }
            solver::Result result = solver::solveBoard(board, limits);
            // Only a proof that no solution exists counts; a search that ended in any other way,
            // such as at its limits, gives false.
            if (result.outcome != solver::UNSOLVABLE) {
                return false;
            }
        }
    }
    return true;
}

bool hasOpenBlock(const std::vector<std::string> &rows) {
    Grid grid = rows;
    for (std::string &row : grid) {
        for (char &c : row) {
            // Crates, targets and the figure become plain floor, so a block counts as open even
            // with something standing in it.
            c = c == '#' ? '#' : ' ';
        }
    }
    // Blanks outside the room are no floor a player sees as open: only cells inside count.
    int32_t column;
    int32_t row;
    solver::Board board;
    if (!solver::makeBoardFromRows(rows, &board)) {
        // Rows that make no board are reported as having a block, so judge turns them down.
        return true;
    }
    // Left empty on purpose: without crates in the way the flood covers the room as far as its
    // walls let the figure go.
    std::vector<uint8_t> crateAt(board.cells, 0);
    Flood area;
    floodInit(&area, board);
    floodRun(&area, board.player, crateAt);
    for (int32_t cell = 0; cell < board.cells; ++cell) {
        if (!floodReached(area, cell)) {
            int32_t at = board.levelIndex[cell];
            grid[at / board.width][at % board.width] = '#';
        }
    }
    return findOpenBlock(grid, &column, &row);
}

// Returns the first reason for refusal, or an empty string when the candidate passes. The order
// matters: the tests on figures presume a valid replay.
std::string judge(const Settings &settings, const Candidate &candidate, const Figures &figures) {
    if (!candidate.made) {
        return candidate.reject;
    }
    if (!figures.valid) {
        return "no solution";
    }
    // The depth is the fewest pushes for the start, so a solution with another count does not fit
    // it. A negative depth means the start was given and the test is skipped.
    if (candidate.depth >= 0 && figures.pushes != candidate.depth) {
        return "pushes differ from the backward search";
    }
    if (figures.pushes < settings.minPushes || figures.pushes > settings.maxPushes) {
        return "pushes";
    }
    if (figures.unmoved > 0) {
        return "a crate never moves";
    }
    if (figures.turns < settings.turns) {
        return "turns";
    }
    // The test above has ensured that each crate has at least one session, so the rest are returns
    // to a crate left earlier: 8 sessions with 5 crates are 3 returns.
    if (figures.sessions - figures.crates < settings.returns) {
        return "returns";
    }
    if (figures.straight > settings.straight) {
        return "straight";
    }
    if (hasOpenBlock(candidate.rows)) {
        return "open block";
    }
    return std::string();
}

// ---- Names ----

int32_t nameCount() {
    return ADJECTIVE_COUNT * NOUN_COUNT;
}

std::string nameAt(int32_t index) {
    // The index runs through the nouns first. With 48 nouns, 50 is adjective 1 and noun 2, "Poros
    // kamra"; it must lie in 0 .. nameCount() - 1.
    return std::string(ADJECTIVES[index / NOUN_COUNT]) + " " + NOUNS[index % NOUN_COUNT];
}

std::string pickName(uint64_t seed, std::vector<uint8_t> *taken) {
    taken->resize(nameCount(), 0);
    // Adjective and noun each from the seed, so that neighbouring seeds share neither.
    uint64_t h = mix(seed ^ 0x4c61646f72697821ull);
    // The adjective comes from the whole hash and the noun from its upper half, so the two are
    // chosen by different parts of it.
    int32_t index = (int32_t)(h % (uint64_t)ADJECTIVE_COUNT) * NOUN_COUNT + (int32_t)((h >> 32) % (uint64_t)NOUN_COUNT);
    // A taken name moves on to the next index, wrapping at the end. The result therefore depends
    // on which names were given before, and at least one must still be free for the loop to end.
    while ((*taken)[index]) {
        index = (index + 1) % nameCount();
    }
    (*taken)[index] = 1;
    return nameAt(index);
}

std::string remarkLine(int32_t pushes, int32_t moves) {
    return "Legkevesebb tolás: " + std::to_string(pushes) + ", lépés: " + std::to_string(moves);
}

// ---- The record ----

bool readRecord(const std::string &path, Record *record, std::string *error) {
    *record = Record();
    // The record was reset before this point; when reading fails later it holds whatever was read
    // up to the bad line.
    std::ifstream in(path);
    if (!in) {
        *error = "cannot open " + path;
        return false;
    }
    std::string line;
    int32_t number = 0;
    while (std::getline(in, line)) {
        ++number;
        std::string where = path + ":" + std::to_string(number) + ": ";
        if (line.empty()) {
            continue;
        }
        if (line[0] == '#') {
            // Comment lines are kept only ahead of the first collection; later ones are skipped
            // and do not come back from recordText.
            if (record->collections.empty()) {
                record->head.push_back(line);
            }
            continue;
        }
        std::istringstream words(line);
        std::string word;
        words >> word;
        std::string rest;
        std::getline(words, rest);
        // Takes off just the one separating space, so further spaces stay part of a title or file
        // name.
        if (!rest.empty() && rest[0] == ' ') {
            rest.erase(0, 1);
        }
        if (word == "collection" || word == "handmade") {
            Collection collection;
            collection.file = rest;
            collection.handmade = word == "handmade";
            record->collections.push_back(collection);
            continue;
        }
        if (record->collections.empty()) {
            *error = where + "a line before the first collection";
            return false;
        }
        // The reference is fetched anew for each line, because adding a collection can move the
        // others in memory.
        Collection &collection = record->collections.back();
        if (word == "title") {
            collection.title = rest;
        } else if (word == "settings") {
            if (!settingsParse(&collection.settings, rest)) {
                *error = where + "bad settings";
                return false;
            }
        } else if (word == "level") {
            RecordedLevel level;
            std::istringstream fields(rest);
            std::string seed;
            unsigned long long positions = 0;
            // The fields are seed, pushes, moves, positions, start, solution. A level drawn by
            // hand has no start, and its name follows the solution.
            if (!(fields >> seed >> level.pushes >> level.moves >> positions) ||
                (!collection.handmade && !(fields >> level.start)) || !(fields >> level.solution)) {
                *error = where + "bad level";
                return false;
            }
            // An empty solution is written as "-", since reading by words cannot yield an empty
            // field.
            if (level.solution == "-") {
                level.solution.clear();
            }
            if (collection.handmade) {
                std::getline(fields, level.name);
                // getline leaves the separating space in front, so a length of 2 is the shortest
                // that still holds a name.
                if (seed != "-" || level.name.size() < 2 || level.name[0] != ' ') {
                    *error = where + "a level drawn by hand has no seed and a name";
                    return false;
                }
                level.name.erase(0, 1);
            } else {
                char *end = nullptr;
                level.seed = strtoull(seed.c_str(), &end, 16);
                std::string more;
                // The seed must be exactly the 16 hexadecimal digits that recordText writes, and
                // nothing may follow the solution.
                if (seed.size() != 16 || *end != '\0' || (fields >> more)) {
                    *error = where + "bad level";
                    return false;
                }
            }
            level.positions = positions;
            collection.levels.push_back(level);
        } else {
            *error = where + "unknown line";
            return false;
        }
    }
    return true;
}

std::string recordText(const Record &record) {
    std::string text;
    for (const std::string &line : record.head) {
        text += line + "\n";
    }
    for (const Collection &collection : record.collections) {
        // The blank line in front is for the eye; readRecord skips it.
        text += "\n" + std::string(collection.handmade ? "handmade " : "collection ") + collection.file + "\n";
        if (!collection.handmade) {
            text += "title " + collection.title + "\n";
            text += "settings " + settingsText(collection.settings) + "\n";
        }
        for (const RecordedLevel &level : collection.levels) {
            // Sixteen digits and the terminating zero.
            char seed[17];
            snprintf(seed, sizeof seed, "%016llx", (unsigned long long)level.seed);
            text += "level " + (collection.handmade ? std::string("-") : std::string(seed)) + " " +
                    std::to_string(level.pushes) + " " + std::to_string(level.moves) + " " +
                    std::to_string(level.positions) + " " + (collection.handmade ? "" : level.start + " ") +
                    (level.solution.empty() ? "-" : level.solution);
            text += collection.handmade ? " " + level.name + "\n" : "\n";
        }
    }
    return text;
}

namespace {

// The result of one makeAgain call; recorded travels along so that the sorted order can be handed
// back in terms of the record.
struct Made {
    uint64_t seed = 0;
    std::vector<std::string> rows;
    Figures figures;
    RecordedLevel recorded;
    std::string error; // empty when the level came out as recorded
};

// One recorded level made again (its own memory only, so that several run at once).
Made makeAgain(const Collection &collection, const RecordedLevel &level, WriteMode mode) {
    Made made;
    made.seed = level.seed;
    made.recorded = level;
    char seed[17];
    snprintf(seed, sizeof seed, "%016llx", (unsigned long long)level.seed);
    std::string where = collection.file + ", seed " + seed + ": ";
    // In quick mode the recorded start is passed in, which skips the backward search; the other
    // modes search again and must arrive at the same start.
    Candidate candidate = makeCandidate(collection.settings, level.seed, mode == WRITE_QUICK ? &level.start : nullptr);
    if (!candidate.made) {
        made.error = where + "no level (" + candidate.reject + ")";
        return made;
    }
    // makeCandidate writes the start out anew even when it was given, so this also refuses a
    // recorded one spelled differently, for instance with its crates out of order. In quick mode
    // depth is -1 and is not compared.
    if (candidate.start != level.start || (mode != WRITE_QUICK && candidate.depth != level.pushes)) {
        made.error = where + "the backward search found the start " + candidate.start + " at " +
                     std::to_string(candidate.depth) + " pushes, not as recorded";
        return made;
    }
    if (mode == WRITE_FULL) {
        solver::Board board;
        solver::makeBoardFromRows(candidate.rows, &board);
        solver::Limits limits;
        // The same limit as in the collection's settings, so the number of positions can be
        // compared with the recorded one.
        limits.states = collection.settings.positions;
        solver::Result result = solver::solveBoard(board, limits);
        // Everything has to match, down to the solution's text, so a change in the solver that
        // finds another equally short solution fails here too.
        if (result.outcome != solver::SOLVED || result.moveOutcome != solver::SOLVED || result.pushes != level.pushes ||
            result.moves != level.moves || result.solution != level.solution || result.pushStates != level.positions) {
            made.error = where + "the solver found " + std::to_string(result.pushes) + " pushes, " +
                         std::to_string(result.moves) + " moves, " + std::to_string(result.pushStates) +
                         " positions, not as recorded";
            return made;
        }
    }
    // Done in each mode: the recorded solution is played through on the rows just made.
    made.figures = figuresOf(candidate.rows, level.solution, level.positions);
    if (!made.figures.valid || made.figures.pushes != level.pushes || made.figures.moves != level.moves) {
        made.error = where + "the recorded solution does not solve the level with its recorded figures";
        return made;
    }
    std::string reason = judge(collection.settings, candidate, made.figures);
    if (!reason.empty()) {
        made.error = where;
        made.error += "fails the filters: " + reason;
        return made;
    }
    made.rows = candidate.rows;
    return made;
}

} // namespace

bool writeCollection(const Collection &collection, WriteMode mode, std::vector<uint8_t> *taken, Written *written,
                     std::string *error) {
    // Each level is made on its own, on as many threads as the machine has; the order comes after.
    std::vector<Made> made(collection.levels.size());
    // Hands out the level numbers. Each thread takes a number no other gets and writes only that
    // element of made, whose size no longer changes, so no lock is needed.
    std::atomic<size_t> next(0);
    auto work = [&]() {
        for (size_t i = next++; i < made.size(); i = next++) {
            made[i] = makeAgain(collection, collection.levels[i], mode);
        }
    };
    // hardware_concurrency may return 0 when it does not know, hence the lower bound of 1.
    size_t threads = std::max(1u, std::thread::hardware_concurrency());
    threads = std::min(threads, std::max((size_t)1, made.size()));
    std::vector<std::thread> pool;
    // Starts at 1 because the calling thread does its share too, through work() below.
    for (size_t t = 1; t < threads; ++t) {
        pool.emplace_back(work);
    }
    work();
    for (std::thread &thread : pool) {
        // made may be read only after the threads have been joined.
        thread.join();
    }
    // Errors are looked up in the record's order, so which one is reported does not depend on the
    // threads' timing. On failure neither written nor taken has been changed.
    for (const Made &level : made) {
        if (!level.error.empty()) {
            *error = level.error;
            return false;
        }
    }
    // Easiest first, with the seed deciding between equals, so the order in the file does not
    // depend on the order in the record.
    std::stable_sort(made.begin(), made.end(), [](const Made &a, const Made &b) {
        return a.figures.difficulty != b.figures.difficulty ? a.figures.difficulty < b.figures.difficulty
                                                            : a.seed < b.seed;
    });
    written->text = collection.title.empty() ? std::string() : collection.title + "\n";
    written->difficulties.clear();
    written->names.clear();
    written->order.clear();
    for (const Made &level : made) {
        // Names are given after sorting and on one thread, because a clash is settled by who comes
        // first. Sharing taken between calls keeps names distinct across collections.
        std::string name = pickName(level.seed, taken);
        written->text += "; " + name + "\n";
        for (const std::string &row : level.rows) {
            written->text += row + "\n";
        }
        written->text += remarkLine(level.figures.pushes, level.figures.moves) + "\n\n";
        // The three lists are filled in step, so one index means the same level in each and
        // follows the order of the text.
        written->difficulties.push_back(level.figures.difficulty);
        written->names.push_back(name);
        written->order.push_back(level.recorded);
    }
    return true;
}

} // namespace gen
