// The play screen: drawing the board, every key and click binding, leaving with a question, Ctrl after a dialog.
#include <stdio.h>

#include <functional>
#include <string>
#include <vector>

#include "input.h"
#include "kit.h"
#include "play.h"
#include "play_screen.h"

namespace {

// ---- Drawing -----------------------------------------------------------------------------------------

uint32_t spritesOf(char ch) {
    // Gives the sprites expected on top of the background and the floor. A crate on a target is a
    // single sprite of its own, while the figure on a target is two sprites in the same cell.
    // Floor and '~' add nothing.
    switch (ch) {
    case '#':
        return kitBit(TILE_WALL);
    case '$':
        return kitBit(TILE_CRATE);
    case '*':
        return kitBit(TILE_CRATE_ON_TARGET);
    case '.':
        return kitBit(TILE_TARGET);
    case '@':
        return kitBit(TILE_PLAYER);
    case '+':
        return kitBit(TILE_TARGET) | kitBit(TILE_PLAYER);
    default:
        return 0;
    }
}

// A level of each size, its figure in the middle, and the grid cell of its top left corner.
struct PlacementCase {
    // Levels are centred in the 19 by 11 cells to the right of the button column and above the
    // bottom row, so left is 1 + (19 - width) / 2 and top is (11 - height) / 2. A 5 by 5 level
    // starts at 1 + 7 = 8 and 3.
    int width, height;
    char figure;
    int left, top;
};
// An odd remainder is rounded down, which puts the level nearer to the left and the top: width 4
// leaves 15 columns, 7 before the level and 8 after it. The largest size, 19 by 11, fills the
// whole area.
const PlacementCase PLACEMENT_CASES[] = {
    {
        19,  // width
        11,  // height
        '@', // figure
        1,   // left
        0,   // top
    },
    {
        5,   // width
        5,   // height
        '+', // figure
        8,   // left
        3,   // top
    },
    {
        1,   // width
        1,   // height
        '@', // figure
        10,  // left
        5,   // top
    },
    {
        4,   // width
        2,   // height
        '+', // figure
        8,   // left
        4,   // top
    },
    {
        18,  // width
        10,  // height
        '@', // figure
        1,   // left
        0,   // top
    },
    {
        1,   // width
        11,  // height
        '+', // figure
        10,  // left
        0,   // top
    },
    {
        2,   // width
        3,   // height
        '@', // figure
        9,   // left
        4,   // top
    },
    {
        19,  // width
        1,   // height
        '+', // figure
        1,   // left
        5,   // top
    },
};

TEST_F(PlayScreen, LevelPlacementForEachSize) {
    const char pattern[] = "# $.*~";
    for (const PlacementCase &c : PLACEMENT_CASES) {
        Rows rows(c.height, std::string(c.width, ' '));
        for (int row = 0; row < c.height; row++) {
            for (int column = 0; column < c.width; column++) {
                // Each row starts two signs further on than the row above it, '#', then '$', then
                // '*', so neighbouring cells differ both ways and a board that is shifted or has
                // its axes swapped does not match.
                rows[row][column] = pattern[(column + 2 * row) % 6];
            }
        }
        // The figure stands in the middle of the level.
        rows[c.height / 2][c.width / 2] = c.figure;
        Level *level = kitMakeLevel("", rows);
        ASSERT_TRUE(play::beginPlay(&state, level, level, kit.renderer, kit.atlas, kit.font, nullptr));
        // Forgets earlier presents, so that the count below is that of render alone.
        kitResetPresents();
        play::render(&state);
        ASSERT_EQ(kitPresentCount(), 1);
        SpriteGrid grid = kitSpriteGrid(kitLastFrame());
        // The 1 by 1 level with '@' has no target, so it starts solved and is expected on the
        // other background.
        uint32_t background = kitBit(state.solved ? TILE_BG_ALT : TILE_BG);
        for (int row = 0; row < GRID_ROWS; row++) {
            for (int column = 0; column < GRID_COLUMNS; column++) {
                uint32_t expected = background;
                // Turns the grid cell into a cell of the level. With left 8, grid column 8 is
                // level column 0, and column 7 gives -1 and expects the bare background.
                int i = column - c.left;
                int j = row - c.top;
                if (i >= 0 && j >= 0 && i < c.width && j < c.height) {
                    expected |= kitBit(TILE_FLOOR) | spritesOf(rows[j][i]);
                }
                // Buttons are masked out, so that one comparison serves the whole grid. Their
                // exact places are checked separately below.
                ASSERT_EQ(kitCell(grid, column, row) & ~kitBit(TILE_EXIT) & ~kitBit(TILE_RESTART) & ~kitBit(TILE_SAVE) &
                              ~kitBit(TILE_ARROW_UP) & ~kitBit(TILE_ARROW_LEFT) & ~kitBit(TILE_ARROW_RIGHT) &
                              ~kitBit(TILE_ARROW_DOWN),
                          expected)
                    << c.width << "x" << c.height << " at " << column << "," << row << ": "
                    << kitMaskText(kitCell(grid, column, row));
            }
        }
        // The buttons of column 0, and no level arrows for a single level.
        const struct {
            int row;
            Tile tile;
        } buttons[] = {{0, TILE_EXIT},       {1, TILE_RESTART},     {2, TILE_SAVE},      {6, TILE_ARROW_UP},
                       {7, TILE_ARROW_LEFT}, {8, TILE_ARROW_RIGHT}, {9, TILE_ARROW_DOWN}};
        // Rows without a button, 3 to 5 and 10 to 11, have to show the plain background. Row 11 is
        // where the arrow to the previous level would be, and cell (19, 11) has the one to the
        // next.
        for (int row = 0; row < GRID_ROWS; row++) {
            uint32_t expected = background;
            for (auto button : buttons) {
                if (button.row == row) {
                    expected |= kitBit(button.tile);
                }
            }
            EXPECT_EQ(kitCell(grid, 0, row), expected) << "button row " << row;
        }
        EXPECT_EQ(kitCell(grid, 19, 11), background);
        play::freeState(&state);
        unloadLevel(level);
    }
}

TEST_F(PlayScreen, SolvedLevelHasTheOtherBackground) {
    // "@ #" has no target and counts as solved. "+*$" does not, because the target under the
    // figure is bare.
    struct Case {
        Rows rows;
        bool solved;
    } cases[] = {{{"@$."}, false}, {{"@*"}, true}, {{"@ #"}, true}, {{"+*$"}, false}};
    for (const Case &c : cases) {
        Level *level = kitMakeLevel("", c.rows);
        ASSERT_TRUE(play::beginPlay(&state, level, level, kit.renderer, kit.atlas, kit.font, nullptr));
        play::render(&state);
        SpriteGrid grid = kitSpriteGrid(kitLastFrame());
        for (int row = 0; row < GRID_ROWS; row++) {
            for (int column = 0; column < GRID_COLUMNS; column++) {
                // Both bits are checked, so every cell has exactly one of the two backgrounds,
                // with no mixture of them across the screen.
                EXPECT_EQ((kitCell(grid, column, row) & kitBit(TILE_BG_ALT)) != 0, c.solved) << column << "," << row;
                EXPECT_EQ((kitCell(grid, column, row) & kitBit(TILE_BG)) != 0, !c.solved) << column << "," << row;
            }
        }
        play::freeState(&state);
        unloadLevel(level);
    }
}

TEST_F(PlayScreen, LevelArrowsOnlyWithANeighbour) {
    start({kitMakeLevel("", {"@$."}), kitMakeLevel("", {"@$."}), kitMakeLevel("", {"@$."})});
    // The first level has only a next one, the last only a previous one, and the middle one has
    // both.
    struct {
        bool left, right;
    } expected[] = {{false, true}, {true, true}, {true, false}};
    Level *level = first;
    for (auto e : expected) {
        // The neighbours come with the level that is filled in, so the arrows follow without
        // beginning play again.
        ASSERT_TRUE(play::fillState(&state, level));
        play::render(&state);
        SpriteGrid grid = kitSpriteGrid(kitLastFrame());
        EXPECT_EQ(kitCell(grid, 0, 11), kitBit(TILE_BG) | (e.left ? kitBit(TILE_ARROW_LEFT) : 0));
        EXPECT_EQ(kitCell(grid, 19, 11), kitBit(TILE_BG) | (e.right ? kitBit(TILE_ARROW_RIGHT) : 0));
        level = level->next;
    }
}

TEST_F(PlayScreen, NameCentredOnTheBottomRow) {
    start({kitMakeLevel("Első szint", {"@$."})});
    play::render(&state);
    const Frame &frame = kitLastFrame();
    // Searches the bottom row over all 20 columns for the colour of the text and gives the box
    // around the pixels found.
    SDL_Rect box = kitColourBox(frame, COLOR_WHITE, 0, 11, 19, 11);
    ASSERT_GT(box.w, 0);
    // The ink lies inside the text's box centred on cell (10, 11).
    int w = 0, h = 0;
    ASSERT_EQ(TTF_SizeUTF8(kit.font, "Első szint", &w, &h), 0);
    // Cells are 64 pixels wide and high, so the middle of cell (10, 11) is 10 * 64 + 32 = 672
    // across and 11 * 64 + 32 = 736 down. The extra pixel makes up for w / 2 and h / 2 being
    // rounded down.
    EXPECT_GE(box.x, 672 - w / 2 - 1);
    EXPECT_LE(box.x + box.w, 672 + w / 2 + 1);
    EXPECT_GE(box.y, 736 - h / 2 - 1);
    EXPECT_LE(box.y + box.h, 736 + h / 2 + 1);
    // The bounds above would also accept ink pushed to one side of a wide box, so its own middle
    // is checked as well. The 6 pixels leave room for uneven blank margins around the letters.
    EXPECT_NEAR(box.x + box.w / 2.0, 672, 6.0);
    EXPECT_EQ(kitCountColour(frame, COLOR_WHITE, 0, 0, 19, 10), 0);

    // A longer name is wider and still centred.
    Level *longer = kitMakeLevel("Egy sokkal hosszabb név", {"@$."});
    // Filled directly from a level that is not in the list, as only its name matters for drawing.
    ASSERT_TRUE(play::fillState(&state, longer));
    play::render(&state);
    SDL_Rect wide = kitColourBox(kitLastFrame(), COLOR_WHITE, 0, 11, 19, 11);
    EXPECT_GT(wide.w, box.w);
    EXPECT_NEAR(wide.x + wide.w / 2.0, 672, 6.0);
    // The copy shares the name of this level, so it goes first. The level is not linked to the
    // list from start and has to be unloaded by the test itself.
    play::freeState(&state);
    unloadLevel(longer);
}

// ---- Keys and clicks ---------------------------------------------------------------------------------

const Rows OPEN_LEVEL = {".    ", "     ", "  @  ", "     ", "    $"};

TEST_F(PlayScreen, MovementKeys) {
    struct Case {
        SDL_Scancode scancode;
        int dx, dy;
    } cases[] = {
        {SDL_SCANCODE_A, -1, 0}, {SDL_SCANCODE_LEFT, -1, 0}, {SDL_SCANCODE_D, 1, 0}, {SDL_SCANCODE_RIGHT, 1, 0},
        {SDL_SCANCODE_W, 0, -1}, {SDL_SCANCODE_UP, 0, -1},   {SDL_SCANCODE_S, 0, 1}, {SDL_SCANCODE_DOWN, 0, 1},
    };
    // The figure stands at (2, 2) with floor on all four sides, so a step in any direction
    // succeeds and touches neither the crate nor the target in the corners.
    start({kitMakeLevel("", OPEN_LEVEL)});
    for (const Case &c : cases) {
        // A key held down repeats, and each repeat has to step just as the first press does.
        for (bool repeat : {false, true}) {
            ASSERT_TRUE(play::fillState(&state, first));
            // fillState puts the figure back and clears modified, but it leaves unsaved alone, so
            // that flag has to be reset by hand before each try.
            state.unsaved = false;
            EXPECT_TRUE(send(kitKeyDownEvent(c.scancode, repeat))) << c.scancode;
            EXPECT_EQ(state.playerX, 2 + c.dx) << c.scancode;
            EXPECT_EQ(state.playerY, 2 + c.dy) << c.scancode;
            EXPECT_TRUE(state.modified);
            EXPECT_TRUE(state.unsaved);

            // With Ctrl held the same key does nothing.
            ASSERT_TRUE(play::fillState(&state, first));
            state.unsaved = false;
            EXPECT_FALSE(send(kitKeyDownEvent(SDL_SCANCODE_LCTRL)));
            // These two keys do something else with Ctrl. Ctrl has to be let go before going on,
            // or ctrlHeld would still be set when the next key is tried.
            if (c.scancode == SDL_SCANCODE_S || c.scancode == SDL_SCANCODE_DOWN) {
                EXPECT_FALSE(send(kitKeyUpEvent(SDL_SCANCODE_LCTRL))); // Ctrl+S and Ctrl+Down save: tested below
                continue;
            }
            EXPECT_FALSE(send(kitKeyDownEvent(c.scancode, repeat))) << c.scancode;
            EXPECT_EQ(state.playerX, 2);
            EXPECT_EQ(state.playerY, 2);
            EXPECT_FALSE(state.modified);
            EXPECT_FALSE(state.unsaved);
            EXPECT_FALSE(send(kitKeyUpEvent(SDL_SCANCODE_LCTRL)));
        }
    }
    // Handling a step only reports that the screen needs drawing; it presents nothing itself.
    EXPECT_EQ(kitPresentCount(), 0);
}

TEST_F(PlayScreen, BlockedMovesAndIgnoredEventsAskForNoRedraw) {
    start({kitMakeLevel("", {"#####", "#@$$#", "#  .#", "#####"})});
    // The result tells whether the screen has to be drawn again. None of these four attempts moves
    // the figure, so all of them return false.
    EXPECT_FALSE(send(kitKeyDownEvent(SDL_SCANCODE_LEFT)));  // a wall
    EXPECT_FALSE(send(kitKeyDownEvent(SDL_SCANCODE_RIGHT))); // two crates
    EXPECT_FALSE(send(kitKeyDownEvent(SDL_SCANCODE_W)));
    // Cell (0, 6) is the up arrow button, which runs into the same wall as W.
    EXPECT_FALSE(send(kitCellClickEvent(0, 6)));
    // Blocked attempts still count as moves for both flags, although nothing is redrawn.
    EXPECT_TRUE(state.modified);
    EXPECT_TRUE(state.unsaved);
    state.modified = false;
    state.unsaved = false;
    // Keys and mouse buttons act when pressed and not when released, so releases of bound keys and
    // over buttons are in the list. The clicks fall on the level area, on gaps in the button
    // column, and on the cells next to the level arrows in the bottom corners.
    const SDL_Event ignored[] = {
        kitKeyDownEvent(SDL_SCANCODE_R),
        kitKeyDownEvent(SDL_SCANCODE_Q),
        kitKeyDownEvent(SDL_SCANCODE_KP_ENTER),
        kitKeyDownEvent(SDL_SCANCODE_SPACE),
        kitKeyDownEvent(SDL_SCANCODE_RETURN),
        kitKeyDownEvent(SDL_SCANCODE_KP_4),
        kitKeyDownEvent(SDL_SCANCODE_LSHIFT),
        kitKeyDownEvent(SDL_SCANCODE_TAB),
        kitKeyUpEvent(SDL_SCANCODE_ESCAPE),
        kitKeyUpEvent(SDL_SCANCODE_DOWN),
        kitKeyUpEvent(SDL_SCANCODE_PAGEUP),
        kitCellClickEvent(5, 5),
        kitCellClickEvent(0, 3),
        kitCellClickEvent(0, 10),
        kitCellClickEvent(19, 0),
        kitCellClickEvent(1, 11),
        kitCellClickEvent(18, 11),
        kitCellReleaseEvent(0, 0),
        kitCellReleaseEvent(0, 6),
        kitWindowEvent(SDL_WINDOWEVENT_FOCUS_GAINED),
        kitWindowEvent(SDL_WINDOWEVENT_MOVED),
        kitWindowEvent(SDL_WINDOWEVENT_SHOWN),
    };
    for (const SDL_Event &event : ignored) {
        EXPECT_FALSE(send(event)) << event.type;
        EXPECT_EQ(kitCopyRows(&state), (Rows{"#####", "#@$$#", "#  .#", "#####"}));
        EXPECT_FALSE(state.modified);
        EXPECT_FALSE(state.unsaved);
        EXPECT_FALSE(state.ctrlHeld);
        EXPECT_EQ(state.result, ModeResult::Running);
    }
    SDL_Event motion;
    // Zeroed as a whole, so that no field is left undefined for the handler before the type is
    // set.
    SDL_zero(motion);
    motion.type = SDL_MOUSEMOTION;
    EXPECT_FALSE(send(motion));
    // Exposure only asks for the screen to be drawn again.
    EXPECT_TRUE(send(kitWindowEvent(SDL_WINDOWEVENT_EXPOSED)));
    EXPECT_FALSE(state.modified);
    EXPECT_EQ(state.result, ModeResult::Running);
    EXPECT_EQ(kitPresentCount(), 0);
}

TEST_F(PlayScreen, CtrlIsTrackedByEitherKey) {
    start({kitMakeLevel("", OPEN_LEVEL), kitMakeLevel("", OPEN_LEVEL)});
    // One flag serves both Ctrl keys and does not count them, so the release of either clears it
    // even if the other one was pressed. The last two pairs check this.
    struct {
        SDL_Scancode down, up;
    } pairs[] = {{SDL_SCANCODE_LCTRL, SDL_SCANCODE_LCTRL},
                 {SDL_SCANCODE_RCTRL, SDL_SCANCODE_RCTRL},
                 {SDL_SCANCODE_LCTRL, SDL_SCANCODE_RCTRL},
                 {SDL_SCANCODE_RCTRL, SDL_SCANCODE_LCTRL}};
    for (auto p : pairs) {
        EXPECT_FALSE(send(kitKeyDownEvent(p.down)));
        EXPECT_TRUE(state.ctrlHeld);
        EXPECT_FALSE(send(kitKeyDownEvent(p.down, true)));
        EXPECT_TRUE(state.ctrlHeld);
        // The release of some other key must not end Ctrl.
        EXPECT_FALSE(send(kitKeyUpEvent(SDL_SCANCODE_A)));
        EXPECT_TRUE(state.ctrlHeld);
        EXPECT_FALSE(send(kitKeyUpEvent(p.up)));
        EXPECT_FALSE(state.ctrlHeld);
    }
    // While Ctrl is held, leaving and the level keys do nothing, even with moves to ask about.
    EXPECT_TRUE(send(kitKeyDownEvent(SDL_SCANCODE_LEFT)));
    send(kitKeyDownEvent(SDL_SCANCODE_RCTRL));
    // There is a second level, so Page Down has somewhere to go, and source staying at the first
    // level shows that it was stopped. modified staying true shows that the copy was not filled
    // again either.
    for (SDL_Scancode scancode : {SDL_SCANCODE_ESCAPE, SDL_SCANCODE_PAGEUP, SDL_SCANCODE_PAGEDOWN, SDL_SCANCODE_Q}) {
        EXPECT_FALSE(send(kitKeyDownEvent(scancode))) << scancode;
        EXPECT_EQ(state.result, ModeResult::Running);
        EXPECT_EQ(state.source, first);
        EXPECT_TRUE(state.modified);
    }
    EXPECT_EQ(kitPresentCount(), 0);
}

TEST_F(PlayScreen, ArrowButtonsWithAnyMouseButtonAndCtrl) {
    struct Case {
        // Rows 6 to 9 of column 0 are the up, left, right and down buttons.
        int row;
        int dx, dy;
    } cases[] = {{6, 0, -1}, {9, 0, 1}, {7, -1, 0}, {8, 1, 0}};
    start({kitMakeLevel("", OPEN_LEVEL)});
    for (const Case &c : cases) {
        for (Uint8 button : {SDL_BUTTON_LEFT, SDL_BUTTON_MIDDLE, SDL_BUTTON_RIGHT}) {
            for (bool ctrl : {false, true}) {
                ASSERT_TRUE(play::fillState(&state, first));
                // Set directly, without a key event, because only the effect on clicks matters
                // here: unlike the keys, the buttons work with Ctrl held.
                state.ctrlHeld = ctrl;
                state.unsaved = false;
                EXPECT_TRUE(send(kitCellClickEvent(0, c.row, button))) << c.row;
                EXPECT_EQ(state.playerX, 2 + c.dx) << c.row;
                EXPECT_EQ(state.playerY, 2 + c.dy) << c.row;
                EXPECT_TRUE(state.unsaved);
                // A click that opens no dialog leaves the flag as it was. After a dialog it is
                // read from the keyboard, which the last test checks.
                EXPECT_EQ(state.ctrlHeld, ctrl);
            }
        }
    }
    // Every pixel of the button counts.
    ASSERT_TRUE(play::fillState(&state, first));
    SDL_Event corner = kitCellClickEvent(0, 7);
    // The button in row 7 covers x from 0 to 63 and y from 448 to 511, so (63, 511) is its last
    // pixel.
    corner.button.x = 63;
    corner.button.y = 7 * 64 + 63;
    EXPECT_TRUE(send(corner));
    EXPECT_EQ(state.playerX, 1);
    // One pixel further right is column 1, where there is no button, so the click is ignored.
    corner.button.x = 64;
    EXPECT_FALSE(send(corner));
    EXPECT_EQ(kitPresentCount(), 0);
}

TEST_F(PlayScreen, ClosingTheWindowAsksNothing) {
    start({kitMakeLevel("", OPEN_LEVEL)});
    send(kitKeyDownEvent(SDL_SCANCODE_LEFT));
    // The move above is unsaved, and Escape would ask about it. Closing the window ends play at
    // once and wants no redraw either.
    EXPECT_FALSE(send(kitQuitEvent()));
    EXPECT_EQ(state.result, ModeResult::Quit);
    EXPECT_EQ(kitPresentCount(), 0);
}

// ---- Leaving -----------------------------------------------------------------------------------------

TEST_F(PlayScreen, LeavingWithNothingUnsaved) {
    // No move is made in this test, so unsaved stays false and there is nothing to ask about.
    start({kitMakeLevel("", OPEN_LEVEL)});
    EXPECT_TRUE(send(kitKeyDownEvent(SDL_SCANCODE_ESCAPE)));
    EXPECT_EQ(state.result, ModeResult::Menu);
    // Put back by hand after each way out. Otherwise the next check would pass on the Menu result
    // left by the one before.
    state.result = ModeResult::Running;
    EXPECT_TRUE(send(kitCellClickEvent(0, 0, SDL_BUTTON_RIGHT)));
    EXPECT_EQ(state.result, ModeResult::Menu);
    state.result = ModeResult::Running;
    state.ctrlHeld = true; // clicks ignore Ctrl
    EXPECT_TRUE(send(kitCellClickEvent(0, 0)));
    EXPECT_EQ(state.result, ModeResult::Menu);
    EXPECT_EQ(kitPresentCount(), 0);
}

TEST_F(PlayScreen, LeavingWithUnsavedMovesAsks) {
    const Frame question = dialogFrame(true, input::QUESTION_LEAVE);
    // answer puts the reply in the queue and trigger opens the question. In the dialog, cell (7,
    // 5) belongs to OK and cell (12, 5) to Mégse. Closing the window is a third answer, which ends
    // play with Quit and not Menu.
    struct Case {
        const char *what;
        SDL_Event trigger;
        std::function<void()> answer;
        ModeResult result;
    } cases[] = {
        {
            "Escape, OK",
            kitKeyDownEvent(SDL_SCANCODE_ESCAPE), // trigger
            [] { kitKey(SDL_SCANCODE_RETURN); },  // answer
            ModeResult::Menu,                     // result
        },
        {
            "Escape, Mégse",
            kitKeyDownEvent(SDL_SCANCODE_ESCAPE), // trigger
            [] { kitKey(SDL_SCANCODE_ESCAPE); },  // answer
            ModeResult::Running,                  // result
        },
        {
            "Escape, closed",
            kitKeyDownEvent(SDL_SCANCODE_ESCAPE), // trigger
            [] { kitQuit(); },                    // answer
            ModeResult::Quit,                     // result
        },
        {
            "button, OK clicked", kitCellClickEvent(0, 0), // trigger
            [] { kitClick(7, 5); },                        // answer
            ModeResult::Menu,                              // result
        },
        {
            "button, Mégse clicked", kitCellClickEvent(0, 0, SDL_BUTTON_MIDDLE), // trigger
            [] { kitClick(12, 5); },                                             // answer
            ModeResult::Running,                                                 // result
        },
        {
            "button, closed", kitCellClickEvent(0, 0), // trigger
            [] { kitQuit(); },                         // answer
            ModeResult::Quit,                          // result
        },
    };
    start({kitMakeLevel("", OPEN_LEVEL)});
    for (const Case &c : cases) {
        state.result = ModeResult::Running;
        // No move is needed, as setting unsaved is enough to make leaving ask.
        state.unsaved = true;
        // An answer by key queues its release too, and what the last case left over must not reach
        // this question.
        kitFlushEvents();
        // The question is answered inside the handler, so the reply has to be queued before the
        // trigger is sent.
        c.answer();
        // True even when play goes on, because the dialog has covered the board and it has to be
        // drawn again.
        EXPECT_TRUE(send(c.trigger)) << c.what;
        ASSERT_EQ(frames.size(), 1u) << c.what;
        EXPECT_TRUE(frames[0] == question) << c.what;
        EXPECT_EQ(state.result, c.result) << c.what;
        // No answer clears the flag: agreeing to leave does not save anything.
        EXPECT_TRUE(state.unsaved);
    }
}

// ---- Ctrl after a dialog ------------------------------------------------------------------------------

TEST_F(PlayScreen, AfterAClickThatAsksCtrlIsReadFromTheKeyboard) {
    // A dialog takes every event, the release of Ctrl among them: when it returns, ctrlHeld is what the
    // keyboard holds then, whatever it was when the button was clicked.
    struct Case {
        const char *what;
        Rows level;
        int column, row; // the button
        SDL_Scancode answer;
    } cases[] = {
        {
            "leave, Mégse",
            {" @ $ ."},          // level
            0,                   // column
            0,                   // row
            SDL_SCANCODE_ESCAPE, // answer
        },
        {
            "winning push",
            {" @$. "},           // level
            0,                   // column
            8,                   // row
            SDL_SCANCODE_RETURN, // answer
        },
        {
            "save, cancelled",
            {" @ $ ."},          // level
            0,                   // column
            2,                   // row
            SDL_SCANCODE_ESCAPE, // answer
        },
    };
    for (const Case &c : cases) {
        // Ctrl at the click and Ctrl after the dialog are varied apart. A handler that merely kept
        // the old flag would pass when the two agree and fail when they differ.
        for (bool ctrlAtClick : {true, false}) {
            for (bool ctrlAfter : {false, true}) {
                SCOPED_TRACE(testing::Message() << c.what << (ctrlAtClick ? ", Ctrl held at the click" : "")
                                                << (ctrlAfter ? ", Ctrl held afterwards" : ", Ctrl let go"));
                start({kitMakeLevel("", c.level)});
                // Needed for the leave case, which asks only when there is something unsaved.
                state.unsaved = true;
                if (ctrlAtClick) {
                    send(kitKeyDownEvent(SDL_SCANCODE_LCTRL));
                }
                kitFlushEvents();
                // A Ctrl event is queued only when the key changes while the dialog is open, and
                // the dialog takes it before the answer. Play itself never gets to handle it.
                if (ctrlAtClick && !ctrlAfter) {
                    kitKeyUp(SDL_SCANCODE_LCTRL);
                }
                if (!ctrlAtClick && ctrlAfter) {
                    kitKeyDown(SDL_SCANCODE_RCTRL);
                }
                // Only the press is queued, with no release. The dialog ends on it, so the queue
                // has to be empty afterwards.
                kitKeyDown(c.answer);
                // This is the keyboard state that play should find when the dialog returns. It is
                // set for every pass, so ctrlHeld can be compared with it and not with what was
                // true at the click.
                SDL_SetModState(ctrlAfter ? KMOD_RCTRL : KMOD_NONE);
                EXPECT_TRUE(send(kitCellClickEvent(c.column, c.row)));
                EXPECT_EQ(frames.size(), 1u);
                EXPECT_EQ(kitPendingEvents(), 0);
                EXPECT_EQ(state.result, ModeResult::Running);
                EXPECT_EQ(state.ctrlHeld, ctrlAfter);
                // With Ctrl let go the keys act at once; with it held, they wait for its release.
                int32_t x = state.playerX;
                EXPECT_EQ(send(kitKeyDownEvent(SDL_SCANCODE_LEFT)), !ctrlAfter);
                // The cell to the left is free in all three cases: the figure goes from column 1
                // to 0, or from 2 to 1 after the winning push.
                EXPECT_EQ(state.playerX, ctrlAfter ? x : x - 1);
                // The modifier state belongs to SDL as a whole and not to this play, so it is
                // reset before the next pass or test.
                SDL_SetModState(KMOD_NONE);
                play::freeState(&state);
                unloadLevel(first);
                // Each pass starts a list of its own and has to release the one before. The
                // pointer is cleared because the level it named is gone.
                first = nullptr;
            }
        }
    }
}

} // namespace
