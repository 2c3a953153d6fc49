// Screen grid, sprite atlas and text drawing, the grid's cells and the movement keys.
#pragma once

#include <SDL.h>
#include <SDL_ttf.h>
#include <stdint.h>

#include "file.h"

// A cell of the 20 x 12 screen grid: its column (0-19) and its row (0-11).
struct GridPoint {
    int32_t column;
    int32_t row;
};

// Sprite ids; each lies at its own cell of the atlas.
typedef int32_t Tile;
enum : int32_t {
    TILE_BG_ALT = 0,
    TILE_BG = 1,
    TILE_FLOOR = 2,
    TILE_WALL = 3,
    TILE_PLAYER = 4,
    TILE_CRATE = 5,
    TILE_CRATE_ON_TARGET = 6,
    TILE_TARGET = 7,
    TILE_ARROW_UP = 8,
    TILE_ARROW_DOWN = 9,
    TILE_ARROW_LEFT = 10,
    TILE_ARROW_RIGHT = 11,
    TILE_EXIT = 12,
    TILE_SAVE = 13,
    TILE_ADD = 14,
    TILE_KEY = 15,
    TILE_BUTTON_RIGHT = 16,
    TILE_BUTTON_LEFT = 17,
    TILE_BUTTON_MIDDLE = 18,
    TILE_RESTART = 19,
    TILE_CURSOR = 20,
    TILE_DELETE = 21,
    TILE_COUNT = 22
};

enum : int32_t { GRID_COLUMNS = 20, GRID_ROWS = 12, CELL_SIZE = 64 };
enum : int32_t { WINDOW_WIDTH = GRID_COLUMNS * CELL_SIZE, WINDOW_HEIGHT = GRID_ROWS * CELL_SIZE };

// Messages, prompts, typed text and level names.
const SDL_Color COLOR_WHITE = {255, 255, 255, 0};
// Button and key labels.
const SDL_Color COLOR_LABEL = {205, 140, 74, 0};

SDL_Rect toSourceRect(Tile tile);
void renderTile(SDL_Renderer *renderer, SDL_Texture *atlas, Tile tile, int32_t column, int32_t row);
void renderTileC(SDL_Renderer *renderer, SDL_Texture *atlas, Tile tile, GridPoint at);
void renderTiles(SDL_Renderer *renderer, SDL_Texture *atlas, Tile tile, int32_t column0, int32_t row0, int32_t column1,
                 int32_t row1);
void renderFont(SDL_Renderer *renderer, TTF_Font *font, SDL_Color colour, const char *text, int32_t column, int32_t row,
                bool centreX, bool centreY);
// Starts a frame: clears the renderer, then covers the whole grid with the background sprite. When that
// sprite has no transparent pixel it hides the clear completely, so the clear is left out.
void renderBackground(SDL_Renderer *renderer, SDL_Texture *atlas, Tile tile);
// The direction of a movement key on every board and cursor: the arrow keys and W, A, S, D by their
// position; -1 for any other key.
int32_t keyDirection(SDL_Scancode scancode);
// The cell offset of one step in a direction; false (and a zero step) for a value that is no Direction.
bool directionStep(int32_t direction, GridPoint *step);
// True for either Ctrl key, which play and the editor hold for their Ctrl commands.
bool isCtrlKey(SDL_Scancode scancode);

// The sprite of a level cell on the play and editor screens: floor for STATE_FLOOR, STATE_NONE and any
// value that is no cell value.
Tile levelSprite(TileState value);
// Top-left screen cell of a level of the given size, centred in columns 1-19 and rows 0-10.
GridPoint boardOrigin(int32_t width, int32_t height);

// Draws a board screen's backdrop and board in one go, with the same picture as these layers drawn in
// turn: renderBackground with the background sprite; the floor sprite over the block of width x height
// cells whose top-left cell is origin; then on every cell of the block its sprite from sprites (width *
// height ids, row after row), where a floor sprite adds nothing. Whatever an opaque sprite would hide is
// not drawn at all.
void renderBoard(SDL_Renderer *renderer, SDL_Texture *atlas, Tile background, Tile floor, GridPoint origin,
                 int32_t width, int32_t height, const Tile *sprites);
bool clickTile(int32_t column, int32_t row, int32_t x, int32_t y);
bool clickTiles(int32_t column0, int32_t row0, int32_t column1, int32_t row1, int32_t x, int32_t y);

// The buttons of a board screen (play, the editor). Each screen keeps one table of them, in drawing order,
// that its drawing and its click handling both read: a button answers a click on its cell whether it is
// shown or not.
enum ButtonShown : int32_t {
    SHOWN_ALWAYS = 0,
    SHOWN_WITH_LEVEL = 1, // when there is a level
    SHOWN_WITH_PREV = 2,  // when the level has one before it
    SHOWN_WITH_NEXT = 3   // when the level has one after it
};
template <typename State> struct BoardButton {
    GridPoint cell;
    Tile sprite;
    int32_t shown;                 // a ButtonShown
    bool afterName;                // drawn after the level's name, which may run over its cell
    bool (*command)(State *state); // true when the screen must be drawn again
};

// A button's command made of a screen command that always changes the screen.
template <typename State, void (*command)(State *)> bool redrawAfter(State *state) {
    command(state);
    return true;
}

// Whether a button of the given ButtonShown shows beside the given level (none for no level).
bool buttonShown(int32_t shown, const Level *level);

// Draws the buttons of a table that show beside level and are drawn before (afterName false) or after
// (afterName true) the level's name, in table order.
template <typename State, size_t N>
void renderButtons(SDL_Renderer *renderer, SDL_Texture *atlas, const BoardButton<State> (&buttons)[N],
                   const Level *level, bool afterName) {
    for (const BoardButton<State> &button : buttons) {
        if (button.afterName == afterName && buttonShown(button.shown, level)) {
            renderTileC(renderer, atlas, button.sprite, button.cell);
        }
    }
}

// The button of a table whose cell holds the pixel (x, y); none when no button's cell does.
template <typename State, size_t N>
const BoardButton<State> *buttonAt(const BoardButton<State> (&buttons)[N], int32_t x, int32_t y) {
    for (const BoardButton<State> &button : buttons) {
        if (clickTile(button.cell.column, button.cell.row, x, y)) {
            return &button;
        }
    }
    return nullptr;
}
