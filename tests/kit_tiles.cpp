// The tests' own drawing helpers: the grid-point forms of the game's block and text drawing, and a look at
// which texture the game copies a sprite from.
#include "kit.h"

extern "C" int __real_SDL_RenderCopy(SDL_Renderer *renderer, SDL_Texture *texture, const SDL_Rect *source,
                                     const SDL_Rect *destination);

namespace {

// The texture of the last copy the game made.
SDL_Texture *g_lastCopySource = nullptr;

} // namespace

extern "C" int __wrap_SDL_RenderCopy(SDL_Renderer *renderer, SDL_Texture *texture, const SDL_Rect *source,
                                     const SDL_Rect *destination) {
    g_lastCopySource = texture;
    return __real_SDL_RenderCopy(renderer, texture, source, destination);
}

void renderTilesC(SDL_Renderer *renderer, SDL_Texture *atlas, Tile tile, GridPoint from, GridPoint to) {
    renderTiles(renderer, atlas, tile, from.column, from.row, to.column, to.row);
}

void renderFontC(SDL_Renderer *renderer, TTF_Font *font, SDL_Color colour, const char *text, GridPoint at, bool centreX,
                 bool centreY) {
    renderFont(renderer, font, colour, text, at.column, at.row, centreX, centreY);
}

bool tileIsOpaque(SDL_Renderer *renderer, SDL_Texture *atlas, Tile tile) {
    // Drawn off the grid, the copy leaves every pixel of the frame as it was.
    g_lastCopySource = nullptr;
    renderTile(renderer, atlas, tile, -2, -2);
    return g_lastCopySource != nullptr && g_lastCopySource != atlas;
}

void kitClosePlay(play::PlayState *state) {
    Collection held(LoadResult{LOAD_OK, state->first, nullptr});
    state->first = nullptr;
    play::freeState(state);
}

void kitCloseEditor(edit::EditState *state) {
    Collection held(LoadResult{LOAD_OK, state->first, state->loose});
    state->first = state->current = nullptr;
    state->loose = nullptr;
}
