// The level generator: see generator.h.
#include "generator.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <algorithm>
#include <atomic>
#include <fstream>
#include <set>
#include <sstream>
#include <thread>

namespace gen {

namespace {

using file::COLUMN_STEP;
using file::ROW_STEP;

// ---- Rooms ----

typedef std::vector<std::string> Grid; // '#' wall, anything else floor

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

} // namespace

const char *rejectText(Reject reject) {
    switch (reject) {
    case Reject::None:
        return "kept";
    case Reject::Room:
        return "room";
    case Reject::Board:
        return "board";
    case Reject::Start:
        return "start";
    case Reject::Shallow:
        return "shallow";
    case Reject::Unsolved:
        return "no solution";
    case Reject::Differs:
        return "pushes differ from the backward search";
    case Reject::Pushes:
        return "pushes";
    case Reject::Unmoved:
        return "a crate never moves";
    case Reject::Resting:
        return "a crate on its target need not move";
    case Reject::Turns:
        return "turns";
    case Reject::Straight:
        return "straight";
    case Reject::OpenBlock:
        return "open block";
    case Reject::Slack:
        return "slack";
    case Reject::Unreachable:
        return "floor no crate reaches";
    }
    return "?";
}

// ---- Rows ----

namespace {

// The rows filled with blanks to the widest, as the reader fills them.
Grid padded(const std::vector<std::string> &rows) {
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
    Grid grid = padded(rows);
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
    Grid grid = padded(rows);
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

// ---- Candidates ----

namespace {

// A floor cell of the board written in decimal, or -1.
int32_t readCell(const std::string &digits, const solver::Board &board) {
    if (digits.empty() || digits.size() > 3 || digits.find_first_not_of("0123456789") != std::string::npos) {
        return -1;
    }
    const int32_t cell = atoi(digits.c_str());
    return cell < board.cells ? cell : -1;
}

// Reads a start "crate,crate,.../figure" of floor cells of the board (no crate before the slash for a
// level without crates); false when it does not fit.
bool readStart(const std::string &text, const solver::Board &board, int32_t crates, std::vector<uint8_t> *crateAt,
               int32_t *player) {
    crateAt->assign(board.cells, 0);
    const size_t slash = text.find('/');
    if (slash == std::string::npos) {
        return false;
    }
    int32_t placed = 0;
    for (size_t at = 0; at < slash;) {
        const size_t end = std::min(text.find(',', at), slash);
        const int32_t cell = readCell(text.substr(at, end - at), board);
        if (cell < 0 || (*crateAt)[cell] || ++placed > crates) {
            return false;
        }
        (*crateAt)[cell] = 1;
        at = end == slash ? slash : end + 1;
        if (end != slash && at == slash) {
            return false; // a comma right before the slash
        }
    }
    *player = readCell(text.substr(slash + 1), board);
    return placed == crates && *player >= 0 && !(*crateAt)[*player];
}

} // namespace

namespace {

// The targets: distinct floor cells, drawn one by one; with clustering, a target is drawn next to one
// already drawn that often (per hundred). Drawn targets come first in floor.
void placeTargets(const Settings &settings, int32_t crates, Random *random, std::vector<int32_t> *floor, Grid *level) {
    const int32_t width = (int32_t)(*level)[0].size();
    for (int32_t n = 0; n < crates; ++n) {
        std::vector<int32_t> beside;
        if (n > 0 && settings.cluster > 0 && (int32_t)randomBelow(random, 100) < settings.cluster) {
            for (int32_t i = n; i < (int32_t)floor->size(); ++i) {
                int32_t x = (*floor)[i] % width;
                int32_t y = (*floor)[i] / width;
                bool near = false;
                for (int32_t d = 0; d < 4; ++d) {
                    near = near || (*level)[y + ROW_STEP[d]][x + COLUMN_STEP[d]] == '*';
                }
                if (near) {
                    beside.push_back(i);
                }
            }
        }
        int32_t pick = beside.empty() ? n + (int32_t)randomBelow(random, (uint32_t)(floor->size() - n))
                                      : beside[randomBelow(random, (uint32_t)beside.size())];
        std::swap((*floor)[n], (*floor)[pick]);
        (*level)[(*floor)[n] / width][(*floor)[n] % width] = '*';
    }
}

// The start the backward search finds farthest from the solved position: one of the deepest positions,
// the ones with the fewest crates on targets first, the figure on a random cell of its area.
Reject searchStart(const Settings &settings, const solver::Board &board, Random *random, Candidate *candidate,
                   std::vector<uint8_t> *crateAt, int32_t *player) {
    const int32_t crates = (int32_t)board.targets.size();
    measure::Backward backward;
    measure::searchBackward(board, settings.pulls, &backward);
    candidate->pulled = backward.table.count;
    candidate->complete = backward.complete;
    const uint32_t size = backward.table.count;
    const uint16_t deepest = backward.depth[size - 1];
    candidate->depth = deepest;
    if (deepest < settings.minPushes) {
        return Reject::Shallow;
    }
    uint32_t first = size;
    while (first > 0 && backward.depth[first - 1] == deepest) {
        --first;
    }
    int32_t bestOn = crates + 1;
    std::vector<uint32_t> choice;
    for (uint32_t index = first; index < size; ++index) {
        const uint8_t *key = solver::tableKey(backward.table, index);
        int32_t on = 0;
        for (int32_t i = 0; i < crates; ++i) {
            on += board.isTarget[key[i]];
        }
        if (on < bestOn) {
            bestOn = on;
            choice.clear();
        }
        if (on == bestOn) {
            choice.push_back(index);
        }
    }
    if (choice.empty()) {
        return Reject::Shallow;
    }
    const uint8_t *key = solver::tableKey(backward.table, choice[randomBelow(random, (uint32_t)choice.size())]);
    crateAt->assign(board.cells, 0);
    for (int32_t i = 0; i < crates; ++i) {
        (*crateAt)[key[i]] = 1;
    }
    solver::Area area;
    solver::areaInit(&area, board);
    solver::areaFill(&area, key[crates], *crateAt);
    std::vector<int32_t> cells;
    for (int32_t cell = 0; cell < board.cells; ++cell) {
        if (solver::areaReached(area, cell)) {
            cells.push_back(cell);
        }
    }
    *player = cells[randomBelow(random, (uint32_t)cells.size())];
    return Reject::None;
}

// The start as text ("crate,crate,.../figure") and the rows with the crates and the figure in place.
void writeStart(const solver::Board &board, const std::vector<uint8_t> &crateAt, int32_t player, Grid *level,
                Candidate *candidate) {
    const int32_t width = (int32_t)(*level)[0].size();
    std::string crates;
    for (int32_t cell = 0; cell < board.cells; ++cell) {
        if (crateAt[cell]) {
            crates += (crates.empty() ? "" : ",") + std::to_string(cell);
        }
    }
    candidate->start = crates + "/" + std::to_string(player);
    for (int32_t cell = 0; cell < board.cells; ++cell) {
        const int32_t at = board.levelIndex[cell];
        char c = board.isTarget[cell] ? '.' : ' ';
        if (crateAt[cell]) {
            c = board.isTarget[cell] ? '*' : '$';
        } else if (cell == player) {
            c = board.isTarget[cell] ? '+' : '@';
        }
        (*level)[at / width][at % width] = c;
    }
    candidate->rows = closeRows(*level);
}

} // namespace

Candidate makeCandidate(const Settings &settings, uint64_t seed, const std::string *start) {
    Candidate candidate;
    Random random = {seed};
    Grid level = makeRoom(settings, &random);
    candidate.reject = Reject::Room;
    if (level.empty()) {
        return candidate;
    }
    const int32_t width = (int32_t)level[0].size();
    std::vector<int32_t> floor;
    for (int32_t at = 0; at < width * (int32_t)level.size(); ++at) {
        if (level[at / width][at % width] != '#') {
            floor.push_back(at);
        }
    }
    const int32_t crates = randomBetween(&random, settings.minCrates, settings.maxCrates);
    if ((int32_t)floor.size() < crates + 4) {
        return candidate;
    }
    placeTargets(settings, crates, &random, &floor, &level);
    // A figure on the first free floor cell, for the board; the start places it later.
    const int32_t figure = floor[crates];
    level[figure / width][figure % width] = '@';
    solver::Board board;
    candidate.reject = Reject::Board;
    if (!solver::makeBoardFromRows(level, &board)) {
        return candidate;
    }
    std::vector<uint8_t> crateAt;
    int32_t player = -1;
    if (start != nullptr) {
        candidate.reject = Reject::Start;
        if (!readStart(*start, board, crates, &crateAt, &player)) {
            return candidate;
        }
        candidate.depth = -1;
    } else {
        candidate.reject = searchStart(settings, board, &random, &candidate, &crateAt, &player);
        if (candidate.reject != Reject::None) {
            return candidate;
        }
    }
    writeStart(board, crateAt, player, &level, &candidate);
    candidate.reject = Reject::None;
    candidate.made = true;
    return candidate;
}

// ---- Carving ----

std::string carveCells(const std::vector<std::string> &rows, const std::string &solution) {
    solver::Board board;
    if (!solver::makeBoardFromRows(rows, &board)) {
        return "-";
    }
    solver::Replay replayed = solver::replay(board, solution);
    std::vector<uint8_t> unreachable = measure::crateUnreachable(board);
    std::string carve;
    for (int32_t cell = 0; cell < board.cells; ++cell) {
        if (unreachable[cell] && !replayed.used[cell]) {
            carve += (carve.empty() ? "" : ",") + std::to_string(cell);
        }
    }
    return carve.empty() ? "-" : carve;
}

bool applyCarve(const std::vector<std::string> &rows, const std::string &carve, std::vector<std::string> *carved) {
    solver::Board board;
    if (!solver::makeBoardFromRows(rows, &board)) {
        return false;
    }
    Grid grid = padded(rows);
    if (carve != "-") {
        int32_t previous = -1;
        for (size_t at = 0; at <= carve.size();) {
            size_t end = std::min(carve.find(',', at), carve.size());
            const std::string item = carve.substr(at, end - at);
            char *stop = nullptr;
            long cell = strtol(item.c_str(), &stop, 10);
            if (item.empty() || *stop != '\0' || cell <= previous || cell >= board.cells) {
                return false;
            }
            const int32_t index = board.levelIndex[cell];
            if (grid[index / board.width][index % board.width] != ' ') {
                return false; // only plain floor is carved
            }
            grid[index / board.width][index % board.width] = '#';
            previous = (int32_t)cell;
            at = end + 1;
        }
    }
    *carved = closeRows(grid);
    return true;
}

// ---- Figures and filters ----

Figures figuresOf(const std::vector<std::string> &rows, const std::string &solution) {
    Figures figures;
    solver::Board board;
    if (!solver::makeBoardFromRows(rows, &board)) {
        return figures;
    }
    solver::Replay replayed = solver::replay(board, solution);
    figures.valid = replayed.valid && replayed.solved;
    figures.pushes = replayed.pushes;
    figures.moves = replayed.moves;
    figures.crates = (int32_t)board.crates.size();
    std::vector<int32_t> lastDirection(board.crates.size(), -1);
    std::vector<int32_t> sessions(board.crates.size(), 0);
    std::vector<uint8_t> directions(board.crates.size(), 0);
    int32_t previous = -1;
    for (const auto &push : replayed.pushList) {
        int32_t crate = push.first;
        int32_t d = push.second;
        if (lastDirection[crate] >= 0 && lastDirection[crate] != d) {
            ++figures.turns;
        }
        lastDirection[crate] = d;
        directions[crate] |= (uint8_t)(1 << d);
        if (crate != previous) {
            ++figures.sessions;
            ++sessions[crate];
        }
        previous = crate;
    }
    for (size_t i = 0; i < board.crates.size(); ++i) {
        figures.unmoved += sessions[i] == 0;
        figures.straight += sessions[i] == 1 && (directions[i] & (directions[i] - 1)) == 0;
        figures.onTarget += board.isTarget[board.crates[i]];
    }
    return figures;
}

bool cratesOnTargetsMustMove(const std::vector<std::string> &rows, const solver::Limits &limits) {
    for (size_t y = 0; y < rows.size(); ++y) {
        for (size_t x = 0; x < rows[y].size(); ++x) {
            if (rows[y][x] != '*') {
                continue;
            }
            std::vector<std::string> walled = rows;
            walled[y][x] = '#';
            solver::Board board;
            if (!solver::makeBoardFromRows(walled, &board)) {
                return false;
            }
            solver::Result result = solver::solveBoard(board, limits);
            if (result.outcome != solver::UNSOLVABLE) {
                return false;
            }
        }
    }
    return true;
}

bool hasOpenBlock(const std::vector<std::string> &rows) {
    // Blanks outside the room are no floor a player sees as open: only cells the figure reaches count.
    Grid grid = padded(rows);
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

Reject judgeFigures(const Settings &settings, const Figures &figures) {
    if (!figures.valid) {
        return Reject::Unsolved;
    }
    if (figures.pushes < settings.minPushes || figures.pushes > settings.maxPushes) {
        return Reject::Pushes;
    }
    if (figures.unmoved > 0) {
        return Reject::Unmoved;
    }
    if (figures.turns < settings.turns) {
        return Reject::Turns;
    }
    if (figures.straight > settings.straight) {
        return Reject::Straight;
    }
    return Reject::None;
}

Reject judge(const Settings &settings, const Made &made, bool firstLessons) {
    Reject figures = judgeFigures(settings, made.figures);
    if (figures != Reject::None) {
        return figures;
    }
    if (hasOpenBlock(made.rows)) {
        return Reject::OpenBlock;
    }
    if (!firstLessons &&
        (made.measures.slack < std::max(1, settings.minSlack) || made.measures.slack > settings.maxSlack)) {
        return Reject::Slack;
    }
    if (made.measures.unreachable * 4 >= made.measures.floor) {
        return Reject::Unreachable;
    }
    return Reject::None;
}

int32_t quality(const measure::Measures &measures) {
    const int32_t losing = std::min(std::max(measures.fatal.atStart, 0), 3);
    return 4 * measures.slack + 2 * measures.changes + 4 * losing -
           measure::quarterLog2(measures.breadth.sequences) / 2;
}

int32_t levelDifficulty(const measure::Measures &measures) {
    return measure::difficulty(measures.pushes, measures.slack, measures.breadth.positions);
}

std::vector<size_t> chooseLevels(const std::vector<Made> &pool, size_t count) {
    std::vector<size_t> order(pool.size());
    for (size_t i = 0; i < order.size(); ++i) {
        order[i] = i;
    }
    std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) {
        return pool[a].quality != pool[b].quality ? pool[a].quality > pool[b].quality
                                                  : pool[a].recorded.seed < pool[b].recorded.seed;
    });
    std::vector<size_t> chosen;
    std::set<std::string> layouts;
    size_t blocks = 0;
    for (size_t index : order) {
        const measure::Measures &measures = pool[index].measures;
        const bool block = measures.layout == measure::Layout::Block;
        if (chosen.size() >= count || layouts.count(measures.layoutKey) > 0 || (block && (blocks + 1) * 3 > count)) {
            continue;
        }
        layouts.insert(measures.layoutKey);
        blocks += block;
        chosen.push_back(index);
    }
    return chosen;
}

std::string remarkLine(int32_t pushes, int32_t moves) {
    return "Legkevesebb tolás: " + std::to_string(pushes) + ", lépés: " + std::to_string(moves);
}

// ---- Making a level from its seed ----

namespace {

std::string seedText(uint64_t seed) {
    char text[17];
    snprintf(text, sizeof text, "%016llx", (unsigned long long)seed);
    return text;
}

// The rows solved within the collection's limit: the fewest pushes alone, or with moves the fewest
// moves among them too.
solver::Result solveRows(const Settings &settings, const std::vector<std::string> &rows, bool moves) {
    solver::Board board;
    solver::makeBoardFromRows(rows, &board);
    solver::Limits limits;
    limits.states = settings.positions;
    return moves ? solver::solveBoard(board, limits) : solver::solvePushes(board, limits);
}

// What carving takes away, from a solution with the fewest pushes before carving (FULL), or from the
// record. The solution before carving must already pass the filters of its figures.
Reject findCarve(const Settings &settings, const Candidate &candidate, const RecordedLevel *recorded, WriteMode mode,
                 std::string *carve) {
    if (mode != WRITE_FULL) {
        *carve = recorded->carve;
        return Reject::None;
    }
    solver::Result result = solveRows(settings, candidate.rows, false);
    if (result.outcome != solver::SOLVED) {
        return Reject::Unsolved;
    }
    if (candidate.depth >= 0 && result.pushes != candidate.depth) {
        return Reject::Differs;
    }
    Reject early = judgeFigures(settings, figuresOf(candidate.rows, result.solution));
    if (early != Reject::None) {
        return early;
    }
    *carve = carveCells(candidate.rows, result.solution);
    return Reject::None;
}

// The carved level solved again (FULL), or its recorded solution.
Reject findSolution(const Settings &settings, const Made &made, const RecordedLevel *recorded, WriteMode mode,
                    std::string *solution) {
    if (mode != WRITE_FULL) {
        *solution = recorded->solution;
        return Reject::None;
    }
    solver::Result result = solveRows(settings, made.rows, true);
    if (result.outcome != solver::SOLVED || result.moveOutcome != solver::SOLVED) {
        return Reject::Unsolved;
    }
    *solution = result.solution;
    return Reject::None;
}

// The measures that need no search (the search size is the recorded one outside FULL), the difficulty
// and the filters.
Reject measureCheaply(const Settings &settings, const RecordedLevel *recorded, WriteMode mode, Made *made) {
    solver::Board board;
    solver::makeBoardFromRows(made->rows, &board);
    measure::Limits none;
    none.breadth = 0;
    none.backward = 0;
    none.forgiveness = 0;
    none.greedy = 0;
    made->measures = measure::measureLevel(board, made->recorded.solution, none);
    made->recorded.breadth = mode == WRITE_FULL ? 0 : recorded->breadth;
    made->measures.breadth.positions = made->recorded.breadth;
    made->difficulty = measure::difficulty(made->figures.pushes, made->measures.slack, made->recorded.breadth);
    return judge(settings, *made, false);
}

// The searches of a level that passed the filters (FULL): the breadth-first search, which must find the
// same fewest pushes, the losing pushes, and whether a crate that starts on its target must move.
Reject measureFully(const Settings &settings, Made *made) {
    solver::Board board;
    solver::makeBoardFromRows(made->rows, &board);
    measure::Limits limits;
    limits.breadth = settings.positions;
    limits.backward = settings.pulls;
    made->measures = measure::measureLevel(board, made->recorded.solution, limits);
    made->recorded.breadth = made->measures.breadth.positions;
    made->difficulty = measure::difficulty(made->figures.pushes, made->measures.slack, made->recorded.breadth);
    made->quality = quality(made->measures);
    if (!made->measures.breadth.complete || made->measures.breadth.pushes != made->figures.pushes) {
        return Reject::Differs;
    }
    solver::Limits solverLimits;
    solverLimits.states = settings.positions;
    if (made->figures.onTarget > 0 && !cratesOnTargetsMustMove(made->rows, solverLimits)) {
        return Reject::Resting;
    }
    return Reject::None;
}

// What a level made again from its record must show: its start, carving, figures and search size.
std::string differences(const Made &made, const Candidate &candidate, const RecordedLevel &recorded, WriteMode mode) {
    if (candidate.start != recorded.start || (mode != WRITE_QUICK && candidate.depth != recorded.pushes)) {
        return "the backward search found the start " + candidate.start + " at " + std::to_string(candidate.depth) +
               " pushes, not as recorded";
    }
    if (made.recorded.carve != recorded.carve) {
        return "carving takes " + made.recorded.carve + ", not as recorded";
    }
    if (!made.figures.valid || made.figures.pushes != recorded.pushes || made.figures.moves != recorded.moves) {
        return "the solution does not solve the level with its recorded figures";
    }
    if (made.recorded.solution != recorded.solution || made.recorded.breadth != recorded.breadth) {
        return "the solver found the solution " + made.recorded.solution + " and " +
               std::to_string(made.recorded.breadth) + " positions, not as recorded";
    }
    return std::string();
}

} // namespace

Made makeLevel(const Settings &settings, uint64_t seed, const RecordedLevel *recorded, WriteMode mode) {
    Made made;
    if (recorded == nullptr) {
        mode = WRITE_FULL;
    }
    made.recorded.seed = seed;
    Candidate candidate = makeCandidate(settings, seed, mode == WRITE_QUICK ? &recorded->start : nullptr);
    made.reject = candidate.reject;
    if (made.reject == Reject::None) {
        made.recorded.start = candidate.start;
        made.reject = findCarve(settings, candidate, recorded, mode, &made.recorded.carve);
    }
    if (made.reject == Reject::None && !applyCarve(candidate.rows, made.recorded.carve, &made.rows)) {
        made.reject = Reject::Start;
    }
    if (made.reject == Reject::None) {
        made.reject = findSolution(settings, made, recorded, mode, &made.recorded.solution);
    }
    if (made.reject == Reject::None) {
        made.figures = figuresOf(made.rows, made.recorded.solution);
        made.recorded.pushes = made.figures.pushes;
        made.recorded.moves = made.figures.moves;
        made.reject = measureCheaply(settings, recorded, mode, &made);
    }
    if (made.reject == Reject::None && mode == WRITE_FULL) {
        made.reject = measureFully(settings, &made);
    }
    if (recorded != nullptr) {
        std::string where = "seed " + seedText(seed) + ": ";
        std::string error = made.reject != Reject::None ? std::string("no level (") + rejectText(made.reject) + ")"
                                                        : differences(made, candidate, *recorded, mode);
        made.error = error.empty() ? error : where + error;
    }
    return made;
}

void forEachParallel(size_t count, const std::function<void(size_t)> &work) {
    std::atomic<size_t> next(0);
    auto run = [&]() {
        for (size_t i = next++; i < count; i = next++) {
            work(i);
        }
    };
    size_t threads = std::max(1u, std::thread::hardware_concurrency());
    threads = std::min(threads, std::max((size_t)1, count));
    std::vector<std::thread> pool;
    for (size_t t = 1; t < threads; ++t) {
        pool.emplace_back(run);
    }
    run();
    for (std::thread &thread : pool) {
        thread.join();
    }
}

LevelList &LevelList::operator=(LevelList &&other) noexcept {
    if (this != &other) {
        unloadLevel(first);
        first = other.first;
        other.first = nullptr;
    }
    return *this;
}

namespace {

// A level of a collection as the writer takes it: its rows and name, its remark line after its rows and
// the title, when there is one, before it. None when memory ran out.
Level *collectionLevel(const Made &made, const std::string &name, const std::string &title) {
    Level *level = file::levelFromRows(made.rows, name.c_str());
    const std::string remark = remarkLine(made.figures.pushes, made.figures.moves);
    if (level != nullptr && (!file::keepLine(level, file::KeptPlace::AfterRows, remark.c_str()) ||
                             (!title.empty() && !file::keepLine(level, file::KeptPlace::BeforeLevel, title.c_str())))) {
        freeLevel(level);
        return nullptr;
    }
    return level;
}

} // namespace

bool writeCollection(const Collection &collection, WriteMode mode, std::vector<uint8_t> *taken, Written *written,
                     std::string *error) {
    // Each level is made on its own, on as many threads as the machine has; the order comes after.
    std::vector<Made> made(collection.levels.size());
    forEachParallel(made.size(), [&](size_t i) {
        made[i] = makeLevel(collection.settings, collection.levels[i].seed, &collection.levels[i], mode);
    });
    for (const Made &level : made) {
        if (!level.error.empty()) {
            *error = collection.file + ", " + level.error;
            return false;
        }
    }
    std::stable_sort(made.begin(), made.end(), [](const Made &a, const Made &b) {
        return a.difficulty != b.difficulty ? a.difficulty < b.difficulty : a.recorded.seed < b.recorded.seed;
    });
    written->levels = LevelList();
    written->difficulties.clear();
    written->names.clear();
    written->order.clear();
    Level *last = nullptr;
    KeptLines *loose = nullptr; // a collection made here keeps no lines beside its levels
    for (const Made &level : made) {
        std::string name = pickName(level.recorded.seed, taken);
        Level *added = collectionLevel(level, name, last == nullptr ? collection.title : std::string());
        if (added == nullptr) {
            *error = collection.file + ": no memory for its levels";
            return false;
        }
        linkLevel(&written->levels.first, &loose, last, added, true);
        last = added;
        written->difficulties.push_back(level.difficulty);
        written->names.push_back(name);
        written->order.push_back(level.recorded);
    }
    return true;
}

} // namespace gen
