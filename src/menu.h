// The main menu: a tiny board on which the crate is pushed onto the wanted option.
#pragma once

#include "tiles.h"

int mainMenu(SDL_Renderer *renderer, SDL_Texture *atlas, TTF_Font *font, char *fileName);

namespace menu {

// Internals, open to the tests and benchmarks.

// The menu's state, on the stack of mainMenu for one call.
struct MenuState {
    int32_t crateX;
    int32_t crateY;
    int32_t playerX;
    int32_t playerY;
    char *fileName; // the shared file name buffer of TEXT_MAX_BYTES + 1 bytes
    int32_t result; // -1 while the menu runs, then the MenuChoice to return
    SDL_Renderer *renderer;
    SDL_Texture *atlas;
    TTF_Font *font;
};

enum : int32_t { MENU_RUNNING = -1 };

// The menu's fixed texts: its heading, the options and the hint on the bottom row. (Its file name prompt
// is input's, shared with play and the editor.)
extern const char TEXT_TITLE[];
extern const char TEXT_PLAY[];
extern const char TEXT_EDIT[];
extern const char TEXT_QUIT[];
extern const char TEXT_HINT[];

// Fills a state with the board's start position.
MenuState startState(SDL_Renderer *renderer, SDL_Texture *atlas, TTF_Font *font, char *fileName);
// Draws the whole menu screen, then presents.
void renderMenu(const MenuState *state);
// Applies one event; true when the screen must be drawn again.
bool handleEvent(const SDL_Event *event, MenuState *state);
// One step of the figure, pushing the crate when it stands right behind it; true when the screen changed.
bool processMovement(Direction direction, MenuState *state);
// What happens when the crate is pushed towards (column, row): true when it may move there.
bool processCratePosition(MenuState *state, int32_t column, int32_t row);

} // namespace menu
