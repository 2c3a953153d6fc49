// Screen grid: sprite positions in the atlas, tile and text drawing, and mouse hit tests.
#include "tiles.h"

namespace {

struct AtlasCell {
    int32_t column;
    int32_t row;
};

// Atlas cell of every sprite id, in id order.
const AtlasCell SPRITE_CELLS[TILE_COUNT] = {
    {10, 6}, // TILE_BG_ALT
    {11, 6}, // TILE_BG
    {12, 6}, // TILE_FLOOR
    {7, 6},  // TILE_WALL
    {0, 4},  // TILE_PLAYER
    {3, 0},  // TILE_CRATE
    {3, 1},  // TILE_CRATE_ON_TARGET
    {12, 3}, // TILE_TARGET
    {2, 0},  // TILE_ARROW_UP
    {2, 1},  // TILE_ARROW_DOWN
    {1, 0},  // TILE_ARROW_LEFT
    {1, 1},  // TILE_ARROW_RIGHT
    {2, 2},  // TILE_EXIT
    {4, 0},  // TILE_SAVE
    {1, 2},  // TILE_ADD
    {5, 2},  // TILE_KEY
    {5, 1},  // TILE_BUTTON_RIGHT
    {4, 1},  // TILE_BUTTON_LEFT
    {4, 2},  // TILE_BUTTON_MIDDLE
    {5, 0},  // TILE_RESTART
    {0, 3},  // TILE_CURSOR
    {6, 2},  // TILE_DELETE
};

// Marks the atlas's stored opacity mask as worked out.
const uintptr_t OPACITY_KNOWN = (uintptr_t)1 << 30;

// Works out which sprites of the atlas have no transparent pixel at all, by reading the atlas back
// through a render target. Bit t is set for such a sprite t; 0 when the atlas cannot be read back.
uint32_t measureOpaqueSprites(SDL_Renderer *renderer, SDL_Texture *atlas) {
    int width = 0, height = 0;
    if (SDL_QueryTexture(atlas, nullptr, nullptr, &width, &height) != 0 || width <= 0 || height <= 0) {
        return 0;
    }
    SDL_Texture *target =
        SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET, width, height);
    if (target == nullptr) {
        return 0;
    }
    uint32_t *pixels = (uint32_t *)SDL_malloc((size_t)width * (size_t)height * 4);
    SDL_Texture *oldTarget = SDL_GetRenderTarget(renderer);
    SDL_BlendMode oldMode = SDL_BLENDMODE_BLEND;
    SDL_GetTextureBlendMode(atlas, &oldMode);
    bool read = false;
    if (pixels != nullptr && SDL_SetRenderTarget(renderer, target) == 0) {
        SDL_SetTextureBlendMode(atlas, SDL_BLENDMODE_NONE);
        read = SDL_RenderCopy(renderer, atlas, nullptr, nullptr) == 0 &&
               SDL_RenderReadPixels(renderer, nullptr, SDL_PIXELFORMAT_ARGB8888, pixels, width * 4) == 0;
        SDL_SetTextureBlendMode(atlas, oldMode);
        SDL_SetRenderTarget(renderer, oldTarget);
    }
    uint32_t mask = 0;
    for (Tile tile = 0; read && tile < TILE_COUNT; tile++) {
        SDL_Rect source = toSourceRect(tile);
        if (source.x + source.w > width || source.y + source.h > height) {
            continue;
        }
        bool opaque = true;
        for (int y = source.y; opaque && y < source.y + source.h; y++) {
            for (int x = source.x; x < source.x + source.w; x++) {
                if ((pixels[(size_t)y * width + x] >> 24) != 0xFF) {
                    opaque = false;
                    break;
                }
            }
        }
        if (opaque) {
            mask |= 1u << tile;
        }
    }
    SDL_free(pixels);
    SDL_DestroyTexture(target);
    return mask;
}

// The sprites of this atlas without transparent pixels, worked out at its first use and kept with
// the texture itself, so a new atlas is always measured anew.
uint32_t opaqueSprites(SDL_Renderer *renderer, SDL_Texture *atlas) {
    uintptr_t stored = (uintptr_t)SDL_GetTextureUserData(atlas);
    if (stored & OPACITY_KNOWN) {
        return (uint32_t)(stored & ~OPACITY_KNOWN);
    }
    uint32_t mask = measureOpaqueSprites(renderer, atlas);
    SDL_SetTextureUserData(atlas, (void *)((uintptr_t)mask | OPACITY_KNOWN));
    return mask;
}

} // namespace

SDL_Rect toSourceRect(Tile tile) {
    SDL_Rect rect = {0, 0, CELL_SIZE, CELL_SIZE};
    if (tile >= 0 && tile < TILE_COUNT) {
        rect.x = SPRITE_CELLS[tile].column * CELL_SIZE;
        rect.y = SPRITE_CELLS[tile].row * CELL_SIZE;
    }
    return rect;
}

void renderTile(SDL_Renderer *renderer, SDL_Texture *atlas, Tile tile, int32_t column, int32_t row) {
    SDL_Rect source = toSourceRect(tile);
    SDL_Rect destination = {CELL_SIZE * column, CELL_SIZE * row, CELL_SIZE, CELL_SIZE};
    // Blending a sprite without transparent pixels gives the same picture as a plain copy, at about
    // three times the cost; backgrounds, floor and walls fill most of every screen.
    SDL_BlendMode mode = SDL_BLENDMODE_NONE;
    Uint8 alpha = 0;
    if (atlas != nullptr && tile >= 0 && tile < TILE_COUNT && SDL_GetTextureBlendMode(atlas, &mode) == 0 &&
        mode == SDL_BLENDMODE_BLEND && SDL_GetTextureAlphaMod(atlas, &alpha) == 0 && alpha == 0xFF &&
        (opaqueSprites(renderer, atlas) & (1u << tile)) != 0) {
        SDL_SetTextureBlendMode(atlas, SDL_BLENDMODE_NONE);
        SDL_RenderCopy(renderer, atlas, &source, &destination);
        SDL_SetTextureBlendMode(atlas, SDL_BLENDMODE_BLEND);
        return;
    }
    SDL_RenderCopy(renderer, atlas, &source, &destination);
}

void renderTileC(SDL_Renderer *renderer, SDL_Texture *atlas, Tile tile, GridPoint at) {
    renderTile(renderer, atlas, tile, at.column, at.row);
}

void renderTiles(SDL_Renderer *renderer, SDL_Texture *atlas, Tile tile, int32_t column0, int32_t row0, int32_t column1,
                 int32_t row1) {
    // 64-bit counters, so that a block ending at INT32_MAX still ends.
    for (int64_t column = column0; column <= column1; column++) {
        for (int64_t row = row0; row <= row1; row++) {
            renderTile(renderer, atlas, tile, (int32_t)column, (int32_t)row);
        }
    }
}

void renderTilesC(SDL_Renderer *renderer, SDL_Texture *atlas, Tile tile, GridPoint from, GridPoint to) {
    renderTiles(renderer, atlas, tile, from.column, from.row, to.column, to.row);
}

void renderFont(SDL_Renderer *renderer, TTF_Font *font, SDL_Color colour, const char *text, int32_t column, int32_t row,
                bool centreX, bool centreY) {
    if (text == nullptr || text[0] == '\0') {
        return;
    }
    int32_t anchorX = CELL_SIZE * column + CELL_SIZE / 2;
    int32_t anchorY = CELL_SIZE * row + CELL_SIZE / 2;
    SDL_Surface *surface = TTF_RenderUTF8_Solid(font, text, colour);
    if (surface == nullptr) {
        // The font engine gave no image: the text is skipped.
        return;
    }
    SDL_Texture *texture = SDL_CreateTextureFromSurface(renderer, surface);
    if (texture != nullptr) {
        int32_t x = centreX ? anchorX - surface->w / 2 : anchorX;
        int32_t y = centreY ? anchorY - surface->h / 2 : anchorY;
        SDL_Rect destination = {x, y, surface->w, surface->h};
        SDL_RenderCopy(renderer, texture, nullptr, &destination);
        SDL_DestroyTexture(texture);
    }
    SDL_FreeSurface(surface);
}

void renderFontC(SDL_Renderer *renderer, TTF_Font *font, SDL_Color colour, const char *text, GridPoint at, bool centreX,
                 bool centreY) {
    renderFont(renderer, font, colour, text, at.column, at.row, centreX, centreY);
}

bool tileIsOpaque(SDL_Renderer *renderer, SDL_Texture *atlas, Tile tile) {
    return atlas != nullptr && tile >= 0 && tile < TILE_COUNT && (opaqueSprites(renderer, atlas) & (1u << tile)) != 0;
}

namespace {

// True when copying the sprite overwrites every pixel of its cell, whatever was drawn there before.
bool hidesBelow(SDL_Renderer *renderer, SDL_Texture *atlas, Tile tile) {
    SDL_BlendMode mode = SDL_BLENDMODE_NONE;
    Uint8 alpha = 0;
    return tileIsOpaque(renderer, atlas, tile) && SDL_GetTextureBlendMode(atlas, &mode) == 0 &&
           (mode == SDL_BLENDMODE_BLEND || mode == SDL_BLENDMODE_NONE) && SDL_GetTextureAlphaMod(atlas, &alpha) == 0 &&
           alpha == 0xFF;
}

// True when the renderer's output is no larger than the grid, so that covering the grid covers it all.
bool gridCoversOutput(SDL_Renderer *renderer) {
    int width = 0, height = 0;
    return SDL_GetRendererOutputSize(renderer, &width, &height) == 0 && width <= WINDOW_WIDTH &&
           height <= WINDOW_HEIGHT;
}

} // namespace

void renderBackground(SDL_Renderer *renderer, SDL_Texture *atlas, Tile tile) {
    // The clear writes the whole frame past the cache, which makes the copies after it several times
    // dearer; an opaque background overwrites every pixel of it anyway.
    if (!hidesBelow(renderer, atlas, tile) || !gridCoversOutput(renderer)) {
        SDL_RenderClear(renderer);
    }
    renderTiles(renderer, atlas, tile, 0, 0, GRID_COLUMNS - 1, GRID_ROWS - 1);
}

void renderBackgroundAndFloor(SDL_Renderer *renderer, SDL_Texture *atlas, Tile background, Tile floor, int32_t column0,
                              int32_t row0, int32_t column1, int32_t row1) {
    if (!hidesBelow(renderer, atlas, floor) || !hidesBelow(renderer, atlas, background)) {
        renderBackground(renderer, atlas, background);
        renderTiles(renderer, atlas, floor, column0, row0, column1, row1);
        return;
    }
    // Both sprites hide whatever lies below them: every cell gets exactly one of the two, and the
    // frame needs no clear.
    if (!gridCoversOutput(renderer)) {
        SDL_RenderClear(renderer);
    }
    for (int32_t column = 0; column < GRID_COLUMNS; column++) {
        for (int32_t row = 0; row < GRID_ROWS; row++) {
            bool inBlock = column >= column0 && column <= column1 && row >= row0 && row <= row1;
            if (!inBlock) {
                renderTile(renderer, atlas, background, column, row);
            }
        }
    }
    renderTiles(renderer, atlas, floor, column0, row0, column1, row1);
}

bool clickTile(int32_t column, int32_t row, int32_t x, int32_t y) {
    return clickTiles(column, row, column, row, x, y);
}

bool clickTiles(int32_t column0, int32_t row0, int32_t column1, int32_t row1, int32_t x, int32_t y) {
    // 64-bit arithmetic: cells far outside the grid are tested like any other, without overflow.
    int64_t left = (int64_t)CELL_SIZE * column0;
    int64_t right = (int64_t)CELL_SIZE * column1 + CELL_SIZE - 1;
    int64_t top = (int64_t)CELL_SIZE * row0;
    int64_t bottom = (int64_t)CELL_SIZE * row1 + CELL_SIZE - 1;
    return left <= x && x <= right && top <= y && y <= bottom;
}
