// How deep a level is (leveltools/depth.*): forgiveness, traps, greedy effort, the solution's spread, idle
// floor, the opening and target shafts, on small levels whose values are worked out by hand here. The
// comparison with a plain search on generated levels is in test_measures.cpp.
#include "kit.h"

#include "measures.h"
#include "solver.h"

#include <string>
#include <vector>

namespace {

solver::Board boardOf(const std::vector<std::string> &rows) {
    solver::Board board;
    EXPECT_TRUE(solver::makeBoardFromRows(rows, &board));
    return board;
}

// The doorway: the crate may be pushed up into the two cells above it, where the figure can never get
// behind it again. That cell is no dead square (a figure above it could push it back), so the push is
// a trap. Positions reachable without an obvious loss: the start, the crate one cell left, one right, up
// in the doorway, and solved; all but the doorway can be solved.
const std::vector<std::string> DOORWAY = {
    "#######", //
    "### ###", //
    "### ###", //
    "#@ $ .#", //
    "#     #", //
    "#######",
};

struct DepthCase {
    const char *what;
    std::vector<std::string> rows;
    const char *solution;
    uint64_t reachable, solvable;
    int32_t traps;
    uint64_t greedy;
    int32_t longestRun, idle, floor, opening;
};

TEST(Depth, LevelsWorkedOutByHand) {
    const DepthCase cases[] = {
        // One crate down a corridor: four positions, each solvable; nothing loses. The greedy search
        // expands the start, the crate two and three cells on, and the solved position.
        {"corridor", {"#######", "#@$  .#", "#######"}, "RRR", 4, 4, 0, 4, 3, 0, 5, 1},
        // Along rRR: from the start the push up is the trap (the push down is onto a dead square, which
        // shows); from the crate one right, nothing. The greedy search expands the start, the crate one
        // right (one push from the target) and the solved position. The two doorway cells and the bottom
        // row are never used; the start allows left, up and right.
        {"doorway", DOORWAY, "rRR", 5, 4, 1, 3, 2, 7, 12, 3},
    };
    for (const DepthCase &c : cases) {
        solver::Board board = boardOf(c.rows);
        measure::Measures m = measure::measureLevel(board, c.solution);
        ASSERT_TRUE(m.valid) << c.what;
        EXPECT_TRUE(m.forgiveness.known) << c.what;
        EXPECT_EQ(m.forgiveness.reachable, c.reachable) << c.what;
        EXPECT_EQ(m.forgiveness.solvable, c.solvable) << c.what;
        EXPECT_EQ(m.traps, c.traps) << c.what;
        EXPECT_EQ(m.greedy, c.greedy) << c.what;
        EXPECT_EQ(m.longestRun, c.longestRun) << c.what;
        EXPECT_EQ(m.idle, c.idle) << c.what;
        EXPECT_EQ(m.floor, c.floor) << c.what;
        EXPECT_EQ(m.opening, c.opening) << c.what;
    }
}

TEST(Depth, ForgivenessInTenthsOfAPerCent) {
    measure::Forgiveness doorway;
    doorway.known = true;
    doorway.reachable = 5;
    doorway.solvable = 4;
    EXPECT_EQ(measure::forgivenessPermille(doorway), 800);
    EXPECT_EQ(measure::forgivenessText(doorway), "80.0 %");
    measure::Forgiveness third = doorway;
    third.reachable = 3;
    third.solvable = 1;
    EXPECT_EQ(measure::forgivenessText(third), "33.3 %");
    EXPECT_EQ(measure::forgivenessPermille(measure::Forgiveness()), -1);
    EXPECT_EQ(measure::forgivenessText(measure::Forgiveness()), "?");
    EXPECT_EQ(measure::pushesPerCrateTenths(20, 3), 67);
    EXPECT_EQ(measure::pushesPerCrateTenths(45, 5), 90);
    EXPECT_EQ(measure::tenthsText(67), "6.7");
}

TEST(Depth, SearchesStopAtTheirCaps) {
    solver::Board board = boardOf(DOORWAY);
    measure::Backward solvable;
    measure::searchBackward(board, 1000, &solvable);
    ASSERT_TRUE(solvable.complete);
    EXPECT_TRUE(measure::forgivenessOf(board, solvable, 5).known);
    EXPECT_FALSE(measure::forgivenessOf(board, solvable, 4).known);
    // An incomplete backward search leaves the forgiveness and the traps unknown.
    measure::Backward partial;
    measure::searchBackward(board, 2, &partial);
    ASSERT_FALSE(partial.complete);
    EXPECT_FALSE(measure::forgivenessOf(board, partial, 1000).known);
    EXPECT_EQ(measure::trapsAlong(board, partial, "rRR"), -1);
    // The greedy search counts the cap when it reaches it, and when it finds no solution.
    EXPECT_EQ(measure::greedyEffort(board, 3), 3u);
    EXPECT_EQ(measure::greedyEffort(board, 2), 2u);
    solver::Board walled = boardOf({"#######", "#@$# .#", "#######"});
    EXPECT_EQ(measure::greedyEffort(walled, 50), 50u);
}

// A crate pushed to (x, y) of rows, where it stands already.
struct LossCase {
    const char *what;
    std::vector<std::string> rows;
    int32_t x, y;
    bool loss;
};

TEST(Depth, ObviousLosses) {
    const LossCase cases[] = {
        {"a dead square", {"######", "#@  .#", "# $  #", "######"}, 2, 2, true},
        {"four crates in a square off their targets",
         {"########", "#@     #", "# $$   #", "# $$   #", "#  ....#", "########"},
         3,
         3,
         true},
        {"four crates in a square on their targets",
         {"########", "#@     #", "# **   #", "# **   #", "#      #", "########"},
         3,
         3,
         false},
        {"two crates side by side against the wall", {"#######", "# $$ .#", "#@   .#", "#######"}, 3, 1, true},
        {"two crates side by side in the open", {"#######", "#     #", "#@$$..#", "#     #", "#######"}, 3, 2, false},
        {"a crate on its target in a corner of walls", {"#####", "#*  #", "#@  #", "#####"}, 1, 1, false},
    };
    for (const LossCase &c : cases) {
        solver::Board board = boardOf(c.rows);
        std::vector<uint8_t> crateAt(board.cells, 0);
        for (int16_t crate : board.crates) {
            crateAt[crate] = 1;
        }
        const int32_t to = board.cellAt[c.x + c.y * board.width];
        ASSERT_GE(to, 0) << c.what;
        ASSERT_TRUE(crateAt[to]) << c.what;
        EXPECT_EQ(measure::obviousLoss(board, crateAt, to), c.loss) << c.what;
    }
}

struct OpeningCase {
    const char *what;
    std::vector<std::string> rows;
    int32_t opening;
    bool onTarget;
    int32_t shafts;
};

TEST(Depth, OpeningsAndShafts) {
    const OpeningCase cases[] = {
        // The whole corridor is one dead end, five cells deep, its target at the bottom.
        {"corridor", {"#######", "#@$  .#", "#######"}, 1, false, 1},
        {"doorway", DOORWAY, 3, false, 0},
        // The figure, on a target, walks only its own corner: it can push the top crate right and nothing
        // else (the other crate only onto the dead cell right of it). The lower target lies two cells
        // down a shaft.
        {"shaft below", {"######", "#+$  #", "#  $ #", "### ##", "###.##", "######"}, 1, true, 1},
        // Two targets in a column two cells deep; the crates go left or right, but not right onto the dead
        // cell at the end of their row.
        {"column", {"#######", "#@    #", "# $ $ #", "#.#####", "#.#####", "#######"}, 3, false, 2},
        // A target in a niche one cell deep is no shaft.
        {"niche", {"######", "#@$ .#", "# $  #", "##.###", "######"}, 2, false, 0},
    };
    for (const OpeningCase &c : cases) {
        solver::Board board = boardOf(c.rows);
        EXPECT_EQ(measure::openingPushes(board), c.opening) << c.what;
        measure::Measures m = measure::measureLevel(board, "");
        EXPECT_EQ(m.figureOnTarget, c.onTarget) << c.what;
        EXPECT_EQ(measure::targetsInShafts(board), c.shafts) << c.what;
    }
}

} // namespace
