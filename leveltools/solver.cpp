// The level solver: see solver.h.
#include "solver.h"

#include "matching.h"

#include <string.h>

#include <algorithm>
#include <chrono>
#include <queue>
#include <utility>

namespace solver {

const char MOVE_LETTERS[4] = {'l', 'u', 'r', 'd'};
const char PUSH_LETTERS[4] = {'L', 'U', 'R', 'D'};

namespace {

// The directions, in the game's order (its DIR_LEFT, DIR_UP, DIR_RIGHT, DIR_DOWN).
enum : int32_t { LEFT = 0, UP = 1, RIGHT = 2, DOWN = 3 };
using file::opposite;

// The cost of a crate that can reach no target in the estimate's matching: more than any real cost, so
// that a matching that needs one shows up as at least this much.
const int32_t LOST = 100000;

// What both searches share: the board, the occupancy grid, the marks of the figure's areas, the frozen
// crate test's marks, the estimate's matching and the limits.
struct Search {
    const Board *board = nullptr;
    Limits limits;
    Pruning pruning;
    int32_t count = 0;   // crates
    int32_t surplus = 0; // crates past the targets
    std::vector<uint8_t> crateAt;
    Area area;                      // the figure's area in the position being expanded
    Area childArea;                 // and in a child of it
    std::vector<uint32_t> wallMark; // crates the frozen test takes as walls
    uint32_t wallStamp = 0;
    std::vector<int32_t> frozenList;
    Matching matching;
    std::chrono::steady_clock::time_point start;
    uint64_t clockTicks = 0;
    uint64_t peakBytes = 0;
};

void searchInit(Search *search, const Board &board, const Limits &limits, const Pruning &pruning) {
    search->board = &board;
    search->limits = limits;
    search->pruning = pruning;
    search->count = (int32_t)board.crates.size();
    search->surplus = (int32_t)(board.crates.size() - board.targets.size());
    search->crateAt.assign(board.cells, 0);
    areaInit(&search->area, board);
    areaInit(&search->childArea, board);
    search->wallMark.assign(board.cells, 0);
    matchingResize(&search->matching, (int32_t)board.targets.size(), search->count);
    search->start = std::chrono::steady_clock::now();
}

// The estimate of the pushes still needed for the crates; LOST or more when some target can get no crate
// (only with the dead-square pruning on: otherwise a lost crate counts 0).
int32_t estimatePushes(Search *search, const uint8_t *crates) {
    const Board &board = *search->board;
    const int32_t targets = (int32_t)board.targets.size();
    if (targets == 0) {
        return 0;
    }
    for (int32_t t = 0; t < targets; ++t) {
        const uint16_t *distance = board.distance[t].data();
        for (int32_t i = 0; i < search->count; ++i) {
            uint16_t d = distance[crates[i]];
            matchingCost(&search->matching, t, i) = d != UNREACHABLE ? d : search->pruning.deadSquares ? LOST : 0;
        }
    }
    return matchingSolve(&search->matching);
}

bool isGoal(const Search &search, const uint8_t *crates) {
    int32_t covered = 0;
    for (int32_t i = 0; i < search.count; ++i) {
        covered += search.board->isTarget[crates[i]];
    }
    return covered == (int32_t)search.board->targets.size();
}

// Marks crates on the occupancy grid (on true, off false).
void place(Search *search, const uint8_t *crates, bool on) {
    for (int32_t i = 0; i < search->count; ++i) {
        search->crateAt[crates[i]] = on;
    }
}

// Marks the cells the figure reaches from cell; returns the smallest of them. The marks of the last flood
// stay readable (reached) until the next; childFlood keeps its own, so that a position's area stays
// marked while its children's areas are found.
int32_t flood(Search *search, int32_t cell) {
    return areaFill(&search->area, cell, search->crateAt);
}
int32_t childFlood(Search *search, int32_t cell) {
    return areaFill(&search->childArea, cell, search->crateAt);
}
bool reached(const Search &search, int32_t cell) {
    return areaReached(search.area, cell);
}

// Whether a crate may be pushed onto to: a floor cell without a crate that is not dead (unless the
// surplus crates may be lost there).
bool mayPushOnto(const Search &search, int32_t to, int32_t lostBefore) {
    if (to < 0 || search.crateAt[to]) {
        return false;
    }
    if (search.pruning.deadSquares && search.board->dead[to]) {
        return lostBefore + 1 <= search.surplus;
    }
    return true;
}

int32_t lostCrates(const Search &search, const uint8_t *crates) {
    int32_t lost = 0;
    for (int32_t i = 0; i < search.count; ++i) {
        lost += search.board->dead[crates[i]];
    }
    return lost;
}

bool frozen(Search *search, int32_t cell);

bool isWall(const Search &search, int32_t cell) {
    return cell < 0 || search.wallMark[cell] == search.wallStamp;
}

bool blocked(Search *search, int32_t cell, int32_t direction) {
    const Board &board = *search->board;
    int32_t a = board.next[cell][direction];
    int32_t b = board.next[cell][opposite(direction)];
    if (isWall(*search, a) || isWall(*search, b)) {
        return true;
    }
    if (search->pruning.deadSquares && board.dead[a] && board.dead[b]) {
        return true;
    }
    return (search->crateAt[a] && frozen(search, a)) || (search->crateAt[b] && frozen(search, b));
}

// A crate is frozen when it is blocked along both axes, the cells of crates already taken as frozen
// counting as walls; marks stay on the crates found frozen and are taken back from the others.
bool frozen(Search *search, int32_t cell) {
    search->wallMark[cell] = search->wallStamp;
    size_t listed = search->frozenList.size();
    search->frozenList.push_back(cell);
    if (blocked(search, cell, LEFT) && blocked(search, cell, UP)) {
        return true;
    }
    for (size_t i = listed; i < search->frozenList.size(); ++i) {
        search->wallMark[search->frozenList[i]] = 0;
    }
    search->frozenList.resize(listed);
    return false;
}

// After a push onto cell (the occupancy grid already shows it): true when the crate there can never move
// again while it or a crate that holds it stands off a target. Only with exactly as many crates as
// targets.
bool frozenOff(Search *search, int32_t cell) {
    if (!search->pruning.frozenCrates || search->surplus != 0) {
        return false;
    }
    ++search->wallStamp;
    search->frozenList.clear();
    if (!frozen(search, cell)) {
        return false;
    }
    for (int32_t at : search->frozenList) {
        if (!search->board->isTarget[at]) {
            return true;
        }
    }
    return false;
}

// The limits: true when the search must stop, with the reason in *outcome.
bool overLimit(Search *search, uint64_t states, uint64_t bytes, Outcome *outcome) {
    search->peakBytes = std::max(search->peakBytes, bytes);
    if (states >= search->limits.states) {
        *outcome = STATE_LIMIT;
        return true;
    }
    if (bytes >= search->limits.bytes) {
        *outcome = MEMORY_LIMIT;
        return true;
    }
    if (search->limits.milliseconds != 0 && (++search->clockTicks & 1023) == 0) {
        auto spent =
            std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - search->start);
        if ((uint64_t)spent.count() >= search->limits.milliseconds) {
            *outcome = TIME_LIMIT;
            return true;
        }
    }
    return false;
}

double secondsSince(const Search &search) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - search.start).count();
}

// Puts a crate moved from position i to cell to in its sorted place.
void moveCrate(uint8_t *crates, int32_t count, int32_t i, uint8_t to) {
    crates[i] = to;
    while (i > 0 && crates[i - 1] > crates[i]) {
        std::swap(crates[i - 1], crates[i]);
        --i;
    }
    while (i + 1 < count && crates[i + 1] < crates[i]) {
        std::swap(crates[i + 1], crates[i]);
        ++i;
    }
}

// The figure's shortest walk from one cell to another around the crates on the grid, in letters; the
// directions are tried in the game's order, so the walk is always the same.
std::string walk(const Board &board, const std::vector<uint8_t> &crateAt, int32_t from, int32_t to) {
    if (from == to) {
        return std::string();
    }
    std::vector<int8_t> came(board.cells, -1);
    std::vector<int32_t> queue = {from};
    came[from] = 4;
    for (size_t i = 0; i < queue.size() && came[to] < 0; ++i) {
        for (int32_t d = 0; d < 4; ++d) {
            int32_t next = board.next[queue[i]][d];
            if (next >= 0 && came[next] < 0 && !crateAt[next]) {
                came[next] = (int8_t)d;
                queue.push_back(next);
            }
        }
    }
    std::string path;
    for (int32_t at = to; at != from; at = board.next[at][opposite(came[at])]) {
        path.push_back(MOVE_LETTERS[came[at]]);
    }
    std::reverse(path.begin(), path.end());
    return path;
}

// The letters of a chain of positions (crates sorted, then a cell of the figure), the first being the
// start: each step is one push, found by comparing the crates.
std::string spell(const Board &board, const std::vector<std::vector<uint8_t>> &chain) {
    std::string solution;
    if (chain.empty()) {
        return solution;
    }
    const int32_t count = (int32_t)board.crates.size();
    int32_t player = board.player;
    std::vector<uint8_t> crateAt(board.cells, 0);
    for (size_t step = 1; step < chain.size(); ++step) {
        const std::vector<uint8_t> &before = chain[step - 1];
        const std::vector<uint8_t> &after = chain[step];
        std::fill(crateAt.begin(), crateAt.end(), 0);
        for (int32_t i = 0; i < count; ++i) {
            crateAt[before[i]] = 1;
        }
        // The crate that left and the cell it went to.
        int32_t left = -1;
        int32_t arrived = -1;
        for (int32_t i = 0; i < count; ++i) {
            if (!std::binary_search(after.begin(), after.begin() + count, before[i])) {
                left = before[i];
            }
            if (!std::binary_search(before.begin(), before.begin() + count, after[i])) {
                arrived = after[i];
            }
        }
        int32_t direction = 0;
        while (left >= 0 && direction < 3 && board.next[left][direction] != arrived) {
            ++direction;
        }
        if (left < 0 || board.next[left][direction] != arrived) {
            break; // no push between these positions: never from a search's chain
        }
        int32_t stand = board.next[left][opposite(direction)];
        solution += walk(board, crateAt, player, stand);
        solution.push_back(PUSH_LETTERS[direction]);
        player = left;
    }
    return solution;
}

// ---- The two A* searches: one driver, and the rules in which they differ ----

// A stored position of the push search: the position it was first or best reached from, its pushes, its
// estimate (UNREACHABLE for a lost position) and whether it was expanded. Its key is in the table under
// the same index.
struct PushNode {
    uint32_t parent;
    uint16_t pushes;
    uint16_t estimate;
    uint8_t closed;
};
// A stored position of the move search: the same, and the moves of the walk to it.
struct MoveNode {
    uint32_t parent;
    uint32_t moves;
    uint16_t pushes;
    uint16_t estimate;
    uint8_t closed;
};
inline uint32_t movesOf(const PushNode &) {
    return 0;
}
inline uint32_t movesOf(const MoveNode &node) {
    return node.moves;
}
inline void setMoves(PushNode *, uint32_t) {}
inline void setMoves(MoveNode *node, uint32_t moves) {
    node->moves = moves;
}

// An open position in a queue: its moves when it was queued (a later, better visit makes it stale) and
// its index.
struct Entry {
    uint32_t moves;
    uint32_t index;
};
bool operator>(const Entry &a, const Entry &b) {
    return a.moves != b.moves ? a.moves > b.moves : a.index > b.index;
}

// The push search's open positions by f = pushes + estimate; within one f the last queued first.
struct PushQueue {
    std::vector<std::vector<uint32_t>> buckets;
    typedef uint32_t Item;
    void put(size_t f, const Entry &entry) {
        if (f >= buckets.size()) {
            buckets.resize(f + 1);
        }
        buckets[f].push_back(entry.index);
    }
    Entry take(size_t f) {
        Entry entry = {0, buckets[f].back()};
        buckets[f].pop_back();
        return entry;
    }
};
// The move search's open positions by f; within one f the fewest moves first, then the older.
struct MoveQueue {
    typedef std::priority_queue<Entry, std::vector<Entry>, std::greater<Entry>> Heap;
    std::vector<Heap> buckets;
    typedef Entry Item;
    void put(size_t f, const Entry &entry) {
        if (f >= buckets.size()) {
            buckets.resize(f + 1);
        }
        buckets[f].push(entry);
    }
    Entry take(size_t f) {
        Entry entry = buckets[f].top();
        buckets[f].pop();
        return entry;
    }
};
template <typename Queue> bool bucketEmpty(const Queue &queue, size_t f) {
    return queue.buckets[f].empty();
}

// What a search found: the outcome, the figures of the goal, its chain of positions from the start, the
// positions expanded and (push search) the positions stored at the last expansion.
struct Found {
    Outcome outcome = UNSOLVABLE;
    int32_t pushes = -1;
    int32_t moves = -1;
    std::vector<std::vector<uint8_t>> chain; // start to goal
    uint64_t expanded = 0;
    uint64_t stored = 0;
};

// The push search: A* over the sorted crates and the smallest cell of the figure's area, one push a
// step; a child is the goal as soon as it is stored when the estimate is consistent (dead squares on).
struct PushRules {
    typedef PushNode Node;
    typedef PushQueue Queue;
    Search *search;
    int32_t bound; // INT32_MAX: the push search has no bound
    bool earlyGoal;
    int32_t startCell(const uint8_t *crates) {
        place(search, crates, true);
        int32_t cell = flood(search, search->board->player);
        place(search, crates, false);
        return cell;
    }
    // The cells the figure may push from, before the position's pushes (its crates placed).
    void prepare(const uint8_t *current) { flood(search, current[search->count]); }
    bool canStand(int32_t cell) const { return reached(*search, cell); }
    // The figure's cell in the child, the push made on the grid.
    int32_t figureAfter(int32_t crate) { return childFlood(search, crate); }
    uint32_t movesAfter(uint32_t, int32_t) const { return 0; }
};

// The move search: A* over the sorted crates and the figure's own cell, ordered by pushes (with the
// estimate) and then by moves, no further than bound pushes.
struct MoveRules {
    typedef MoveNode Node;
    typedef MoveQueue Queue;
    Search *search;
    int32_t bound;
    bool earlyGoal;
    std::vector<uint16_t> distance; // of the figure's walk from its cell, per floor cell
    std::vector<uint32_t> seen;
    std::vector<int16_t> queue;
    uint32_t seenMark;
    int32_t startCell(const uint8_t *) const { return search->board->player; }
    void prepare(const uint8_t *current);
    bool canStand(int32_t cell) const { return seen[cell] == seenMark; }
    int32_t figureAfter(int32_t crate) const { return crate; }
    uint32_t movesAfter(uint32_t moves, int32_t from) const { return moves + distance[from] + 1; }
};

MoveRules moveRules(Search *search, int32_t bound) {
    const int32_t cells = search->board->cells;
    return MoveRules{search,
                     bound,
                     false,
                     std::vector<uint16_t>(cells),
                     std::vector<uint32_t>(cells, 0),
                     std::vector<int16_t>(cells),
                     0};
}

// The walk's distances from the figure, by breadth-first search around the placed crates.
void MoveRules::prepare(const uint8_t *current) {
    // Plain pointers and a local mark: the stores below could otherwise alias the record's own fields.
    const std::array<int16_t, 4> *next = search->board->next.data();
    const uint8_t *crateAt = search->crateAt.data();
    uint32_t *seenAt = seen.data();
    uint16_t *walked = distance.data();
    int16_t *cells = queue.data();
    const uint32_t mark = ++seenMark;
    const int32_t figure = current[search->count];
    int32_t head = 0;
    int32_t tail = 0;
    cells[tail++] = (int16_t)figure;
    seenAt[figure] = mark;
    walked[figure] = 0;
    while (head < tail) {
        const int32_t at = cells[head++];
        for (int32_t d = 0; d < 4; ++d) {
            const int32_t to = next[at][d];
            if (to >= 0 && seenAt[to] != mark && !crateAt[to]) {
                seenAt[to] = mark;
                walked[to] = (uint16_t)(walked[at] + 1);
                cells[tail++] = (int16_t)to;
            }
        }
    }
}

// A search's working record: its rules, its table of positions and their nodes (same index), its queue
// and the lowest f that may still hold open positions.
template <typename Rules> struct Driver {
    Rules rules;
    Search *search = nullptr;
    uint64_t stateBudget = 0; // positions the searches before this one stored
    PositionTable table;
    std::vector<typename Rules::Node> nodes;
    typename Rules::Queue queue;
    uint64_t queued = 0;
    size_t lowest = 0;
    std::vector<uint8_t> current;
    std::vector<uint8_t> child;
    Found found;
};

// The positions from the start (index 0) to index, following each node's parent.
template <typename Node>
std::vector<std::vector<uint8_t>> chainOf(const PositionTable &table, const std::vector<Node> &nodes, uint32_t index) {
    std::vector<std::vector<uint8_t>> chain;
    for (uint32_t at = index;; at = nodes[at].parent) {
        chain.emplace_back(tableKey(table, at), tableKey(table, at) + table.stride);
        if (at == 0) {
            break;
        }
    }
    std::reverse(chain.begin(), chain.end());
    return chain;
}

template <typename Rules> void reachGoal(Driver<Rules> *driver, uint32_t index) {
    const typename Rules::Node &node = driver->nodes[index];
    driver->found.outcome = SOLVED;
    driver->found.pushes = node.pushes;
    driver->found.moves = (int32_t)movesOf(node);
    driver->found.chain = chainOf(driver->table, driver->nodes, index);
}

// The start: stored, or the search's answer at once (no solution, or solved already). False when the
// search is over.
template <typename Rules> bool startSearch(Driver<Rules> *driver) {
    Search &search = *driver->search;
    const int32_t count = search.count;
    driver->current.assign(driver->search->board->crates.begin(), driver->search->board->crates.end());
    std::sort(driver->current.begin(), driver->current.end());
    driver->current.push_back((uint8_t)driver->rules.startCell(driver->current.data()));
    driver->child.assign(count + 1, 0);
    tableInit(&driver->table, count + 1);
    const int32_t h0 = estimatePushes(&search, driver->current.data());
    place(&search, driver->current.data(), true);
    bool frozen = false;
    for (int32_t i = 0; i < count && !frozen; ++i) {
        frozen = frozenOff(&search, driver->current[i]);
    }
    place(&search, driver->current.data(), false);
    if (h0 >= LOST || h0 > driver->rules.bound || frozen) {
        driver->found.outcome = UNSOLVABLE; // a crate frozen off its target, or one that no target gets
        return false;
    }
    bool inserted;
    tableFind(&driver->table, driver->current.data(), &inserted);
    driver->nodes.push_back({});
    driver->nodes[0].estimate = (uint16_t)h0;
    if (isGoal(search, driver->current.data())) {
        reachGoal(driver, 0);
        return false;
    }
    driver->queue.put(h0, Entry{0, 0});
    driver->queued = 1;
    driver->lowest = h0;
    return true;
}

// The next open position that is still as it was queued, or false when none is left.
template <typename Rules> bool nextOpen(Driver<Rules> *driver, uint32_t *index) {
    while (true) {
        while (driver->lowest < driver->queue.buckets.size() && bucketEmpty(driver->queue, driver->lowest)) {
            ++driver->lowest;
        }
        if (driver->lowest >= driver->queue.buckets.size()) {
            return false;
        }
        const Entry entry = driver->queue.take(driver->lowest);
        --driver->queued;
        const typename Rules::Node &node = driver->nodes[entry.index];
        if (!node.closed && movesOf(node) == entry.moves && (size_t)node.pushes + node.estimate == driver->lowest) {
            *index = entry.index;
            return true;
        }
    }
}

// Closes a position for expansion; false when a limit stops the search (found says which).
template <typename Rules> bool mayExpand(Driver<Rules> *driver, uint32_t index) {
    driver->nodes[index].closed = 1;
    ++driver->found.expanded;
    driver->found.stored = driver->table.count;
    const uint64_t bytes = tableBytes(driver->table) + driver->nodes.capacity() * sizeof(typename Rules::Node) +
                           driver->queued * sizeof(typename Rules::Queue::Item);
    return !overLimit(driver->search, driver->table.count + driver->stateBudget, bytes, &driver->found.outcome);
}

// The child of a push of crate i onto to in driver->child; false when the push freezes a crate off its
// target.
template <typename Rules> bool makeChild(Driver<Rules> *driver, int32_t i, int32_t to) {
    Search &search = *driver->search;
    const int32_t count = search.count;
    const uint8_t *current = driver->current.data();
    uint8_t *child = driver->child.data();
    uint8_t *crateAt = search.crateAt.data();
    const int32_t crate = current[i];
    crateAt[crate] = 0;
    crateAt[to] = 1;
    const bool deadlock = frozenOff(&search, to);
    if (!deadlock) {
        memcpy(child, current, (size_t)count + 1);
        moveCrate(child, count, i, (uint8_t)to);
        child[count] = (uint8_t)driver->rules.figureAfter(crate);
    }
    crateAt[to] = 0;
    crateAt[crate] = 1;
    return !deadlock;
}

// Stores or improves the child reached from index with g pushes and m moves, and queues it; true when
// it is the goal found early.
template <typename Rules> bool offerChild(Driver<Rules> *driver, uint32_t index, int32_t g, uint32_t m) {
    bool inserted;
    const uint32_t at = tableFind(&driver->table, driver->child.data(), &inserted);
    int32_t h;
    if (inserted) {
        h = estimatePushes(driver->search, driver->child.data());
        const bool pruned = h >= UNREACHABLE || g + h > driver->rules.bound; // lost, or beyond the bound
        typename Rules::Node node = {};
        node.parent = index;
        node.pushes = (uint16_t)g;
        node.estimate = (uint16_t)std::min(h, (int32_t)UNREACHABLE);
        node.closed = pruned; // never expanded
        setMoves(&node, m);
        driver->nodes.push_back(node);
        if (pruned) {
            return false;
        }
    } else {
        typename Rules::Node &node = driver->nodes[at];
        h = node.estimate;
        const bool better = node.pushes > g || (node.pushes == g && movesOf(node) > m);
        if (h >= UNREACHABLE || g + h > driver->rules.bound || !better) {
            return false;
        }
        node.pushes = (uint16_t)g;
        setMoves(&node, m);
        node.parent = index;
        node.closed = 0;
    }
    const size_t f = (size_t)g + h;
    if (driver->rules.earlyGoal && h == 0 && f == driver->lowest && isGoal(*driver->search, driver->child.data())) {
        reachGoal(driver, at);
        return true;
    }
    driver->queue.put(f, Entry{m, at});
    ++driver->queued;
    driver->lowest = std::min(driver->lowest, f);
    return false;
}

// Every push from the position at index; true when one reached the goal early.
template <typename Rules> bool expand(Driver<Rules> *driver, uint32_t index) {
    Search &search = *driver->search;
    const Board &board = *search.board;
    const int32_t g = driver->nodes[index].pushes + 1;
    const uint32_t moves = movesOf(driver->nodes[index]);
    const uint8_t *current = driver->current.data();
    place(&search, current, true);
    driver->rules.prepare(current);
    const int32_t lost = lostCrates(search, current);
    const int32_t count = search.count;
    bool goal = false;
    for (int32_t i = 0; i < count && !goal; ++i) {
        for (int32_t d = 0; d < 4 && !goal; ++d) {
            const int32_t from = board.next[current[i]][opposite(d)];
            const int32_t to = board.next[current[i]][d];
            if (from < 0 || !driver->rules.canStand(from) || !mayPushOnto(search, to, lost) ||
                !makeChild(driver, i, to)) {
                continue;
            }
            goal = offerChild(driver, index, g, driver->rules.movesAfter(moves, from));
        }
    }
    place(&search, current, false);
    return goal;
}

// The one A* outline of both searches: the open position of the lowest f first, until the goal, the end
// of the open positions or a limit.
template <typename Rules> Found runSearch(const Rules &rules, uint64_t stateBudget) {
    Driver<Rules> driver;
    driver.rules = rules;
    driver.search = rules.search;
    driver.stateBudget = stateBudget;
    if (!startSearch(&driver)) {
        return driver.found;
    }
    uint32_t index;
    while (nextOpen(&driver, &index)) {
        const uint8_t *key = tableKey(driver.table, index);
        std::copy(key, key + driver.table.stride, driver.current.begin());
        if (isGoal(*driver.search, driver.current.data())) {
            reachGoal(&driver, index);
            return driver.found;
        }
        if (!mayExpand(&driver, index) || expand(&driver, index)) {
            return driver.found;
        }
    }
    driver.found.outcome = UNSOLVABLE;
    return driver.found;
}

Found searchPushes(Search &search) {
    return runSearch(PushRules{&search, INT32_MAX, search.pruning.deadSquares}, 0);
}

Found searchMoves(Search &search, int32_t bound, uint64_t stateBudget) {
    return runSearch(moveRules(&search, bound), stateBudget);
}

} // namespace

namespace {

// The push search, and with moves the move search after it; the solution of the last search that found
// one.
Result solveWith(const Board &board, const Limits &limits, const Pruning &pruning, bool moves) {
    Result result;
    Search search;
    searchInit(&search, board, limits, pruning);
    Found found = searchPushes(search);
    result.pushStates = found.expanded;
    result.outcome = found.outcome;
    if (moves) {
        result.moveOutcome = found.outcome;
    }
    if (found.outcome == SOLVED) {
        result.pushes = found.pushes;
        Found best;
        if (moves) {
            best = searchMoves(search, found.pushes, found.stored);
            result.moveStates = best.expanded;
            result.moveOutcome = best.outcome;
        }
        result.solution = spell(board, moves && best.outcome == SOLVED ? best.chain : found.chain);
        result.moves = (int32_t)result.solution.size();
    }
    result.peakBytes = search.peakBytes;
    result.seconds = secondsSince(search);
    return result;
}

} // namespace

Result solveBoard(const Board &board, const Limits &limits, const Pruning &pruning) {
    return solveWith(board, limits, pruning, true);
}

Result solvePushes(const Board &board, const Limits &limits, const Pruning &pruning) {
    return solveWith(board, limits, pruning, false);
}

int32_t leastAlonePushes(const Board &board) {
    Search search;
    searchInit(&search, board, Limits(), Pruning());
    std::vector<uint8_t> crates(board.crates.begin(), board.crates.end());
    int32_t least = estimatePushes(&search, crates.data());
    return least >= LOST ? -1 : least;
}

Result solve(const Level *level, const Limits &limits, const Pruning &pruning) {
    Board board;
    if (!makeBoard(level, &board)) {
        return Result();
    }
    return solveBoard(board, limits, pruning);
}

} // namespace solver
