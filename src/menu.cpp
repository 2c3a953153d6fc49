// The main menu: a tiny walled room where pushing the crate onto a target chooses play, the editor or leaving.
#include "menu.h"

#include "input.h"

namespace menu {

// A const at namespace scope is private to its file in C++ unless declared extern before, so
// menu.h has to be included above these definitions for other files to link to them.
const char TEXT_TITLE[] = "Ladorix";
const char TEXT_PLAY[] = "Játék kezdése";
const char TEXT_EDIT[] = "Szintszerkesztő";
const char TEXT_QUIT[] = "Kilépésch";
const char TEXT_HINT[] = "Told a ládát a megfelelő opció előtti célra!";

namespace {

// The inside of the room, where the figure and the crate may stand.
const int32_t ROOM_LEFT = 2;
const int32_t ROOM_RIGHT = 5;
const int32_t ROOM_TOP = 2;
const int32_t ROOM_BOTTOM = 9;

// The crate starts at (4, 6), so two pushes up bring it to play at (4, 4) and one push down brings
// it to the editor at (4, 7).
const GridPoint PLAY_TARGET = {4, 4};
const GridPoint EDIT_TARGET = {4, 7};

// The direction pad's arrows.
const GridPoint PAD_UP = {16, 6};
const GridPoint PAD_DOWN = {16, 8};
const GridPoint PAD_LEFT = {15, 7};
const GridPoint PAD_RIGHT = {17, 7};

// Both bounds count as inside: columns 2 to 5 pass, while 1 and 6 are the wall tiles that
// renderMenu draws.
bool insideRoom(int32_t column, int32_t row) {
    return column >= ROOM_LEFT && column <= ROOM_RIGHT && row >= ROOM_TOP && row <= ROOM_BOTTOM;
}

// Asks for the level file's name; OK chooses the given option, a closed window leaves the program.
void chooseWithFileName(MenuState *state, MenuChoice choice) {
    DialogResult answer =
        textInput(state->renderer, state->atlas, state->font, input::PROMPT_FILE_NAME, state->fileName, TEXT_MAX_BYTES);
    if (answer == DialogResult::Quit) {
        state->result = MenuChoice::Quit;
    } else if (answer == DialogResult::Ok) {
        // Any other answer, such as a cancelled prompt, leaves the result at Running, so the menu
        // goes on.
        state->result = choice;
    }
}

// Acts on what a step chose: the quit corner leaves at once, play and the editor ask for the file name
// first. True when the screen must be drawn again.
bool choose(MenuStep step, MenuState *state) {
    if (step.chosen == MenuChoice::Quit) {
        state->result = MenuChoice::Quit;
    } else if (step.chosen != MenuChoice::Running) {
        chooseWithFileName(state, step.chosen);
    }
    return step.changed;
}

// Reads the button part of the event union, so it may be called only for a mouse button event.
bool clickArrow(GridPoint arrow, const SDL_Event *event) {
    return clickTile(arrow.column, arrow.row, event->button.x, event->button.y);
}

} // namespace

MenuState startState(SDL_Renderer *renderer, SDL_Texture *atlas, TTF_Font *font, char *fileName) {
    // The values follow the field order of MenuState: crate at (4, 6), then figure at (3, 4).
    // Swapping fields of the same type there would still compile and exchange the positions.
    MenuState state = {4, 6, 3, 4, fileName, MenuChoice::Running, renderer, atlas, font};
    return state;
}

void renderMenu(const MenuState *state) {
    SDL_Renderer *renderer = state->renderer;
    SDL_Texture *atlas = state->atlas;
    TTF_Font *font = state->font;
    // SDL does not promise that the back buffer survives a present, so every call draws the whole
    // scene again from the background up.
    renderBackground(renderer, atlas, TILE_BG);

    // The room.
    renderTiles(renderer, atlas, TILE_FLOOR, 1, 1, 6, 10);
    // The corners given are inclusive. The four strips form a ring one tile outside the ROOM_
    // bounds, and their numbers are written out, so a change to those bounds has to be repeated
    // here.
    renderTiles(renderer, atlas, TILE_WALL, 1, 1, 1, 10);
    renderTiles(renderer, atlas, TILE_WALL, 2, 1, 5, 1);
    renderTiles(renderer, atlas, TILE_WALL, 6, 1, 6, 10);
    renderTiles(renderer, atlas, TILE_WALL, 2, 10, 5, 10);
    renderTileC(renderer, atlas, TILE_CRATE, GridPoint{state->crateX, state->crateY});
    renderTileC(renderer, atlas, TILE_TARGET, PLAY_TARGET);
    renderTileC(renderer, atlas, TILE_TARGET, EDIT_TARGET);
    // The four corners are the quit targets and match the corner test in processCratePosition.
    renderTile(renderer, atlas, TILE_TARGET, ROOM_LEFT, ROOM_TOP);
    renderTile(renderer, atlas, TILE_TARGET, ROOM_RIGHT, ROOM_TOP);
    renderTile(renderer, atlas, TILE_TARGET, ROOM_LEFT, ROOM_BOTTOM);
    renderTile(renderer, atlas, TILE_TARGET, ROOM_RIGHT, ROOM_BOTTOM);
    // Drawn after the targets because the figure may walk onto one, which chooses nothing.
    renderTileC(renderer, atlas, TILE_PLAYER, GridPoint{state->playerX, state->playerY});

    // The direction pad.
    renderTiles(renderer, atlas, TILE_BG_ALT, 14, 5, 18, 9);
    renderTiles(renderer, atlas, TILE_WALL, 14, 5, 18, 5);
    renderTiles(renderer, atlas, TILE_WALL, 14, 9, 18, 9);
    renderTiles(renderer, atlas, TILE_WALL, 14, 6, 14, 8);
    renderTiles(renderer, atlas, TILE_WALL, 18, 6, 18, 8);
    renderTileC(renderer, atlas, TILE_ARROW_UP, PAD_UP);
    renderTileC(renderer, atlas, TILE_ARROW_DOWN, PAD_DOWN);
    renderTileC(renderer, atlas, TILE_ARROW_LEFT, PAD_LEFT);
    renderTileC(renderer, atlas, TILE_ARROW_RIGHT, PAD_RIGHT);

    // Column 7 is just right of the wall. Each option's text shares the row of its target: 4 for
    // play, 7 for the editor, and 2 and 9 for the quit corners.
    renderFont(renderer, font, COLOR_WHITE, TEXT_TITLE, 10, 1, false, true);
    renderFont(renderer, font, COLOR_WHITE, TEXT_PLAY, 7, 4, false, true);
    renderFont(renderer, font, COLOR_WHITE, TEXT_EDIT, 7, 7, false, true);
    renderFont(renderer, font, COLOR_WHITE, TEXT_QUIT, 7, 9, false, true);
    renderFont(renderer, font, COLOR_WHITE, TEXT_QUIT, 7, 2, false, true);
    renderFont(renderer, font, COLOR_WHITE, TEXT_HINT, 0, 11, false, true);

    SDL_RenderPresent(renderer);
}

MenuChoice processCratePosition(const MenuState *state, int32_t column, int32_t row) {
    (void)state;
    // Both coordinates must be at an end of the room: (2, 9) quits, while (2, 5) is an ordinary
    // place by the wall.
    if ((column == ROOM_LEFT || column == ROOM_RIGHT) && (row == ROOM_TOP || row == ROOM_BOTTOM)) {
        return MenuChoice::Quit;
    }
    if (column == PLAY_TARGET.column && row == PLAY_TARGET.row) {
        return MenuChoice::Play;
    }
    if (column == EDIT_TARGET.column && row == EDIT_TARGET.row) {
        return MenuChoice::Edit;
    }
    return MenuChoice::Running;
}

MenuStep processMovement(Direction direction, MenuState *state) {
    GridPoint step;
    // step is read only after directionStep has accepted the direction.
    if (!directionStep(direction, &step)) {
        return {false, MenuChoice::Running};
    }
    int32_t nextX = state->playerX + step.column;
    int32_t nextY = state->playerY + step.row;
    // The figure's next place needs no room check here, since it is the crate's own, and the crate
    // starts inside and moves only to places that passed insideRoom.
    if (nextX == state->crateX && nextY == state->crateY) {
        int32_t crateNextX = state->crateX + step.column;
        int32_t crateNextY = state->crateY + step.row;
        // A crate against the wall blocks the figure too: pushed right from (5, 6) it would land
        // on column 6, so neither moves.
        if (!insideRoom(crateNextX, crateNextY)) {
            return {false, MenuChoice::Running};
        }
        MenuChoice chosen = processCratePosition(state, crateNextX, crateNextY);
        // On a choice both stay where they are, so after a cancelled prompt the same push can be
        // made again.
        if (chosen == MenuChoice::Running) {
            state->crateX = crateNextX;
            state->crateY = crateNextY;
            state->playerX = nextX;
            state->playerY = nextY;
        }
        // Also onto an option's target: after a cancelled file name prompt the menu is drawn again over it.
        return {true, chosen};
    }
    if (!insideRoom(nextX, nextY)) {
        return {false, MenuChoice::Running};
    }
    state->playerX = nextX;
    state->playerY = nextY;
    return {true, MenuChoice::Running};
}

bool handleEvent(const SDL_Event *event, MenuState *state) {
    switch (event->type) {
    case SDL_QUIT:
        state->result = MenuChoice::Quit;
        return false;
    case SDL_KEYDOWN: {
        int32_t direction = keyDirection(event->key.keysym.scancode);
        // A negative value means the key is no direction; it has to be ruled out before the cast,
        // and the short circuit then skips the step and the redraw.
        return direction >= 0 && choose(processMovement((Direction)direction, state), state);
    }
    case SDL_MOUSEBUTTONDOWN:
        // The arrows lie on four different tiles, so the order of these tests does not matter.
        // Only the position is passed on, so any mouse button works.
        if (clickArrow(PAD_UP, event)) {
            return choose(processMovement(DIR_UP, state), state);
        }
        if (clickArrow(PAD_DOWN, event)) {
            return choose(processMovement(DIR_DOWN, state), state);
        }
        if (clickArrow(PAD_LEFT, event)) {
            return choose(processMovement(DIR_LEFT, state), state);
        }
        if (clickArrow(PAD_RIGHT, event)) {
            return choose(processMovement(DIR_RIGHT, state), state);
        }
        return false;
    case SDL_WINDOWEVENT:
        // The window was uncovered: draw the menu again as it stands.
        return event->window.event == SDL_WINDOWEVENT_EXPOSED;
    default:
        return false;
    }
}

} // namespace menu

MenuChoice mainMenu(SDL_Renderer *renderer, SDL_Texture *atlas, TTF_Font *font, char *fileName) {
    // The state ends with this call, but a file name typed at the prompt stays in the caller's
    // buffer, to which the state only points.
    menu::MenuState state = menu::startState(renderer, atlas, font, fileName);
    return runScreen(&state, menu::handleEvent, menu::renderMenu);
}
