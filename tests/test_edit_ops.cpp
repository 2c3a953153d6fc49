// The editor's level operations: the list, the cursor, painting, the size entry, rename, save and leaving.
#include <string.h>

#include <fstream>
#include <string>
#include <vector>

#include "edit.h"
#include "input.h"
#include "kit.h"

using namespace edit;

namespace {

// ---- Levels and collections for the tests, from the level allocator so that the editor may free them.

Level *newLevel(int32_t width, int32_t height, const char *name, TileState fill = STATE_FLOOR) {
    // A level takes three levelAlloc blocks: the record, the cells and the name. The results are
    // not checked, so a test has to build its levels before it arms a refusal with
    // levelAllocFailAt.
    Level *level = (Level *)levelAlloc(sizeof(Level));
    level->width = width;
    level->height = height;
    // Cells lie row by row, so (column, row) is found at column + width * row. A 5 x 3 level has
    // 15 cells, and its bottom-right one (4, 2) is at 4 + 5 * 2 = 14.
    level->cells = (TileState *)levelAlloc(sizeof(TileState) * (size_t)(width * height));
    for (int32_t i = 0; i < width * height; i++) {
        level->cells[i] = fill;
    }
    level->name = (char *)levelAlloc(strlen(name) + 1);
    strcpy(level->name, name);
    // Null links make a lone level a valid list of one, which unloadLevel can release as it
    // stands. makeCollection sets the links afterwards.
    level->prev = nullptr;
    level->next = nullptr;
    return level;
}

// One 3 x 2 level for each letter, named by that letter, linked in order.
Level *makeCollection(const char *letters) {
    // "abc" becomes a, b and c linked both ways. For "" the loop body does not run and nullptr
    // comes back, which is how the tests write the empty collection.
    Level *first = nullptr;
    Level *last = nullptr;
    for (const char *p = letters; *p != '\0'; p++) {
        char name[2] = {*p, '\0'};
        Level *level = newLevel(3, 2, name);
        level->prev = last;
        if (last != nullptr) {
            last->next = level;
        } else {
            first = level;
        }
        last = level;
    }
    return first;
}

// Counts from 0 and gives nullptr when the index lies past the end. A negative index would return
// the first level, because the loop does not run, so makeState handles -1 itself.
Level *nth(Level *first, int index) {
    Level *level = first;
    for (int i = 0; i < index && level != nullptr; i++) {
        level = level->next;
    }
    return level;
}

// Compares addresses, not names, so two levels with the same name are told apart. A null wanted
// level gives -1, which is why -1 stands for "no current level" in snapshots and expected values.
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
        // The short mark keeps the expected lists readable: a new level placed after a in "abc"
        // shows as "a,+,b,c".
        text += strcmp(level->name, NEW_LEVEL_NAME) == 0 ? "+" : level->name;
    }
    return text;
}

// The list invariants of the editor state.
::testing::AssertionResult stateValid(const EditState &state) {
    // Both pointers must be null or both must be set. The unequal null tests are true exactly when
    // one is set without the other.
    if ((state.first == nullptr) != (state.current == nullptr)) {
        return ::testing::AssertionFailure() << "current is none exactly when the collection is empty";
    }
    if (state.first != nullptr && state.first->prev != nullptr) {
        return ::testing::AssertionFailure() << "the first level has a previous level";
    }
    // An empty collection has no current level to look for, so the search counts as already
    // successful there.
    bool currentFound = state.current == nullptr;
    int count = 0;
    const Level *previous = nullptr;
    for (const Level *level = state.first; level != nullptr; level = level->next) {
        // The limit turns a list that runs on without end into a failed check instead of a hanging
        // test. The same counter numbers the levels from 1 in the messages below.
        if (++count > 10000) {
            return ::testing::AssertionFailure() << "the list does not end";
        }
        // previous is null at the first level and then trails one step behind. In a, b, c the
        // level c must point back to b, so an insertion or removal that repaired only the next
        // links is caught here.
        if (level->prev != previous) {
            return ::testing::AssertionFailure() << "level " << count << " does not point back to its predecessor";
        }
        if (level->width < 1 || level->width > 19 || level->height < 1 || level->height > 11) {
            return ::testing::AssertionFailure()
                   << "level " << count << " measures " << level->width << "x" << level->height;
        }
        if (level->name == nullptr || level->cells == nullptr) {
            return ::testing::AssertionFailure() << "level " << count << " lacks its name or cells";
        }
        // Only the address is compared, so a current pointer to a level that has left the list is
        // reported below without being followed. The cursor check reads through current and
        // therefore has to come after that report.
        currentFound = currentFound || level == state.current;
        previous = level;
    }
    if (!currentFound) {
        return ::testing::AssertionFailure() << "current is not in the list";
    }
    // Without a level the cursor is not judged. Otherwise it must name an existing cell: in a 3 x
    // 2 level the furthest position is (2, 1).
    if (state.current != nullptr && (state.cursorX < 0 || state.cursorY < 0 || state.cursorX >= state.current->width ||
                                     state.cursorY >= state.current->height)) {
        return ::testing::AssertionFailure()
               << "cursor (" << state.cursorX << "," << state.cursorY << ") outside the current level";
    }
    return ::testing::AssertionSuccess();
}

// What a cancelled or refused operation must leave as it was.
struct Snapshot {
    // Names are kept as text and the current level as an index, not as pointers, so a snapshot
    // stays comparable after the list has been relinked or freed. Sizes and cell contents are not
    // included; a test that cares about them has to compare them itself.
    std::string order;
    int current;
    int32_t cursorX, cursorY, tool, result;
    bool ctrlHeld, unsaved;
    // A field added to Snapshot must also be added here, in snap and in the output operator. Left
    // out here, a change in it would go unnoticed by the tests.
    bool operator==(const Snapshot &other) const {
        return order == other.order && current == other.current && cursorX == other.cursorX &&
               cursorY == other.cursorY && tool == other.tool && result == other.result && ctrlHeld == other.ctrlHeld &&
               unsaved == other.unsaved;
    }
};

Snapshot snap(const EditState &state) {
    // The values are matched to the fields by position. The four numbers share one type, so
    // swapping two of them would still compile and would only show up as confusing test output.
    return {order(state.first), indexOf(state.first, state.current),
            state.cursorX,      state.cursorY,
            state.tool,         state.result,
            state.ctrlHeld,     state.unsaved};
}

// GoogleTest finds this operator when an EXPECT_EQ on two snapshots fails, and prints both states
// in readable form instead of as raw bytes.
std::ostream &operator<<(std::ostream &out, const Snapshot &s) {
    return out << "[" << s.order << "] current " << s.current << " cursor " << s.cursorX << "," << s.cursorY << " tool "
               << s.tool << " result " << s.result << " ctrl " << s.ctrlHeld << " unsaved " << s.unsaved;
}

// Without a kit the renderer, atlas and font stay null, which is enough for operations that draw
// nothing. The state takes over the list, which the test must unload, but only borrows fileName,
// so that buffer has to outlive it.
EditState makeState(Level *first, int current, const Kit *kit = nullptr, char *fileName = nullptr) {
    EditState state{};
    state.first = first;
    state.current = current >= 0 ? nth(first, current) : nullptr;
    state.result = MODE_RUNNING;
    state.fileName = fileName;
    if (kit != nullptr) {
        state.renderer = kit->renderer;
        state.atlas = kit->atlas;
        state.font = kit->font;
    }
    return state;
}

// ---- Typing on the physical keyboard (Hungarian layout by key position).

void typeChar(char ch) {
    // UNKNOWN marks a character for which no branch below finds a key; the assertion before the
    // key press then reports it.
    SDL_Scancode code = SDL_SCANCODE_UNKNOWN;
    bool shift = false;
    // Capitals are turned into small letters plus Shift, so the key choice below has to deal with
    // one case only. 'E' becomes Shift and 'e'.
    if (ch >= 'A' && ch <= 'Z') {
        shift = true;
        ch = (char)(ch - 'A' + 'a');
    }
    // On this layout the plus sign is Shift and 3. Rewriting the character to '3' lets the digit
    // branch pick the key, so this must come before the branches.
    if (ch == '+') {
        shift = true;
        ch = '3';
    }
    // SDL names scancodes after the US layout, while the Hungarian one has Y and Z swapped. To
    // type 'y' the key in the US Z position is pressed, and the other way round.
    if (ch == 'y') {
        code = SDL_SCANCODE_Z;
    } else if (ch == 'z') {
        code = SDL_SCANCODE_Y;
    } else if (ch >= 'a' && ch <= 'x') {
        // The letter scancodes follow each other in alphabetical order, so 'c' is SDL_SCANCODE_A +
        // 2, which is SDL_SCANCODE_C.
        code = (SDL_Scancode)(SDL_SCANCODE_A + (ch - 'a'));
    } else if (ch == '0') {
        // The Hungarian zero sits to the left of 1, where the US layout has the grave key. It
        // needs its own branch, since the digit arithmetic covers only 1 to 9.
        code = SDL_SCANCODE_GRAVE;
    } else if (ch >= '1' && ch <= '9') {
        code = (SDL_Scancode)(SDL_SCANCODE_1 + (ch - '1'));
    } else if (ch == ' ') {
        code = SDL_SCANCODE_SPACE;
    } else if (ch == '-') {
        code = SDL_SCANCODE_SLASH;
    } else if (ch == '.') {
        code = SDL_SCANCODE_PERIOD;
    } else if (ch == '/') {
        shift = true;
        code = SDL_SCANCODE_6;
    }
    // A failed ASSERT returns from typeChar only. The test is marked as failed, but typeText goes
    // on with the next character.
    ASSERT_NE(code, SDL_SCANCODE_UNKNOWN) << "no key for '" << ch << "'";
    if (shift) {
        // Shift must be down before the key and up again after it; left down, it would also change
        // the characters that follow.
        kitKeyDown(SDL_SCANCODE_LSHIFT);
    }
    kitKey(code);
    if (shift) {
        kitKeyUp(SDL_SCANCODE_LSHIFT);
    }
}

void typeText(const std::string &text) {
    // Goes byte by byte, so only the single-byte characters known to typeChar can be typed. An
    // accented letter such as "é" takes several bytes in UTF-8 and would fail the key assertion.
    for (char ch : text) {
        typeChar(ch);
    }
}

// Return and Escape go down only: the release would stay for the screen below.
void pressReturn() {
    kitKeyDown(SDL_SCANCODE_RETURN);
}
void pressEscape() {
    kitKeyDown(SDL_SCANCODE_ESCAPE);
}

// ---- Which screens were shown, read back from every presented frame.

const char *const KNOWN_PROMPTS[] = {"Méret (szélesség x magasság)", "Szint neve", "File neve"};
// shown() can name only the texts listed in these two tables, and they must match what the editor
// draws to the letter. After a change of wording the frame is reported as "A:?" or "D:?" until the
// table and the constants further down follow.
const char *const KNOWN_MESSAGES[] = {
    "Hibás méret!",      "Memóriafoglalási hiba",      "Sikeres mentés!",
    "Sikertelen mentés", "Biztosan törlöd a szintet?", "Biztosan szeretnél mentés nélkül kilépni?"};

// A fingerprint of the white pixels of one row of cells.
uint64_t whiteRowHash(const Frame &frame, int row) {
    // Mixes in the position of each white pixel, in reading order, so both the shape and the place
    // of the text count. The same words drawn one cell further along give another value. A row
    // without white pixels leaves the starting value.
    uint64_t hash = 1469598103934665603ull;
    for (int y = row * CELL_SIZE; y < (row + 1) * CELL_SIZE; y++) {
        for (int x = 0; x < WINDOW_WIDTH; x++) {
            // Only the low 24 bits are compared, so the top byte of the pixel does not matter.
            // Pixels that are merely close to white, such as softened letter edges, are left out.
            if ((kitPixel(frame, x, y) & 0xFFFFFFu) == 0xFFFFFFu) {
                hash = (hash ^ (uint64_t)(y * WINDOW_WIDTH + x)) * 1099511628211ull;
            }
        }
    }
    return hash;
}

// The fingerprint a text leaves when drawn left-anchored on the given cell.
uint64_t textHash(const Kit &kit, const char *text, int column, int row) {
    // The black background ensures that the text is the only source of white pixels. Drawing goes
    // through the editor's own renderFont, so the result can be compared with a recorded frame. It
    // overwrites whatever the renderer held.
    SDL_SetRenderDrawColor(kit.renderer, 0, 0, 0, 255);
    SDL_RenderClear(kit.renderer);
    renderFont(kit.renderer, kit.font, COLOR_WHITE, text, column, row, false, true);
    return whiteRowHash(kitReadFrame(kit.renderer), row);
}

// What one presented frame showed: its kind and a fingerprint of its text row.
struct Seen {
    char kind; // 'E' the editor, 'T' the text entry, 'A' an alert, 'D' a question, '?' anything else
    uint64_t hash;
};

// Tells the screens apart by sprites that stand on fixed cells, and hashes the row holding the
// text: row 1 for the text entry, row 2 for questions and alerts. If a dialog's layout moves,
// these cells must follow, and so must the positions given to textHash in shown().
Seen classify(const Frame &frame) {
    SpriteGrid grid = kitSpriteGrid(frame);
    if (kitCell(grid, 4, 6) & kitBit(TILE_KEY)) {
        return {'T', whiteRowHash(frame, 1)};
    }
    if (kitCell(grid, 5, 5) & kitBit(TILE_BUTTON_LEFT)) {
        return {'D', whiteRowHash(frame, 2)};
    }
    if (kitCell(grid, 8, 5) & kitBit(TILE_BUTTON_LEFT)) {
        return {'A', whiteRowHash(frame, 2)};
    }
    // The editor is recognised by its exit button in the top-left cell. It has no text to
    // identify, so its hash is a plain 0, as for unknown screens.
    return {kitCell(grid, 0, 0) & kitBit(TILE_EXIT) ? 'E' : '?', 0};
}

// Stands outside the fixture because the callback that fills it captures nothing and so cannot
// reach a test object.
std::vector<Seen> g_seen;

// Fixture for operations that open dialogs. A test first queues all the key presses, then calls
// the operation, whose dialogs take them one after another while the callback records every
// presented frame. Only then does shown() turn the frames into names. The queue must hold the
// answers in the order in which the dialogs appear; where kitPendingEvents() is checked to be 0,
// none was left over.
class EditOps : public KitTest {
  protected:
    void SetUp() override {
        KitTest::SetUp();
        g_seen.clear();
        // Each frame is reduced to its kind and hash at the moment it is presented, so whole
        // frames need not be kept.
        kitOnPresent([] { g_seen.push_back(classify(kitLastFrame())); });
    }
    void TearDown() override {
        // Switches off a refusal that a test may have left armed when it ended early, so that it
        // cannot reach the next test.
        levelAllocFailAt(0);
        // Releases the list that the last use() left behind. Loops that unload their own list set
        // state.first to null, since otherwise it would be freed a second time here.
        unloadLevel(state.first);
        state.first = nullptr;
        g_seen.clear();
        KitTest::TearDown();
    }
    // The screens shown since the last call, "T:<prompt>", "A:<message>", "D:<question>" or "E"; repeated
    // frames of one screen count once. Naming the texts draws, so it waits until the screens have returned.
    std::vector<std::string> shown() {
        std::vector<std::string> names;
        for (const Seen &seen : g_seen) {
            // Starts with a name that marks the text as unknown, such as "T:?", and replaces it
            // when a fingerprint matches. An unexpected message therefore shows up in the
            // comparison instead of vanishing.
            std::string name = seen.kind == 'E' ? "E" : std::string(1, seen.kind) + ":?";
            if (seen.kind == 'T') {
                for (const char *prompt : KNOWN_PROMPTS) {
                    // The cell (1, 1) must be the one on which the text entry draws its prompt,
                    // because the fingerprint depends on the position. Questions and alerts use
                    // (2, 2) below.
                    if (seen.hash == textHash(kit, prompt, 1, 1)) {
                        name = std::string("T:") + prompt;
                    }
                }
            } else if (seen.kind == 'A' || seen.kind == 'D') {
                for (const char *message : KNOWN_MESSAGES) {
                    if (seen.hash == textHash(kit, message, 2, 2)) {
                        name = std::string(1, seen.kind) + ":" + message;
                    }
                }
            }
            // Only neighbours are merged. A refused size followed by a good one gives prompt,
            // alert, prompt as three entries, while the many frames drawn during typing give one.
            if (names.empty() || names.back() != name) {
                names.push_back(name);
            }
        }
        g_seen.clear();
        return names;
    }
    // Overwrites state without freeing the list it held, so a test that calls this repeatedly has
    // to unload the previous collection first. The contents of fileName are left alone, so a path
    // written beforehand stays in force.
    void use(const char *letters, int current) { state = makeState(makeCollection(letters), current, &kit, fileName); }

    EditState state{};
    char fileName[64] = "";
};

typedef std::vector<std::string> Screens;
const std::string SIZE_PROMPT = "T:Méret (szélesség x magasság)";
const std::string NAME_PROMPT = "T:Szint neve";
const std::string FILE_PROMPT = "T:File neve";
const std::string BAD_SIZE = "A:Hibás méret!";
const std::string NO_MEMORY = "A:Memóriafoglalási hiba";
const std::string SAVED = "A:Sikeres mentés!";
const std::string NOT_SAVED = "A:Sikertelen mentés";
const std::string DELETE_QUESTION = "D:Biztosan törlöd a szintet?";
const std::string LEAVE_QUESTION = "D:Biztosan szeretnél mentés nélkül kilépni?";

// ---- Operations without any dialog.

TEST(EditCells, SetTileStateWritesOnlyInsideTheGrid) {
    // In this 5 x 3 level (4, 2) is cell 2 * 5 + 4 = 14 and (2, 1) is cell 7. Column 5 in row 0
    // would compute to index 5, a real cell of the next row, so checking the index alone would not
    // be enough. The extreme values would overflow if the index were computed before the range
    // check.
    Level *level = newLevel(5, 3, "x", STATE_WALL);
    struct Case {
        int32_t column, row;
        int index; // -1: nothing written
    } cases[] = {{-1, 0, -1},        {5, 0, -1},         {0, 3, -1}, {0, -1, -1}, {INT32_MIN, 0, -1},
                 {INT32_MAX, 2, -1}, {0, INT32_MAX, -1}, {0, 0, 0},  {4, 2, 14},  {2, 1, 7}};
    for (const Case &c : cases) {
        // Every case starts from a grid of walls, so a target left by an earlier case cannot be
        // taken for a new write.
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

TEST(EditCursor, MovesStopAtTheBorder) {
    struct Case {
        int32_t width, height, x, y;
        // Kept as a plain number so that the table can also hold 4 and -1, which are no directions
        // and must leave the cursor in place.
        int32_t direction;
        bool moved;
        int32_t toX, toY;
    } cases[] = {
        {5, 3, 0, 0, DIR_LEFT, false, 0, 0},
        {5, 3, 0, 0, DIR_UP, false, 0, 0},
        {5, 3, 0, 0, DIR_RIGHT, true, 1, 0},
        {5, 3, 0, 0, DIR_DOWN, true, 0, 1},
        {5, 3, 4, 2, DIR_RIGHT, false, 4, 2},
        {5, 3, 4, 2, DIR_DOWN, false, 4, 2},
        {5, 3, 4, 2, DIR_LEFT, true, 3, 2},
        {5, 3, 4, 2, DIR_UP, true, 4, 1},
        {5, 3, 2, 1, 4, false, 2, 1},
        {5, 3, 2, 1, -1, false, 2, 1},
        {1, 1, 0, 0, DIR_LEFT, false, 0, 0},
        {1, 1, 0, 0, DIR_UP, false, 0, 0},
        {1, 1, 0, 0, DIR_RIGHT, false, 0, 0},
        {1, 1, 0, 0, DIR_DOWN, false, 0, 0},
        {19, 11, 18, 10, DIR_RIGHT, false, 18, 10},
        {19, 11, 17, 10, DIR_RIGHT, true, 18, 10},
    };
    for (const Case &c : cases) {
        EditState state = makeState(newLevel(c.width, c.height, "x"), 0);
        state.cursorX = c.x;
        state.cursorY = c.y;
        EXPECT_EQ(moveSelection((Direction)c.direction, &state), c.moved)
            << c.width << "x" << c.height << " from " << c.x << "," << c.y << " dir " << c.direction;
        EXPECT_EQ(state.cursorX, c.toX);
        EXPECT_EQ(state.cursorY, c.toY);
        // Moving the cursor is not an edit, so it must not lead to the question about unsaved
        // changes.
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
    // The palette order is spelled out a second time on purpose: tool is an index into it, and
    // other tests rely on 0 being the wall and 5 the target.
    const TileState painted[PALETTE_SIZE] = {STATE_WALL,  STATE_PLAYER,          STATE_PLAYER_ON_TARGET,
                                             STATE_CRATE, STATE_CRATE_ON_TARGET, STATE_TARGET,
                                             STATE_FLOOR};
    for (int32_t tool = 0; tool < PALETTE_SIZE; tool++) {
        EXPECT_EQ(PALETTE[tool], painted[tool]);
        EditState state = makeState(newLevel(4, 3, "x", STATE_NONE), 0);
        state.tool = tool;
        state.cursorX = 3;
        state.cursorY = 1;
        modifyTile(&state);
        for (int i = 0; i < 12; i++) {
            // The cursor (3, 1) in a level 4 wide is cell 3 + 4 * 1 = 7. The grid is filled with
            // STATE_NONE, which is not in the palette, so every tool, the floor included, leaves a
            // visible mark.
            EXPECT_EQ(state.current->cells[i], i == 3 + 4 * 1 ? painted[tool] : STATE_NONE) << "tool " << tool;
        }
        EXPECT_TRUE(state.unsaved);
        unloadLevel(state.first);
    }
}

TEST(EditPaint, SameValueStillMarksUnsavedAndNothingWithoutALevel) {
    EditState state = makeState(newLevel(2, 2, "x", STATE_WALL), 0);
    state.tool = 0; // wall over wall
    modifyTile(&state);
    EXPECT_TRUE(state.unsaved);
    EXPECT_EQ(state.current->cells[0], STATE_WALL);

    // A cursor that somehow lies outside paints nothing and changes no flag.
    state.unsaved = false;
    state.tool = 5;
    // In a 2 x 2 level (2, 0) would compute to index 2, which is the cell (0, 1). A missing column
    // check would thus paint a wrong cell, and the target tool would show it among the walls.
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

TEST(EditNavigation, NextAndPreviousAtEveryPosition) {
    struct Case {
        const char *letters;
        int current;
        bool next; // true: nextLevel, false: prevLevel
        int expected;
    } cases[] = {
        {"abc", 0, true, 1},  {"abc", 1, true, 2},  {"abc", 2, true, 2}, {"abc", 0, false, 0},
        {"abc", 1, false, 0}, {"abc", 2, false, 1}, {"a", 0, true, 0},   {"a", 0, false, 0},
    };
    for (const Case &c : cases) {
        EditState state = makeState(makeCollection(c.letters), c.current);
        // (2, 1) is the last cell of a 3 x 2 level, so both a reset to the corner and an untouched
        // cursor can be recognised.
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
        // Blanks are skipped before either number but not before the x, which must be small, and
        // anything after the second number is ignored. The level limits do not matter here: 20x11
        // and 0x5 are read. Numbers beyond 32 bits are refused rather than wrapped: 4294967301 is
        // 2^32 + 5 and would otherwise pass as 5.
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
        // The marker value lets a successful read that forgets to store a number show up. After a
        // refusal the two values are not checked, so callers should not count on them.
        int32_t width = -77, height = -77;
        EXPECT_EQ(parseSize(c.text, &width, &height), c.read) << "\"" << c.text << "\"";
        if (c.read) {
            EXPECT_EQ(width, c.width) << "\"" << c.text << "\"";
            EXPECT_EQ(height, c.height) << "\"" << c.text << "\"";
        }
    }
}

TEST(EditSprites, TileStateToTile) {
    // A player on a target looks like any other player, while a crate on a target has a sprite of
    // its own. STATE_NONE and values outside the known states fall back to the floor.
    struct Case {
        TileState value;
        Tile tile;
    } cases[] = {{STATE_NONE, TILE_FLOOR},
                 {STATE_WALL, TILE_WALL},
                 {STATE_PLAYER, TILE_PLAYER},
                 {STATE_PLAYER_ON_TARGET, TILE_PLAYER},
                 {STATE_CRATE, TILE_CRATE},
                 {STATE_CRATE_ON_TARGET, TILE_CRATE_ON_TARGET},
                 {STATE_TARGET, TILE_TARGET},
                 {STATE_FLOOR, TILE_FLOOR},
                 {8, TILE_FLOOR},
                 {-1, TILE_FLOOR},
                 {INT32_MIN, TILE_FLOOR},
                 {INT32_MAX, TILE_FLOOR}};
    for (const Case &c : cases) {
        EXPECT_EQ(tileStateToTile(c.value), c.tile) << "value " << c.value;
    }
}

// ---- Operations that ask through the dialogs and the text entry.

TEST_F(EditOps, AddBeforeAndAfterAtEveryPosition) {
    struct Case {
        // Adding before takes over the index of the current level, adding after takes the next
        // one: with b current in "abc" the new level lands at 1 or at 2. In an empty collection
        // both choices give the same result.
        const char *letters;
        int current;
        bool after;
        const char *order;
        int newIndex;
    } cases[] = {
        {"", -1, false, "+", 0},         {"", -1, true, "+", 0},          {"a", 0, false, "+,a", 0},
        {"a", 0, true, "a,+", 1},        {"abc", 0, false, "+,a,b,c", 0}, {"abc", 0, true, "a,+,b,c", 1},
        {"abc", 1, false, "a,+,b,c", 1}, {"abc", 1, true, "a,b,+,c", 2},  {"abc", 2, false, "a,b,+,c", 2},
        {"abc", 2, true, "a,b,c,+", 3},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.letters) + " at " + std::to_string(c.current) + (c.after ? " after" : " before"));
        use(c.letters, c.current);
        // A cursor away from the corner shows that adding resets it. Without a level it has to
        // start at (0, 0).
        state.cursorX = c.current >= 0 ? 2 : 0;
        state.cursorY = c.current >= 0 ? 1 : 0;
        state.tool = 4;
        typeText("4x3");
        pressReturn();
        addLevel(&state, c.after);
        EXPECT_EQ(kitPendingEvents(), 0);
        EXPECT_EQ(shown(), Screens({SIZE_PROMPT}));
        EXPECT_EQ(order(state.first), c.order);
        EXPECT_EQ(indexOf(state.first, state.current), c.newIndex);
        ASSERT_NE(state.current, nullptr);
        EXPECT_EQ(state.current->width, 4);
        EXPECT_EQ(state.current->height, 3);
        // Written out here, because order() compares with NEW_LEVEL_NAME itself and would not
        // notice if that constant changed.
        EXPECT_STREQ(state.current->name, "Névtelen szint");
        for (int i = 0; i < 12; i++) {
            EXPECT_EQ(state.current->cells[i], STATE_FLOOR);
        }
        EXPECT_EQ(state.cursorX, 0);
        EXPECT_EQ(state.cursorY, 0);
        EXPECT_EQ(state.tool, 4);
        EXPECT_TRUE(state.unsaved);
        EXPECT_EQ(state.result, MODE_RUNNING);
        EXPECT_TRUE(stateValid(state));
        unloadLevel(state.first);
        state.first = nullptr;
    }
}

TEST_F(EditOps, SizeEntriesAreAcceptedOrAskedAgain) {
    struct Case {
        // The large numbers would become acceptable sizes if they wrapped at 32 bits: 4294967301x5
        // would turn into 5x5 and -4294967295x3 into 1x3. They have to be refused like any other
        // bad entry.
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
            typeText(c.entries[i]);
            pressReturn();
            expected.push_back(SIZE_PROMPT);
            // Each refused entry needs one more Return for its alert. The prompt must then come
            // back empty: if "20x11" were still in it, typing "2x3" would give "20x112x3" and be
            // refused again.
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
        // A plain function pointer, so the scripts may not capture anything. The first two type a
        // valid size, so an entry accepted by mistake would add a level and be noticed.
        void (*script)();
        int32_t result;
        Screens screens;
    } cases[] = {
        {"cancel", [] { typeText("3x3"), pressEscape(); }, MODE_RUNNING, {SIZE_PROMPT}},
        {"close", [] { typeText("3x3"), kitQuit(); }, MODE_QUIT, {SIZE_PROMPT}},
        {"close in the alert",
         [] {
             // "3" has no x and brings up the alert. Closing the window there must end the whole
             // operation instead of leading back to the prompt.
             typeText("3"), pressReturn();
             kitQuit();
         },
         MODE_QUIT,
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
            typeText("2x2");
            pressReturn();
            pressReturn(); // closes "Memóriafoglalási hiba"
            // Armed only after use() has built the collection, because the test levels come from
            // the same allocator: "ab" alone takes six blocks, and the refusal would hit one of
            // those.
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
    typeText("2x2");
    pressReturn();
    kitQuit();
    levelAllocFailAt(2);
    addLevel(&state, false);
    levelAllocFailAt(0);
    EXPECT_EQ(shown(), Screens({SIZE_PROMPT, NO_MEMORY}));
    EXPECT_EQ(order(state.first), "a");
    EXPECT_EQ(state.result, MODE_QUIT);
    EXPECT_FALSE(state.unsaved);
}

TEST_F(EditOps, NewLevelTakesExactlyThreeBlocks) {
    use("", -1);
    typeText("19x11");
    pressReturn();
    // The counter keeps running across calls, so only the difference counts. All 209 cells of the
    // largest level share one block, so the number of blocks does not depend on the size.
    long before = levelAllocCalls();
    addLevel(&state, false);
    EXPECT_EQ(levelAllocCalls() - before, 3);
    ASSERT_NE(state.current, nullptr);
    EXPECT_EQ(state.current->width * state.current->height, 209);
}

TEST_F(EditOps, DeleteAtEveryPosition) {
    struct Case {
        // The level after the deleted one becomes current, or the one before it if there is none
        // after. Deleting b from "abc" leaves c current at index 1, deleting c leaves b, also at
        // index 1.
        const char *letters;
        int current;
        const char *order;
        int newCurrent; // -1: empty collection
    } cases[] = {
        {"a", 0, "", -1}, {"abc", 0, "b,c", 0}, {"abc", 1, "a,c", 1}, {"abc", 2, "a,b", 1}, {"ab", 1, "a", 0},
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
        EXPECT_EQ(state.result, MODE_RUNNING);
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
        // The snapshot taken before becomes the expected state: closing the window may change
        // result and nothing else, and a refusal changes nothing at all.
        before.result = close ? MODE_QUIT : MODE_RUNNING;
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
        // Accepting the entry counts as a change even if the name stays the same; only leaving it
        // by Escape or by closing the window keeps the flag clear. The entry opens with the old
        // name, so " Elso" gives "b Elso" and one Backspace empties "b".
        bool unsaved;
        int32_t result;
    } cases[] = {
        {"unchanged", [] { pressReturn(); }, "b", true, MODE_RUNNING},
        {"appended", [] { typeText(" Elso"), pressReturn(); }, "b Elso", true, MODE_RUNNING},
        {"emptied",
         [] {
             kitKey(SDL_SCANCODE_BACKSPACE);
             pressReturn();
         },
         "", true, MODE_RUNNING},
        {"cancelled", [] { typeText("xyz"), pressEscape(); }, "b", false, MODE_RUNNING},
        {"closed", [] { typeText("xyz"), kitQuit(); }, "b", false, MODE_QUIT},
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
    // In UTF-8 this letter takes two bytes, which makes 61 + 2 = 63. Standing at the end, it would
    // be cut in half if the entry held one byte less.
    name += "é";
    use("a", 0);
    // The level owns its name, so the short one is released before the long one takes its place;
    // unloadLevel frees the new one at the end.
    free(state.current->name);
    state.current->name = (char *)levelAlloc(name.size() + 1);
    strcpy(state.current->name, name.c_str());
    typeText("q");
    pressReturn();
    renameLevel(&state);
    EXPECT_EQ(std::string(state.current->name), name);
    EXPECT_TRUE(state.unsaved);
}

TEST_F(EditOps, RenameWithoutMemoryKeepsTheOldName) {
    use("ab", 0);
    typeText("uj");
    pressReturn();
    pressReturn(); // closes the message
    levelAllocFailAt(1);
    renameLevel(&state);
    levelAllocFailAt(0);
    EXPECT_EQ(kitPendingEvents(), 0);
    EXPECT_EQ(shown(), Screens({NAME_PROMPT, NO_MEMORY}));
    // The old name can survive only if the new block is obtained before the old one is given up.
    EXPECT_STREQ(state.current->name, "a");
    EXPECT_FALSE(state.unsaved);
    EXPECT_TRUE(stateValid(state));
}

TEST_F(EditOps, SaveWritesTheCollectionInOrder) {
    std::string dir = kitTempDir();
    std::string path = dir + "/szintek.txt";
    snprintf(fileName, sizeof fileName, "%s", path.c_str());
    use("ab", 1);
    Level *a = state.first;
    // The six cells hold six different states, which gives the rows "#@+" and "$*." in the file.
    // In b both STATE_FLOOR and STATE_NONE come out as a space. Each level is a "; " line with its
    // name, its rows and an empty line.
    a->cells[0] = STATE_WALL;
    a->cells[1] = STATE_PLAYER;
    a->cells[2] = STATE_PLAYER_ON_TARGET;
    a->cells[3] = STATE_CRATE;
    a->cells[4] = STATE_CRATE_ON_TARGET;
    a->cells[5] = STATE_TARGET;
    state.current->cells[5] = STATE_NONE;
    state.unsaved = true;
    pressReturn(); // the file name as offered
    pressReturn(); // closes "Sikeres mentés!"
    saveState(&state);
    EXPECT_EQ(kitPendingEvents(), 0);
    EXPECT_EQ(shown(), Screens({FILE_PROMPT, SAVED}));
    EXPECT_EQ(kitReadFile(path), "; a\n#@+\n$*.\n\n; b\n   \n   \n\n");
    EXPECT_FALSE(state.unsaved);
    EXPECT_EQ(state.result, MODE_RUNNING);
    EXPECT_STREQ(fileName, path.c_str());

    // Nothing unsaved now: leaving asks nothing.
    handleExitToMenu(&state);
    EXPECT_EQ(state.result, MODE_MENU);
    EXPECT_EQ(shown(), Screens());
}

TEST_F(EditOps, SaveOfAnEmptyCollectionWritesAnEmptyFile) {
    std::string path = kitTempDir() + "/ures.txt";
    // The old contents show that saving an empty collection really replaces the file, not merely
    // that it writes nothing.
    kitWriteFile(path, "; regi\n#\n");
    snprintf(fileName, sizeof fileName, "%s", path.c_str());
    use("", -1);
    state.unsaved = true;
    pressReturn();
    pressReturn();
    saveState(&state);
    EXPECT_EQ(shown(), Screens({FILE_PROMPT, SAVED}));
    EXPECT_EQ(kitReadFile(path), "");
    EXPECT_FALSE(state.unsaved);
}

TEST_F(EditOps, FailedSaveKeepsUnsavedAndLeavingStillAsks) {
    // The folder in between is not created, so the file cannot be opened for writing and the save
    // has to report failure.
    std::string path = kitTempDir() + "/nincs/ilyen.txt";
    snprintf(fileName, sizeof fileName, "%s", path.c_str());
    use("a", 0);
    state.unsaved = true;
    pressReturn();
    pressReturn();
    saveState(&state);
    EXPECT_EQ(shown(), Screens({FILE_PROMPT, NOT_SAVED}));
    EXPECT_TRUE(state.unsaved);
    EXPECT_EQ(state.result, MODE_RUNNING);

    pressEscape();
    handleExitToMenu(&state);
    EXPECT_EQ(shown(), Screens({LEAVE_QUESTION}));
    EXPECT_EQ(state.result, MODE_RUNNING);
}

TEST_F(EditOps, CancelledSaveKeepsTheEditedNameForNextTime) {
    std::string dir = kitTempDir();
    snprintf(fileName, sizeof fileName, "%s/a", dir.c_str());
    use("a", 0);
    state.unsaved = true;
    typeText("b");
    pressEscape();
    saveState(&state);
    EXPECT_EQ(shown(), Screens({FILE_PROMPT}));
    // The text entry works directly in the fileName buffer, so the typed "b" remains after Escape.
    // Renaming differs: there a cancelled entry leaves the level's name alone.
    EXPECT_EQ(std::string(fileName), dir + "/ab");
    EXPECT_FALSE(std::ifstream(dir + "/ab").good());
    EXPECT_TRUE(state.unsaved);

    // The next prompt starts with it.
    pressReturn();
    pressReturn();
    saveState(&state);
    EXPECT_EQ(kitReadFile(dir + "/ab"), "; a\n   \n   \n\n");
    EXPECT_FALSE(state.unsaved);
}

TEST_F(EditOps, ClosingTheWindowWhileSavingEndsTheEditor) {
    std::string dir = kitTempDir();
    snprintf(fileName, sizeof fileName, "%s/s.txt", dir.c_str());
    // In the file name prompt: nothing is written.
    use("a", 0);
    state.unsaved = true;
    kitQuit();
    saveState(&state);
    EXPECT_EQ(state.result, MODE_QUIT);
    // The empty result stands for a file that was not written; a saved level would at least give
    // its name line.
    EXPECT_EQ(kitReadFile(fileName), "");
    EXPECT_TRUE(state.unsaved);
    // On the success message: the file is written all the same.
    state.result = MODE_RUNNING;
    pressReturn();
    kitQuit();
    saveState(&state);
    EXPECT_EQ(state.result, MODE_QUIT);
    EXPECT_EQ(kitReadFile(fileName), "; a\n   \n   \n\n");
    // Covers both saves, as the screens were not read in between. The two file name prompts follow
    // each other directly and so count once.
    EXPECT_EQ(shown(), Screens({FILE_PROMPT, SAVED}));
}

TEST_F(EditOps, LeavingAsksOnlyWithUnsavedChanges) {
    struct Case {
        // Return confirms leaving, while Escape and the click on (12, 5) both stay in the editor.
        // Closing the window gives MODE_QUIT, not MODE_MENU, so the whole program ends rather than
        // just this screen.
        bool unsaved;
        void (*script)();
        int32_t result;
        Screens screens;
    } cases[] = {
        {false, [] {}, MODE_MENU, {}},
        {true, [] { pressReturn(); }, MODE_MENU, {LEAVE_QUESTION}},
        {true, [] { pressEscape(); }, MODE_RUNNING, {LEAVE_QUESTION}},
        {true, [] { kitClick(12, 5); }, MODE_RUNNING, {LEAVE_QUESTION}},
        {true, [] { kitQuit(); }, MODE_QUIT, {LEAVE_QUESTION}},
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
        // Even a confirmed departure leaves the flag as it was: handleExitToMenu only sets result
        // and neither saves nor discards anything.
        EXPECT_EQ(state.unsaved, c.unsaved);
        unloadLevel(state.first);
        state.first = nullptr;
    }
}

} // namespace
