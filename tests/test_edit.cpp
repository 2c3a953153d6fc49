// The level editor's operations without any dialog: cells, cursor, painting, moving between levels, sizes.
#include <string.h>

#include <string>
#include <vector>

#include "edit.h"
#include "edit_cases.h"
#include "kit.h"

using namespace edit;

namespace {

// ---- Operations without any dialog.

TEST(EditCells, SetTileStateWritesOnlyInsideTheGrid) {
    Level *level = kitBlankLevel(5, 3, "x", STATE_WALL);
    struct Case {
        int32_t column, row;
        int index; // -1: nothing written
    } cases[] = {{-1, 0, -1},        {5, 0, -1},         {0, 3, -1}, {0, -1, -1}, {INT32_MIN, 0, -1},
                 {INT32_MAX, 2, -1}, {0, INT32_MAX, -1}, {0, 0, 0},  {4, 2, 14},  {2, 1, 7}};
    for (const Case &c : cases) {
        for (int i = 0; i < 15; i++) {
            level->cells[i] = STATE_WALL;
        }
        setTileState(level, c.column, c.row, STATE_TARGET);
        for (int i = 0; i < 15; i++) {
            EXPECT_EQ(level->cells[i], i == c.index ? STATE_TARGET : STATE_WALL)
                << "(" << c.column << "," << c.row << ") cell " << i;
        }
    }
    setTileState(nullptr, 0, 0, STATE_WALL); // no level: nothing happens
    freeLevel(level);
}

struct CursorCase {
    int32_t width, height, x, y;
    int32_t direction;
    bool moved;
    int32_t toX, toY;
};
const CursorCase CURSOR_CASES[] = {
    {
        5,        // width
        3,        // height
        0,        // x
        0,        // y
        DIR_LEFT, // direction
        false,    // moved
        0,        // toX
        0,        // toY
    },
    {
        5,      // width
        3,      // height
        0,      // x
        0,      // y
        DIR_UP, // direction
        false,  // moved
        0,      // toX
        0,      // toY
    },
    {
        5,         // width
        3,         // height
        0,         // x
        0,         // y
        DIR_RIGHT, // direction
        true,      // moved
        1,         // toX
        0,         // toY
    },
    {
        5,        // width
        3,        // height
        0,        // x
        0,        // y
        DIR_DOWN, // direction
        true,     // moved
        0,        // toX
        1,        // toY
    },
    {
        5,         // width
        3,         // height
        4,         // x
        2,         // y
        DIR_RIGHT, // direction
        false,     // moved
        4,         // toX
        2,         // toY
    },
    {
        5,        // width
        3,        // height
        4,        // x
        2,        // y
        DIR_DOWN, // direction
        false,    // moved
        4,        // toX
        2,        // toY
    },
    {
        5,        // width
        3,        // height
        4,        // x
        2,        // y
        DIR_LEFT, // direction
        true,     // moved
        3,        // toX
        2,        // toY
    },
    {
        5,      // width
        3,      // height
        4,      // x
        2,      // y
        DIR_UP, // direction
        true,   // moved
        4,      // toX
        1,      // toY
    },
    {
        5,     // width
        3,     // height
        2,     // x
        1,     // y
        4,     // direction
        false, // moved
        2,     // toX
        1,     // toY
    },
    {
        5,     // width
        3,     // height
        2,     // x
        1,     // y
        -1,    // direction
        false, // moved
        2,     // toX
        1,     // toY
    },
    {
        1,        // width
        1,        // height
        0,        // x
        0,        // y
        DIR_LEFT, // direction
        false,    // moved
        0,        // toX
        0,        // toY
    },
    {
        1,      // width
        1,      // height
        0,      // x
        0,      // y
        DIR_UP, // direction
        false,  // moved
        0,      // toX
        0,      // toY
    },
    {
        1,         // width
        1,         // height
        0,         // x
        0,         // y
        DIR_RIGHT, // direction
        false,     // moved
        0,         // toX
        0,         // toY
    },
    {
        1,        // width
        1,        // height
        0,        // x
        0,        // y
        DIR_DOWN, // direction
        false,    // moved
        0,        // toX
        0,        // toY
    },
    {
        19,        // width
        11,        // height
        18,        // x
        10,        // y
        DIR_RIGHT, // direction
        false,     // moved
        18,        // toX
        10,        // toY
    },
    {
        19,        // width
        11,        // height
        17,        // x
        10,        // y
        DIR_RIGHT, // direction
        true,      // moved
        18,        // toX
        10,        // toY
    },
};

TEST(EditCursor, MovesStopAtTheBorder) {
    for (const CursorCase &c : CURSOR_CASES) {
        EditState state = makeState(kitBlankLevel(c.width, c.height, "x"), 0);
        state.cursorX = c.x;
        state.cursorY = c.y;
        EXPECT_EQ(moveSelection((Direction)c.direction, &state), c.moved)
            << c.width << "x" << c.height << " from " << c.x << "," << c.y << " dir " << c.direction;
        EXPECT_EQ(state.cursorX, c.toX);
        EXPECT_EQ(state.cursorY, c.toY);
        EXPECT_FALSE(state.unsaved);
        EXPECT_TRUE(stateValid(state));
        unloadLevel(state.first);
    }
    EditState empty = makeState(nullptr, -1);
    for (int32_t direction = 0; direction < 4; direction++) {
        EXPECT_FALSE(moveSelection((Direction)direction, &empty));
        EXPECT_EQ(empty.cursorX, 0);
        EXPECT_EQ(empty.cursorY, 0);
    }
}

TEST(EditPaint, EveryPaletteEntryPaintsItsStateAndMarksUnsaved) {
    const TileState painted[PALETTE_SIZE] = {STATE_WALL,  STATE_PLAYER,          STATE_PLAYER_ON_TARGET,
                                             STATE_CRATE, STATE_CRATE_ON_TARGET, STATE_TARGET,
                                             STATE_FLOOR};
    for (int32_t tool = 0; tool < PALETTE_SIZE; tool++) {
        EXPECT_EQ(PALETTE[tool], painted[tool]);
        EditState state = makeState(kitBlankLevel(4, 3, "x", STATE_NONE), 0);
        state.tool = tool;
        state.cursorX = 3;
        state.cursorY = 1;
        modifyTile(&state);
        for (int i = 0; i < 12; i++) {
            EXPECT_EQ(state.current->cells[i], i == 3 + 4 * 1 ? painted[tool] : STATE_NONE) << "tool " << tool;
        }
        EXPECT_TRUE(state.unsaved);
        unloadLevel(state.first);
    }
}

TEST(EditPaint, SameValueStillMarksUnsavedAndNothingWithoutALevel) {
    EditState state = makeState(kitBlankLevel(2, 2, "x", STATE_WALL), 0);
    state.tool = 0; // wall over wall
    modifyTile(&state);
    EXPECT_TRUE(state.unsaved);
    EXPECT_EQ(state.current->cells[0], STATE_WALL);

    // A cursor that somehow lies outside paints nothing and changes no flag.
    state.unsaved = false;
    state.tool = 5;
    for (GridPoint at : {GridPoint{2, 0}, GridPoint{0, 2}, GridPoint{-1, 0}, GridPoint{0, -1}}) {
        state.cursorX = at.column;
        state.cursorY = at.row;
        modifyTile(&state);
        EXPECT_FALSE(state.unsaved);
        for (int i = 0; i < 4; i++) {
            EXPECT_EQ(state.current->cells[i], STATE_WALL);
        }
    }
    unloadLevel(state.first);

    EditState empty = makeState(nullptr, -1);
    modifyTile(&empty);
    EXPECT_FALSE(empty.unsaved);
}

struct NavigationCase {
    const char *letters;
    int current;
    bool next; // true: nextLevel, false: prevLevel
    int expected;
};
const NavigationCase NAVIGATION_CASES[] = {
    {
        "abc", // letters
        0,     // current
        true,  // next
        1,     // expected
    },
    {
        "abc", // letters
        1,     // current
        true,  // next
        2,     // expected
    },
    {
        "abc", // letters
        2,     // current
        true,  // next
        2,     // expected
    },
    {
        "abc", // letters
        0,     // current
        false, // next
        0,     // expected
    },
    {
        "abc", // letters
        1,     // current
        false, // next
        0,     // expected
    },
    {
        "abc", // letters
        2,     // current
        false, // next
        1,     // expected
    },
    {
        "a",  // letters
        0,    // current
        true, // next
        0,    // expected
    },
    {
        "a",   // letters
        0,     // current
        false, // next
        0,     // expected
    },
};

TEST(EditNavigation, NextAndPreviousAtEveryPosition) {
    for (const NavigationCase &c : NAVIGATION_CASES) {
        EditState state = makeState(makeCollection(c.letters), c.current);
        state.cursorX = 2;
        state.cursorY = 1;
        if (c.next) {
            nextLevel(&state);
        } else {
            prevLevel(&state);
        }
        SCOPED_TRACE(std::string(c.letters) + " from " + std::to_string(c.current) + (c.next ? " next" : " prev"));
        EXPECT_EQ(indexOf(state.first, state.current), c.expected);
        bool moved = c.expected != c.current;
        // A move puts the cursor at the top-left cell; at the ends even the cursor stays.
        EXPECT_EQ(state.cursorX, moved ? 0 : 2);
        EXPECT_EQ(state.cursorY, moved ? 0 : 1);
        EXPECT_EQ(order(state.first), strlen(c.letters) == 3 ? "a,b,c" : "a");
        EXPECT_FALSE(state.unsaved);
        EXPECT_TRUE(stateValid(state));
        unloadLevel(state.first);
    }
    EditState empty = makeState(nullptr, -1);
    nextLevel(&empty);
    prevLevel(&empty);
    EXPECT_EQ(empty.current, nullptr);
    EXPECT_TRUE(stateValid(empty));
}

TEST(EditSizeEntry, ReadsLikeTheFormattedScan) {
    struct Case {
        const char *text;
        bool read;
        int32_t width, height;
    } cases[] = {
        {"19x11", true, 19, 11},
        {"1x1", true, 1, 1},
        {"20x11", true, 20, 11},
        {"0x5", true, 0, 5},
        {"-3x4", true, -3, 4},
        {"+3x+4", true, 3, 4},
        {" 5x 5", true, 5, 5},
        {"\t\n5x\v\f\r6", true, 5, 6},
        {"5x5 more", true, 5, 5},
        {"5x5x5", true, 5, 5},
        {"5x6é", true, 5, 6},
        {"0000000000000000000000007x3", true, 7, 3},
        {"2147483647x-2147483648", true, INT32_MAX, INT32_MIN},
        {"5 x5", false, 0, 0},
        {"5X5", false, 0, 0},
        {"7", false, 0, 0},
        {"5x", false, 0, 0},
        {"5x ", false, 0, 0},
        {"5x-", false, 0, 0},
        {"5x+ 3", false, 0, 0},
        {"x5", false, 0, 0},
        {"- 3x4", false, 0, 0},
        {"5xx5", false, 0, 0},
        {"", false, 0, 0},
        {"é5x5", false, 0, 0},
        {"2147483648x1", false, 0, 0},
        {"-2147483649x1", false, 0, 0},
        {"4294967301x5", false, 0, 0},
        {"5x4294967297", false, 0, 0},
        {"99999999999999999999999999999999999999999x5", false, 0, 0},
        {"5x-99999999999999999999999999999999999999999", false, 0, 0},
    };
    for (const Case &c : cases) {
        int32_t width = -77, height = -77;
        EXPECT_EQ(parseSize(c.text, &width, &height), c.read) << "\"" << c.text << "\"";
        if (c.read) {
            EXPECT_EQ(width, c.width) << "\"" << c.text << "\"";
            EXPECT_EQ(height, c.height) << "\"" << c.text << "\"";
        }
    }
}

} // namespace
