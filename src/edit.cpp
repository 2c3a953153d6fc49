// The level editor: opening a collection, the editing screen, its controls and the level operations.
#include "edit.h"

#include <stdlib.h>
#include <string.h>

#include "input.h"
#include "platform.h"

namespace edit {

const TileState PALETTE[PALETTE_SIZE] = {
    STATE_WALL, STATE_PLAYER, STATE_PLAYER_ON_TARGET, STATE_CRATE, STATE_CRATE_ON_TARGET, STATE_TARGET, STATE_FLOOR};

const char NEW_LEVEL_NAME[] = "Névtelen szint";
const char MESSAGE_BAD_SIZE[] = "Hibás méret!";
const char QUESTION_DELETE[] = "Biztosan törlöd a szintet?";
const char PROMPT_SIZE[] = "Méret (szélesség x magasság)";
const char PROMPT_NAME[] = "Szint neve";

namespace {

// Screen row of the palette's first entry and the name row's clickable columns.
enum : int32_t { PALETTE_ROW = 2, NAME_COLUMN_FIRST = 2, NAME_COLUMN_LAST = 17 };

// The white space that a formatted scan skips in front of a number.
bool isBlank(char ch) {
    return ch == ' ' || ch == '\t' || ch == '\n' || ch == '\v' || ch == '\f' || ch == '\r';
}

// Reads one signed decimal number at *cursor, white space first; moves *cursor past it. False when there is
// no digit or the value does not fit in 32 bits (the digits are still consumed).
bool readNumber(const char **cursor, int32_t *value) {
    const char *p = *cursor;
    while (isBlank(*p)) {
        p++;
    }
    bool negative = false;
    if (*p == '+' || *p == '-') {
        negative = *p == '-';
        p++;
    }
    if (*p < '0' || *p > '9') {
        return false;
    }
    // The magnitude saturates just above the largest that fits, so no run of digits can overflow it.
    const int64_t limit = (int64_t)INT32_MAX + 1;
    int64_t magnitude = 0;
    while (*p >= '0' && *p <= '9') {
        if (magnitude <= limit) {
            magnitude = magnitude * 10 + (*p - '0');
        }
        p++;
    }
    *cursor = p;
    if (magnitude > (negative ? limit : limit - 1)) {
        return false;
    }
    *value = (int32_t)(negative ? -magnitude : magnitude);
    return true;
}

// A heap copy of a text, from the level allocator; none when memory ran out.
char *copyText(const char *text) {
    size_t size = strlen(text) + 1;
    char *copy = (char *)levelAlloc(size);
    if (copy != nullptr) {
        memcpy(copy, text, size);
    }
    return copy;
}

// Top-left screen cell of a level's block.
GridPoint levelOrigin(const Level *level) {
    return boardOrigin(level->width, level->height);
}

// The current level becomes the given one, with the cursor at its top-left cell.
void selectLevel(EditState *state, Level *level) {
    state->current = level;
    state->cursorX = 0;
    state->cursorY = 0;
}

// Keys of the digit row that select palette entries 0 to 6.
int32_t paletteKey(SDL_Scancode scancode) {
    if (scancode >= SDL_SCANCODE_1 && scancode <= SDL_SCANCODE_7) {
        return (int32_t)(scancode - SDL_SCANCODE_1);
    }
    return -1;
}

// A new level in front of the current one, or behind it.
void addBefore(EditState *state) {
    addLevel(state, false);
}
void addAfter(EditState *state) {
    addLevel(state, true);
}

// The editor's buttons, in drawing order: leaving and saving at the top left, adding a level beside the
// name, the level arrows in the bottom corners and the bin above the left one.
const BoardButton<EditState> BUTTONS[] = {
    {{0, 0}, TILE_EXIT, SHOWN_ALWAYS, false, redrawAfter<EditState, handleExitToMenu>},
    {{0, 1}, TILE_SAVE, SHOWN_ALWAYS, false, redrawAfter<EditState, saveState>},
    {{1, 11}, TILE_ADD, SHOWN_ALWAYS, false, redrawAfter<EditState, addBefore>},
    {{18, 11}, TILE_ADD, SHOWN_ALWAYS, false, redrawAfter<EditState, addAfter>},
    {{0, 11}, TILE_ARROW_LEFT, SHOWN_WITH_PREV, false, redrawAfter<EditState, prevLevel>},
    {{19, 11}, TILE_ARROW_RIGHT, SHOWN_WITH_NEXT, true, redrawAfter<EditState, nextLevel>},
    {{0, 10}, TILE_DELETE, SHOWN_WITH_LEVEL, true, redrawAfter<EditState, deleteCurrent>},
};

bool handleKeyDown(SDL_Scancode scancode, EditState *state) {
    if (isCtrlKey(scancode)) {
        state->ctrlHeld = true;
        return false;
    }
    if (state->ctrlHeld) {
        if (scancode == SDL_SCANCODE_S || scancode == SDL_SCANCODE_DOWN) {
            saveState(state);
            return true;
        }
        return false;
    }
    int32_t entry = paletteKey(scancode);
    if (entry >= 0) {
        state->tool = entry;
        return true;
    }
    int32_t direction = keyDirection(scancode);
    if (direction >= 0) {
        return moveSelection((Direction)direction, state);
    }
    switch (scancode) {
    case SDL_SCANCODE_RETURN:
    case SDL_SCANCODE_SPACE:
        modifyTile(state);
        return true;
    case SDL_SCANCODE_R:
        renameLevel(state);
        return true;
    case SDL_SCANCODE_ESCAPE:
        handleExitToMenu(state);
        return true;
    case SDL_SCANCODE_HOME:
        addLevel(state, false);
        return true;
    case SDL_SCANCODE_END:
        addLevel(state, true);
        return true;
    case SDL_SCANCODE_PAGEUP:
        nextLevel(state);
        return true;
    case SDL_SCANCODE_PAGEDOWN:
        prevLevel(state);
        return true;
    case SDL_SCANCODE_DELETE:
        deleteCurrent(state);
        return true;
    default:
        return false;
    }
}

bool handleClick(int32_t x, int32_t y, EditState *state) {
    const BoardButton<EditState> *button = buttonAt(BUTTONS, x, y);
    if (button != nullptr) {
        return button->command(state);
    }
    const Level *level = state->current;
    if (level == nullptr) {
        return false;
    }
    for (int32_t i = 0; i < PALETTE_SIZE; i++) {
        if (clickTile(0, PALETTE_ROW + i, x, y)) {
            state->tool = i;
            return true;
        }
    }
    GridPoint origin = levelOrigin(level);
    for (int32_t column = 0; column < level->width; column++) {
        for (int32_t row = 0; row < level->height; row++) {
            if (clickTile(origin.column + column, origin.row + row, x, y)) {
                state->cursorX = column;
                state->cursorY = row;
                modifyTile(state);
                return true;
            }
        }
    }
    if (clickTiles(NAME_COLUMN_FIRST, NAME_ROW, NAME_COLUMN_LAST, NAME_ROW, x, y)) {
        renameLevel(state);
        return true;
    }
    return false;
}

// Asks for a size and makes an unlinked level of it; *newLevel is none when memory ran out.
DialogResult createLevel(EditState *state, Level **newLevel) {
    *newLevel = nullptr;
    char buffer[TEXT_MAX_BYTES + 1];
    int32_t width = 0;
    int32_t height = 0;
    for (;;) {
        buffer[0] = '\0';
        DialogResult answer =
            textInput(state->renderer, state->atlas, state->font, PROMPT_SIZE, buffer, TEXT_MAX_BYTES);
        if (answer != DialogResult::Ok) {
            return answer == DialogResult::Cancel ? DialogResult::Cancel : DialogResult::Quit;
        }
        if (parseSize(buffer, &width, &height) && width >= 1 && width <= LEVEL_MAX_WIDTH && height >= 1 &&
            height <= LEVEL_MAX_HEIGHT) {
            break;
        }
        if (alertBox(state->renderer, state->atlas, state->font, MESSAGE_BAD_SIZE) == DialogResult::Quit) {
            return DialogResult::Quit;
        }
    }
    *newLevel = makeBlankLevel(width, height, NEW_LEVEL_NAME);
    return DialogResult::Ok;
}

} // namespace

bool parseSize(const char *text, int32_t *width, int32_t *height) {
    const char *cursor = text;
    int32_t first = 0;
    int32_t second = 0;
    if (!readNumber(&cursor, &first)) {
        return false;
    }
    if (*cursor != 'x') {
        return false;
    }
    cursor++;
    if (!readNumber(&cursor, &second)) {
        return false;
    }
    *width = first;
    *height = second;
    return true;
}

void setTileState(Level *level, int32_t column, int32_t row, TileState value) {
    if (level == nullptr || column < 0 || row < 0 || column >= level->width || row >= level->height) {
        return;
    }
    level->cells[column + row * level->width] = value;
}

bool moveSelection(Direction direction, EditState *state) {
    const Level *level = state->current;
    GridPoint step;
    if (level == nullptr || !directionStep(direction, &step)) {
        return false;
    }
    int32_t x = state->cursorX + step.column;
    int32_t y = state->cursorY + step.row;
    if (x < 0 || y < 0 || x >= level->width || y >= level->height) {
        return false;
    }
    state->cursorX = x;
    state->cursorY = y;
    return true;
}

void modifyTile(EditState *state) {
    Level *level = state->current;
    if (level == nullptr || state->cursorX < 0 || state->cursorY < 0 || state->cursorX >= level->width ||
        state->cursorY >= level->height) {
        return;
    }
    state->unsaved = true;
    setTileState(level, state->cursorX, state->cursorY, state->tool + 1);
}

void nextLevel(EditState *state) {
    if (state->current != nullptr && state->current->next != nullptr) {
        selectLevel(state, state->current->next);
    }
}

void prevLevel(EditState *state) {
    if (state->current != nullptr && state->current->prev != nullptr) {
        selectLevel(state, state->current->prev);
    }
}

void addLevel(EditState *state, bool after) {
    Level *level = nullptr;
    DialogResult answer = createLevel(state, &level);
    if (answer == DialogResult::Quit) {
        state->result = ModeResult::Quit;
        return;
    }
    if (answer != DialogResult::Ok) {
        return;
    }
    if (level == nullptr) {
        quitOnClose(state, alertBox(state->renderer, state->atlas, state->font, input::MESSAGE_NO_MEMORY));
        return;
    }
    linkLevel(&state->first, &state->loose, state->current, level, after);
    selectLevel(state, level);
    state->unsaved = true;
}

void deleteCurrent(EditState *state) {
    Level *level = state->current;
    if (level == nullptr) {
        return;
    }
    DialogResult answer = dialogBox(state->renderer, state->atlas, state->font, QUESTION_DELETE);
    if (answer != DialogResult::Ok) {
        quitOnClose(state, answer);
        return;
    }
    Level *prev = level->prev;
    Level *next = level->next;
    unlinkLevel(&state->first, &state->loose, level);
    freeLevel(level);
    selectLevel(state, next != nullptr ? next : prev);
    state->unsaved = true;
}

void renameLevel(EditState *state) {
    Level *level = state->current;
    if (level == nullptr) {
        return;
    }
    // Every name, read from a file or typed, is at most NAME_MAX_BYTES, so it fits the entry whole.
    static_assert((int32_t)NAME_MAX_BYTES <= (int32_t)TEXT_MAX_BYTES, "a level name fits the text entry");
    char buffer[TEXT_MAX_BYTES + 1];
    SDL_strlcpy(buffer, level->name, sizeof buffer);
    DialogResult answer = textInput(state->renderer, state->atlas, state->font, PROMPT_NAME, buffer, TEXT_MAX_BYTES);
    if (answer != DialogResult::Ok) {
        quitOnClose(state, answer);
        return;
    }
    char *name = copyText(buffer);
    if (name == nullptr) {
        // The level keeps its old name; the user is told why the new one did not take.
        quitOnClose(state, alertBox(state->renderer, state->atlas, state->font, input::MESSAGE_NO_MEMORY));
        return;
    }
    free(level->name);
    level->name = name;
    state->unsaved = true;
}

void saveState(EditState *state) {
    DialogResult answer =
        textInput(state->renderer, state->atlas, state->font, input::PROMPT_FILE_NAME, state->fileName, TEXT_MAX_BYTES);
    if (answer != DialogResult::Ok) {
        quitOnClose(state, answer);
        return;
    }
    if (saveCollection(state->first, state->loose, state->fileName, state->lineEnd)) {
        state->unsaved = false;
        quitOnClose(state, alertBox(state->renderer, state->atlas, state->font, input::MESSAGE_SAVED));
    } else {
        quitOnClose(state, alertBox(state->renderer, state->atlas, state->font, input::MESSAGE_SAVE_FAILED));
    }
}

void handleExitToMenu(EditState *state) {
    if (!state->unsaved) {
        state->result = ModeResult::Menu;
        return;
    }
    DialogResult answer = dialogBox(state->renderer, state->atlas, state->font, input::QUESTION_LEAVE);
    if (answer == DialogResult::Ok) {
        state->result = ModeResult::Menu;
    } else {
        quitOnClose(state, answer);
    }
}

Tile tileStateToTile(TileState value) {
    return levelSprite(value);
}

void render(const EditState *state) {
    SDL_Renderer *renderer = state->renderer;
    SDL_Texture *atlas = state->atlas;
    const Level *level = state->current;
    if (level == nullptr) {
        renderBackground(renderer, atlas, TILE_BG);
        renderButtons(renderer, atlas, BUTTONS, level, false);
        renderButtons(renderer, atlas, BUTTONS, level, true);
        SDL_RenderPresent(renderer);
        return;
    }
    // The level's block, with the floor under its cells; the buttons and the palette lie outside it.
    GridPoint origin = levelOrigin(level);
    Tile sprites[LEVEL_MAX_WIDTH * LEVEL_MAX_HEIGHT];
    for (int32_t row = 0; row < level->height; row++) {
        for (int32_t column = 0; column < level->width; column++) {
            sprites[column + row * level->width] = tileStateToTile(level->cells[column + row * level->width]);
        }
    }
    renderBoard(renderer, atlas, TILE_BG, TILE_FLOOR, origin, level->width, level->height, sprites);
    renderButtons(renderer, atlas, BUTTONS, level, false);
    for (int32_t i = 0; i < PALETTE_SIZE; i++) {
        renderTile(renderer, atlas, tileStateToTile(PALETTE[i]), 0, PALETTE_ROW + i);
        if (PALETTE[i] == STATE_PLAYER_ON_TARGET) {
            renderTile(renderer, atlas, TILE_TARGET, 0, PALETTE_ROW + i);
        }
        if (i == state->tool) {
            renderTile(renderer, atlas, TILE_CURSOR, 0, PALETTE_ROW + i);
        }
    }
    // The figure on a target shows the target mark over it.
    for (int32_t row = 0; row < level->height; row++) {
        for (int32_t column = 0; column < level->width; column++) {
            if (level->cells[column + row * level->width] == STATE_PLAYER_ON_TARGET) {
                renderTile(renderer, atlas, TILE_TARGET, origin.column + column, origin.row + row);
            }
        }
    }
    renderTile(renderer, atlas, TILE_CURSOR, origin.column + state->cursorX, origin.row + state->cursorY);
    renderFont(renderer, state->font, COLOR_WHITE, level->name, 10, NAME_ROW, true, true);
    renderButtons(renderer, atlas, BUTTONS, level, true);
    SDL_RenderPresent(renderer);
}

bool handleEvent(const SDL_Event *event, EditState *state) {
    return handleModeEvent(event, state, handleKeyDown, handleClick);
}

Opening openEditor(LoadResult loaded, bool accepted, SDL_Renderer *renderer, SDL_Texture *atlas, TTF_Font *font,
                   char *fileName, EditState *state) {
    if (loaded.status == LOAD_TOO_LARGE && !accepted) {
        return {OpenStep::Ask, input::loadStatusText(loaded.status)};
    }
    if (loaded.status != LOAD_OK && loaded.status != LOAD_TOO_LARGE) {
        // A failed load holds no list (the reader frees what it read): the editor opens empty.
        loaded.first = nullptr;
        loaded.loose = nullptr;
        // A file that is there but cannot be read is refused: opening it empty would let a save replace it.
        if (loaded.status != LOAD_CANNOT_OPEN || !platformIsMissingFile(fileName)) {
            return {OpenStep::Refused, input::loadStatusText(loaded.status)};
        }
    }
    state->first = loaded.first;
    state->loose = loaded.loose;
    state->lineEnd = loaded.lineEnd;
    state->current = loaded.first;
    state->cursorX = 0;
    state->cursorY = 0;
    state->tool = 0;
    state->result = ModeResult::Running;
    state->ctrlHeld = false;
    state->unsaved = false;
    state->fileName = fileName;
    state->renderer = renderer;
    state->atlas = atlas;
    state->font = font;
    return {OpenStep::Ready, nullptr};
}

} // namespace edit

ModeResult editLevel(SDL_Renderer *renderer, SDL_Texture *atlas, TTF_Font *font, char *fileName) {
    Collection loaded(loadCollection(fileName));
    edit::EditState state{};
    ModeResult opened = openCollection(renderer, atlas, font, [&](bool accepted) {
        return edit::openEditor(loaded.view(), accepted, renderer, atlas, font, fileName, &state);
    });
    if (opened != ModeResult::Running) {
        return opened;
    }
    ModeResult result = runScreen(&state, edit::handleEvent, edit::render);
    // The editor changed the list in place, its head and loose lines with it: its owner frees it as it is now.
    loaded.takeBack(state.first, state.loose);
    return result;
}
