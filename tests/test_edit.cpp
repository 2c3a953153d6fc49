// The level editor: its operations on the collection, its screen and controls, and what it saves.
#include <stdio.h>
#include <string.h>
#include <sys/stat.h>

#include <fstream>
#include <string>
#include <vector>

#include <SDL_image.h>

#include "edit.h"
#include "input.h"
#include "kit.h"

using namespace edit;

namespace {

// ---- Levels and collections for the tests, from the level allocator so that the editor may free them.

// One 3 x 2 level for each letter, named by that letter, linked in order.
Level *makeCollection(const char *letters) {
    std::vector<Level *> levels;
    for (const char *p = letters; *p != '\0'; p++) {
        char name[2] = {*p, '\0'};
        levels.push_back(kitBlankLevel(3, 2, name));
    }
    return kitLinkLevels(levels);
}

Level *nth(Level *first, int index) {
    Level *level = first;
    for (int i = 0; i < index && level != nullptr; i++) {
        level = level->next;
    }
    return level;
}

int indexOf(const Level *first, const Level *wanted) {
    int index = 0;
    for (const Level *level = first; level != nullptr; level = level->next, index++) {
        if (level == wanted) {
            return index;
        }
    }
    return -1;
}

// The names in list order, comma-separated; a new level shows as "+".
std::string order(const Level *first) {
    std::string text;
    for (const Level *level = first; level != nullptr; level = level->next) {
        if (!text.empty()) {
            text += ",";
        }
        text += strcmp(level->name, NEW_LEVEL_NAME) == 0 ? "+" : level->name;
    }
    return text;
}

// The list rules and the editor's own: current is none exactly when the collection is empty, is a level
// of it, and holds the cursor.
::testing::AssertionResult stateValid(const EditState &state) {
    ::testing::AssertionResult list = kitListValid(state.first);
    if (!list) {
        return list;
    }
    if ((state.first == nullptr) != (state.current == nullptr)) {
        return ::testing::AssertionFailure() << "current is none exactly when the collection is empty";
    }
    if (state.current != nullptr && indexOf(state.first, state.current) < 0) {
        return ::testing::AssertionFailure() << "current is not in the list";
    }
    if (state.current != nullptr && (state.cursorX < 0 || state.cursorY < 0 || state.cursorX >= state.current->width ||
                                     state.cursorY >= state.current->height)) {
        return ::testing::AssertionFailure()
               << "cursor (" << state.cursorX << "," << state.cursorY << ") outside the current level";
    }
    return ::testing::AssertionSuccess();
}

// What a cancelled or refused operation must leave as it was.
struct Snapshot {
    std::string order;
    int current;
    int32_t cursorX, cursorY, tool;
    ModeResult result;
    bool ctrlHeld, unsaved;
    bool operator==(const Snapshot &other) const {
        return order == other.order && current == other.current && cursorX == other.cursorX &&
               cursorY == other.cursorY && tool == other.tool && result == other.result && ctrlHeld == other.ctrlHeld &&
               unsaved == other.unsaved;
    }
};

Snapshot snap(const EditState &state) {
    return {order(state.first), indexOf(state.first, state.current),
            state.cursorX,      state.cursorY,
            state.tool,         state.result,
            state.ctrlHeld,     state.unsaved};
}

std::ostream &operator<<(std::ostream &out, const Snapshot &s) {
    return out << "[" << s.order << "] current " << s.current << " cursor " << s.cursorX << "," << s.cursorY << " tool "
               << s.tool << " result " << (int)s.result << " ctrl " << s.ctrlHeld << " unsaved " << s.unsaved;
}

EditState makeState(Level *first, int current, const Kit *kit = nullptr, char *fileName = nullptr) {
    EditState state{};
    state.first = first;
    state.current = current >= 0 ? nth(first, current) : nullptr;
    state.result = ModeResult::Running;
    state.fileName = fileName;
    if (kit != nullptr) {
        state.renderer = kit->renderer;
        state.atlas = kit->atlas;
        state.font = kit->font;
    }
    return state;
}

// ---- Typing on the physical keyboard (Hungarian layout by key position).

// Return and Escape go down only: the release would stay for the screen below.
void pressReturn() {
    kitKeyDown(SDL_SCANCODE_RETURN);
}
void pressEscape() {
    kitKeyDown(SDL_SCANCODE_ESCAPE);
}

// ---- Which screens were shown: kitRecordScreens and kitScreensShown.

class EditOps : public KitTest {
  protected:
    void SetUp() override {
        KitTest::SetUp();
        kitRecordScreens();
    }
    void TearDown() override {
        levelAllocFailAt(0);
        unloadLevel(state.first);
        state.first = nullptr;
        KitTest::TearDown();
    }
    // The screens shown since the last call (kitScreensShown).
    std::vector<std::string> shown() { return kitScreensShown(kit); }
    void use(const char *letters, int current) { state = makeState(makeCollection(letters), current, &kit, fileName); }

    EditState state{};
    char fileName[TEXT_MAX_BYTES + 1] = "";
};

typedef std::vector<std::string> Screens;
const std::string SIZE_PROMPT = std::string("T:") + edit::PROMPT_SIZE;
const std::string NAME_PROMPT = std::string("T:") + edit::PROMPT_NAME;
const std::string FILE_PROMPT = std::string("T:") + input::PROMPT_FILE_NAME;
const std::string BAD_SIZE = std::string("A:") + edit::MESSAGE_BAD_SIZE;
const std::string NO_MEMORY = std::string("A:") + input::MESSAGE_NO_MEMORY;
const std::string SAVED = std::string("A:") + input::MESSAGE_SAVED;
const std::string NOT_SAVED = std::string("A:") + input::MESSAGE_SAVE_FAILED;
const std::string DELETE_QUESTION = std::string("D:") + edit::QUESTION_DELETE;
const std::string LEAVE_QUESTION = std::string("D:") + input::QUESTION_LEAVE;
const std::string CANNOT_OPEN = std::string("A:") + input::MESSAGE_CANNOT_OPEN;
const std::string BAD_CHARACTERS = std::string("A:") + input::MESSAGE_BAD_CHARACTER;
const std::string TOO_LARGE = std::string("D:") + input::QUESTION_TOO_LARGE;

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

// ---- Operations that ask through the dialogs and the text entry.

struct AddCase {
    const char *letters;
    int current;
    bool after;
    const char *order;
    int newIndex;
};
const AddCase ADD_CASES[] = {
    {
        "",    // letters
        -1,    // current
        false, // after
        "+",   // order
        0,     // newIndex
    },
    {
        "",   // letters
        -1,   // current
        true, // after
        "+",  // order
        0,    // newIndex
    },
    {
        "a",   // letters
        0,     // current
        false, // after
        "+,a", // order
        0,     // newIndex
    },
    {
        "a",   // letters
        0,     // current
        true,  // after
        "a,+", // order
        1,     // newIndex
    },
    {
        "abc",     // letters
        0,         // current
        false,     // after
        "+,a,b,c", // order
        0,         // newIndex
    },
    {
        "abc",     // letters
        0,         // current
        true,      // after
        "a,+,b,c", // order
        1,         // newIndex
    },
    {
        "abc",     // letters
        1,         // current
        false,     // after
        "a,+,b,c", // order
        1,         // newIndex
    },
    {
        "abc",     // letters
        1,         // current
        true,      // after
        "a,b,+,c", // order
        2,         // newIndex
    },
    {
        "abc",     // letters
        2,         // current
        false,     // after
        "a,b,+,c", // order
        2,         // newIndex
    },
    {
        "abc",     // letters
        2,         // current
        true,      // after
        "a,b,c,+", // order
        3,         // newIndex
    },
};

TEST_F(EditOps, AddBeforeAndAfterAtEveryPosition) {
    for (const AddCase &c : ADD_CASES) {
        SCOPED_TRACE(std::string(c.letters) + " at " + std::to_string(c.current) + (c.after ? " after" : " before"));
        use(c.letters, c.current);
        state.cursorX = c.current >= 0 ? 2 : 0;
        state.cursorY = c.current >= 0 ? 1 : 0;
        state.tool = 4;
        kitType("4x3");
        pressReturn();
        addLevel(&state, c.after);
        EXPECT_EQ(kitPendingEvents(), 0);
        EXPECT_EQ(shown(), Screens({SIZE_PROMPT}));
        EXPECT_EQ(order(state.first), c.order);
        EXPECT_EQ(indexOf(state.first, state.current), c.newIndex);
        ASSERT_NE(state.current, nullptr);
        EXPECT_EQ(state.current->width, 4);
        EXPECT_EQ(state.current->height, 3);
        EXPECT_STREQ(state.current->name, edit::NEW_LEVEL_NAME);
        for (int i = 0; i < 12; i++) {
            EXPECT_EQ(state.current->cells[i], STATE_FLOOR);
        }
        EXPECT_EQ(state.cursorX, 0);
        EXPECT_EQ(state.cursorY, 0);
        EXPECT_EQ(state.tool, 4);
        EXPECT_TRUE(state.unsaved);
        EXPECT_EQ(state.result, ModeResult::Running);
        EXPECT_TRUE(stateValid(state));
        unloadLevel(state.first);
        state.first = nullptr;
    }
}

TEST_F(EditOps, SizeEntriesAreAcceptedOrAskedAgain) {
    struct Case {
        std::vector<std::string> entries; // the last one is accepted
        int32_t width, height;
    } cases[] = {
        {{"19x11"}, 19, 11},
        {{"1x1"}, 1, 1},
        {{" 5x 5"}, 5, 5},
        {{"5x5 abc"}, 5, 5},
        {{"+2x+3"}, 2, 3},
        {{"20x11", "2x3"}, 2, 3},
        {{"19x12", "2x3"}, 2, 3},
        {{"0x5", "2x3"}, 2, 3},
        {{"5x0", "2x3"}, 2, 3},
        {{"-3x4", "2x3"}, 2, 3},
        {{"5 x5", "2x3"}, 2, 3},
        {{"5X5", "2x3"}, 2, 3},
        {{"7", "2x3"}, 2, 3},
        {{"", "2x3"}, 2, 3},
        {{"20x5", "7", "2x3"}, 2, 3},
        {{"4294967301x5", "2x3"}, 2, 3},
        {{"5x4294967297", "2x3"}, 2, 3},
        {{"-4294967295x3", "2x3"}, 2, 3},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE("first entry \"" + c.entries[0] + "\"");
        use("", -1);
        Screens expected;
        for (size_t i = 0; i < c.entries.size(); i++) {
            kitType(c.entries[i]);
            pressReturn();
            expected.push_back(SIZE_PROMPT);
            if (i + 1 < c.entries.size()) {
                pressReturn(); // closes "Hibás méret!"
                expected.push_back(BAD_SIZE);
            }
        }
        addLevel(&state, true);
        EXPECT_EQ(kitPendingEvents(), 0);
        EXPECT_EQ(shown(), expected);
        ASSERT_NE(state.current, nullptr);
        EXPECT_EQ(state.current->width, c.width);
        EXPECT_EQ(state.current->height, c.height);
        EXPECT_TRUE(stateValid(state));
        unloadLevel(state.first);
        state.first = nullptr;
    }
}

TEST_F(EditOps, CancelledOrClosedSizeEntryChangesNothing) {
    struct Case {
        const char *name;
        void (*script)();
        ModeResult result;
        Screens screens;
    } cases[] = {
        {"cancel", [] { kitType("3x3"), pressEscape(); }, ModeResult::Running, {SIZE_PROMPT}},
        {"close", [] { kitType("3x3"), kitQuit(); }, ModeResult::Quit, {SIZE_PROMPT}},
        {"close in the alert",
         [] {
             kitType("3"), pressReturn();
             kitQuit();
         },
         ModeResult::Quit,
         {SIZE_PROMPT, BAD_SIZE}},
    };
    for (const Case &c : cases) {
        for (bool after : {false, true}) {
            SCOPED_TRACE(c.name);
            use("abc", 1);
            state.cursorX = 1;
            state.cursorY = 1;
            Snapshot before = snap(state);
            c.script();
            addLevel(&state, after);
            EXPECT_EQ(kitPendingEvents(), 0);
            EXPECT_EQ(shown(), c.screens);
            Snapshot expected = before;
            expected.result = c.result;
            EXPECT_EQ(snap(state), expected);
            EXPECT_TRUE(stateValid(state));
            unloadLevel(state.first);
            state.first = nullptr;
        }
    }
}

TEST_F(EditOps, AllocationFailureWhileMakingALevelChangesNothing) {
    // The record, its name and its cells: three blocks, each of which may be refused.
    for (long failAt = 1; failAt <= 3; failAt++) {
        for (const char *letters : {"", "ab"}) {
            SCOPED_TRACE("allocation " + std::to_string(failAt) + " of a new level in [" + letters + "]");
            use(letters, letters[0] != '\0' ? 1 : -1);
            if (state.current != nullptr) {
                state.cursorX = 2;
                state.cursorY = 1;
            }
            state.tool = 3;
            Snapshot before = snap(state);
            kitType("2x2");
            pressReturn();
            pressReturn(); // closes "Memóriafoglalási hiba"
            levelAllocFailAt(failAt);
            addLevel(&state, true);
            levelAllocFailAt(0);
            EXPECT_EQ(kitPendingEvents(), 0);
            EXPECT_EQ(shown(), Screens({SIZE_PROMPT, NO_MEMORY}));
            EXPECT_EQ(snap(state), before);
            EXPECT_TRUE(stateValid(state));
            unloadLevel(state.first);
            state.first = nullptr;
        }
    }
    // Closing the window on the message ends the editor, still with nothing changed.
    use("a", 0);
    kitType("2x2");
    pressReturn();
    kitQuit();
    levelAllocFailAt(2);
    addLevel(&state, false);
    levelAllocFailAt(0);
    EXPECT_EQ(shown(), Screens({SIZE_PROMPT, NO_MEMORY}));
    EXPECT_EQ(order(state.first), "a");
    EXPECT_EQ(state.result, ModeResult::Quit);
    EXPECT_FALSE(state.unsaved);
}

TEST_F(EditOps, NewLevelTakesExactlyThreeBlocks) {
    use("", -1);
    kitType("19x11");
    pressReturn();
    long before = levelAllocCalls();
    addLevel(&state, false);
    EXPECT_EQ(levelAllocCalls() - before, 3);
    ASSERT_NE(state.current, nullptr);
    EXPECT_EQ(state.current->width * state.current->height, 209);
}

TEST_F(EditOps, DeleteAtEveryPosition) {
    struct Case {
        const char *letters;
        int current;
        const char *order;
        int newCurrent; // -1: empty collection
    } cases[] = {
        {
            "a", // letters
            0,   // current
            "",  // order
            -1,  // newCurrent
        },
        {
            "abc", // letters
            0,     // current
            "b,c", // order
            0,     // newCurrent
        },
        {
            "abc", // letters
            1,     // current
            "a,c", // order
            1,     // newCurrent
        },
        {
            "abc", // letters
            2,     // current
            "a,b", // order
            1,     // newCurrent
        },
        {
            "ab", // letters
            1,    // current
            "a",  // order
            0,    // newCurrent
        },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.letters) + " at " + std::to_string(c.current));
        use(c.letters, c.current);
        state.cursorX = 2;
        state.cursorY = 1;
        pressReturn();
        deleteCurrent(&state);
        EXPECT_EQ(kitPendingEvents(), 0);
        EXPECT_EQ(shown(), Screens({DELETE_QUESTION}));
        EXPECT_EQ(order(state.first), c.order);
        EXPECT_EQ(indexOf(state.first, state.current), c.newCurrent);
        EXPECT_EQ(state.cursorX, 0);
        EXPECT_EQ(state.cursorY, 0);
        EXPECT_TRUE(state.unsaved);
        EXPECT_EQ(state.result, ModeResult::Running);
        EXPECT_TRUE(stateValid(state));
        unloadLevel(state.first);
        state.first = nullptr;
    }
}

TEST_F(EditOps, DeleteAnswersAndEmptyCollection) {
    for (bool close : {false, true}) {
        use("abc", 1);
        state.cursorX = 2;
        Snapshot before = snap(state);
        if (close) {
            kitQuit();
        } else {
            pressEscape();
        }
        deleteCurrent(&state);
        EXPECT_EQ(shown(), Screens({DELETE_QUESTION}));
        before.result = close ? ModeResult::Quit : ModeResult::Running;
        EXPECT_EQ(snap(state), before);
        unloadLevel(state.first);
        state.first = nullptr;
    }
    use("", -1);
    int presents = kitPresentCount();
    deleteCurrent(&state);
    EXPECT_EQ(kitPresentCount(), presents); // nothing asked
    EXPECT_TRUE(stateValid(state));
    EXPECT_FALSE(state.unsaved);
}

TEST_F(EditOps, Rename) {
    struct Case {
        const char *name;
        void (*script)();
        const char *newName;
        bool unsaved;
        ModeResult result;
    } cases[] = {
        {
            "unchanged", [] { pressReturn(); }, // script
            "b",                                // newName
            true,                               // unsaved
            ModeResult::Running,                // result
        },
        {
            "appended", [] { kitType(" Elso"), pressReturn(); }, // script
            "b Elso",                                            // newName
            true,                                                // unsaved
            ModeResult::Running,                                 // result
        },
        {
            "emptied",
            [] {
                kitKey(SDL_SCANCODE_BACKSPACE);
                pressReturn();
            },                   // script
            "",                  // newName
            true,                // unsaved
            ModeResult::Running, // result
        },
        {
            "cancelled", [] { kitType("xyz"), pressEscape(); }, // script
            "b",                                                // newName
            false,                                              // unsaved
            ModeResult::Running,                                // result
        },
        {
            "closed", [] { kitType("xyz"), kitQuit(); }, // script
            "b",                                         // newName
            false,                                       // unsaved
            ModeResult::Quit,                            // result
        },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        use("abc", 1);
        state.cursorX = 1;
        c.script();
        renameLevel(&state);
        EXPECT_EQ(kitPendingEvents(), 0);
        EXPECT_EQ(shown(), Screens({NAME_PROMPT}));
        EXPECT_STREQ(nth(state.first, 1)->name, c.newName);
        EXPECT_EQ(state.unsaved, c.unsaved);
        EXPECT_EQ(state.result, c.result);
        EXPECT_EQ(state.cursorX, 1);
        EXPECT_EQ(state.current, nth(state.first, 1));
        EXPECT_TRUE(stateValid(state));
        unloadLevel(state.first);
        state.first = nullptr;
    }
    // Nothing to rename in an empty collection.
    use("", -1);
    renameLevel(&state);
    EXPECT_EQ(shown(), Screens());
}

TEST_F(EditOps, RenameOfAFullLengthName) {
    // 63 bytes fit the entry whole; a typed character beyond them is refused by the entry.
    std::string name(61, 'n');
    name += "é";
    use("a", 0);
    free(state.current->name);
    state.current->name = (char *)levelAlloc(name.size() + 1);
    strcpy(state.current->name, name.c_str());
    kitType("q");
    pressReturn();
    renameLevel(&state);
    EXPECT_EQ(std::string(state.current->name), name);
    EXPECT_TRUE(state.unsaved);
}

TEST_F(EditOps, RenameWithoutMemoryKeepsTheOldName) {
    use("ab", 0);
    kitType("uj");
    pressReturn();
    pressReturn(); // closes the message
    levelAllocFailAt(1);
    renameLevel(&state);
    levelAllocFailAt(0);
    EXPECT_EQ(kitPendingEvents(), 0);
    EXPECT_EQ(shown(), Screens({NAME_PROMPT, NO_MEMORY}));
    EXPECT_STREQ(state.current->name, "a");
    EXPECT_FALSE(state.unsaved);
    EXPECT_TRUE(stateValid(state));
}

struct SavingStep {
    void (*answers)();
    Screens screens;
    const char *content; // the checked file afterwards; none: there is no such file
    bool unsaved;
    ModeResult result;
};
struct SavingCase {
    const char *name;
    const char *letters;
    int current;
    void (*prepare)(EditState *state); // none: the levels as made
    const char *offered;               // the file name offered, in the test's folder
    const char *existing;              // that file's content before; none: no file
    const char *checked;               // the file looked at after each step, in the test's folder
    std::vector<SavingStep> steps;
    const char *nameAfter; // the file name buffer at the end, in the test's folder
};
const SavingCase SAVING_CASES[] = {
    {"the collection in order",
     "ab",
     1,
     [](EditState *state) {
         const TileState painted[] = {STATE_WALL,  STATE_PLAYER,          STATE_PLAYER_ON_TARGET,
                                      STATE_CRATE, STATE_CRATE_ON_TARGET, STATE_TARGET};
         memcpy(state->first->cells, painted, sizeof painted);
         state->current->cells[5] = STATE_NONE;
     },
     "szintek.txt",
     nullptr,
     "szintek.txt",
     {{[] {
           pressReturn(); // the file name as offered
           pressReturn(); // closes "Sikeres mentés!"
       },
       {FILE_PROMPT, SAVED},
       "; a\n#@+\n$*.\n\n; b\n   \n   \n\n",
       false,
       ModeResult::Running}},
     "szintek.txt"},
    {"an empty collection writes an empty file",
     "",
     -1,
     nullptr,
     "ures.txt",
     "; regi\n#\n",
     "ures.txt",
     {{[] { pressReturn(), pressReturn(); }, {FILE_PROMPT, SAVED}, "", false, ModeResult::Running}},
     "ures.txt"},
    {"a failed save keeps the flag",
     "a",
     0,
     nullptr,
     "nincs/ilyen.txt",
     nullptr,
     "nincs/ilyen.txt",
     {{[] { pressReturn(), pressReturn(); }, {FILE_PROMPT, NOT_SAVED}, nullptr, true, ModeResult::Running}},
     "nincs/ilyen.txt"},
    {"a cancelled save keeps the edited name for the next prompt",
     "a",
     0,
     nullptr,
     "a",
     nullptr,
     "ab",
     {{[] { kitType("b"), pressEscape(); }, {FILE_PROMPT}, nullptr, true, ModeResult::Running},
      {[] { pressReturn(), pressReturn(); }, {FILE_PROMPT, SAVED}, "; a\n   \n   \n\n", false, ModeResult::Running}},
     "ab"},
    {"closing the window in the prompt writes nothing, on the message it ends after writing",
     "a",
     0,
     nullptr,
     "s.txt",
     nullptr,
     "s.txt",
     {{[] { kitQuit(); }, {FILE_PROMPT}, nullptr, true, ModeResult::Quit},
      {[] { pressReturn(), kitQuit(); }, {FILE_PROMPT, SAVED}, "; a\n   \n   \n\n", false, ModeResult::Quit}},
     "s.txt"},
};

TEST_F(EditOps, SavingTable) {
    // One save or more in a row, each with the answers queued before it, then leaving: the question comes
    // exactly when something is still unsaved.
    for (const SavingCase &c : SAVING_CASES) {
        SCOPED_TRACE(c.name);
        std::string dir = kitTempDir();
        std::string offered = dir + "/" + c.offered;
        std::string checked = dir + "/" + c.checked;
        if (c.existing != nullptr) {
            kitWriteFile(offered, c.existing);
        }
        snprintf(fileName, sizeof fileName, "%s", offered.c_str());
        use(c.letters, c.current);
        if (c.prepare != nullptr) {
            c.prepare(&state);
        }
        state.unsaved = true;
        for (size_t i = 0; i < c.steps.size(); i++) {
            const SavingStep &step = c.steps[i];
            SCOPED_TRACE("save " + std::to_string(i + 1));
            state.result = ModeResult::Running;
            step.answers();
            saveState(&state);
            EXPECT_EQ(kitPendingEvents(), 0);
            EXPECT_EQ(shown(), step.screens);
            if (step.content != nullptr) {
                EXPECT_EQ(kitReadFile(checked), kitOnDisk(step.content));
            } else {
                EXPECT_FALSE(std::ifstream(checked).good()) << "a file was written";
            }
            EXPECT_EQ(state.unsaved, step.unsaved);
            EXPECT_EQ(state.result, step.result);
        }
        EXPECT_EQ(std::string(fileName), dir + "/" + c.nameAfter);
        std::string letters;
        for (const char *p = c.letters; *p != '\0'; p++) {
            letters += (letters.empty() ? "" : ",") + std::string(1, *p);
        }
        EXPECT_EQ(order(state.first), letters) << "saving changes no level";
        if (state.result == ModeResult::Running) {
            // Declined when asked.
            if (state.unsaved) {
                pressEscape();
            }
            handleExitToMenu(&state);
            EXPECT_EQ(kitPendingEvents(), 0);
            EXPECT_EQ(shown(), state.unsaved ? Screens({LEAVE_QUESTION}) : Screens());
            EXPECT_EQ(state.result, state.unsaved ? ModeResult::Running : ModeResult::Menu);
        }
        unloadLevel(state.first);
        state.first = nullptr;
    }
}

TEST_F(EditOps, LeavingAsksOnlyWithUnsavedChanges) {
    struct Case {
        bool unsaved;
        void (*script)();
        ModeResult result;
        Screens screens;
    } cases[] = {
        {
            false,            // unsaved
            [] {},            // script
            ModeResult::Menu, // result
            {},               // screens
        },
        {
            true,                  // unsaved
            [] { pressReturn(); }, // script
            ModeResult::Menu,      // result
            {LEAVE_QUESTION},      // screens
        },
        {
            true,                  // unsaved
            [] { pressEscape(); }, // script
            ModeResult::Running,   // result
            {LEAVE_QUESTION},      // screens
        },
        {
            true,                    // unsaved
            [] { kitClick(12, 5); }, // script
            ModeResult::Running,     // result
            {LEAVE_QUESTION},        // screens
        },
        {
            true,              // unsaved
            [] { kitQuit(); }, // script
            ModeResult::Quit,  // result
            {LEAVE_QUESTION},  // screens
        },
    };
    for (const Case &c : cases) {
        use("ab", 0);
        state.unsaved = c.unsaved;
        c.script();
        handleExitToMenu(&state);
        EXPECT_EQ(kitPendingEvents(), 0);
        EXPECT_EQ(shown(), c.screens);
        EXPECT_EQ(state.result, c.result);
        EXPECT_EQ(order(state.first), "a,b");
        EXPECT_EQ(state.unsaved, c.unsaved);
        unloadLevel(state.first);
        state.first = nullptr;
    }
}

// ---- The editing screen.

// The sprites a cell value shows on the level block, floor excluded.
uint32_t valueSprites(TileState value) {
    switch (value) {
    case STATE_WALL:
        return kitBit(TILE_WALL);
    case STATE_PLAYER:
        return kitBit(TILE_PLAYER);
    case STATE_PLAYER_ON_TARGET:
        return kitBit(TILE_PLAYER) | kitBit(TILE_TARGET);
    case STATE_CRATE:
        return kitBit(TILE_CRATE);
    case STATE_CRATE_ON_TARGET:
        return kitBit(TILE_CRATE_ON_TARGET);
    case STATE_TARGET:
        return kitBit(TILE_TARGET);
    default:
        return 0;
    }
}

// Every cell of the editor screen as the layout says, the current level's block starting at origin.
SpriteGrid expectedScreen(const EditState &state, GridPoint origin) {
    SpriteGrid grid;
    grid.fill(kitBit(TILE_BG));
    auto add = [&grid](int column, int row, uint32_t mask) { grid[column + GRID_COLUMNS * row] |= mask; };
    add(0, 0, kitBit(TILE_EXIT));
    add(0, 1, kitBit(TILE_SAVE));
    add(1, 11, kitBit(TILE_ADD));
    add(18, 11, kitBit(TILE_ADD));
    const Level *level = state.current;
    if (level == nullptr) {
        return grid;
    }
    const uint32_t palette[PALETTE_SIZE] = {
        kitBit(TILE_WALL),  kitBit(TILE_PLAYER),          kitBit(TILE_PLAYER) | kitBit(TILE_TARGET),
        kitBit(TILE_CRATE), kitBit(TILE_CRATE_ON_TARGET), kitBit(TILE_TARGET),
        kitBit(TILE_FLOOR)};
    for (int i = 0; i < PALETTE_SIZE; i++) {
        add(0, 2 + i, palette[i] | (i == state.tool ? kitBit(TILE_CURSOR) : 0));
    }
    for (int row = 0; row < level->height; row++) {
        for (int column = 0; column < level->width; column++) {
            add(origin.column + column, origin.row + row,
                kitBit(TILE_FLOOR) | valueSprites(level->cells[column + row * level->width]));
        }
    }
    add(origin.column + state.cursorX, origin.row + state.cursorY, kitBit(TILE_CURSOR));
    if (level->prev != nullptr) {
        add(0, 11, kitBit(TILE_ARROW_LEFT));
    }
    if (level->next != nullptr) {
        add(19, 11, kitBit(TILE_ARROW_RIGHT));
    }
    add(0, 10, kitBit(TILE_DELETE));
    return grid;
}

// Compares a frame with the layout; the name may hide the background's mark in row 11, columns 2 to 17.
void expectScreen(const Frame &frame, const EditState &state, GridPoint origin) {
    SpriteGrid seen = kitSpriteGrid(frame);
    SpriteGrid wanted = expectedScreen(state, origin);
    for (int row = 0; row < GRID_ROWS; row++) {
        for (int column = 0; column < GRID_COLUMNS; column++) {
            uint32_t got = kitCell(seen, column, row);
            uint32_t want = kitCell(wanted, column, row);
            if (row == 11 && column >= 2 && column <= 17) {
                got &= ~kitBit(TILE_BG);
                want &= ~kitBit(TILE_BG);
            }
            EXPECT_EQ(kitMaskText(got), kitMaskText(want)) << "cell (" << column << "," << row << ")";
        }
    }
}

TEST_F(EditOps, ScreenOfAnEmptyCollection) {
    use("", -1);
    state.tool = 3;
    render(&state);
    EXPECT_EQ(kitPresentCount(), 1);
    expectScreen(kitLastFrame(), state, GridPoint{0, 0});
    EXPECT_EQ(kitCountColour(kitLastFrame(), COLOR_WHITE, 0, 0, 19, 11), 0);
}

struct PlacementCase {
    int32_t width, height;
    GridPoint origin;
    int32_t cursorX, cursorY, tool;
};
const PlacementCase PLACEMENT_CASES[] = {
    {
        1,       // width
        1,       // height
        {10, 5}, // origin
        0,       // cursorX
        0,       // cursorY
        0,       // tool
    },
    {
        2,      // width
        2,      // height
        {9, 4}, // origin
        1,      // cursorX
        1,      // cursorY
        6,      // tool
    },
    {
        19,     // width
        11,     // height
        {1, 0}, // origin
        18,     // cursorX
        10,     // cursorY
        2,      // tool
    },
    {
        5,      // width
        3,      // height
        {8, 4}, // origin
        4,      // cursorX
        0,      // cursorY
        5,      // tool
    },
    {
        4,      // width
        7,      // height
        {8, 2}, // origin
        0,      // cursorX
        6,      // cursorY
        1,      // tool
    },
    {
        18,     // width
        10,     // height
        {1, 0}, // origin
        17,     // cursorX
        9,      // cursorY
        4,      // tool
    },
    {
        19,     // width
        1,      // height
        {1, 5}, // origin
        9,      // cursorX
        0,      // cursorY
        3,      // tool
    },
    {
        1,       // width
        11,      // height
        {10, 0}, // origin
        0,       // cursorX
        5,       // cursorY
        0,       // tool
    },
};

TEST_F(EditOps, ScreenPlacesEveryLevelSizeAndShowsItsCells) {
    // Every value a cell may hold, the ones without a sprite of their own included.
    const TileState values[] = {STATE_WALL,
                                STATE_PLAYER,
                                STATE_PLAYER_ON_TARGET,
                                STATE_CRATE,
                                STATE_CRATE_ON_TARGET,
                                STATE_TARGET,
                                STATE_FLOOR,
                                STATE_NONE,
                                8,
                                -1};
    for (const PlacementCase &c : PLACEMENT_CASES) {
        for (int neighbours = 0; neighbours < 4; neighbours++) {
            SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height) + " neighbours " +
                         std::to_string(neighbours));
            Level *level = kitBlankLevel(c.width, c.height, "Első");
            for (int i = 0; i < c.width * c.height; i++) {
                level->cells[i] = values[(i * 7 + c.width) % 10];
            }
            // 1: a level before it, 2: one after it, 3: both.
            std::vector<Level *> levels = {level};
            if (neighbours & 1) {
                levels.insert(levels.begin(), kitBlankLevel(2, 2, "elotte"));
            }
            if (neighbours & 2) {
                levels.push_back(kitBlankLevel(3, 3, "utana"));
            }
            state = makeState(kitLinkLevels(levels), (neighbours & 1) ? 1 : 0, &kit, fileName);
            state.cursorX = c.cursorX;
            state.cursorY = c.cursorY;
            state.tool = c.tool;
            kitResetPresents();
            render(&state);
            EXPECT_EQ(kitPresentCount(), 1);
            expectScreen(kitLastFrame(), state, c.origin);
            // The name, white, centred on cell (10, 11).
            SDL_Rect box = kitColourBox(kitLastFrame(), COLOR_WHITE, 0, 11, 19, 11);
            EXPECT_GT(box.w, 0);
            EXPECT_NEAR(box.x + box.w / 2.0, 10 * 64 + 32, 6);
            EXPECT_EQ(kitCountColour(kitLastFrame(), COLOR_WHITE, 0, 0, 19, 10), 0);
            unloadLevel(state.first);
            state.first = nullptr;
        }
    }
}

TEST_F(EditOps, ScreenWithAnEmptyNameDrawsNoText) {
    use("a", 0);
    state.current->name[0] = '\0';
    render(&state);
    expectScreen(kitLastFrame(), state, GridPoint{9, 4});
    EXPECT_EQ(kitCountColour(kitLastFrame(), COLOR_WHITE, 0, 0, 19, 11), 0);
}

// The editor screen painted layer by layer in full: background, buttons, palette, the floor under the whole
// level block, every cell's sprite, cursor, arrows, name and delete button.
Frame paintEveryLayer(const EditState &state) {
    SDL_Renderer *renderer = state.renderer;
    SDL_Texture *atlas = state.atlas;
    SDL_RenderClear(renderer);
    renderTiles(renderer, atlas, TILE_BG, 0, 0, 19, 11);
    renderTile(renderer, atlas, TILE_EXIT, 0, 0);
    renderTile(renderer, atlas, TILE_SAVE, 0, 1);
    renderTile(renderer, atlas, TILE_ADD, 1, 11);
    renderTile(renderer, atlas, TILE_ADD, 18, 11);
    const Level *level = state.current;
    if (level != nullptr) {
        const Tile palette[PALETTE_SIZE] = {TILE_WALL,   TILE_PLAYER, TILE_PLAYER, TILE_CRATE, TILE_CRATE_ON_TARGET,
                                            TILE_TARGET, TILE_FLOOR};
        for (int i = 0; i < PALETTE_SIZE; i++) {
            renderTile(renderer, atlas, palette[i], 0, 2 + i);
            if (i == 2) {
                renderTile(renderer, atlas, TILE_TARGET, 0, 2 + i);
            }
            if (i == state.tool) {
                renderTile(renderer, atlas, TILE_CURSOR, 0, 2 + i);
            }
        }
        int a = (19 - level->width) / 2 + 1;
        int b = (11 - level->height) / 2;
        renderTiles(renderer, atlas, TILE_FLOOR, a, b, a + level->width - 1, b + level->height - 1);
        for (int y = 0; y < level->height; y++) {
            for (int x = 0; x < level->width; x++) {
                TileState value = level->cells[x + y * level->width];
                if (value >= STATE_WALL && value <= STATE_TARGET) {
                    renderTile(renderer, atlas, tileStateToTile(value), a + x, b + y);
                }
                if (value == STATE_PLAYER_ON_TARGET) {
                    renderTile(renderer, atlas, TILE_TARGET, a + x, b + y);
                }
            }
        }
        renderTile(renderer, atlas, TILE_CURSOR, a + state.cursorX, b + state.cursorY);
        if (level->prev != nullptr) {
            renderTile(renderer, atlas, TILE_ARROW_LEFT, 0, 11);
        }
        renderFont(renderer, state.font, COLOR_WHITE, level->name, 10, 11, true, true);
        if (level->next != nullptr) {
            renderTile(renderer, atlas, TILE_ARROW_RIGHT, 19, 11);
        }
        renderTile(renderer, atlas, TILE_DELETE, 0, 10);
    }
    return kitReadFrame(renderer);
}

TEST_F(EditOps, ScreenWithTheGameAtlasEqualsEveryLayerPainted) {
    // The game's own atlas, whose background, floor and wall have no transparent pixel, so that the screen may
    // leave out what they hide; the picture must not change by it.
    SDL_Texture *atlas = IMG_LoadTexture(kit.renderer, LADORIX_SOURCE_DIR "/assets/tiles.png");
    ASSERT_NE(atlas, nullptr) << IMG_GetError();
    struct Case {
        int32_t width, height;
        bool neighbours;
    } cases[] = {{19, 11, true}, {5, 3, false}, {1, 1, true}, {18, 10, false}, {2, 11, true}, {0, 0, false}};
    for (const Case &c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height));
        Level *level = c.width > 0 ? kitBlankLevel(c.width, c.height, "Minden réteg") : nullptr;
        for (int i = 0; level != nullptr && i < c.width * c.height; i++) {
            level->cells[i] = (TileState)((i * 3) % 10 - 1); // -1 to 8: every value and two strangers
        }
        if (level != nullptr && c.neighbours) {
            kitLinkLevels({kitBlankLevel(2, 2, "elotte"), level, kitBlankLevel(2, 2, "utana")});
        }
        state = makeState(level != nullptr && level->prev != nullptr ? level->prev : level,
                          level != nullptr ? (c.neighbours ? 1 : 0) : -1, &kit, fileName);
        state.atlas = atlas;
        state.tool = 4;
        state.cursorX = c.width > 0 ? c.width - 1 : 0;
        state.cursorY = c.height > 0 ? c.height / 2 : 0;
        // A draw colour that would show wherever the screen is left uncovered.
        SDL_SetRenderDrawColor(kit.renderer, 255, 0, 255, 255);
        Frame full = paintEveryLayer(state);
        SDL_RenderClear(kit.renderer); // nothing of that picture may be left over
        render(&state);
        EXPECT_TRUE(kitLastFrame() == full) << "the screen differs from the picture painted layer by layer";
        unloadLevel(state.first);
        state.first = nullptr;
    }
    SDL_DestroyTexture(atlas);
}

// The state a handler test starts from: three 3 x 2 levels, the middle one current, at its block (9, 4).
struct HandlerStart {
    int current = 1;
    int32_t cursorX = 1, cursorY = 0, tool = 2;
};

// What a handler test expects afterwards.
struct HandlerEnd {
    bool redraw;
    int current;
    int32_t cursorX, cursorY, tool;
    bool ctrlHeld, unsaved;
    int paintedIndex; // a cell of the current level that now holds tool + 1, or -1
};

// Whether Ctrl is held: when a handler test's event comes, and after it.
enum class Ctrl { Released, Held };

// The ends of the handler tests, which all begin on the second of three levels of 3 x 2 cells, the cursor
// at (1, 0) and palette entry 2 selected.

// Nothing changed and nothing is drawn; Ctrl as given.
HandlerEnd nothing(Ctrl ctrl) {
    return HandlerEnd{false, 1, 1, 0, 2, ctrl == Ctrl::Held, false, -1};
}
// The cursor moved to (x, y).
HandlerEnd cursorTo(int32_t x, int32_t y) {
    return HandlerEnd{true, 1, x, y, 2, false, false, -1};
}
// Palette entry tool was selected.
HandlerEnd toolChosen(int32_t tool, Ctrl ctrl) {
    return HandlerEnd{true, 1, 1, 0, tool, ctrl == Ctrl::Held, false, -1};
}
// The cell (x, y) was painted with the selected entry, and the cursor went there.
HandlerEnd painted(int32_t x, int32_t y, Ctrl ctrl) {
    return HandlerEnd{true, 1, x, y, 2, ctrl == Ctrl::Held, true, x + 3 * y};
}
// The level at index became the current one, the cursor at its top-left cell.
HandlerEnd levelTo(int current) {
    return HandlerEnd{true, current, 0, 0, 2, false, false, -1};
}

// Checks the state after a handler test: level, cursor, palette entry, flags, the painted cell and the list.
void expectEnd(const EditState &state, const HandlerEnd &end) {
    EXPECT_EQ(indexOf(state.first, state.current), end.current);
    EXPECT_EQ(state.cursorX, end.cursorX);
    EXPECT_EQ(state.cursorY, end.cursorY);
    EXPECT_EQ(state.tool, end.tool);
    EXPECT_EQ(state.ctrlHeld, end.ctrlHeld);
    EXPECT_EQ(state.unsaved, end.unsaved);
    EXPECT_EQ(state.result, ModeResult::Running);
    for (int i = 0; i < 6; i++) {
        EXPECT_EQ(state.current->cells[i], i == end.paintedIndex ? STATE_PLAYER_ON_TARGET : STATE_FLOOR);
    }
    EXPECT_TRUE(stateValid(state));
}

TEST_F(EditOps, KeysWithoutDialogs) {
    struct Case {
        Uint32 type;
        SDL_Scancode key;
        Ctrl ctrl; // Ctrl held when the event comes
        HandlerEnd end;
    } cases[] = {
        {SDL_KEYDOWN, SDL_SCANCODE_A, Ctrl::Released, cursorTo(0, 0)},
        {SDL_KEYDOWN, SDL_SCANCODE_LEFT, Ctrl::Released, cursorTo(0, 0)},
        {SDL_KEYDOWN, SDL_SCANCODE_W, Ctrl::Released, nothing(Ctrl::Released)},
        {SDL_KEYDOWN, SDL_SCANCODE_UP, Ctrl::Released, nothing(Ctrl::Released)},
        {SDL_KEYDOWN, SDL_SCANCODE_D, Ctrl::Released, cursorTo(2, 0)},
        {SDL_KEYDOWN, SDL_SCANCODE_RIGHT, Ctrl::Released, cursorTo(2, 0)},
        {SDL_KEYDOWN, SDL_SCANCODE_S, Ctrl::Released, cursorTo(1, 1)},
        {SDL_KEYDOWN, SDL_SCANCODE_DOWN, Ctrl::Released, cursorTo(1, 1)},
        {SDL_KEYDOWN, SDL_SCANCODE_1, Ctrl::Released, toolChosen(0, Ctrl::Released)},
        {SDL_KEYDOWN, SDL_SCANCODE_4, Ctrl::Released, toolChosen(3, Ctrl::Released)},
        {SDL_KEYDOWN, SDL_SCANCODE_7, Ctrl::Released, toolChosen(6, Ctrl::Released)},
        {SDL_KEYDOWN, SDL_SCANCODE_8, Ctrl::Released, nothing(Ctrl::Released)},
        {SDL_KEYDOWN, SDL_SCANCODE_0, Ctrl::Released, nothing(Ctrl::Released)},
        {SDL_KEYDOWN, SDL_SCANCODE_KP_1, Ctrl::Released, nothing(Ctrl::Released)},
        {SDL_KEYDOWN, SDL_SCANCODE_RETURN, Ctrl::Released, painted(1, 0, Ctrl::Released)},
        {SDL_KEYDOWN, SDL_SCANCODE_SPACE, Ctrl::Released, painted(1, 0, Ctrl::Released)},
        {SDL_KEYDOWN, SDL_SCANCODE_KP_ENTER, Ctrl::Released, nothing(Ctrl::Released)},
        {SDL_KEYDOWN, SDL_SCANCODE_PAGEUP, Ctrl::Released, levelTo(2)},
        {SDL_KEYDOWN, SDL_SCANCODE_PAGEDOWN, Ctrl::Released, levelTo(0)},
        {SDL_KEYDOWN, SDL_SCANCODE_Q, Ctrl::Released, nothing(Ctrl::Released)},
        {SDL_KEYDOWN, SDL_SCANCODE_F1, Ctrl::Released, nothing(Ctrl::Released)},
        {SDL_KEYDOWN, SDL_SCANCODE_LCTRL, Ctrl::Released, nothing(Ctrl::Held)},
        {SDL_KEYDOWN, SDL_SCANCODE_RCTRL, Ctrl::Released, nothing(Ctrl::Held)},
        {SDL_KEYUP, SDL_SCANCODE_LCTRL, Ctrl::Held, nothing(Ctrl::Released)},
        {SDL_KEYUP, SDL_SCANCODE_RCTRL, Ctrl::Held, nothing(Ctrl::Released)},
        {SDL_KEYUP, SDL_SCANCODE_S, Ctrl::Held, nothing(Ctrl::Held)},
        {SDL_KEYUP, SDL_SCANCODE_D, Ctrl::Released, nothing(Ctrl::Released)},
        {SDL_KEYDOWN, SDL_SCANCODE_LCTRL, Ctrl::Held, nothing(Ctrl::Held)},
        {SDL_KEYDOWN, SDL_SCANCODE_A, Ctrl::Held, nothing(Ctrl::Held)},
        {SDL_KEYDOWN, SDL_SCANCODE_LEFT, Ctrl::Held, nothing(Ctrl::Held)},
        {SDL_KEYDOWN, SDL_SCANCODE_D, Ctrl::Held, nothing(Ctrl::Held)},
        {SDL_KEYDOWN, SDL_SCANCODE_RIGHT, Ctrl::Held, nothing(Ctrl::Held)},
        {SDL_KEYDOWN, SDL_SCANCODE_1, Ctrl::Held, nothing(Ctrl::Held)},
        {SDL_KEYDOWN, SDL_SCANCODE_7, Ctrl::Held, nothing(Ctrl::Held)},
        {SDL_KEYDOWN, SDL_SCANCODE_RETURN, Ctrl::Held, nothing(Ctrl::Held)},
        {SDL_KEYDOWN, SDL_SCANCODE_SPACE, Ctrl::Held, nothing(Ctrl::Held)},
        {SDL_KEYDOWN, SDL_SCANCODE_PAGEUP, Ctrl::Held, nothing(Ctrl::Held)},
        {SDL_KEYDOWN, SDL_SCANCODE_PAGEDOWN, Ctrl::Held, nothing(Ctrl::Held)},
        // Keys that would ask something do nothing at all while Ctrl is held.
        {SDL_KEYDOWN, SDL_SCANCODE_R, Ctrl::Held, nothing(Ctrl::Held)},
        {SDL_KEYDOWN, SDL_SCANCODE_ESCAPE, Ctrl::Held, nothing(Ctrl::Held)},
        {SDL_KEYDOWN, SDL_SCANCODE_HOME, Ctrl::Held, nothing(Ctrl::Held)},
        {SDL_KEYDOWN, SDL_SCANCODE_END, Ctrl::Held, nothing(Ctrl::Held)},
        {SDL_KEYDOWN, SDL_SCANCODE_DELETE, Ctrl::Held, nothing(Ctrl::Held)},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.type == SDL_KEYDOWN ? "down " : "up ") + SDL_GetScancodeName(c.key) +
                     (c.ctrl == Ctrl::Held ? " with Ctrl" : ""));
        use("abc", 1);
        state.cursorX = 1;
        state.tool = 2;
        state.ctrlHeld = c.ctrl == Ctrl::Held;
        SDL_Event event = kitKeyEvent(c.type, c.key);
        int presents = kitPresentCount();
        EXPECT_EQ(handleEvent(&event, &state), c.end.redraw);
        EXPECT_EQ(kitPresentCount(), presents) << "no dialog, no drawing";
        expectEnd(state, c.end);
        unloadLevel(state.first);
        state.first = nullptr;
    }
}

struct AskingCase {
    const char *name;
    SDL_Event event;
    bool ctrl;
    Screens screens;
};
const AskingCase ASKING_CASES[] = {
    {
        "R",
        kitKeyEvent(SDL_KEYDOWN, SDL_SCANCODE_R), // event
        false,                                    // ctrl
        {NAME_PROMPT},                            // screens
    },
    {
        "Escape",
        kitKeyEvent(SDL_KEYDOWN, SDL_SCANCODE_ESCAPE), // event
        false,                                         // ctrl
        {LEAVE_QUESTION},                              // screens
    },
    {
        "Home",
        kitKeyEvent(SDL_KEYDOWN, SDL_SCANCODE_HOME), // event
        false,                                       // ctrl
        {SIZE_PROMPT},                               // screens
    },
    {
        "End",
        kitKeyEvent(SDL_KEYDOWN, SDL_SCANCODE_END), // event
        false,                                      // ctrl
        {SIZE_PROMPT},                              // screens
    },
    {
        "Delete",
        kitKeyEvent(SDL_KEYDOWN, SDL_SCANCODE_DELETE), // event
        false,                                         // ctrl
        {DELETE_QUESTION},                             // screens
    },
    {
        "Ctrl+S",
        kitKeyEvent(SDL_KEYDOWN, SDL_SCANCODE_S), // event
        true,                                     // ctrl
        {FILE_PROMPT},                            // screens
    },
    {
        "Ctrl+Down",
        kitKeyEvent(SDL_KEYDOWN, SDL_SCANCODE_DOWN), // event
        true,                                        // ctrl
        {FILE_PROMPT},                               // screens
    },
    {
        "exit button",
        kitCellClickEvent(0, 0), // event
        false,                   // ctrl
        {LEAVE_QUESTION},        // screens
    },
    {
        "save button",
        kitCellClickEvent(0, 1, SDL_BUTTON_RIGHT), // event
        false,                                     // ctrl
        {FILE_PROMPT},                             // screens
    },
    {
        "add in front",
        kitCellClickEvent(1, 11, SDL_BUTTON_MIDDLE), // event
        false,                                       // ctrl
        {SIZE_PROMPT},                               // screens
    },
    {
        "add behind",
        kitCellClickEvent(18, 11), // event
        false,                     // ctrl
        {SIZE_PROMPT},             // screens
    },
    {
        "delete button",
        kitCellClickEvent(0, 10), // event
        false,                    // ctrl
        {DELETE_QUESTION},        // screens
    },
    {
        "name, left end",
        kitCellClickEvent(2, 11), // event
        false,                    // ctrl
        {NAME_PROMPT},            // screens
    },
    {
        "name, right end",
        kitCellClickEvent(17, 11), // event
        false,                     // ctrl
        {NAME_PROMPT},             // screens
    },
    {
        "name, middle, with Ctrl held",
        kitCellClickEvent(10, 11), // event
        true,                      // ctrl
        {NAME_PROMPT},             // screens
    },
    {
        "exit button with Ctrl held",
        kitCellClickEvent(0, 0), // event
        true,                    // ctrl
        {LEAVE_QUESTION},        // screens
    },
    {
        "add behind with Ctrl held",
        kitCellClickEvent(18, 11), // event
        true,                      // ctrl
        {SIZE_PROMPT},             // screens
    },
};

TEST_F(EditOps, KeysAndClicksThatAsk) {
    for (const AskingCase &c : ASKING_CASES) {
        SCOPED_TRACE(c.name);
        use("abc", 1);
        state.cursorX = 2;
        state.ctrlHeld = c.ctrl;
        state.unsaved = true;
        pressEscape(); // every one of them is declined
        EXPECT_TRUE(handleEvent(&c.event, &state));
        EXPECT_EQ(kitPendingEvents(), 0);
        EXPECT_EQ(shown(), c.screens);
        EXPECT_EQ(order(state.first), "a,b,c");
        EXPECT_EQ(state.current, nth(state.first, 1));
        EXPECT_EQ(state.cursorX, 2);
        EXPECT_TRUE(state.unsaved);
        EXPECT_EQ(state.result, ModeResult::Running);
        // Afterwards Ctrl is read from the keyboard, where none is held.
        EXPECT_FALSE(state.ctrlHeld);
        unloadLevel(state.first);
        state.first = nullptr;
    }
}

TEST_F(EditOps, AfterCtrlSaveCtrlStaysReleased) {
    use("a", 0);
    SDL_Event ctrl = kitKeyEvent(SDL_KEYDOWN, SDL_SCANCODE_RCTRL);
    SDL_Event s = kitKeyEvent(SDL_KEYDOWN, SDL_SCANCODE_S);
    EXPECT_FALSE(handleEvent(&ctrl, &state));
    kitKeyUp(SDL_SCANCODE_RCTRL); // let go while the prompt is open: the editor never sees the release
    pressEscape();
    EXPECT_TRUE(handleEvent(&s, &state));
    EXPECT_FALSE(state.ctrlHeld);
    // S moves the cursor again until Ctrl is pressed anew.
    EXPECT_TRUE(handleEvent(&s, &state));
    EXPECT_EQ(state.cursorY, 1);
    SDL_Event w = kitKeyEvent(SDL_KEYDOWN, SDL_SCANCODE_W);
    EXPECT_FALSE(handleEvent(&ctrl, &state));
    EXPECT_FALSE(handleEvent(&w, &state));
    EXPECT_EQ(state.cursorY, 1);
    // And Ctrl+S saves again.
    pressEscape();
    EXPECT_TRUE(handleEvent(&s, &state));
    EXPECT_EQ(shown(), Screens({FILE_PROMPT}));
    EXPECT_EQ(kitPresentCount(), 2) << "the prompt, once for each save";
}

TEST_F(EditOps, AfterAScreenThatAsksCtrlIsReadFromTheKeyboard) {
    // A dialog or the text entry takes every event, the release of Ctrl among them: when it returns,
    // ctrlHeld is what the keyboard holds then, whatever it was when the command began.
    struct Case {
        const char *name;
        SDL_Event event;
        Screens screens;
    } cases[] = {
        {"exit button", kitCellClickEvent(0, 0), {LEAVE_QUESTION}},
        {"add behind", kitCellClickEvent(18, 11), {SIZE_PROMPT}},
        {"add in front", kitCellClickEvent(1, 11), {SIZE_PROMPT}},
        {"delete button", kitCellClickEvent(0, 10), {DELETE_QUESTION}},
        {"name", kitCellClickEvent(10, 11), {NAME_PROMPT}},
        {"save button", kitCellClickEvent(0, 1), {FILE_PROMPT}},
        {"Ctrl+S", kitKeyEvent(SDL_KEYDOWN, SDL_SCANCODE_S), {FILE_PROMPT}},
    };
    const SDL_Event ctrlDown = kitKeyEvent(SDL_KEYDOWN, SDL_SCANCODE_LCTRL);
    const SDL_Event right = kitKeyEvent(SDL_KEYDOWN, SDL_SCANCODE_D);
    for (const Case &c : cases) {
        bool byKey = c.event.type == SDL_KEYDOWN;
        for (bool ctrlBefore : {true, false}) {
            if (byKey && !ctrlBefore) {
                continue; // without Ctrl, S only moves the cursor
            }
            for (bool ctrlAfter : {false, true}) {
                SCOPED_TRACE(testing::Message() << c.name << (ctrlBefore ? ", Ctrl held before" : "")
                                                << (ctrlAfter ? ", Ctrl held afterwards" : ", Ctrl let go"));
                use("abc", 1);
                state.unsaved = true;
                if (ctrlBefore) {
                    EXPECT_FALSE(handleEvent(&ctrlDown, &state));
                }
                if (ctrlBefore && !ctrlAfter) {
                    kitKeyUp(SDL_SCANCODE_LCTRL);
                }
                if (!ctrlBefore && ctrlAfter) {
                    kitKeyDown(SDL_SCANCODE_RCTRL);
                }
                pressEscape();
                SDL_SetModState(ctrlAfter ? KMOD_RCTRL : KMOD_NONE);
                EXPECT_TRUE(handleEvent(&c.event, &state));
                EXPECT_EQ(kitPendingEvents(), 0);
                EXPECT_EQ(shown(), c.screens);
                EXPECT_EQ(state.result, ModeResult::Running);
                EXPECT_EQ(state.ctrlHeld, ctrlAfter);
                // With Ctrl let go the keys act at once; with it held, they wait for its release.
                EXPECT_EQ(handleEvent(&right, &state), !ctrlAfter);
                EXPECT_EQ(state.cursorX, ctrlAfter ? 0 : 1);
                SDL_SetModState(KMOD_NONE);
                unloadLevel(state.first);
                state.first = nullptr;
            }
        }
    }
}

TEST_F(EditOps, Clicks) {
    struct Case {
        const char *name;
        SDL_Event event;
        Ctrl ctrl; // Ctrl held when the event comes
        HandlerEnd end;
    } cases[] = {
        {"palette wall", kitCellClickEvent(0, 2), Ctrl::Released, toolChosen(0, Ctrl::Released)},
        {"palette floor", kitCellClickEvent(0, 8, SDL_BUTTON_RIGHT), Ctrl::Released, toolChosen(6, Ctrl::Released)},
        {"palette crate, Ctrl held", kitCellClickEvent(0, 5), Ctrl::Held, toolChosen(3, Ctrl::Held)},
        {"level cell (1,1)", kitCellClickEvent(10, 5), Ctrl::Released, painted(1, 1, Ctrl::Released)},
        {"level cell (2,0), right button", kitCellClickEvent(11, 4, SDL_BUTTON_RIGHT), Ctrl::Released,
         painted(2, 0, Ctrl::Released)},
        {"level cell (0,0), Ctrl held", kitCellClickEvent(9, 4), Ctrl::Held, painted(0, 0, Ctrl::Held)},
        {"level corner pixel", kitButtonEvent(SDL_MOUSEBUTTONDOWN, 9 * 64, 4 * 64), Ctrl::Released,
         painted(0, 0, Ctrl::Released)},
        {"last pixel of the level", kitButtonEvent(SDL_MOUSEBUTTONDOWN, 12 * 64 - 1, 6 * 64 - 1), Ctrl::Released,
         painted(2, 1, Ctrl::Released)},
        {"beside the level", kitButtonEvent(SDL_MOUSEBUTTONDOWN, 9 * 64 - 1, 4 * 64), Ctrl::Released,
         nothing(Ctrl::Released)},
        {"below the level", kitButtonEvent(SDL_MOUSEBUTTONDOWN, 10 * 64, 6 * 64), Ctrl::Released,
         nothing(Ctrl::Released)},
        {"next arrow", kitCellClickEvent(19, 11), Ctrl::Released, levelTo(2)},
        {"previous arrow", kitCellClickEvent(0, 11, SDL_BUTTON_MIDDLE), Ctrl::Released, levelTo(0)},
        {"top right corner", kitCellClickEvent(19, 0), Ctrl::Released, nothing(Ctrl::Released)},
        {"under the palette", kitCellClickEvent(0, 9), Ctrl::Released, nothing(Ctrl::Released)},
        {"row 10 beside delete", kitCellClickEvent(1, 10), Ctrl::Released, nothing(Ctrl::Released)},
        {"outside the window", kitButtonEvent(SDL_MOUSEBUTTONDOWN, -5, 2000), Ctrl::Released, nothing(Ctrl::Released)},
        {"button release on a cell", kitButtonEvent(SDL_MOUSEBUTTONUP, 10 * 64, 4 * 64), Ctrl::Released,
         nothing(Ctrl::Released)},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        use("abc", 1);
        state.cursorX = 1;
        state.tool = 2;
        state.ctrlHeld = c.ctrl == Ctrl::Held;
        int presents = kitPresentCount();
        EXPECT_EQ(handleEvent(&c.event, &state), c.end.redraw);
        EXPECT_EQ(kitPresentCount(), presents);
        expectEnd(state, c.end);
        unloadLevel(state.first);
        state.first = nullptr;
    }
}

TEST_F(EditOps, ControlsOfAnEmptyCollection) {
    struct Case {
        const char *name;
        SDL_Event event;
        bool redraw;
    } cases[] = {
        {
            "left", kitKeyEvent(SDL_KEYDOWN, SDL_SCANCODE_LEFT), // event
            false,                                               // redraw
        },
        {
            "S", kitKeyEvent(SDL_KEYDOWN, SDL_SCANCODE_S), // event
            false,                                         // redraw
        },
        {
            "Return", kitKeyEvent(SDL_KEYDOWN, SDL_SCANCODE_RETURN), // event
            true,                                                    // redraw
        },
        {
            "Space", kitKeyEvent(SDL_KEYDOWN, SDL_SCANCODE_SPACE), // event
            true,                                                  // redraw
        },
        {
            "Page Up", kitKeyEvent(SDL_KEYDOWN, SDL_SCANCODE_PAGEUP), // event
            true,                                                     // redraw
        },
        {
            "Page Down", kitKeyEvent(SDL_KEYDOWN, SDL_SCANCODE_PAGEDOWN), // event
            true,                                                         // redraw
        },
        {
            "Delete", kitKeyEvent(SDL_KEYDOWN, SDL_SCANCODE_DELETE), // event
            true,                                                    // redraw
        },
        {
            "R", kitKeyEvent(SDL_KEYDOWN, SDL_SCANCODE_R), // event
            true,                                          // redraw
        },
        {
            "previous arrow", kitCellClickEvent(0, 11), // event
            true,                                       // redraw
        },
        {
            "next arrow", kitCellClickEvent(19, 11), // event
            true,                                    // redraw
        },
        {
            "delete button", kitCellClickEvent(0, 10), // event
            true,                                      // redraw
        },
        {
            "palette", kitCellClickEvent(0, 2), // event
            false,                              // redraw
        },
        {
            "where a level would be", kitCellClickEvent(10, 5), // event
            false,                                              // redraw
        },
        {
            "name row", kitCellClickEvent(10, 11), // event
            false,                                 // redraw
        },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        use("", -1);
        int presents = kitPresentCount();
        EXPECT_EQ(handleEvent(&c.event, &state), c.redraw);
        EXPECT_EQ(kitPresentCount(), presents) << "nothing is asked";
        EXPECT_EQ(state.first, nullptr);
        EXPECT_EQ(state.tool, 0);
        EXPECT_FALSE(state.unsaved);
        EXPECT_EQ(state.result, ModeResult::Running);
    }
    // The digit keys still choose the entry, unseen until a level exists.
    SDL_Event five = kitKeyEvent(SDL_KEYDOWN, SDL_SCANCODE_5);
    EXPECT_TRUE(handleEvent(&five, &state));
    EXPECT_EQ(state.tool, 4);
}

TEST_F(EditOps, OtherEvents) {
    use("ab", 0);
    SDL_Event event;
    SDL_zero(event);
    event.type = SDL_WINDOWEVENT;
    event.window.event = SDL_WINDOWEVENT_EXPOSED;
    EXPECT_TRUE(handleEvent(&event, &state));
    for (Uint8 other : {SDL_WINDOWEVENT_MOVED, SDL_WINDOWEVENT_SHOWN, SDL_WINDOWEVENT_FOCUS_GAINED}) {
        event.window.event = other;
        EXPECT_FALSE(handleEvent(&event, &state));
    }
    SDL_zero(event);
    event.type = SDL_MOUSEMOTION;
    EXPECT_FALSE(handleEvent(&event, &state));
    event.type = SDL_TEXTINPUT;
    EXPECT_FALSE(handleEvent(&event, &state));
    EXPECT_EQ(state.result, ModeResult::Running);
    EXPECT_FALSE(state.unsaved);
    // Closing the window ends the editor at once, unsaved changes or not.
    state.unsaved = true;
    event.type = SDL_QUIT;
    EXPECT_FALSE(handleEvent(&event, &state));
    EXPECT_EQ(state.result, ModeResult::Quit);
    EXPECT_EQ(kitPresentCount(), 0);
}

// ---- The whole editor, from opening the file to leaving.

class EditScreen : public EditOps {
  protected:
    ModeResult run() { return editLevel(kit.renderer, kit.atlas, kit.font, fileName); }
    std::string at(const char *name) {
        if (dir.empty()) {
            dir = kitTempDir();
        }
        std::string path = dir + "/" + name;
        snprintf(fileName, sizeof fileName, "%s", path.c_str());
        return path;
    }
    std::string dir;
};

void pressCtrlS() {
    kitKeyDown(SDL_SCANCODE_LCTRL);
    kitKeyDown(SDL_SCANCODE_S);
    pressReturn(); // the file name as offered
    pressReturn(); // closes "Sikeres mentés!"
    kitKeyUp(SDL_SCANCODE_S);
    kitKeyUp(SDL_SCANCODE_LCTRL);
}

struct OpeningCase {
    const char *name;
    const char *content; // none: the file does not exist; "/": a folder
    void (*script)();
    ModeResult result;
    Screens screens;
};
const OpeningCase OPENING_CASES[] = {
    {
        "missing file",
        nullptr,               // content
        [] { pressEscape(); }, // script
        ModeResult::Menu,      // result
        {"E"},                 // screens
    },
    {
        "missing file, closed",
        nullptr,           // content
        [] { kitQuit(); }, // script
        ModeResult::Quit,  // result
        {"E"},             // screens
    },
    {
        "empty file",
        "",                    // content
        [] { pressEscape(); }, // script
        ModeResult::Menu,      // result
        {"E"},                 // screens
    },
    {
        "unreadable",
        "/",                   // content
        [] { pressReturn(); }, // script
        ModeResult::Menu,      // result
        {CANNOT_OPEN},         // screens
    },
    {
        "unreadable, closed",
        "/",               // content
        [] { kitQuit(); }, // script
        ModeResult::Quit,  // result
        {CANNOT_OPEN},     // screens
    },
    {
        "bad character",
        "; a\n#x#\n",          // content
        [] { pressReturn(); }, // script
        ModeResult::Menu,      // result
        {BAD_CHARACTERS},      // screens
    },
    {
        "bad character, closed",
        "; a\n#x#\n",      // content
        [] { kitQuit(); }, // script
        ModeResult::Quit,  // result
        {BAD_CHARACTERS},  // screens
    },
    {
        "too large, declined",
        "; a\n#####################\n", // content
        [] { pressEscape(); },          // script
        ModeResult::Menu,               // result
        {TOO_LARGE},                    // screens
    },
    {
        "too large, closed",
        "; a\n#####################\n", // content
        [] { kitQuit(); },              // script
        ModeResult::Quit,               // result
        {TOO_LARGE},                    // screens
    },
    {
        "too large, opened",
        "; a\n#####################\n", // content
        [] {
            pressReturn();
            pressEscape();
        },                // script
        ModeResult::Menu, // result
        {TOO_LARGE, "E"}, // screens
    },
};

TEST_F(EditScreen, OpeningTable) {
    for (const OpeningCase &c : OPENING_CASES) {
        SCOPED_TRACE(c.name);
        std::string path = at(c.name);
        if (c.content != nullptr && strcmp(c.content, "/") == 0) {
            ASSERT_EQ(mkdir(path.c_str(), 0700), 0);
        } else if (c.content != nullptr) {
            kitWriteFile(path, c.content);
        }
        c.script();
        EXPECT_EQ(run(), c.result);
        EXPECT_EQ(kitPendingEvents(), 0);
        EXPECT_EQ(shown(), c.screens);
        if (c.content == nullptr) {
            EXPECT_FALSE(std::ifstream(path).good()) << "opening creates no file";
        } else if (strcmp(c.content, "/") != 0) {
            EXPECT_EQ(kitReadFile(path), c.content) << "opening changes no file";
        }
    }
}

TEST_F(EditScreen, TooLargeCollectionOpensWithTheLevelsKept) {
    std::string path = at("nagy.txt");
    kitWriteText(path, "; szeles\n#####################\n\n; jo\n#.#\n\n; magas\n#\n#\n#\n#\n#\n#\n#\n#\n#\n#\n#\n#\n");
    pressReturn(); // opens it all the same
    pressCtrlS();
    pressEscape();
    EXPECT_EQ(run(), ModeResult::Menu);
    EXPECT_EQ(shown(), Screens({TOO_LARGE, "E", FILE_PROMPT, SAVED, "E"}));
    // The level too wide to open and the tall level's twelfth row are kept where they stood.
    EXPECT_EQ(
        kitReadFile(path),
        kitOnDisk("; szeles\n#####################\n\n; jo\n#.#\n\n; magas\n#\n#\n#\n#\n#\n#\n#\n#\n#\n#\n#\n#\n\n"));
}

TEST_F(EditScreen, NoMemoryWhileOpening) {
    std::string path = at("ket.txt");
    kitWriteFile(path, "; a\n###\n\n; b\n#@#\n");
    for (long failAt = 1; failAt <= 6; failAt++) {
        SCOPED_TRACE("allocation " + std::to_string(failAt));
        pressReturn();
        levelAllocFailAt(failAt);
        EXPECT_EQ(run(), ModeResult::Menu);
        levelAllocFailAt(0);
        EXPECT_EQ(shown(), Screens({NO_MEMORY}));
    }
}

TEST_F(EditScreen, SessionPaintsRenamesAndSavesByteForByte) {
    std::string path = at("uj.txt");
    // A new file: the first level, 3 x 2, made with End.
    kitKey(SDL_SCANCODE_END);
    kitType("3x2");
    pressReturn();
    kitKey(SDL_SCANCODE_2); // figure
    kitKey(SDL_SCANCODE_RETURN);
    kitKey(SDL_SCANCODE_D);
    kitKey(SDL_SCANCODE_1); // wall
    kitKey(SDL_SCANCODE_SPACE);
    kitClick(0, 7);                   // target, from the palette
    kitClick(11, 5);                  // level cell (2, 1)
    kitClick(0, 4, SDL_BUTTON_RIGHT); // figure on target
    kitClick(9, 5);                   // level cell (0, 1)
    // A 1 x 1 level in front of it, renamed.
    kitKey(SDL_SCANCODE_HOME);
    kitType("1x1");
    pressReturn();
    kitKeyUp(SDL_SCANCODE_RETURN);
    kitKey(SDL_SCANCODE_R);
    kitType(" A");
    pressReturn();
    kitKeyUp(SDL_SCANCODE_RETURN);
    kitKey(SDL_SCANCODE_5); // crate on target
    kitKey(SDL_SCANCODE_SPACE);
    pressCtrlS();
    kitKey(SDL_SCANCODE_PAGEUP);
    kitKeyDown(SDL_SCANCODE_ESCAPE); // saved: leaves without a question
    EXPECT_EQ(run(), ModeResult::Menu);
    EXPECT_EQ(kitPendingEvents(), 0);
    EXPECT_EQ(kitReadFile(path), kitOnDisk("; Névtelen szint A\n*\n\n; Névtelen szint\n@# \n+ .\n\n"));
    EXPECT_EQ(shown(), Screens({"E", SIZE_PROMPT, "E", SIZE_PROMPT, "E", NAME_PROMPT, "E", FILE_PROMPT, SAVED, "E"}));
}

TEST_F(EditScreen, BackspaceTakesALongCharacterOfALoadedNameWhole) {
    // Names read from a file may hold characters that the keyboard cannot type, of three or four bytes.
    std::string path = at("hosszu.txt");
    kitWriteFile(path, "; Ár €\n#@$.#\n\n; Kulcs 𝄞\n#+#\n\n");
    for (int level = 0; level < 2; level++) {
        kitKey(SDL_SCANCODE_R);
        if (level == 0) {
            kitKey(SDL_SCANCODE_BACKSPACE);
        } else {
            kitClick(16, 6); // the on-screen backspace
        }
        pressReturn();
        kitKeyUp(SDL_SCANCODE_RETURN);
        kitKey(SDL_SCANCODE_PAGEUP);
    }
    pressCtrlS();
    pressEscape();
    EXPECT_EQ(run(), ModeResult::Menu);
    EXPECT_EQ(kitPendingEvents(), 0);
    // Written with the line feeds of the file it was read from.
    EXPECT_EQ(kitReadFile(path), "; Ár \n#@$.#\n\n; Kulcs \n#+#\n\n");
}

TEST_F(EditScreen, LastFrameShowsTheEditedLevel) {
    std::string path = at("kep.txt");
    kitWriteFile(path, "; egy\n#####\n#@$.#\n#####\n\n; ketto\n#+*#\n");
    kitKey(SDL_SCANCODE_D);
    kitKey(SDL_SCANCODE_S);
    kitKey(SDL_SCANCODE_6);
    std::vector<Frame> frames;
    kitOnPresent([&frames] { frames.push_back(kitLastFrame()); });
    kitQuit();
    EXPECT_EQ(run(), ModeResult::Quit);
    ASSERT_EQ(frames.size(), 4u);
    LoadResult loaded = loadLevel(fileName);
    ASSERT_EQ(loaded.status, LOAD_OK);
    EditState seen = makeState(loaded.first, 0, &kit, fileName);
    seen.cursorX = 1;
    seen.cursorY = 1;
    seen.tool = 5;
    expectScreen(frames.back(), seen, GridPoint{8, 4});
    unloadLevel(loaded.first);
}

TEST_F(EditScreen, NoRedrawWithoutAChangeAndExposureRedrawsTheSame) {
    std::string path = at("ket.txt");
    kitWriteFile(path, "; a\n#@\n");
    std::vector<Frame> frames;
    kitKey(SDL_SCANCODE_LEFT); // at the border
    kitKey(SDL_SCANCODE_W);
    kitKey(SDL_SCANCODE_S);
    kitKey(SDL_SCANCODE_Q);
    kitKeyDown(SDL_SCANCODE_LCTRL);
    kitKey(SDL_SCANCODE_D); // Ctrl held
    kitKeyUp(SDL_SCANCODE_LCTRL);
    kitClick(19, 0);
    kitMouseUp(10 * 64, 5 * 64);
    kitMouseMotion(300, 300);
    kitExposed();
    kitKey(SDL_SCANCODE_D); // one redraw
    kitKey(SDL_SCANCODE_D); // at the border again
    kitKey(SDL_SCANCODE_ESCAPE);
    kitOnPresent([&frames] { frames.push_back(kitLastFrame()); });
    EXPECT_EQ(run(), ModeResult::Menu);
    ASSERT_EQ(frames.size(), 3u);
    EXPECT_TRUE(frames[0] == frames[1]) << "the exposed window shows the same picture";
    EXPECT_FALSE(frames[1] == frames[2]);
}

struct ClosingCase {
    const char *name;
    const char *content; // none: a new file
    long failAt;
    void (*script)();
};
const ClosingCase CLOSING_CASES[] = {
    {
        "editor",
        "; a\n#@#\n", // content
        0,            // failAt
        [] {},        // script
    },
    {
        "editor with unsaved changes",
        "; a\n#@#\n",                       // content
        0,                                  // failAt
        [] { kitKey(SDL_SCANCODE_SPACE); }, // script
    },
    {
        "size entry",
        nullptr,                                        // content
        0,                                              // failAt
        [] { kitKey(SDL_SCANCODE_END), kitType("2"); }, // script
    },
    {
        "size message",
        nullptr,                                                          // content
        0,                                                                // failAt
        [] { kitKey(SDL_SCANCODE_HOME), kitType("0x0"), pressReturn(); }, // script
    },
    {
        "memory message",
        nullptr,                                                          // content
        2,                                                                // failAt
        [] { kitKey(SDL_SCANCODE_HOME), kitType("2x2"), pressReturn(); }, // script
    },
    {
        "delete question",
        "; a\n#@#\n",                        // content
        0,                                   // failAt
        [] { kitKey(SDL_SCANCODE_DELETE); }, // script
    },
    {
        "name entry",
        "; a\n#@#\n",                   // content
        0,                              // failAt
        [] { kitKey(SDL_SCANCODE_R); }, // script
    },
    // Opening takes three blocks; the fourth is the copy of the new name.
    {
        "rename memory message",
        "; a\n#@#\n",                                  // content
        4,                                             // failAt
        [] { kitKey(SDL_SCANCODE_R), pressReturn(); }, // script
    },
    {
        "file name entry",
        "; a\n#@#\n",           // content
        0,                      // failAt
        [] { kitClick(0, 1); }, // script
    },
    {
        "save message",
        "; a\n#@#\n",                          // content
        0,                                     // failAt
        [] { kitClick(0, 1), pressReturn(); }, // script
    },
    {
        "leave question",
        "; a\n#@#\n",                                                    // content
        0,                                                               // failAt
        [] { kitKey(SDL_SCANCODE_SPACE), kitKey(SDL_SCANCODE_ESCAPE); }, // script
    },
    {
        "opening message",
        "; a\n#x#\n", // content
        0,            // failAt
        [] {},        // script
    },
    {
        "opening question",
        "; a\n#####################\n", // content
        0,                              // failAt
        [] {},                          // script
    },
};

TEST_F(EditScreen, ClosingTheWindowAtAnyDepthEndsWithZero) {
    for (const ClosingCase &c : CLOSING_CASES) {
        SCOPED_TRACE(c.name);
        std::string path = at(c.name);
        if (c.content != nullptr) {
            kitWriteFile(path, c.content);
        }
        c.script();
        kitQuit();
        kitKey(SDL_SCANCODE_ESCAPE); // must stay unread: the editor ended at the close
        if (c.failAt > 0) {
            levelAllocFailAt(c.failAt);
        }
        EXPECT_EQ(run(), ModeResult::Quit);
        levelAllocFailAt(0);
        EXPECT_EQ(kitPendingEvents(), 2);
        kitFlushEvents();
        if (c.content != nullptr && strcmp(c.name, "save message") != 0) {
            EXPECT_EQ(kitReadFile(path), c.content) << "nothing saved by itself";
        }
    }
}

// Names of many lengths, up to the 63 bytes a name may hold, with two-byte characters.
std::string roundTripName(int index) {
    static const char *const parts[] = {"Szint", " ", "é", "ő", "Ű", "x", "#", ";", "  "};
    size_t length = (size_t)(index % 64);
    std::string name;
    for (int i = 0; name.size() < length; i++) {
        name += parts[(index + i * 5) % 9];
    }
    while (name.size() > length) {
        // Drop the last character, all of its bytes.
        size_t end = name.size() - 1;
        while (end > 0 && ((unsigned char)name[end] & 0xC0) == 0x80) {
            end--;
        }
        name.resize(end);
    }
    return name;
}

TEST_F(EditScreen, EverySizeComesBackFromSaveExactly) {
    std::string path = at("minden.txt");
    // One level of every size from 1 x 1 to 19 x 11, painted with every palette entry.
    std::vector<Level *> levels;
    int index = 0;
    for (int32_t height = 1; height <= 11; height++) {
        for (int32_t width = 1; width <= 19; width++, index++) {
            std::string name = roundTripName(index);
            Level *level = kitBlankLevel(width, height, name.c_str());
            for (int i = 0; i < width * height; i++) {
                level->cells[i] = PALETTE[(i * 3 + index) % PALETTE_SIZE];
            }
            levels.push_back(level);
        }
    }
    Level *first = kitLinkLevels(levels);
    state = makeState(first, 0, &kit, fileName);
    pressReturn();
    pressReturn();
    saveState(&state);
    ASSERT_EQ(shown(), Screens({FILE_PROMPT, SAVED}));

    LoadResult loaded = loadLevel(path.c_str());
    ASSERT_EQ(loaded.status, LOAD_OK);
    const Level *back = loaded.first;
    for (const Level *level = first; level != nullptr; level = level->next) {
        ASSERT_NE(back, nullptr);
        SCOPED_TRACE(std::to_string(level->width) + "x" + std::to_string(level->height));
        EXPECT_EQ(back->width, level->width);
        ASSERT_EQ(back->height, level->height);
        EXPECT_STREQ(back->name, level->name);
        EXPECT_EQ(memcmp(back->cells, level->cells, sizeof(TileState) * (size_t)(level->width * level->height)), 0);
        back = back->next;
    }
    EXPECT_EQ(back, nullptr);
    unloadLevel(loaded.first);

    // The editor opens it and saves it again to the same bytes.
    std::string saved = kitReadFile(path);
    kitKeyDown(SDL_SCANCODE_LCTRL);
    kitKeyDown(SDL_SCANCODE_DOWN);
    kitType("2");
    pressReturn();
    pressReturn();
    kitKeyUp(SDL_SCANCODE_LCTRL);
    kitKey(SDL_SCANCODE_ESCAPE);
    EXPECT_EQ(run(), ModeResult::Menu);
    EXPECT_EQ(kitReadFile(path + "2"), saved);
    EXPECT_EQ(kitReadFile(path), saved);
}

} // namespace
