// The measures of a level (leveltools/measures.*): on small levels made by hand with values worked out on
// paper, and against a plain search written here, position by position, on generated levels.
#include "kit.h"

#include "generator.h"
#include "measures.h"
#include "solver.h"

#include <ctype.h>
#include <string.h>

#include <algorithm>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace {

solver::Board boardOf(const std::vector<std::string> &rows) {
    solver::Board board;
    EXPECT_TRUE(solver::makeBoardFromRows(rows, &board));
    return board;
}

// Levels worked out by hand: every measure of a given solution.
struct HandCase {
    const char *what;
    std::vector<std::string> rows;
    const char *solution;
    int32_t pushes, alone, slack, changes, lines;
    uint64_t breadth, sequences;
    int32_t losingAtStart, losingAlong;
    int32_t floor, unreachable;
    measure::Layout layout;
};

TEST(Measures, LevelsWorkedOutByHand) {
    const HandCase cases[] = {
        // One crate down a corridor: nothing to find. Three positions before the solution (the crate on
        // each of its first three cells), one way, no push that loses.
        {"corridor", {"#######", "#@$  .#", "#######"}, "RRR", 3, 3, 0, 0, 1, 3, 1, 0, 0, 5, 0, measure::Layout::Block},
        // One crate to a far corner of a 4 x 3 room: right, right, down in any order that keeps it off the
        // dead edges (RRD, RDR, DRR). Up or left at the start loses it on an edge; along RRD one more
        // push loses at each of the next two positions.
        {"corner",
         {"######", "#@   #", "# $  #", "#   .#", "######"},
         "dRRurD",
         3,
         3,
         0,
         0,
         2,
         5,
         3,
         2,
         4,
         12,
         0,
         measure::Layout::Block},
        // Two crates, each on a line of its own: two straight runs, one change between them; the middle
        // row is floor no crate can reach (a crate on the top or bottom row cannot be pushed off it).
        {"two lines",
         {"#######", "#@$ . #", "#     #", "# $ . #", "#######"},
         "RRdlldRR",
         4,
         4,
         0,
         1,
         2,
         0,
         0,
         -1,
         -1,
         15,
         5,
         measure::Layout::Spread},
    };
    for (const HandCase &c : cases) {
        solver::Board board = boardOf(c.rows);
        measure::Measures m = measure::measureLevel(board, c.solution);
        ASSERT_TRUE(m.valid) << c.what;
        EXPECT_EQ(m.pushes, c.pushes) << c.what;
        EXPECT_EQ(m.alone, c.alone) << c.what;
        EXPECT_EQ(m.slack, c.slack) << c.what;
        EXPECT_EQ(m.changes, c.changes) << c.what;
        EXPECT_EQ(m.lines, c.lines) << c.what;
        EXPECT_EQ(m.floor, c.floor) << c.what;
        EXPECT_EQ(m.unreachable, c.unreachable) << c.what;
        EXPECT_EQ(m.layout, c.layout) << c.what;
        if (c.breadth > 0) {
            EXPECT_TRUE(m.breadth.complete) << c.what;
            EXPECT_EQ(m.breadth.pushes, c.pushes) << c.what;
            EXPECT_EQ(m.breadth.positions, c.breadth) << c.what;
            EXPECT_EQ(m.breadth.sequences, c.sequences) << c.what;
        }
        if (c.losingAtStart >= 0) {
            EXPECT_EQ(m.fatal.atStart, c.losingAtStart) << c.what;
            EXPECT_EQ(m.fatal.along, c.losingAlong) << c.what;
        }
    }
}

// How a level is drawn and how its solution spreads, worked out by hand: the padding (per thousand), each
// pillar and notch in level order with whether the level needs it, the figure's start area, the most-pushed
// crate and the fewest runs of one crate.
struct ShapeCase {
    const char *what;
    std::vector<std::string> rows;
    const char *solution;
    int32_t padding;
    std::vector<std::pair<bool, int32_t>> features; // pillar, needed
    int32_t startArea, mostPushed, fewestRuns, changes;
};

TEST(Measures, ShapesWorkedOutByHand) {
    const ShapeCase cases[] = {
        // Both ends of the corridor are notches, and needed: the figure stands in one, the target in the
        // other. The figure is boxed in: one cell.
        {"corridor", {"#######", "#@$  .#", "#######"}, "RRR", 0, {{false, 1}, {false, 1}}, 1, 3, 1, 0},
        // The top row touches no floor (its eight neighbours are wall or beyond): 6 of 24 cells.
        {"thick wall", {"######", "######", "#@$ .#", "######"}, "RR", 250, {{false, 1}, {false, 1}}, 1, 2, 1, 0},
        // A tooth in the bottom wall: turned into floor, the crate still needs three pushes along the top
        // row and no push off it loses but onto a dead square, so nothing changes.
        {"idle tooth", {"########", "#@$  . #", "#   #  #", "########"}, "RRR", 0, {{true, 0}}, 10, 3, 1, 0},
        // A pillar between the crate and its target: around it takes four pushes (up, right, right, down),
        // without it two.
        {"pillar in the way",
         {"#######", "#     #", "#     #", "#@$#. #", "#     #", "#     #", "#######"},
         "drUluRRurD",
         0,
         {{true, 1}},
         23,
         4,
         1,
         0},
        // A notch under the bottom row makes the cell above it look as if a crate there could still be
        // pushed out (from the notch, which the figure can never enter once the crate stands there): the
        // push down from the middle loses though it looks safe, one trap, which without the notch is a push
        // onto a dead square. Four corner cells of the bottom row touch no floor: 4 of 42.
        {"notch that misleads",
         {"#######", "#     #", "# $ . #", "#@    #", "### ###", "#######"},
         "uRR",
         95,
         {{false, 1}},
         15,
         2,
         1,
         0},
        // Two crates pushed in turns, twice each: four runs and three changes, though two runs do.
        {"taking turns", {"#######", "#@$ . #", "#     #", "# $ . #", "#######"}, "RdldRuuRdldR", 0, {}, 13, 2, 2, 3},
    };
    measure::Limits limits;
    limits.features = measure::FEATURE_POSITIONS;
    for (const ShapeCase &c : cases) {
        solver::Board board = boardOf(c.rows);
        measure::Measures m = measure::measureLevel(board, c.solution, limits);
        ASSERT_TRUE(m.valid) << c.what;
        EXPECT_EQ(m.padding, c.padding) << c.what;
        ASSERT_EQ(m.features.size(), c.features.size()) << c.what;
        for (size_t i = 0; i < c.features.size(); ++i) {
            EXPECT_EQ(m.features[i].pillar, c.features[i].first) << c.what << " " << i;
            EXPECT_EQ(m.features[i].needed, c.features[i].second) << c.what << " " << i;
        }
        EXPECT_EQ(m.startArea, c.startArea) << c.what;
        EXPECT_EQ(m.mostPushed, c.mostPushed) << c.what;
        EXPECT_EQ(m.fewestRuns, c.fewestRuns) << c.what;
        EXPECT_EQ(m.changes, c.changes) << c.what;
    }
}

// Past its caps a figure is unknown, not guessed: the fewest runs past the positions allowed, whether a
// feature is needed without the searches that tell it.
TEST(Measures, ShapeFiguresPastTheirCapsAreUnknown) {
    solver::Board board = boardOf({"#######", "#@$ . #", "#     #", "# $ . #", "#######"});
    measure::Backward backward;
    measure::searchBackward(board, 1000000, &backward);
    ASSERT_TRUE(backward.complete);
    EXPECT_EQ(measure::fewestRuns(board, backward, 1000000), 2);
    EXPECT_EQ(measure::fewestRuns(board, backward, 3), -1);
    measure::Limits limits;
    solver::Board tooth = boardOf({"########", "#@$  . #", "#   #  #", "########"});
    measure::Measures m = measure::measureLevel(tooth, "RRR", limits);
    ASSERT_EQ(m.features.size(), 1u);
    EXPECT_EQ(m.features[0].needed, -1);
    EXPECT_EQ(measure::countFeatures(m.features).unknown, 1);
}

// The opening: the figure, crates and walls in the five by five cells around it, the same when only turned
// or mirrored, and targets not told from floor.
TEST(Measures, OpeningsAreTheSameUpToTurningAndMirroring) {
    const std::string key = measure::openingKey(boardOf({"#######", "#@$  .#", "# #   #", "#######"}));
    EXPECT_EQ(measure::openingKey(boardOf({"#######", "#.  $@#", "#   # #", "#######"})), key) << "mirrored";
    EXPECT_EQ(measure::openingKey(boardOf({"####", "#@ #", "#$##", "#  #", "#  #", "#. #", "####"})), key) << "turned";
    EXPECT_EQ(measure::openingKey(boardOf({"#######", "#@$ . #", "# #   #", "#######"})), key) << "a target moved";
    EXPECT_NE(measure::openingKey(boardOf({"#######", "#@ $ .#", "# #   #", "#######"})), key) << "a crate moved";
    EXPECT_NE(measure::openingKey(boardOf({"#######", "#@$  .#", "#     #", "#######"})), key) << "a wall gone";
}

TEST(Measures, SlackIsTheDetourTheCratesForceOnEachOther) {
    // The crate on the left stands where the figure must stand to push the other one: it has to step
    // down and come back, two pushes more than each crate alone.
    const std::vector<std::string> rows = {"#########", "#       #", "#@$$  ..#",
                                           "#       #", "#       #", "#########"};
    solver::Board board = boardOf(rows);
    solver::Result result = solver::solveBoard(board);
    ASSERT_EQ(result.outcome, solver::SOLVED);
    measure::Measures m = measure::measureLevel(board, result.solution);
    EXPECT_EQ(m.alone, 8);
    EXPECT_EQ(m.pushes, result.pushes);
    EXPECT_GE(m.slack, 2);
    EXPECT_EQ(m.slack, result.pushes - 8);
}

TEST(Measures, TheSearchStopsAtItsLimitAndSaysSo) {
    solver::Board board = boardOf({"#######", "#@$  .#", "#######"});
    measure::Breadth cut = measure::searchBreadth(board, 2);
    EXPECT_FALSE(cut.complete);
    EXPECT_EQ(cut.pushes, -1);
    // A level already solved needs no push, and one with no way has no fewest pushes.
    measure::Breadth solved = measure::searchBreadth(boardOf({"#####", "#@* #", "#####"}), 100);
    EXPECT_TRUE(solved.complete);
    EXPECT_EQ(solved.pushes, 0);
    EXPECT_EQ(solved.sequences, 1u);
    measure::Breadth stuck = measure::searchBreadth(boardOf({"######", "#@ .$#", "######"}), 100);
    EXPECT_TRUE(stuck.complete);
    EXPECT_EQ(stuck.pushes, -1);
    // Losing pushes are unknown with a spare crate or when the backward search is cut short.
    solver::Board spare = boardOf({"#######", "#@$$ .#", "#######"});
    EXPECT_EQ(measure::fatalPushes(spare, "RRR", 1000).atStart, -1);
    EXPECT_EQ(measure::fatalPushes(boardOf({"######", "#@   #", "# $  #", "#   .#", "######"}), "dRRurD", 3).along, -1);
}

TEST(Measures, TargetLayouts) {
    struct Case {
        const char *what;
        std::vector<std::string> rows;
        measure::Layout layout;
    } cases[] = {
        {"side by side", {"#######", "#@$$..#", "#######"}, measure::Layout::Block},
        {"an L", {"######", "#@$$.#", "# $..#", "######"}, measure::Layout::Block},
        {"diagonal", {"######", "#@$$.#", "# $. #", "#  . #", "######"}, measure::Layout::Spread},
        {"apart", {"########", "#.@$$ .#", "########"}, measure::Layout::Spread},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(measure::layoutOf(boardOf(c.rows)), c.layout) << c.what;
    }
    // The same shape moved, turned or mirrored has the same key; another shape another one.
    std::string l = measure::layoutKey(boardOf({"######", "#@$$.#", "# $..#", "######"}));
    std::string turned = measure::layoutKey(boardOf({"#####", "#@..#", "# .$#", "#$$ #", "#####"}));
    std::string mirrored = measure::layoutKey(boardOf({"#######", "# .$$@#", "# ..$ #", "#######"}));
    std::string line = measure::layoutKey(boardOf({"#######", "#@$$$ #", "#  ...#", "#######"}));
    EXPECT_EQ(l, turned);
    EXPECT_EQ(l, mirrored);
    EXPECT_NE(l, line);
}

TEST(Measures, FloorNoCrateCanReach) {
    // The two cells above the corridor: a crate pushed up there would need the figure below it, in the
    // wall.
    solver::Board board = boardOf({"######", "#  ###", "#@$ .#", "######"});
    std::vector<uint8_t> unreachable = measure::crateUnreachable(board);
    EXPECT_EQ(std::vector<uint8_t>({1, 1, 0, 0, 0, 0}), unreachable);
}

TEST(Measures, TheDifficultyIsInIntegers) {
    EXPECT_EQ(measure::quarterLog2(0), 0);
    EXPECT_EQ(measure::quarterLog2(1), 0);
    EXPECT_EQ(measure::quarterLog2(2), 4);
    EXPECT_EQ(measure::quarterLog2(3), 6);
    EXPECT_EQ(measure::quarterLog2(5), 9);
    EXPECT_EQ(measure::quarterLog2(7), 11);
    EXPECT_EQ(measure::quarterLog2(1024), 40);
    EXPECT_EQ(measure::quarterLog2(1ull << 63), 252);
    EXPECT_EQ(measure::difficulty(10, 3, 1023), 10 + 6 + 40);
}

// ---- A plain search, position by position, for the generated levels ----

struct Plain {
    const solver::Board *board;
    std::vector<uint8_t> dead; // a crate alone can reach no target from here
};

typedef std::pair<std::vector<int32_t>, int32_t> State; // sorted crates, smallest cell of the figure's area

std::set<int32_t> reach(const solver::Board &board, const std::vector<int32_t> &crates, int32_t from) {
    std::set<int32_t> seen = {from};
    std::vector<int32_t> stack = {from};
    while (!stack.empty()) {
        int32_t at = stack.back();
        stack.pop_back();
        for (int32_t d = 0; d < 4; ++d) {
            int32_t to = board.next[at][d];
            if (to >= 0 && !seen.count(to) && std::find(crates.begin(), crates.end(), to) == crates.end()) {
                seen.insert(to);
                stack.push_back(to);
            }
        }
    }
    return seen;
}

// Every push from a state, as the states it leads to.
std::vector<State> pushes(const solver::Board &board, const State &state) {
    std::vector<State> children;
    std::set<int32_t> area = reach(board, state.first, state.second);
    for (size_t i = 0; i < state.first.size(); ++i) {
        for (int32_t d = 0; d < 4; ++d) {
            int32_t crate = state.first[i];
            int32_t stand = board.next[crate][d ^ 2];
            int32_t to = board.next[crate][d];
            if (stand < 0 || to < 0 || !area.count(stand) ||
                std::find(state.first.begin(), state.first.end(), to) != state.first.end()) {
                continue;
            }
            std::vector<int32_t> moved = state.first;
            moved[i] = to;
            std::sort(moved.begin(), moved.end());
            std::set<int32_t> after = reach(board, moved, crate);
            children.push_back(State(moved, *after.begin()));
        }
    }
    return children;
}

bool solvedState(const solver::Board &board, const State &state) {
    for (int16_t target : board.targets) {
        if (std::find(state.first.begin(), state.first.end(), target) == state.first.end()) {
            return false;
        }
    }
    return true;
}

bool solvable(const solver::Board &board, const State &from) {
    std::set<State> seen = {from};
    std::vector<State> queue = {from};
    for (size_t i = 0; i < queue.size(); ++i) {
        if (solvedState(board, queue[i])) {
            return true;
        }
        for (const State &child : pushes(board, queue[i])) {
            if (seen.insert(child).second) {
                queue.push_back(child);
            }
        }
    }
    return false;
}

// A lone crate's fewest pushes from cell to target, the figure anywhere it needs to stand.
int32_t lonePushes(const solver::Board &board, int32_t cell, int32_t target) {
    std::map<int32_t, int32_t> depth = {{cell, 0}};
    std::vector<int32_t> queue = {cell};
    for (size_t i = 0; i < queue.size(); ++i) {
        if (queue[i] == target) {
            return depth[queue[i]];
        }
        for (int32_t d = 0; d < 4; ++d) {
            int32_t to = board.next[queue[i]][d];
            if (to >= 0 && board.next[queue[i]][d ^ 2] >= 0 && !depth.count(to)) {
                depth[to] = depth[queue[i]] + 1;
                queue.push_back(to);
            }
        }
    }
    return -1;
}

struct PlainFigures {
    int32_t pushes = -1;
    uint64_t breadth = 0;
    uint64_t sequences = 0;
    int32_t alone = 0;
};

PlainFigures plainSearch(const solver::Board &board) {
    PlainFigures figures;
    std::vector<int32_t> crates(board.crates.begin(), board.crates.end());
    std::sort(crates.begin(), crates.end());
    State start(crates, *reach(board, crates, board.player).begin());
    std::map<State, uint64_t> layer = {{start, 1}};
    std::set<State> seen = {start};
    for (int32_t depth = 0; !layer.empty() && depth < 60; ++depth) {
        std::map<State, uint64_t> next;
        uint64_t solved = 0;
        for (const auto &entry : layer) {
            bool lost = false;
            for (int32_t crate : entry.first.first) {
                bool alive = false;
                for (int16_t target : board.targets) {
                    alive = alive || lonePushes(board, crate, target) >= 0;
                }
                lost = lost || !alive;
            }
            figures.breadth += !lost;
            for (const State &child : pushes(board, entry.first)) {
                if (solvedState(board, child)) {
                    solved += entry.second;
                } else if (!seen.count(child) || next.count(child)) {
                    seen.insert(child);
                    next[child] += entry.second;
                }
            }
        }
        if (solved > 0) {
            figures.pushes = depth + 1;
            figures.sequences = std::min(solved, measure::SEQUENCE_CAP);
            break;
        }
        layer = next;
    }
    // The least total of lone pushes over every way of giving each crate a target.
    std::vector<int32_t> order(board.targets.begin(), board.targets.end());
    std::sort(order.begin(), order.end());
    figures.alone = 1 << 30;
    do {
        int32_t total = 0;
        for (size_t i = 0; i < crates.size() && total < (1 << 30); ++i) {
            int32_t d = lonePushes(board, crates[i], order[i]);
            total = d < 0 ? 1 << 30 : total + d;
        }
        figures.alone = std::min(figures.alone, total);
    } while (std::next_permutation(order.begin(), order.end()));
    return figures;
}

// The cell a crate moved to between two states.
int32_t movedTo(const State &from, const State &to) {
    for (int32_t cell : to.first) {
        if (std::find(from.first.begin(), from.first.end(), cell) == from.first.end()) {
            return cell;
        }
    }
    return -1;
}

bool loneDead(const solver::Board &board, int32_t cell) {
    for (int16_t target : board.targets) {
        if (lonePushes(board, cell, target) >= 0) {
            return false;
        }
    }
    return true;
}

// A crate on a dead cell, or one that closes a 2 x 2 square of walls and crates holding a crate off its
// target.
bool plainObvious(const solver::Board &board, const std::vector<int32_t> &crates, int32_t to) {
    if (loneDead(board, to)) {
        return true;
    }
    auto cellAt = [&board](int32_t x, int32_t y) {
        return x < 0 || y < 0 || x >= board.width || y >= board.height ? -1
                                                                       : (int32_t)board.cellAt[x + y * board.width];
    };
    auto crate = [&crates](int32_t cell) {
        return cell >= 0 && std::find(crates.begin(), crates.end(), cell) != crates.end();
    };
    const int32_t x = board.levelIndex[to] % board.width;
    const int32_t y = board.levelIndex[to] / board.width;
    for (int32_t dx : {-1, 1}) {
        for (int32_t dy : {-1, 1}) {
            const int32_t square[4] = {to, cellAt(x + dx, y), cellAt(x, y + dy), cellAt(x + dx, y + dy)};
            bool closed = true;
            bool off = false;
            for (int32_t cell : square) {
                closed = closed && (cell < 0 || crate(cell));
                off = off || (crate(cell) && !board.isTarget[cell]);
            }
            if (closed && off) {
                return true;
            }
        }
    }
    return false;
}

// Every state reachable from the start by any pushes, and those from which pushes reach a solved one.
struct PlainGraph {
    State start;
    std::map<State, std::vector<State>> children;
    std::set<State> solvable;
};

PlainGraph plainGraph(const solver::Board &board) {
    PlainGraph graph;
    std::vector<int32_t> crates(board.crates.begin(), board.crates.end());
    std::sort(crates.begin(), crates.end());
    graph.start = State(crates, *reach(board, crates, board.player).begin());
    std::vector<State> queue = {graph.start};
    graph.children[graph.start];
    std::map<State, std::vector<State>> parents;
    for (size_t i = 0; i < queue.size(); ++i) {
        for (const State &child : pushes(board, queue[i])) {
            graph.children[queue[i]].push_back(child);
            parents[child].push_back(queue[i]);
            if (graph.children.insert(std::make_pair(child, std::vector<State>())).second) {
                queue.push_back(child);
            }
        }
    }
    std::vector<State> back;
    for (const State &state : queue) {
        if (solvedState(board, state)) {
            graph.solvable.insert(state);
            back.push_back(state);
        }
    }
    for (size_t i = 0; i < back.size(); ++i) {
        for (const State &parent : parents[back[i]]) {
            if (graph.solvable.insert(parent).second) {
                back.push_back(parent);
            }
        }
    }
    return graph;
}

// The states reached from the start by pushes that lose at no sight (solved ones not pushed from), and how
// many of them can be solved.
std::pair<uint64_t, uint64_t> plainForgiveness(const solver::Board &board, const PlainGraph &graph) {
    std::set<State> seen = {graph.start};
    std::vector<State> queue = {graph.start};
    for (size_t i = 0; i < queue.size(); ++i) {
        if (solvedState(board, queue[i])) {
            continue;
        }
        for (const State &child : graph.children.at(queue[i])) {
            if (!plainObvious(board, child.first, movedTo(queue[i], child)) && seen.insert(child).second) {
                queue.push_back(child);
            }
        }
    }
    uint64_t solvable = 0;
    for (const State &state : queue) {
        solvable += graph.solvable.count(state);
    }
    return std::make_pair((uint64_t)queue.size(), solvable);
}

// The pushes that lose the level at no sight, from the state before each push of the solution.
int32_t plainTraps(const solver::Board &board, const PlainGraph &graph, const std::string &solution) {
    std::vector<int32_t> crates(board.crates.begin(), board.crates.end());
    int32_t player = board.player;
    int32_t traps = 0;
    for (char letter : solution) {
        const int32_t d = (int32_t)(strchr("lurd", tolower(letter)) - "lurd");
        const int32_t next = board.next[player][d];
        auto crate = std::find(crates.begin(), crates.end(), next);
        if (crate != crates.end()) {
            std::vector<int32_t> sorted = crates;
            std::sort(sorted.begin(), sorted.end());
            const State state(sorted, *reach(board, sorted, player).begin());
            for (const State &child : graph.children.at(state)) {
                traps += !plainObvious(board, child.first, movedTo(state, child)) && !graph.solvable.count(child);
            }
            *crate = board.next[next][d];
        }
        player = next;
    }
    return traps;
}

// The greedy search as stated: the least sum of each crate's lone pushes to its nearest target first, the
// earliest stored among equal sums, no crate onto a dead cell.
uint64_t plainGreedy(const solver::Board &board, const State &start) {
    auto estimate = [&board](const State &state) {
        int32_t sum = 0;
        for (int32_t crate : state.first) {
            int32_t nearest = 1 << 20;
            for (int16_t target : board.targets) {
                const int32_t d = lonePushes(board, crate, target);
                nearest = d >= 0 ? std::min(nearest, d) : nearest;
            }
            sum += nearest;
        }
        return sum;
    };
    std::vector<State> stored = {start};
    std::map<State, uint32_t> index = {{start, 0}};
    std::set<std::pair<int32_t, uint32_t>> open = {{estimate(start), 0}};
    uint64_t expanded = 0;
    while (!open.empty()) {
        const State state = stored[open.begin()->second];
        open.erase(open.begin());
        ++expanded;
        if (solvedState(board, state)) {
            return expanded;
        }
        for (const State &child : pushes(board, state)) {
            if (!loneDead(board, movedTo(state, child)) && index.emplace(child, (uint32_t)stored.size()).second) {
                open.insert(std::make_pair(estimate(child), (uint32_t)stored.size()));
                stored.push_back(child);
            }
        }
    }
    return 0;
}

TEST(Measures, AgreeWithAPlainSearchOnGeneratedLevels) {
    gen::Settings settings;
    ASSERT_TRUE(gen::settingsParse(&settings, "columns=2 rows=2 crates=2-3 pulls=20000 pushes=1-40 starts=8"));
    int32_t compared = 0;
    // Eighty levels: fewer let faults through that only some rooms show (a forgiveness search that pushes on
    // from a solved position agrees with the plain one on most small levels).
    for (uint64_t attempt = 0; attempt < 800 && compared < 80; ++attempt) {
        gen::Candidate candidate = gen::makeCandidate(settings, gen::attemptSeed("measures", attempt));
        if (!candidate.made) {
            continue;
        }
        solver::Board board = boardOf(candidate.rows);
        solver::Result result = solver::solveBoard(board);
        ASSERT_EQ(result.outcome, solver::SOLVED);
        measure::Measures m = measure::measureLevel(board, result.solution);
        PlainFigures plain = plainSearch(board);
        EXPECT_EQ(m.breadth.pushes, plain.pushes) << candidate.start;
        EXPECT_EQ(m.pushes, plain.pushes) << candidate.start;
        EXPECT_EQ(m.breadth.positions, plain.breadth) << candidate.start;
        EXPECT_EQ(m.breadth.sequences, plain.sequences) << candidate.start;
        EXPECT_EQ(m.alone, plain.alone) << candidate.start;
        // The losing pushes from the start: each push tried to the end.
        std::vector<int32_t> crates(board.crates.begin(), board.crates.end());
        std::sort(crates.begin(), crates.end());
        State start(crates, *reach(board, crates, board.player).begin());
        int32_t losing = 0;
        for (const State &child : pushes(board, start)) {
            losing += !solvable(board, child);
        }
        EXPECT_EQ(m.fatal.atStart, losing) << candidate.start;
        // Forgiveness, traps and the greedy search from every state reachable at all.
        PlainGraph graph = plainGraph(board);
        std::pair<uint64_t, uint64_t> forgiveness = plainForgiveness(board, graph);
        EXPECT_TRUE(m.forgiveness.known) << candidate.start;
        EXPECT_EQ(m.forgiveness.reachable, forgiveness.first) << candidate.start;
        EXPECT_EQ(m.forgiveness.solvable, forgiveness.second) << candidate.start;
        EXPECT_EQ(m.traps, plainTraps(board, graph, result.solution)) << candidate.start;
        EXPECT_EQ(m.greedy, plainGreedy(board, start)) << candidate.start;
        ++compared;
    }
    EXPECT_GE(compared, 80);
}

} // namespace
