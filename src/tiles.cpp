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

// An atlas gets, at its first use, a copy of its own in the window's usual pixel order, through which
// the sprites without any transparent pixel are copied without blending: the same picture, at a third
// of the cost. The copy is kept as the atlas's user data (NO_COPY when none could be made) and holds,
// as its own user data, the set of those sprites; the renderer releases it with its other textures.
char noCopyMark;
SDL_Texture *const NO_COPY = reinterpret_cast<SDL_Texture *>(&noCopyMark);

// Makes the copy of the atlas and works out which sprites have no transparent pixel; none on failure.
SDL_Texture *makeOpaqueCopy(SDL_Renderer *renderer, SDL_Texture *atlas) {
    int width = 0, height = 0;
    if (SDL_QueryTexture(atlas, nullptr, nullptr, &width, &height) != 0 || width <= 0 || height <= 0) {
        return nullptr;
    }
    SDL_Texture *copy = SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET, width, height);
    uint32_t *pixels = (uint32_t *)SDL_malloc((size_t)width * (size_t)height * 4);
    SDL_Texture *oldTarget = SDL_GetRenderTarget(renderer);
    SDL_BlendMode oldMode = SDL_BLENDMODE_BLEND;
    SDL_GetTextureBlendMode(atlas, &oldMode);
    bool read = false;
    if (copy != nullptr && pixels != nullptr && SDL_SetRenderTarget(renderer, copy) == 0) {
        SDL_SetTextureBlendMode(atlas, SDL_BLENDMODE_NONE);
        read = SDL_RenderCopy(renderer, atlas, nullptr, nullptr) == 0 &&
               SDL_RenderReadPixels(renderer, nullptr, SDL_PIXELFORMAT_ARGB8888, pixels, width * 4) == 0;
        SDL_SetTextureBlendMode(atlas, oldMode);
        SDL_SetRenderTarget(renderer, oldTarget);
    }
    uint32_t opaque = 0;
    for (Tile tile = 0; read && tile < TILE_COUNT; tile++) {
        SDL_Rect source = toSourceRect(tile);
        if (source.x + source.w > width || source.y + source.h > height) {
            continue;
        }
        bool all = true;
        for (int y = source.y; all && y < source.y + source.h; y++) {
            for (int x = source.x; x < source.x + source.w; x++) {
                if ((pixels[(size_t)y * width + x] >> 24) != 0xFF) {
                    all = false;
                    break;
                }
            }
        }
        if (all) {
            opaque |= 1u << tile;
        }
    }
    SDL_free(pixels);
    if (!read) {
        if (copy != nullptr) {
            SDL_DestroyTexture(copy);
        }
        return nullptr;
    }
    SDL_SetTextureBlendMode(copy, SDL_BLENDMODE_NONE);
    // The set is small enough to travel in the user data's pointer itself.
    SDL_SetTextureUserData(copy, (void *)(uintptr_t)opaque); // NOLINT(performance-no-int-to-ptr)
    return copy;
}

// The atlas's copy for opaque sprites, made at its first use; none when it could not be made.
SDL_Texture *opaqueCopy(SDL_Renderer *renderer, SDL_Texture *atlas) {
    SDL_Texture *copy = (SDL_Texture *)SDL_GetTextureUserData(atlas);
    if (copy == nullptr) {
        copy = makeOpaqueCopy(renderer, atlas);
        SDL_SetTextureUserData(atlas, copy != nullptr ? copy : NO_COPY);
    }
    return copy == NO_COPY ? nullptr : copy;
}

// The sprites of the atlas without any transparent pixel.
uint32_t opaqueSprites(SDL_Renderer *renderer, SDL_Texture *atlas) {
    SDL_Texture *copy = opaqueCopy(renderer, atlas);
    return copy != nullptr ? (uint32_t)(uintptr_t)SDL_GetTextureUserData(copy) : 0;
}

// True when the atlas is drawn as it is: no colour or alpha modulation, blended or plainly copied.
bool drawnAsItIs(SDL_Texture *atlas) {
    SDL_BlendMode mode = SDL_BLENDMODE_NONE;
    Uint8 alpha = 0, r = 0, g = 0, b = 0;
    return SDL_GetTextureBlendMode(atlas, &mode) == 0 && (mode == SDL_BLENDMODE_BLEND || mode == SDL_BLENDMODE_NONE) &&
           SDL_GetTextureAlphaMod(atlas, &alpha) == 0 && alpha == 0xFF &&
           SDL_GetTextureColorMod(atlas, &r, &g, &b) == 0 && r == 0xFF && g == 0xFF && b == 0xFF;
}

// True when copying the sprite overwrites every pixel of its cell, whatever was drawn there before: then
// it is copied plainly from the atlas's copy, and whatever it hides need not be drawn.
bool hidesBelow(SDL_Renderer *renderer, SDL_Texture *atlas, Tile tile) {
    return atlas != nullptr && tile >= 0 && tile < TILE_COUNT && (opaqueSprites(renderer, atlas) & (1u << tile)) != 0 &&
           drawnAsItIs(atlas);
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
    if (hidesBelow(renderer, atlas, tile)) {
        SDL_RenderCopy(renderer, opaqueCopy(renderer, atlas), &source, &destination);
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

namespace {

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

int32_t keyDirection(SDL_Scancode scancode) {
    switch (scancode) {
    case SDL_SCANCODE_A:
    case SDL_SCANCODE_LEFT:
        return DIR_LEFT;
    case SDL_SCANCODE_W:
    case SDL_SCANCODE_UP:
        return DIR_UP;
    case SDL_SCANCODE_D:
    case SDL_SCANCODE_RIGHT:
        return DIR_RIGHT;
    case SDL_SCANCODE_S:
    case SDL_SCANCODE_DOWN:
        return DIR_DOWN;
    default:
        return -1;
    }
}

bool directionStep(int32_t direction, GridPoint *step) {
    if (direction < DIR_LEFT || direction > DIR_DOWN) {
        *step = GridPoint{0, 0};
        return false;
    }
    *step = GridPoint{file::COLUMN_STEP[direction], file::ROW_STEP[direction]};
    return true;
}

bool isCtrlKey(SDL_Scancode scancode) {
    return scancode == SDL_SCANCODE_LCTRL || scancode == SDL_SCANCODE_RCTRL;
}

Tile levelSprite(TileState value) {
    switch (value) {
    case STATE_WALL:
        return TILE_WALL;
    case STATE_PLAYER:
    case STATE_PLAYER_ON_TARGET:
        return TILE_PLAYER;
    case STATE_CRATE:
        return TILE_CRATE;
    case STATE_CRATE_ON_TARGET:
        return TILE_CRATE_ON_TARGET;
    case STATE_TARGET:
        return TILE_TARGET;
    default:
        return TILE_FLOOR;
    }
}

GridPoint boardOrigin(int32_t width, int32_t height) {
    GridPoint origin = {(LEVEL_MAX_WIDTH - width) / 2 + 1, (LEVEL_MAX_HEIGHT - height) / 2};
    return origin;
}

void renderBoard(SDL_Renderer *renderer, SDL_Texture *atlas, Tile background, Tile floor, GridPoint origin,
                 int32_t width, int32_t height, const Tile *sprites) {
    // Bit t: sprite t hides whatever lies below it.
    uint32_t hiding = 0;
    for (Tile tile = 0; tile < TILE_COUNT; tile++) {
        if (hidesBelow(renderer, atlas, tile)) {
            hiding |= 1u << tile;
        }
    }
    if (hidesBelow(renderer, atlas, background) && hidesBelow(renderer, atlas, floor)) {
        // Every cell gets the background or the board's floor, both opaque: no clear, and no background
        // under the board.
        if (!gridCoversOutput(renderer)) {
            SDL_RenderClear(renderer);
        }
        for (int32_t column = 0; column < GRID_COLUMNS; column++) {
            for (int32_t row = 0; row < GRID_ROWS; row++) {
                if (column < origin.column || column >= origin.column + width || row < origin.row ||
                    row >= origin.row + height) {
                    renderTile(renderer, atlas, background, column, row);
                }
            }
        }
    } else {
        renderBackground(renderer, atlas, background);
    }
    for (int32_t row = 0; row < height; row++) {
        for (int32_t column = 0; column < width; column++) {
            Tile tile = sprites[column + row * width];
            bool tileHides = tile >= 0 && tile < TILE_COUNT && (hiding & (1u << tile)) != 0;
            if (tile == floor || !tileHides) {
                renderTile(renderer, atlas, floor, origin.column + column, origin.row + row);
            }
            if (tile != floor) {
                renderTile(renderer, atlas, tile, origin.column + column, origin.row + row);
            }
        }
    }
}

bool buttonShown(int32_t shown, const Level *level) {
    switch (shown) {
    case SHOWN_ALWAYS:
        return true;
    case SHOWN_WITH_LEVEL:
        return level != nullptr;
    case SHOWN_WITH_PREV:
        return level != nullptr && level->prev != nullptr;
    case SHOWN_WITH_NEXT:
        return level != nullptr && level->next != nullptr;
    default:
        return false;
    }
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
