// Play mode: the working copy, the movement and push rules, the commands and the play screen.
#include "play.h"

#include <stdlib.h>
#include <string.h>

#include "input.h"

namespace play {

const char MESSAGE_SOLVED[] = "Sikeresen tejesítetted a pályát!";
const char MESSAGE_NO_LEVELS[] = "A fájl nem tartalmaz szinteket";
const char MESSAGE_FAULTY_LEVELS[] = "Néhány szint hibás";
const char QUESTION_STORE[] = "Szeretnéd eltárolni a módosításaidat?";

TileState getTileState(const Level *level, int32_t column, int32_t row) {
    if (column < 0 || row < 0 || column >= level->width || row >= level->height) {
        return STATE_NONE;
    }
    return level->cells[column + row * level->width];
}

void setTileState(Level *level, int32_t column, int32_t row, TileState value) {
    if (column < 0 || row < 0 || column >= level->width || row >= level->height) {
        return;
    }
    level->cells[column + row * level->width] = value;
}

bool checkFinished(const PlayState *state) {
    const Level *copy = state->current;
    int32_t count = copy->width * copy->height;
    for (int32_t i = 0; i < count; i++) {
        if (copy->cells[i] == STATE_TARGET) {
            return false;
        }
    }
    return true;
}

bool fillState(PlayState *state, Level *level) {
    if (level == nullptr) {
        return false;
    }
    // The new copy is complete before the old one goes, so a failure leaves play on the old copy.
    Level *copy = (Level *)levelAlloc(sizeof(Level));
    if (copy == nullptr) {
        return false;
    }
    size_t count = (size_t)level->width * (size_t)level->height;
    TileState *cells = (TileState *)levelAlloc(count * sizeof(TileState));
    if (cells == nullptr) {
        free(copy);
        return false;
    }
    // The copy shares the node's name and its neighbours (prev, next): nextLevel, prevLevel and render read
    // them from the copy. Only the cells are its own; the kept lines stay with the level in the list.
    *copy = *level;
    copy->cells = cells;
    copy->kept = nullptr;
    memcpy(cells, level->cells, count * sizeof(TileState));

    freeState(state);
    state->current = copy;
    state->source = level;

    for (int32_t column = 0; column < level->width; column++) {
        for (int32_t row = 0; row < level->height; row++) {
            TileState cell = getTileState(level, column, row);
            if (cell == STATE_PLAYER || cell == STATE_PLAYER_ON_TARGET) {
                state->playerX = column;
                state->playerY = row;
                setTileState(copy, column, row, cell == STATE_PLAYER ? STATE_FLOOR : STATE_TARGET);
            }
        }
    }
    state->modified = false;
    state->solved = checkFinished(state);
    return true;
}

void writeState(PlayState *state) {
    Level *source = state->source;
    if (source == nullptr || state->current == nullptr) {
        return;
    }
    memcpy(source->cells, state->current->cells, (size_t)source->width * (size_t)source->height * sizeof(TileState));
    TileState under = getTileState(source, state->playerX, state->playerY);
    setTileState(source, state->playerX, state->playerY, under == STATE_TARGET ? STATE_PLAYER_ON_TARGET : STATE_PLAYER);
    state->modified = false;
}

void freeState(PlayState *state) {
    if (state->current == nullptr) {
        return;
    }
    free(state->current->cells);
    free(state->current);
    state->current = nullptr;
}

bool checkLevels(const Level *first) {
    for (const Level *level = first; level != nullptr; level = level->next) {
        int32_t figures = 0;
        int32_t crates = 0;
        int32_t targets = 0;
        int32_t count = level->width * level->height;
        for (int32_t i = 0; i < count; i++) {
            switch (level->cells[i]) {
            case STATE_PLAYER:
                figures++;
                break;
            case STATE_PLAYER_ON_TARGET:
                figures++;
                targets++;
                break;
            case STATE_CRATE:
                crates++;
                break;
            case STATE_CRATE_ON_TARGET:
                crates++;
                targets++;
                break;
            case STATE_TARGET:
                targets++;
                break;
            default:
                break;
            }
        }
        if (figures != 1 || crates < targets) {
            return false;
        }
    }
    return true;
}

namespace {

// After a push: when no target is left empty, marks the level solved and stores it. True when solved.
bool checkWinState(PlayState *state) {
    if (!checkFinished(state)) {
        return false;
    }
    state->solved = true;
    writeState(state);
    return true;
}

bool isCrate(TileState cell) {
    return cell == STATE_CRATE || cell == STATE_CRATE_ON_TARGET;
}
bool isFree(TileState cell) {
    return cell == STATE_FLOOR || cell == STATE_TARGET;
}

} // namespace

Moved processMovement(int32_t direction, PlayState *state) {
    // Every attempt counts as a change, even one that the walls stop.
    state->modified = true;
    state->unsaved = true;

    GridPoint step;
    if (!directionStep(direction, &step)) {
        return Moved::Nothing;
    }
    int32_t dx = step.column;
    int32_t dy = step.row;
    Level *copy = state->current;
    int32_t nextX = state->playerX + dx;
    int32_t nextY = state->playerY + dy;
    TileState next = getTileState(copy, nextX, nextY);
    TileState beyond = getTileState(copy, nextX + dx, nextY + dy);

    if (isCrate(next)) {
        if (!isFree(beyond)) {
            return Moved::Nothing;
        }
        setTileState(copy, nextX, nextY, next == STATE_CRATE ? STATE_FLOOR : STATE_TARGET);
        setTileState(copy, nextX + dx, nextY + dy, beyond == STATE_FLOOR ? STATE_CRATE : STATE_CRATE_ON_TARGET);
        state->playerX = nextX;
        state->playerY = nextY;
        return checkWinState(state) ? Moved::Solved : Moved::Push;
    }
    if (isFree(next)) {
        state->playerX = nextX;
        state->playerY = nextY;
        return Moved::Step;
    }
    return Moved::Nothing;
}

namespace {

// Shows a message; a closed window quits play.
void tell(PlayState *state, const char *message) {
    quitOnClose(state, alertBox(state->renderer, state->atlas, state->font, message));
}

// Replaces the working copy with one made from level; on a failed allocation tells the player and keeps
// the old copy. Used by restart and by the level changes.
bool changeCopy(PlayState *state, Level *level) {
    if (fillState(state, level)) {
        return true;
    }
    tell(state, input::MESSAGE_NO_MEMORY);
    return false;
}

} // namespace

void saveState(PlayState *state) {
    writeState(state);
    DialogResult answer =
        textInput(state->renderer, state->atlas, state->font, input::PROMPT_FILE_NAME, state->fileName, TEXT_MAX_BYTES);
    if (answer == DialogResult::Quit) {
        state->result = ModeResult::Quit;
        return;
    }
    if (answer != DialogResult::Ok) {
        return;
    }
    const char *message = input::MESSAGE_SAVE_FAILED;
    if (saveLevel(state->first, state->fileName, state->lineEnd)) {
        state->unsaved = false;
        message = input::MESSAGE_SAVED;
    }
    tell(state, message);
}

namespace {

// Offers to store the moves on the working copy into the level; false when the window was closed.
bool promptEdit(PlayState *state) {
    DialogResult answer = dialogBox(state->renderer, state->atlas, state->font, QUESTION_STORE);
    if (answer == DialogResult::Quit) {
        state->result = ModeResult::Quit;
        return false;
    }
    if (answer == DialogResult::Ok) {
        writeState(state);
    }
    return true;
}

// A level change: offers to store unstored moves, then moves to the neighbour if there is one.
void changeLevel(PlayState *state, Level *neighbour) {
    if (state->modified && !state->solved && !promptEdit(state)) {
        return;
    }
    if (neighbour != nullptr) {
        changeCopy(state, neighbour);
    }
}

} // namespace

void nextLevel(PlayState *state) {
    changeLevel(state, state->current->next);
}

void prevLevel(PlayState *state) {
    changeLevel(state, state->current->prev);
}

void handleExitToMenu(PlayState *state) {
    if (!state->unsaved) {
        state->result = ModeResult::Menu;
        return;
    }
    DialogResult answer = dialogBox(state->renderer, state->atlas, state->font, input::QUESTION_LEAVE);
    if (answer == DialogResult::Quit) {
        state->result = ModeResult::Quit;
    } else if (answer == DialogResult::Ok) {
        state->result = ModeResult::Menu;
    }
}

Tile tileStateToTile(TileState value) {
    return levelSprite(value);
}

namespace {

// Makes the working copy again from its level.
void restart(PlayState *state) {
    changeCopy(state, state->source);
}

// One step of the figure; a push that solves the level is congratulated at once, before the next event.
// True when the figure moved.
bool moveFigure(int32_t direction, PlayState *state) {
    Moved moved = processMovement(direction, state);
    if (moved == Moved::Solved) {
        tell(state, MESSAGE_SOLVED);
    }
    return moved != Moved::Nothing;
}

// A step button's command.
template <Direction direction> bool step(PlayState *state) {
    return moveFigure(direction, state);
}

// The play screen's buttons, in drawing order: the commands and the arrows on the left, the level
// arrows in the bottom corners.
const BoardButton<PlayState> BUTTONS[] = {
    {{0, 0}, TILE_EXIT, SHOWN_ALWAYS, false, redrawAfter<PlayState, handleExitToMenu>},
    {{0, 1}, TILE_RESTART, SHOWN_ALWAYS, false, redrawAfter<PlayState, restart>},
    {{0, 2}, TILE_SAVE, SHOWN_ALWAYS, false, redrawAfter<PlayState, saveState>},
    {{0, 6}, TILE_ARROW_UP, SHOWN_ALWAYS, false, step<DIR_UP>},
    {{0, 7}, TILE_ARROW_LEFT, SHOWN_ALWAYS, false, step<DIR_LEFT>},
    {{0, 8}, TILE_ARROW_RIGHT, SHOWN_ALWAYS, false, step<DIR_RIGHT>},
    {{0, 9}, TILE_ARROW_DOWN, SHOWN_ALWAYS, false, step<DIR_DOWN>},
    {{0, 11}, TILE_ARROW_LEFT, SHOWN_WITH_PREV, false, redrawAfter<PlayState, prevLevel>},
    {{19, 11}, TILE_ARROW_RIGHT, SHOWN_WITH_NEXT, true, redrawAfter<PlayState, nextLevel>},
};

} // namespace

void render(const PlayState *state) {
    SDL_Renderer *renderer = state->renderer;
    SDL_Texture *atlas = state->atlas;
    const Level *copy = state->current;

    // The level is centred in columns 1-19 and rows 0-10, on floor, over the background.
    GridPoint origin = boardOrigin(copy->width, copy->height);
    Tile sprites[LEVEL_MAX_WIDTH * LEVEL_MAX_HEIGHT];
    for (int32_t row = 0; row < copy->height; row++) {
        for (int32_t column = 0; column < copy->width; column++) {
            sprites[column + row * copy->width] = tileStateToTile(getTileState(copy, column, row));
        }
    }
    renderBoard(renderer, atlas, state->solved ? TILE_BG_ALT : TILE_BG, TILE_FLOOR, origin, copy->width, copy->height,
                sprites);
    int32_t ox = origin.column;
    int32_t oy = origin.row;
    renderTile(renderer, atlas, TILE_PLAYER, ox + state->playerX, oy + state->playerY);

    // The copy has its list node's name and neighbours (see fillState).
    renderButtons(renderer, atlas, BUTTONS, copy, false);
    renderFont(renderer, state->font, COLOR_WHITE, copy->name, 10, 11, true, true);
    renderButtons(renderer, atlas, BUTTONS, copy, true);
    SDL_RenderPresent(renderer);
}

namespace {

bool handleKeyDown(SDL_Scancode scancode, PlayState *state) {
    if (isCtrlKey(scancode)) {
        state->ctrlHeld = true;
        return false;
    }
    if (state->ctrlHeld) {
        switch (scancode) {
        case SDL_SCANCODE_S:
        case SDL_SCANCODE_DOWN:
            saveState(state);
            return true;
        case SDL_SCANCODE_R:
            restart(state);
            return true;
        default:
            return false;
        }
    }
    int32_t direction = keyDirection(scancode);
    if (direction >= 0) {
        return moveFigure(direction, state);
    }
    switch (scancode) {
    case SDL_SCANCODE_ESCAPE:
        handleExitToMenu(state);
        return true;
    case SDL_SCANCODE_PAGEUP:
        nextLevel(state);
        return true;
    case SDL_SCANCODE_PAGEDOWN:
        prevLevel(state);
        return true;
    default:
        return false;
    }
}

bool handleClick(int32_t x, int32_t y, PlayState *state) {
    const BoardButton<PlayState> *button = buttonAt(BUTTONS, x, y);
    return button != nullptr && button->command(state);
}

} // namespace

bool handleEvent(const SDL_Event *event, PlayState *state) {
    return handleModeEvent(event, state, handleKeyDown, handleClick);
}

bool beginPlay(PlayState *state, Level *first, Level *level, SDL_Renderer *renderer, SDL_Texture *atlas, TTF_Font *font,
               char *fileName) {
    memset(state, 0, sizeof(*state));
    state->first = first;
    state->result = ModeResult::Running;
    state->renderer = renderer;
    state->atlas = atlas;
    state->font = font;
    state->fileName = fileName;
    return fillState(state, level);
}

Opening openPlay(LoadResult loaded, bool accepted, SDL_Renderer *renderer, SDL_Texture *atlas, TTF_Font *font,
                 char *fileName, PlayState *state) {
    if (loaded.status == LOAD_TOO_LARGE && !accepted) {
        return {OpenStep::Ask, input::loadStatusText(loaded.status)};
    }
    memset(state, 0, sizeof(*state));
    const char *refusal = input::MESSAGE_NO_MEMORY;
    bool ready = false;
    if (loaded.status != LOAD_OK && loaded.status != LOAD_TOO_LARGE) {
        refusal = input::loadStatusText(loaded.status);
    } else if (loaded.first == nullptr) {
        refusal = MESSAGE_NO_LEVELS;
    } else if (!checkLevels(loaded.first)) {
        refusal = MESSAGE_FAULTY_LEVELS;
    } else {
        ready = beginPlay(state, loaded.first, loaded.first, renderer, atlas, font, fileName);
        state->lineEnd = loaded.lineEnd;
    }
    if (!ready) {
        memset(state, 0, sizeof(*state));
        return {OpenStep::Refused, refusal};
    }
    return {OpenStep::Ready, nullptr};
}

} // namespace play

ModeResult playLevel(SDL_Renderer *renderer, SDL_Texture *atlas, TTF_Font *font, char *fileName) {
    Collection loaded(loadLevel(fileName));
    play::PlayState state{};
    ModeResult opened = openCollection(renderer, atlas, font, [&](bool accepted) {
        return play::openPlay(loaded.view(), accepted, renderer, atlas, font, fileName, &state);
    });
    if (opened != ModeResult::Running) {
        return opened;
    }
    ModeResult result = runScreen(&state, play::handleEvent, play::render);
    // The list goes with its owner, loaded.
    play::freeState(&state);
    return result;
}
