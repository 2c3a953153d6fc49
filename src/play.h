// Play mode: a collection is played level by level on a working copy.
#pragma once

#include "file.h"
#include "screen.h"
#include "tiles.h"

ModeResult playLevel(SDL_Renderer *renderer, SDL_Texture *atlas, TTF_Font *font, char *fileName);

// Internals, open to the tests and benchmarks.
namespace play {

// Everything play mode knows while it runs; lives on the stack of playLevel.
struct PlayState {
    Level *first;    // head of the loaded list, borrowed from its owner (playLevel's Collection)
    LineEnd lineEnd; // the line end of the file the list was read from, which a save keeps
    Level *current;  // the working copy (record and cells of its own), without the figure; none before the first
    Level *source;   // the list node the working copy was made from
    int32_t playerX;
    int32_t playerY;
    ModeResult result;
    bool ctrlHeld;
    bool modified; // the copy may hold moves not yet stored into its source
    bool solved;
    bool unsaved;   // a move was tried since play began or since the last successful save
    char *fileName; // the shared file name buffer of TEXT_MAX_BYTES + 1 bytes
    SDL_Renderer *renderer;
    SDL_Texture *atlas;
    TTF_Font *font;
};

// Cell access; outside the grid reads STATE_NONE and writes nothing.
TileState getTileState(const Level *level, int32_t column, int32_t row);
void setTileState(Level *level, int32_t column, int32_t row, TileState value);

// True when the working copy holds no empty target (a target under the figure counts as empty).
bool checkFinished(const PlayState *state);
// Makes the working copy of a list node with the figure taken out. The new copy is built before the old one
// is released: on a failed allocation it returns false and the old copy, position and flags stay as they were.
bool fillState(PlayState *state, Level *level);
// Stores the working copy, with the figure put back, into its source node.
void writeState(PlayState *state);
// Releases the working copy.
void freeState(PlayState *state);
// True when every level of the list has exactly one figure and no fewer crates than targets.
bool checkLevels(const Level *first);
// What a step of the figure came to.
enum class Moved : int32_t {
    Nothing, // a wall, a blocked crate or no direction stopped it
    Step,    // the figure walked
    Push,    // the figure pushed a crate
    Solved   // the figure pushed the last crate onto its target: the level is solved and stored
};
// One step of the figure, pushing at most one crate. Every attempt marks the copy modified and unsaved.
// A push that leaves no target empty marks the level solved and stores the copy into it (writeState);
// the screen congratulates.
Moved processMovement(int32_t direction, PlayState *state);

// Commands; restart makes the working copy again from state->source.
void saveState(PlayState *state);
void nextLevel(PlayState *state);
void prevLevel(PlayState *state);
void handleExitToMenu(PlayState *state);

// The fixed texts of play mode's own dialogs. (What play says about a file that does not load, the file
// name prompt, how a save went and the question before leaving are input's, shared with the editor.)
extern const char MESSAGE_SOLVED[];
extern const char MESSAGE_NO_LEVELS[];
extern const char MESSAGE_FAULTY_LEVELS[];
extern const char QUESTION_STORE[];

// Screen.
void render(const PlayState *state);
Tile tileStateToTile(TileState value);
bool handleEvent(const SDL_Event *event, PlayState *state);

// Play's start, as playLevel makes it, without any dialog: for playLevel and the tests.

// The state of play's first frame over a list: first, the working copy of level, result Running,
// every flag off, the screen and the file name buffer. False when memory for the copy ran out: the state
// then holds no copy, and the list is not released.
bool beginPlay(PlayState *state, Level *first, Level *level, SDL_Renderer *renderer, SDL_Texture *atlas, TTF_Font *font,
               char *fileName);
// Opens play on a loaded collection:
// - Ask with QUESTION_TOO_LARGE when some levels were too large to load and accepted is false;
//   nothing is changed: on an OK answer open again with accepted.
// - Refused with the message to show: the load failed (input's table), the file holds no level
//   (MESSAGE_NO_LEVELS), a level is not playable (MESSAGE_FAULTY_LEVELS, checkLevels) or memory for the
//   working copy ran out (MESSAGE_NO_MEMORY); the state is empty.
// - Ready: the state is beginPlay's over the list and its first level.
// The list stays with the caller either way: playLevel's Collection owns it and frees it when play ends
// (the state only borrows it).
Opening openPlay(LoadResult loaded, bool accepted, SDL_Renderer *renderer, SDL_Texture *atlas, TTF_Font *font,
                 char *fileName, PlayState *state);

} // namespace play
