// The level editor: collections are made, changed and saved.
#pragma once

#include "file.h"
#include "screen.h"
#include "tiles.h"

ModeResult editLevel(SDL_Renderer *renderer, SDL_Texture *atlas, TTF_Font *font, char *fileName);

// Internals, open to the tests and benchmarks.
namespace edit {

// The editor's state: the collection being edited, the cursor, the selected palette entry and the flags.
struct EditState {
    Level *first;     // head of the collection; none when it is empty
    KeptLines *loose; // the lines of a collection without levels, which its first level takes over
    LineEnd lineEnd;  // the line end of the file the collection was read from, which a save keeps
    Level *current;   // the level being edited; none exactly when the collection is empty
    int32_t cursorX;
    int32_t cursorY;
    int32_t tool; // selected palette entry, 0 to PALETTE_SIZE - 1
    ModeResult result;
    bool ctrlHeld;  // a Ctrl key is held
    bool unsaved;   // changed since opened or since the last successful save
    char *fileName; // the shared file name buffer of TEXT_MAX_BYTES + 1 bytes
    SDL_Renderer *renderer;
    SDL_Texture *atlas;
    TTF_Font *font;
};

// The palette: entry i paints PALETTE[i], which is always i + 1.
enum : int32_t { PALETTE_SIZE = 7 };
extern const TileState PALETTE[PALETTE_SIZE];

// Screen row of the level's name.
enum : int32_t { NAME_ROW = 11 };

// Name given to every new level.
extern const char NEW_LEVEL_NAME[];

// The editor's other fixed texts: its own dialogs' messages and questions and the prompts of its text entries.
// (What the editor says about a file that does not load, the file name prompt, how a save went and the
// question before leaving are input's, shared with play.)
extern const char MESSAGE_BAD_SIZE[];
extern const char QUESTION_DELETE[];
extern const char PROMPT_SIZE[];
extern const char PROMPT_NAME[];

// Reads "<width>x<height>" as the formatted scan "%dx%d" would: white space may precede either number, each
// number has an optional sign and at least one digit, the first is followed at once by a lower-case 'x', and
// anything after the second number is ignored. False when either number is missing or does not fit in 32 bits.
bool parseSize(const char *text, int32_t *width, int32_t *height);

// Writes one cell; a position outside the level is ignored.
void setTileState(Level *level, int32_t column, int32_t row, TileState value);
// Moves the cursor one cell; false when it is at the border (or there is no level).
bool moveSelection(Direction direction, EditState *state);
// Paints the cell under the cursor with the selected palette entry.
void modifyTile(EditState *state);
void nextLevel(EditState *state);
void prevLevel(EditState *state);
// Asks for a size, makes a new level of it and links it in front of (after false) or behind (after true)
// the current level (linkLevel).
void addLevel(EditState *state, bool after);
// Removes the current level after a confirmation (unlinkLevel).
void deleteCurrent(EditState *state);
void renameLevel(EditState *state);
void saveState(EditState *state);
void handleExitToMenu(EditState *state);

Tile tileStateToTile(TileState value);
// Draws the whole editor screen and presents it.
void render(const EditState *state);
// Acts on one event; true when the screen must be redrawn.
bool handleEvent(const SDL_Event *event, EditState *state);

// The editor's start, as editLevel makes it, without any dialog: for editLevel and the tests.
// Opens the editor on a loaded collection, which the state borrows from its owner:
// - Ask with QUESTION_TOO_LARGE when some levels were too large to load and accepted is false;
//   nothing is changed: on an OK answer open again with accepted.
// - Refused with the message to show (input's table): the load failed, unless the file could not
//   be opened because nothing is found at fileName.
// - Ready: the state holds the list (empty for a file that is not there yet: saving creates it) with
//   its first level selected, the cursor at its top-left cell, the first palette entry, result
//   Running, every flag off, the screen and the file name buffer, and the loose lines of a file
//   without levels. The editor changes the list in place; its owner takes it back as the editor left it
//   (Collection::takeBack).
Opening openEditor(LoadResult loaded, bool accepted, SDL_Renderer *renderer, SDL_Texture *atlas, TTF_Font *font,
                   char *fileName, EditState *state);

} // namespace edit
