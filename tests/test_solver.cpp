// The level solver (leveltools/solver.*): fewest pushes and fewest moves among them on levels made by hand for
// these tests, unsolvable levels, the pruning, the limits, and a check against a plain search that walks
// one step at a time.
#include "kit.h"

#include "generator.h"
#include "solver.h"

#include <string.h>

#include <map>
#include <queue>
#include <set>
#include <string>
#include <tuple>
#include <vector>

namespace {

// The plain search: every single step of the figure is an edge, (pushes, moves) compared in that order,
// the whole position (sorted crates and the figure's cell) a node. Slow, but with nothing to get wrong.
// Gives {-1, -1} without a solution, {-2, -2} past the limit of positions.
std::pair<int, int> plainSolve(const std::vector<std::string> &rows, size_t limit = 2000000) {
    Level *level = kitMakeLevel("", rows);
    solver::Board board;
    bool ok = solver::makeBoard(level, &board);
    freeLevel(level);
    if (!ok) {
        return {-1, -1};
    }
    typedef std::vector<int16_t> Position; // sorted crates, then the figure
    std::vector<int16_t> start(board.crates.begin(), board.crates.end());
    std::sort(start.begin(), start.end());
    start.push_back(board.player);
    std::map<Position, std::pair<int, int>> best;
    typedef std::tuple<int, int, Position> Entry;
    std::priority_queue<Entry, std::vector<Entry>, std::greater<Entry>> open;
    best[start] = {0, 0};
    open.push({0, 0, start});
    const size_t count = board.crates.size();
    while (!open.empty()) {
        auto [pushes, moves, position] = open.top();
        open.pop();
        if (best[position] != std::make_pair(pushes, moves)) {
            continue;
        }
        bool solved = true;
        for (int16_t target : board.targets) {
            solved = solved && std::binary_search(position.begin(), position.begin() + count, target);
        }
        if (solved) {
            return {pushes, moves};
        }
        if (best.size() > limit) {
            return {-2, -2};
        }
        for (int d = 0; d < 4; ++d) {
            int next = board.next[position[count]][d];
            if (next < 0) {
                continue;
            }
            Position after = position;
            after[count] = (int16_t)next;
            int pushed = 0;
            auto crate = std::lower_bound(after.begin(), after.begin() + count, next);
            if (crate != after.begin() + count && *crate == next) {
                int beyond = board.next[next][d];
                if (beyond < 0 || std::binary_search(after.begin(), after.begin() + count, beyond)) {
                    continue;
                }
                *crate = (int16_t)beyond;
                std::sort(after.begin(), after.begin() + count);
                pushed = 1;
            }
            std::pair<int, int> cost = {pushes + pushed, moves + 1};
            auto seen = best.find(after);
            if (seen == best.end() || cost < seen->second) {
                best[after] = cost;
                open.push({cost.first, cost.second, after});
            }
        }
    }
    return {-1, -1};
}

solver::Result solveRows(const std::vector<std::string> &rows, const solver::Limits &limits = solver::Limits(),
                         const solver::Pruning &pruning = solver::Pruning()) {
    Level *level = kitMakeLevel("", rows);
    solver::Result result = solver::solve(level, limits, pruning);
    freeLevel(level);
    return result;
}

// The solution replayed by the solver's board rules: legal, solving, with the reported counts.
::testing::AssertionResult replaysTo(const std::vector<std::string> &rows, const solver::Result &result) {
    Level *level = kitMakeLevel("", rows);
    solver::Board board;
    bool ok = solver::makeBoard(level, &board);
    freeLevel(level);
    if (!ok) {
        return ::testing::AssertionFailure() << "no board";
    }
    solver::Replay replayed = solver::replay(board, result.solution);
    if (!replayed.valid || !replayed.solved) {
        return ::testing::AssertionFailure() << "the solution " << result.solution << " does not solve the level";
    }
    if (replayed.pushes != result.pushes || replayed.moves != result.moves) {
        return ::testing::AssertionFailure() << "replayed " << replayed.pushes << "/" << replayed.moves << ", reported "
                                             << result.pushes << "/" << result.moves;
    }
    return ::testing::AssertionSuccess();
}

// ---- Known levels ----

TEST(Solver, SmallLevelsWithKnownFigures) {
    // Each made by hand for this test; the figures counted by hand (and by the plain search below).
    struct Case {
        const char *what;
        std::vector<std::string> rows;
        int pushes;
        int moves;
        const char *solution; // when only one solution has these figures; otherwise empty
    } cases[] = {
        {"one push", {"#####", "#@$.#", "#####"}, 1, 1, "R"},
        {"walk then two pushes", {"#######", "#@ $ .#", "#######"}, 2, 3, "rRR"},
        {"solved at the start", {"####", "#@*#", "####"}, 0, 0, ""},
        {"around the corner", {"#####", "#@  #", "# $ #", "# . #", "#####"}, 1, 2, "rD"},
        {"down twice, then right twice", {"######", "# @  #", "# $  #", "#    #", "#   .#", "######"}, 4, 6, "DDldRR"},
        {"the figure starts on a target", {"######", "#+$  #", "#  $.#", "######"}, 2, 5, "drRuL"},
        {"two crates, either first", {"#######", "#.$@$.#", "#######"}, 2, 3, ""},
        {"up, then round and left", {"#######", "#.    #", "# ##$ #", "#   @ #", "#######"}, 4, 6, "UruLLL"},
        {"more crates than targets", {"#######", "#@$ $.#", "#     #", "#######"}, 1, 5, "drruR"},
    };
    for (const Case &c : cases) {
        solver::Result result = solveRows(c.rows);
        ASSERT_EQ(result.outcome, solver::SOLVED) << c.what;
        EXPECT_EQ(result.moveOutcome, solver::SOLVED) << c.what;
        EXPECT_EQ(result.pushes, c.pushes) << c.what;
        EXPECT_EQ(result.moves, c.moves) << c.what << ": " << result.solution;
        if (c.solution[0] != '\0' || c.pushes == 0) {
            EXPECT_EQ(result.solution, c.solution) << c.what;
        }
        EXPECT_TRUE(replaysTo(c.rows, result)) << c.what;
        EXPECT_EQ(plainSolve(c.rows), std::make_pair(c.pushes, c.moves)) << c.what;
    }
}

// ---- Levels without a solution ----

TEST(Solver, UnsolvableLevelsAreRecognisedWithinTheLimit) {
    struct Case {
        const char *what;
        std::vector<std::string> rows;
    } cases[] = {
        {"two crates in a corridor, one behind the other", {"########", "#@$$ ..#", "########"}},
        {"a crate against a wall without a target", {"#####", "#@  #", "#  $#", "#.  #", "#####"}},
        {"a crate on its target stops the other", {"#####", "#@*.#", "#  $#", "#####"}},
        {"the figure shut in", {"#######", "#@#$ .#", "#######"}},
        // Found by a seeded search over random rooms: every push leads nowhere, which takes a search to see.
        {"three crates in a room",
         {"########", "#      #", "# @$$$ #", "#  .   #", "# # #  #", "##.  #.#", "########"}},
        {"two crates in a room", {"########", "#      #", "## $   #", "# $# #.#", "#  # $ #", "##. @.##", "########"}},
    };
    solver::Limits limits;
    limits.states = 100000;
    for (const Case &c : cases) {
        solver::Result result = solveRows(c.rows, limits);
        EXPECT_EQ(result.outcome, solver::UNSOLVABLE) << c.what;
        EXPECT_EQ(result.pushes, -1) << c.what;
        EXPECT_TRUE(result.solution.empty()) << c.what;
        EXPECT_LT(result.pushStates, 1000u) << c.what;
        EXPECT_EQ(plainSolve(c.rows).first, -1) << c.what;
    }
}

TEST(Solver, WhatIsNoPuzzleIsSaidSo) {
    EXPECT_EQ(solveRows({"#####", "# $.#", "#####"}).outcome, solver::NOT_A_PUZZLE);          // no figure
    EXPECT_EQ(solveRows({"#####", "#@$@#", "#.  #", "#####"}).outcome, solver::NOT_A_PUZZLE); // two figures
    EXPECT_EQ(solveRows({"######", "#@$..#", "######"}).outcome, solver::NOT_A_PUZZLE);       // two targets, one crate
    EXPECT_EQ(solver::solve(nullptr).outcome, solver::NOT_A_PUZZLE);
}

// The solver takes rows of level characters as the game's reader takes a file's rows: shorter rows
// filled with floor, and a character that is no level character refusing the rows as the reader refuses
// the file.
struct RowsCase {
    const char *what;
    std::vector<std::string> rows;
    bool levelCharacters; // every character is a level character
};

TEST(Solver, RowsAreTakenAsTheReaderTakesThem) {
    const RowsCase cases[] = {
        {"short rows", {"#####", "#@$.#", "#  #", "###"}, true},
        {"a letter among the rows", {"#####", "#@$.#", "#  x#", "#####"}, false},
        {"a tab among the rows", {"#####", "#@$.#", "#\t  #", "#####"}, false},
    };
    for (const RowsCase &c : cases) {
        KitFolder folder;
        std::string text = "; " + std::string(c.what) + "\n";
        for (const std::string &row : c.rows) {
            text += row + "\n";
        }
        kitWriteFile(folder.file("level.txt"), text);
        LoadResult loaded = loadLevel(folder.file("level.txt").c_str());
        solver::Board fromRows;
        EXPECT_EQ(solver::makeBoardFromRows(c.rows, &fromRows), c.levelCharacters) << c.what;
        EXPECT_EQ(loaded.status, c.levelCharacters ? LOAD_OK : LOAD_BAD_CHARACTER) << c.what;
        solver::Board fromFile;
        if (loaded.status == LOAD_OK && solver::makeBoard(loaded.first, &fromFile)) {
            EXPECT_EQ(fromRows.levelIndex, fromFile.levelIndex) << c.what;
            EXPECT_EQ(fromRows.next, fromFile.next) << c.what;
        }
        unloadLevel(loaded.first);
    }
}

// ---- The limits ----

// A large room that cannot be solved: one crate stands in a corner off the targets. With the pruning off
// nothing tells so before the search has tried every place of the other crates, a search of a hundred
// thousand positions and more.
const std::vector<std::string> LONG_SEARCH = {
    "###############", "#$            #", "#   $    $    #", "#      @      #", "#         $   #",
    "#  .   .  .  .#", "#             #", "#             #", "###############",
};

TEST(Solver, LimitsStopTheSearchAndSaySo) {
    Level *level = kitMakeLevel("", LONG_SEARCH);
    ASSERT_NE(level, nullptr);
    const solver::Pruning none = {false, false};
    solver::Result whole = solver::solve(level, solver::Limits(), none);
    ASSERT_EQ(whole.outcome, solver::UNSOLVABLE);
    const uint64_t positions = whole.pushStates;
    EXPECT_GT(positions, 100000u);
    struct Case {
        const char *what;
        solver::Limits limits;
        solver::Outcome outcome;
    } cases[] = {
        {"positions", {1000, 0, 1ull << 30}, solver::STATE_LIMIT},
        // A millisecond: the search looks at the clock every 1024 positions, so it stops at the first look
        // after that, long before it has seen them all.
        {"time", {1ull << 40, 1, 1ull << 30}, solver::TIME_LIMIT},
        {"memory", {1ull << 40, 0, 1ull << 20}, solver::MEMORY_LIMIT},
    };
    for (const Case &c : cases) {
        solver::Result result = solver::solve(level, c.limits, none);
        EXPECT_EQ(result.outcome, c.outcome) << c.what;
        EXPECT_EQ(result.pushes, -1) << c.what;
        EXPECT_TRUE(result.solution.empty()) << c.what;
        EXPECT_LT(result.pushStates, positions / 2) << c.what << ": it ran on";
        if (c.outcome == solver::MEMORY_LIMIT) {
            EXPECT_LT(result.peakBytes, 2ull << 20) << c.what;
        }
        if (c.outcome == solver::STATE_LIMIT) {
            EXPECT_LE(result.pushStates, 1000u) << c.what;
        }
    }
    freeLevel(level);
}

// ---- The pruning ----

// Each pruning on a level that is lost from the start: with it the solver says so before the first push;
// without it the search runs into a small limit, and only with a large one sees it after thousands of
// positions.
TEST(Solver, EachPruningIsNeededToSeeALostLevel) {
    struct Case {
        const char *what;
        std::vector<std::string> rows;
        bool deadSquares; // the pruning left on in the search without
        bool frozenCrates;
    };
    const Case cases[] = {
        // The crate on the left wall can slide along it, but no target is there. The other two crates can
        // go anywhere, which a search without the dead squares tries one by one.
        {"dead squares",
         {"##########", "#      ..#", "#        #", "#$ $  .  #", "#        #", "#   $ @  #", "#        #",
          "##########"},
         false,
         true},
        // The two crates side by side against the top wall hold each other: neither can ever move, though
        // the top row leads to two targets, so neither stands on a dead square.
        {"frozen crates",
         {"###########", "#  $$   ..#", "#         #", "#  $  $ . #", "#         #", "#   $ @ ..#", "#         #",
          "###########"},
         true,
         false},
    };
    for (const Case &c : cases) {
        solver::Limits limits;
        limits.states = 2000;
        solver::Result pruned = solveRows(c.rows, limits);
        EXPECT_EQ(pruned.outcome, solver::UNSOLVABLE) << c.what;
        EXPECT_EQ(pruned.pushStates, 0u) << c.what;
        solver::Pruning without;
        without.deadSquares = c.deadSquares;
        without.frozenCrates = c.frozenCrates;
        solver::Result searched = solveRows(c.rows, limits, without);
        EXPECT_EQ(searched.outcome, solver::STATE_LIMIT) << c.what;
        EXPECT_GT(searched.pushStates, 500u) << c.what;
        limits.states = 1000000;
        searched = solveRows(c.rows, limits, without);
        EXPECT_EQ(searched.outcome, solver::UNSOLVABLE) << c.what;
        EXPECT_GT(searched.pushStates, 2000u) << c.what;
    }
}

TEST(Solver, PruningKeepsTheFigures) {
    // With or without the pruning, the same fewest pushes and moves; the pruning only saves positions.
    const std::vector<std::vector<std::string>> levels = {
        {"#######", "#.    #", "# ##$ #", "#   @ #", "#######"},
        {"########", "#      #", "# $  $ #", "#  ##  #", "# .  . #", "#   @  #", "########"},
        {"  #####", "###   #", "#@$ # #", "# $   #", "#.. ###", "#####  "},
    };
    for (const auto &rows : levels) {
        solver::Result pruned = solveRows(rows);
        solver::Pruning none;
        none.deadSquares = false;
        none.frozenCrates = false;
        solver::Result plain = solveRows(rows, solver::Limits(), none);
        ASSERT_EQ(pruned.outcome, solver::SOLVED);
        ASSERT_EQ(plain.outcome, solver::SOLVED);
        EXPECT_EQ(pruned.pushes, plain.pushes);
        EXPECT_EQ(pruned.moves, plain.moves);
        EXPECT_LE(pruned.pushStates, plain.pushStates);
        EXPECT_TRUE(replaysTo(rows, plain));
    }
}

TEST(Solver, AgreesWithThePlainSearch) {
    // Rooms of the generator with two to four crates, from fixed seeds, their starts as it picks them.
    gen::Settings settings;
    ASSERT_TRUE(gen::settingsParse(&settings, "columns=2-3 rows=1-2 crates=2-4 pulls=20000 pushes=0-100 starts=8"));
    int compared = 0;
    for (uint64_t attempt = 0; attempt < 120 && compared < 25; ++attempt) {
        gen::Candidate candidate = gen::makeCandidate(settings, gen::attemptSeed("plain", attempt));
        if (!candidate.made) {
            continue;
        }
        std::pair<int, int> plain = plainSolve(candidate.rows, 60000);
        if (plain.first == -2) {
            continue;
        }
        solver::Result result = solveRows(candidate.rows);
        std::string rows;
        for (const std::string &row : candidate.rows) {
            rows += row + "\n";
        }
        ASSERT_EQ(result.outcome, solver::SOLVED) << rows;
        EXPECT_EQ(result.pushes, candidate.depth) << rows;
        EXPECT_EQ(std::make_pair(result.pushes, result.moves), plain) << rows << result.solution;
        EXPECT_TRUE(replaysTo(candidate.rows, result)) << rows;
        ++compared;
    }
    EXPECT_GE(compared, 20);
}

} // namespace
