// The main menu: a tiny board on which the crate is pushed onto the wanted option.
#pragma once

#include "screen.h"
#include "tiles.h"

MenuChoice mainMenu(SDL_Renderer *renderer, SDL_Texture *atlas, TTF_Font *font, char *fileName);

namespace menu {

// Internals, open to the tests and benchmarks.

// The menu's state, on the stack of mainMenu for one call.
struct MenuState {
    int32_t crateX;
    int32_t crateY;
    int32_t playerX;
    int32_t playerY;
    char *fileName;    // the shared file name buffer of TEXT_MAX_BYTES + 1 bytes
    MenuChoice result; // Running while the menu runs, then the choice to return
    SDL_Renderer *renderer;
    SDL_Texture *atlas;
    TTF_Font *font;
};

// What a step of the figure came to.
struct MenuStep {
    bool changed;      // the figure or the crate moved, or the crate was pushed onto an option's target
    MenuChoice chosen; // the option whose target the crate was pushed onto; Running for none
};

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
// One step of the figure, pushing the crate when it stands right behind it. A push onto an option's target
// chooses it and leaves the crate where it was; the screen asks for the file name afterwards.
MenuStep processMovement(Direction direction, MenuState *state);
// The option chosen by pushing the crate towards (column, row): Running when there is none there and the
// crate may move there.
MenuChoice processCratePosition(const MenuState *state, int32_t column, int32_t row);

} // namespace menu
