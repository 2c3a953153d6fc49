// The level editor tests' helpers: collections, states, snapshots, dialog keys and texts, the expected screen.
#pragma once

#include <string>
#include <vector>

#include "edit.h"
#include "input.h"
#include "kit.h"

// ---- Levels and collections for the tests, from the level allocator so that the editor may free them.

// One 3 x 2 level for each letter, named by that letter, linked in order.
inline Level *makeCollection(const char *letters) {
    std::vector<Level *> levels;
    for (const char *p = letters; *p != '\0'; p++) {
        char name[2] = {*p, '\0'};
        levels.push_back(kitBlankLevel(3, 2, name));
    }
    return kitLinkLevels(levels);
}

inline Level *nth(Level *first, int index) {
    Level *level = first;
    for (int i = 0; i < index && level != nullptr; i++) {
        level = level->next;
    }
    return level;
}

inline int indexOf(const Level *first, const Level *wanted) {
    int index = 0;
    for (const Level *level = first; level != nullptr; level = level->next, index++) {
        if (level == wanted) {
            return index;
        }
    }
    return -1;
}

// The names in list order, comma-separated; a new level shows as "+".
inline std::string order(const Level *first) {
    std::string text;
    for (const Level *level = first; level != nullptr; level = level->next) {
        if (!text.empty()) {
            text += ",";
        }
        text += strcmp(level->name, edit::NEW_LEVEL_NAME) == 0 ? "+" : level->name;
    }
    return text;
}

// The list rules and the editor's own: current is none exactly when the collection is empty, is a level
// of it, and holds the cursor.
inline ::testing::AssertionResult stateValid(const edit::EditState &state) {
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

inline Snapshot snap(const edit::EditState &state) {
    return {order(state.first), indexOf(state.first, state.current),
            state.cursorX,      state.cursorY,
            state.tool,         state.result,
            state.ctrlHeld,     state.unsaved};
}

inline std::ostream &operator<<(std::ostream &out, const Snapshot &s) {
    return out << "[" << s.order << "] current " << s.current << " cursor " << s.cursorX << "," << s.cursorY << " tool "
               << s.tool << " result " << (int)s.result << " ctrl " << s.ctrlHeld << " unsaved " << s.unsaved;
}

inline edit::EditState makeState(Level *first, int current, const Kit *kit = nullptr, char *fileName = nullptr) {
    edit::EditState state{};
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
inline void pressReturn() {
    kitKeyDown(SDL_SCANCODE_RETURN);
}
inline void pressEscape() {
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

    edit::EditState state{};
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

// ---- The editing screen as the layout says.

// The sprites a cell value shows on the level block, floor excluded.
inline uint32_t valueSprites(TileState value) {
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
inline SpriteGrid expectedScreen(const edit::EditState &state, GridPoint origin) {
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
    const uint32_t palette[edit::PALETTE_SIZE] = {
        kitBit(TILE_WALL),  kitBit(TILE_PLAYER),          kitBit(TILE_PLAYER) | kitBit(TILE_TARGET),
        kitBit(TILE_CRATE), kitBit(TILE_CRATE_ON_TARGET), kitBit(TILE_TARGET),
        kitBit(TILE_FLOOR)};
    for (int i = 0; i < edit::PALETTE_SIZE; i++) {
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
inline void expectScreen(const Frame &frame, const edit::EditState &state, GridPoint origin) {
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
