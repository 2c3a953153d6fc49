// Play mode rules: the working copy, walking and pushing, the flags, storing, solving and level checks.
#include <stdlib.h>
#include <string.h>

#include <string>
#include <vector>

#include "input.h"
#include "kit.h"
#include "play.h"

namespace {

using play::Moved;
using play::PlayState;

// Begins play over a list from its first level, as play mode does, drawing with the kit's screen when kit
// is given.
void startPlay(PlayState *state, Level *first, const Kit *kit) {
    // The same level serves as the head of the list and as the level to play. Without a kit the
    // renderer, atlas and font are null, which is enough for tests that only apply the rules.
    // ASSERT_TRUE returns from the function it stands in, so this helper has to return void.
    ASSERT_TRUE(play::beginPlay(state, first, first, kit != nullptr ? kit->renderer : nullptr,
                                kit != nullptr ? kit->atlas : nullptr, kit != nullptr ? kit->font : nullptr, nullptr));
}

// 'X' and unknown characters map to 4 and -1, which stand for no direction. The "no direction"
// case below feeds both to processMovement to show that they move nothing.
int32_t directionOf(char move) {
    switch (move) {
    case 'L':
        return DIR_LEFT;
    case 'U':
        return DIR_UP;
    case 'R':
        return DIR_RIGHT;
    case 'D':
        return DIR_DOWN;
    case 'X':
        return 4;
    default:
        return -1;
    }
}

// ---- Cell access -------------------------------------------------------------------------------------

TEST(PlayCells, OutsideReadsNoneAndIsNotWritten) {
    // The level is 5 columns by 3 rows, so columns 0 to 4 and rows 0 to 2 are inside.
    Level *level = kitMakeLevel("", {"#####", "# @ #", "###.#"});
    const std::vector<std::string> before = kitLevelRows(level);
    // Column and row have to be checked apart. Column 5 of row 0 would give index 0 * 5 + 5 = 5,
    // which is inside the array but belongs to the first cell of row 1. The INT32 extremes also
    // have to be turned down before any index is computed from them.
    struct {
        int32_t column, row;
    } outside[] = {{-1, 0}, {5, 0}, {0, 3}, {0, -1}, {-1, -1}, {5, 3}, {INT32_MIN, 0}, {0, INT32_MAX}};
    for (auto at : outside) {
        EXPECT_EQ(play::getTileState(level, at.column, at.row), STATE_NONE) << at.column << "," << at.row;
        play::setTileState(level, at.column, at.row, STATE_CRATE);
        // The whole grid is compared, since a stray write could land on a cell other than the one
        // asked for.
        EXPECT_EQ(kitLevelRows(level), before) << at.column << "," << at.row;
    }
    // The column comes before the row: (3, 2) is the dot of the last row, while taken the other
    // way round it would be row 3 and outside the level.
    EXPECT_EQ(play::getTileState(level, 3, 2), STATE_TARGET);
    EXPECT_EQ(play::getTileState(level, 2, 1), STATE_PLAYER);
    play::setTileState(level, 4, 2, STATE_CRATE); // the last element
    // Cells are stored row by row, so column 4 of row 2 is element 2 * 5 + 4 = 14.
    EXPECT_EQ(level->cells[14], STATE_CRATE);
    play::setTileState(level, 0, 0, STATE_FLOOR); // the first
    EXPECT_EQ(level->cells[0], STATE_FLOOR);
    unloadLevel(level);
}

// ---- Level checks ------------------------------------------------------------------------------------

TEST(PlayCheckLevels, Table) {
    // A level is playable with exactly one figure and at least as many crates as targets. '+'
    // counts as a figure and a target, '*' as a crate and a target: "+*$" has two targets and two
    // crates and passes, while "+ " has a target and no crate and fails.
    struct Case {
        const char *what;
        std::vector<std::vector<std::string>> levels;
        bool playable;
    } cases[] = {
        {"one figure, crate and target", {{"#@$.#"}}, true},
        {"no figure", {{"# $.#"}}, false},
        {"two figures", {{"@$.@"}}, false},
        {"figure on target and figure", {{"+$.@$"}}, false},
        {"two crates, three targets", {{"@$$...", "      "}}, false},
        {"the only target under the figure, one crate", {{"+$"}}, true},
        {"the only target under the figure, no crate", {{"+ "}}, false},
        {"crates on targets count both ways", {{"@**"}}, true},
        {"more crates than targets", {{"@$$$."}}, true},
        {"no crate, no target", {{"@"}}, true},
        {"a bad level after a good one", {{"@$."}, {"$."}}, false},
        {"a bad level before a good one", {{"@@$."}, {"@$."}}, false},
        {"all good", {{"@$."}, {"+*$"}, {"#@#"}}, true},
    };
    for (const Case &c : cases) {
        std::vector<Level *> levels;
        for (const auto &rows : c.levels) {
            levels.push_back(kitMakeLevel("", rows));
        }
        Level *first = kitLinkLevels(levels);
        // One bad level spoils the list wherever it stands. The two mixed lists check both orders,
        // so the walk may neither stop at the first good level nor let a later good one replace
        // the verdict.
        EXPECT_EQ(play::checkLevels(first), c.playable) << c.what;
        unloadLevel(first);
    }
    // An empty list holds no bad level, so it passes.
    EXPECT_TRUE(play::checkLevels(nullptr));
}

// ---- The working copy --------------------------------------------------------------------------------

TEST(PlayFillState, TakesTheFigureOutOfAPrivateCopy) {
    // The figure is kept as x and y and not in the cells of the copy: '@' leaves floor behind and
    // '+' leaves a target. Whether the level starts solved then depends on whether a bare '.' is
    // left anywhere in the copy.
    struct Case {
        std::vector<std::string> rows;
        int32_t x, y;
        std::vector<std::string> copy; // without the figure
        bool solved;
    } cases[] = {
        {{"#####", "#@$.#", "#####"}, 1, 1, {"#####", "# $.#", "#####"}, false},
        {{"####", "#$ #", "#.+#", "####"}, 2, 2, {"####", "#$ #", "#..#", "####"}, false},
        {{"+*"}, 0, 0, {".*"}, false}, // the target under the figure counts as empty
        {{"@*$"}, 0, 0, {" *$"}, true},
        {{"#@#"}, 1, 0, {"# #"}, true}, // no target at all
        {{"@", " "}, 0, 0, {" ", " "}, true},
        {{"  ", " @"}, 1, 1, {"  ", "  "}, true}, // found with columns outside, rows inside
    };
    for (const Case &c : cases) {
        // The level gets a neighbour on both sides, so that both links of the copy can be compared
        // with real nodes.
        Level *before = kitMakeLevel("x", {"@"});
        Level *level = kitMakeLevel("Első", c.rows);
        Level *after = kitMakeLevel("z", {"@"});
        kitLinkLevels({before, level, after});
        const std::vector<std::string> original = kitLevelRows(level);

        PlayState state;
        // fillState releases the copy that current already holds, so a new PlayState has to be
        // zeroed before its first fill.
        memset(&state, 0, sizeof(state));
        // modified and solved start at the opposite of what the fill should leave, so a flag that
        // it forgets to write shows up. unsaved starts true because it has to survive: loading a
        // level does not save the moves made before.
        state.modified = true;
        state.solved = !c.solved;
        state.unsaved = true;
        ASSERT_TRUE(play::fillState(&state, level));
        ASSERT_NE(state.current, nullptr);
        EXPECT_NE(state.current, level);
        EXPECT_NE(state.current->cells, level->cells);
        EXPECT_EQ(state.source, level);
        EXPECT_EQ(state.current->width, level->width);
        EXPECT_EQ(state.current->height, level->height);
        EXPECT_EQ(state.current->name, level->name); // shared with the list, not copied
        EXPECT_EQ(state.current->prev, before);
        EXPECT_EQ(state.current->next, after);
        EXPECT_EQ(state.playerX, c.x);
        EXPECT_EQ(state.playerY, c.y);
        EXPECT_EQ(kitLevelRows(state.current), c.copy);
        EXPECT_EQ(kitLevelRows(level), original); // the list is untouched
        EXPECT_FALSE(state.modified);
        EXPECT_EQ(state.solved, c.solved);
        EXPECT_TRUE(state.unsaved);
        EXPECT_EQ(before->next, level); // no node points to the copy
        EXPECT_EQ(after->prev, level);

        // The copy borrows its name and its neighbours from the list, so freeState may release
        // only what belongs to the copy. The list still needs the rest when it is unloaded below.
        play::freeState(&state);
        EXPECT_EQ(state.current, nullptr);
        play::freeState(&state); // nothing left to release
        unloadLevel(before);
    }
}

TEST(PlayFillState, ReplacesTheCopy) {
    // The first level is 3 by 1 and the second 1 by 3. Both have three cells, so a copy that kept
    // the old width or height would only show in its size and rows, not in its cell count.
    Level *first = kitLinkLevels({kitMakeLevel("a", {"@$."}), kitMakeLevel("b", {"#", "+", "$"})});
    PlayState state;
    memset(&state, 0, sizeof(state));
    ASSERT_TRUE(play::fillState(&state, first));
    ASSERT_TRUE(play::fillState(&state, first->next)); // the first copy is released (the leak check sees it)
    EXPECT_EQ(state.source, first->next);
    // Both links now follow the second level, which is the last of the list and has the first one
    // before it.
    EXPECT_EQ(state.current->next, nullptr);
    EXPECT_EQ(state.current->prev, first);
    EXPECT_EQ(state.playerX, 0);
    EXPECT_EQ(state.playerY, 1);
    EXPECT_EQ(kitLevelRows(state.current), (std::vector<std::string>{"#", ".", "$"}));
    // A null level is refused before anything is replaced, so the state still belongs to the
    // second level.
    EXPECT_FALSE(play::fillState(&state, nullptr));
    EXPECT_EQ(state.source, first->next);
    play::freeState(&state);
    unloadLevel(first);
}

TEST(PlayFillState, OutOfMemoryLeavesNoNewCopy) {
    // The fill has to fail in the same way at either of its first two allocations. When the second
    // one fails, the first has already succeeded and has to be given back.
    for (long failAt : {1L, 2L}) {
        Level *first = kitLinkLevels({kitMakeLevel("a", {"@$."}), kitMakeLevel("b", {" $.", "  +"})});
        // At the start there is no copy yet, and none is made.
        PlayState state;
        memset(&state, 0, sizeof(state));
        // The position 7, 8 lies outside both levels, so it can only still be there afterwards if
        // the failed call wrote nothing.
        state.playerX = 7;
        state.playerY = 8;
        state.solved = true;
        state.modified = true;
        levelAllocFailAt(failAt);
        EXPECT_FALSE(play::fillState(&state, first)) << failAt;
        // Switched off again at once, because the next fillState has to succeed.
        levelAllocFailAt(0);
        EXPECT_EQ(state.current, nullptr);
        EXPECT_EQ(state.source, nullptr);
        EXPECT_EQ(state.playerX, 7);
        EXPECT_EQ(state.playerY, 8);
        EXPECT_TRUE(state.solved);
        EXPECT_TRUE(state.modified);

        // During play the old copy, with its moves, stays in use.
        ASSERT_TRUE(play::fillState(&state, first));
        EXPECT_EQ(play::processMovement(DIR_LEFT, &state), play::Moved::Nothing); // off the level, but still a move
        Level *old = state.current;
        levelAllocFailAt(failAt);
        EXPECT_FALSE(play::fillState(&state, first->next)) << failAt;
        levelAllocFailAt(0);
        EXPECT_EQ(state.current, old);
        EXPECT_EQ(state.source, first);
        EXPECT_EQ(state.playerX, 0);
        EXPECT_EQ(state.playerY, 0);
        // Still set by the blocked step above. A fill that cleared the flag before both
        // allocations had succeeded would lose it here.
        EXPECT_TRUE(state.modified);
        EXPECT_FALSE(state.solved);
        EXPECT_EQ(kitCopyRows(&state), (std::vector<std::string>{"@$."}));
        play::freeState(&state);
        unloadLevel(first);
    }
}

TEST(PlayCheckFinished, EmptyTargetsOnly) {
    // Only bare targets count, not crates left over: "@**$" above "****" is finished although one
    // crate stands on plain floor, and "@" is finished because it has no target at all.
    struct Case {
        std::vector<std::string> rows;
        bool finished;
    } cases[] = {
        {{"@$."}, false},          {{"@*"}, true},           {{"@"}, true},    {{"+*"}, false},
        {{"@**$", "*..."}, false}, {{"@**$", "****"}, true}, {{".@*"}, false},
    };
    for (const Case &c : cases) {
        Level *level = kitMakeLevel("", c.rows);
        PlayState state;
        memset(&state, 0, sizeof(state));
        ASSERT_TRUE(play::fillState(&state, level));
        EXPECT_EQ(play::checkFinished(&state), c.finished) << c.rows[0];
        play::freeState(&state);
        unloadLevel(level);
    }
}

TEST(PlayWriteState, StoresTheCopyWithTheFigure) {
    // One crate and two targets: the push covers the first target and leaves the second bare, so
    // it answers Push and not Solved, and nothing reaches the list before writeState is called.
    Level *level = kitMakeLevel("a", {"#@$..#"});
    PlayState state;
    startPlay(&state, level, nullptr);
    EXPECT_EQ(play::processMovement(DIR_RIGHT, &state), play::Moved::Push);
    EXPECT_EQ(kitLevelRows(level), (std::vector<std::string>{"#@$..#"})); // moves stay in the copy
    // Set by hand while a target is still bare, to show that writeState neither works the flag out
    // again nor clears it.
    state.solved = true;
    play::writeState(&state);
    EXPECT_EQ(kitLevelRows(level), (std::vector<std::string>{"# @*.#"}));
    // modified tells that moves were tried since the copy was filled or stored, so the store
    // clears it. unsaved stays set, as the moves have only reached the list in memory.
    EXPECT_FALSE(state.modified);
    EXPECT_TRUE(state.solved);
    EXPECT_TRUE(state.unsaved);
    EXPECT_EQ(kitCopyRows(&state), (std::vector<std::string>{"# @*.#"}));
    kitClosePlay(&state);

    // With the figure on a target the node holds the figure on a target.

    level = kitMakeLevel("a", {"#@ .$#"});
    startPlay(&state, level, nullptr);
    EXPECT_EQ(play::processMovement(DIR_RIGHT, &state), play::Moved::Step);
    EXPECT_EQ(play::processMovement(DIR_RIGHT, &state), play::Moved::Step);
    // Cell 3 of the copy is still a plain '.', because the figure is held apart as a position. The
    // store has to merge the two into '+'.
    play::writeState(&state);
    EXPECT_EQ(kitLevelRows(level), (std::vector<std::string>{"#  +$#"}));
    EXPECT_FALSE(state.modified);
    kitClosePlay(&state);

    // Without a source nothing happens.
    PlayState empty;
    memset(&empty, 0, sizeof(empty));
    // Set so that a call that does nothing can be told from a store, which would clear it.
    empty.modified = true;
    play::writeState(&empty);
    EXPECT_TRUE(empty.modified);
}

// ---- Moving and pushing ------------------------------------------------------------------------------

class PlayMoves : public KitTest {};

TEST_F(PlayMoves, Table) {
    // Each letter of moves is one call and has one entry in moved. Every level here keeps a bare
    // target to the end, even if only in a wall row as in "#.###": without one it would start as
    // solved, or a push would answer Solved, and the checks below would fail. '~' is a cell inside
    // the grid with no tile, and it stops the figure and crates as a wall does.
    struct Case {
        const char *what;
        std::vector<std::string> before;
        const char *moves;
        std::vector<std::string> after;
        std::vector<play::Moved> moved;
    } cases[] = {
        {"walk right", {"#####", "#@  #", "#.###"}, "R", {"#####", "# @ #", "#.###"}, {Moved::Step}},
        {"walk into a wall", {"#####", "#@  #", "#.###"}, "L", {"#####", "#@  #", "#.###"}, {Moved::Nothing}},
        {"walk up off the level",
         {"#.#", "# #", "#@#"},
         "UUUD",
         {"#.#", "#@#", "# #"},
         {Moved::Step, Moved::Step, Moved::Nothing, Moved::Step}},
        {"walk onto a target", {"@. "}, "R", {" + "}, {Moved::Step}},
        {"walk over a target", {"@. "}, "RR", {" .@"}, {Moved::Step, Moved::Step}},
        {"walk off the left edge", {"@ ."}, "L", {"@ ."}, {Moved::Nothing}},
        {"walk off the bottom edge", {"@ ."}, "D", {"@ ."}, {Moved::Nothing}},
        {"walk into no cell", {"@~."}, "R", {"@~."}, {Moved::Nothing}},
        {"push onto floor", {"#@$ .#"}, "R", {"# @$.#"}, {Moved::Push}},
        {"push onto a target", {"#@$..#"}, "R", {"# @*.#"}, {Moved::Push}},
        {"push off a target onto floor", {"#@* .#"}, "R", {"# +$.#"}, {Moved::Push}},
        {"push from a target onto a target", {"#@*. #"}, "R", {"# +* #"}, {Moved::Push}},
        {"push up", {" . ", " $ ", " @ ", " . "}, "U", {" * ", " @ ", "   ", " . "}, {Moved::Push}},
        {"push down", {" . ", " @ ", " $ ", "   "}, "D", {" . ", "   ", " @ ", " $ "}, {Moved::Push}},
        {"push left", {". $@"}, "L", {".$@ "}, {Moved::Push}},
        {"push twice", {"@$  ."}, "RR", {"  @$."}, {Moved::Push, Moved::Push}},
        {"crate against a wall", {"#@$#."}, "R", {"#@$#."}, {Moved::Nothing}},
        {"crate against a crate", {"#@$$ ."}, "R", {"#@$$ ."}, {Moved::Nothing}},
        {"crate against a crate on a target", {"#@$* ."}, "R", {"#@$* ."}, {Moved::Nothing}},
        {"crate at the edge", {"@$", " ."}, "R", {"@$", " ."}, {Moved::Nothing}},
        {"crate at the top edge", {" $", " @", ". "}, "U", {" $", " @", ". "}, {Moved::Nothing}},
        {"crate against no cell", {"@$~."}, "R", {"@$~."}, {Moved::Nothing}},
        {"no direction", {"@ ."}, "X?", {"@ ."}, {Moved::Nothing, Moved::Nothing}},
    };
    for (const Case &c : cases) {
        Level *level = kitMakeLevel("", c.before);
        PlayState state;
        // Play gets a working renderer here, so the present count of 0 at the end means that the
        // rule did not draw, not that it had nothing to draw with.
        startPlay(&state, level, &kit);
        std::vector<play::Moved> moved;
        for (const char *move = c.moves; *move != '\0'; move++) {
            // Cleared before each move, so that the checks after it prove that this very attempt
            // set both flags.
            state.modified = false;
            state.unsaved = false;
            moved.push_back(play::processMovement(directionOf(*move), &state));
            // Every attempt counts, whether or not the figure moved.
            EXPECT_TRUE(state.modified) << c.what;
            EXPECT_TRUE(state.unsaved) << c.what;
        }
        EXPECT_EQ(moved, c.moved) << c.what;
        // kitCopyRows puts the figure back into the rows, as the cells of the copy do not show it.
        EXPECT_EQ(kitCopyRows(&state), c.after) << c.what;
        EXPECT_EQ(kitLevelRows(level), c.before) << c.what; // only the copy changes
        EXPECT_FALSE(state.solved) << c.what;
        EXPECT_EQ(state.result, ModeResult::Running) << c.what;
        kitClosePlay(&state);
    }
    EXPECT_EQ(kitPresentCount(), 0); // the rule draws nothing
}

// ---- Solving -----------------------------------------------------------------------------------------

class PlaySolve : public KitTest {};

// The rule alone: the last push says the level is solved and stores it; no window, no answer waiting.
TEST_F(PlaySolve, LastPushSolvesAndStores) {
    // In the last case U pushes the left crate up onto its target, D and R walk round to the right
    // column, and U pushes the second crate up. Only that push leaves no bare target.
    struct Case {
        std::vector<std::string> before; // the level
        const char *moves;               // the last one solves it
        std::vector<std::string> stored; // the level after the last move, with the figure
    } cases[] = {
        {{"#@$.#"}, "R", {"# @*#"}},
        {{"#@$ .#"}, "RR", {"#  @*#"}},
        {{"..", "$$", "@ "}, "UDRU", {"**", " @", "  "}},
    };
    // Starts with an empty queue, so that the count of 0 at the end shows that no move queued an
    // event.
    kitFlushEvents();
    for (const Case &c : cases) {
        Level *level = kitMakeLevel("", c.before);
        PlayState state;
        startPlay(&state, level, nullptr);
        size_t moves = strlen(c.moves);
        // Plays all moves but the last, which must not solve the level. With "R" there is none,
        // and the single push below is the whole game.
        for (size_t i = 0; i + 1 < moves; i++) {
            EXPECT_NE(play::processMovement(directionOf(c.moves[i]), &state), Moved::Solved) << c.moves;
        }
        EXPECT_FALSE(state.solved);
        EXPECT_EQ(play::processMovement(directionOf(c.moves[moves - 1]), &state), Moved::Solved) << c.moves;
        EXPECT_TRUE(state.solved);
        // The solving push stores the copy just as writeState does, so modified is false here,
        // while it is true after an ordinary push.
        EXPECT_FALSE(state.modified);
        EXPECT_TRUE(state.unsaved);
        EXPECT_EQ(state.result, ModeResult::Running);
        EXPECT_EQ(kitLevelRows(level), c.stored) << c.moves;
        EXPECT_EQ(kitCopyRows(&state), c.stored) << c.moves;
        kitClosePlay(&state);
    }
    EXPECT_EQ(kitPresentCount(), 0);
    EXPECT_EQ(kitPendingEvents(), 0);
}

// The screen congratulates on the solving step, key or button, before the next event counts.
TEST_F(PlaySolve, TheScreenCongratulatesOnTheSolvingStep) {
    const Frame expected = kitDialogFrame(kit, false, play::MESSAGE_SOLVED);
    // Cell (0, 8) is the right arrow button, so both events are the same step. The first push
    // takes the crate from column 2 to 3, the second onto the target in column 4.
    const SDL_Event steps[] = {kitKeyDownEvent(SDL_SCANCODE_RIGHT), kitCellClickEvent(0, 8)};
    for (const SDL_Event &step : steps) {
        Level *level = kitMakeLevel("", {"#@$ .#"});
        PlayState state;
        startPlay(&state, level, &kit);
        EXPECT_TRUE(play::handleEvent(&step, &state));
        EXPECT_EQ(kitPresentCount(), 0); // a push that solves nothing shows nothing
        // The message waits for its answer inside handleEvent, so the answer has to be in the
        // queue before the solving step is sent.
        kitKey(SDL_SCANCODE_RETURN);
        kitKey(SDL_SCANCODE_LEFT); // after the message: a step of its own
        EXPECT_TRUE(play::handleEvent(&step, &state));
        EXPECT_EQ(kitPresentCount(), 1);
        EXPECT_TRUE(kitLastFrame() == expected);
        EXPECT_TRUE(state.solved);
        EXPECT_EQ(state.result, ModeResult::Running);
        EXPECT_EQ(kitLevelRows(level), (std::vector<std::string>{"#  @*#"}));
        // Two keys make four events, a press and a release each, and the message takes only the
        // press of Return: 4 - 1 = 3.
        EXPECT_EQ(kitPendingEvents(), 3); // the release of Return and the next step wait for the screen
        kitClosePlay(&state);
        // Without this the pass with the button would start with the three events and the present
        // count left over from the pass with the key.
        kitFlushEvents();
        kitResetPresents();
    }
}

TEST_F(PlaySolve, ClosingTheMessageEndsPlay) {
    Level *level = kitMakeLevel("", {"@$."});
    PlayState state;
    startPlay(&state, level, &kit);
    // Queued before the push, so it is the message that receives it and has to pass it on as the
    // result of play.
    kitQuit();
    SDL_Event step = kitKeyDownEvent(SDL_SCANCODE_RIGHT);
    play::handleEvent(&step, &state);
    EXPECT_EQ(state.result, ModeResult::Quit);
    EXPECT_TRUE(state.solved);
    EXPECT_EQ(kitLevelRows(level), (std::vector<std::string>{" @*"})); // stored before the message
    kitClosePlay(&state);
}

TEST_F(PlaySolve, RepeatedWhileEveryTargetStaysCovered) {
    // Solved from the start: no target at all. Walking solves nothing; each push solves again.
    Level *level = kitMakeLevel("", {"@$  ", "    "});
    PlayState state;
    startPlay(&state, level, nullptr);
    EXPECT_TRUE(state.solved);
    // Down and up bring the figure back to column 0. Both answer Step although no target is bare,
    // because only a push can answer Solved.
    EXPECT_EQ(play::processMovement(DIR_DOWN, &state), Moved::Step);
    EXPECT_EQ(play::processMovement(DIR_UP, &state), Moved::Step);
    EXPECT_EQ(play::processMovement(DIR_RIGHT, &state), Moved::Solved);
    EXPECT_EQ(kitLevelRows(level), (std::vector<std::string>{" @$ ", "    "}));
    EXPECT_EQ(play::processMovement(DIR_RIGHT, &state), Moved::Solved);
    EXPECT_EQ(kitLevelRows(level), (std::vector<std::string>{"  @$", "    "}));
    // The crate stands in column 3, the last one, so there is no cell to push it into.
    EXPECT_EQ(play::processMovement(DIR_RIGHT, &state), Moved::Nothing); // blocked
    kitClosePlay(&state);

    // More crates than targets: after the solving push, another push that leaves the target covered.
    level = kitMakeLevel("", {"@$. ", "  $ "});
    startPlay(&state, level, nullptr);
    EXPECT_FALSE(state.solved);
    EXPECT_EQ(play::processMovement(DIR_RIGHT, &state), Moved::Solved);
    // The first push left the figure at column 1 of the top row. It steps down beside the spare
    // crate and pushes it from column 2 to 3, which leaves the covered target alone and so counts
    // as solving again.
    EXPECT_EQ(play::processMovement(DIR_DOWN, &state), Moved::Step);
    EXPECT_EQ(play::processMovement(DIR_RIGHT, &state), Moved::Solved);
    EXPECT_EQ(kitLevelRows(level), (std::vector<std::string>{"  * ", "  @$"}));
    kitClosePlay(&state);
}

TEST_F(PlaySolve, StaysSolvedWhenACrateLeavesItsTarget) {
    Level *level = kitMakeLevel("", {"@*  "});
    PlayState state;
    startPlay(&state, level, &kit);
    EXPECT_TRUE(state.solved);
    EXPECT_EQ(play::processMovement(DIR_RIGHT, &state), Moved::Push); // the target under the figure is empty
    EXPECT_EQ(kitCopyRows(&state), (std::vector<std::string>{" +$ "}));
    // A move does not take solved back, even when it uncovers a target. Only filling the state
    // again works it out anew.
    EXPECT_TRUE(state.solved);
    EXPECT_EQ(kitPresentCount(), 0);
    // A push that does not solve stays in the copy, so the list still has the crate on its target.
    EXPECT_EQ(kitLevelRows(level), (std::vector<std::string>{"@*  "}));
    kitClosePlay(&state);
}

} // namespace
