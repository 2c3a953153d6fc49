// The test atlas: one small square of its own colour per sprite.
#include "kit_atlas.h"

// Gives each sprite id a fixed colour and a fixed place and paints them into an atlas texture, so
// that whoever reads a frame can ask the same two functions what to look for and where; sprite 3
// gets red 60, green 179 and blue 60 + 159 = 219.
uint32_t kitSpriteColour(int sprite) {
    uint32_t r = (uint32_t)(30 + sprite * 10) & 0xFF;
    uint32_t g = (uint32_t)(200 - sprite * 7) & 0xFF;
    uint32_t b = (uint32_t)(60 + (sprite * 53) % 180) & 0xFF;
    return 0xFF000000u | (r << 16) | (g << 8) | b;
}

SDL_Point kitSpriteSpot(int sprite) {
    // Sprite 7 falls in column 2, row 1, so its centre is (30, 18) and its square starts at (26,
    // 14).
    SDL_Point spot = {(sprite % 5) * KIT_SPOT_PITCH + 2 + KIT_SPOT_SIZE / 2,
                      (sprite / 5) * KIT_SPOT_PITCH + 2 + KIT_SPOT_SIZE / 2};
    return spot;
}

SDL_Texture *kitMakeTestAtlas(SDL_Renderer *renderer) {
    SDL_Surface *surface =
        SDL_CreateRGBSurfaceWithFormat(0, 13 * CELL_SIZE, 7 * CELL_SIZE, 32, SDL_PIXELFORMAT_ARGB8888);
    if (surface == nullptr) {
        return nullptr;
    }
    SDL_FillRect(surface, nullptr, 0x00000000u);
    // Runs one past the sprite table: the unknown-id picture shares cell (0, 0) but keeps its own
    // spot.
    for (int sprite = 0; sprite <= TILE_COUNT; sprite++) {
        SDL_Rect cell = sprite < TILE_COUNT ? toSourceRect(sprite) : SDL_Rect{0, 0, CELL_SIZE, CELL_SIZE};
        SDL_Point spot = kitSpriteSpot(sprite);
        SDL_Rect square = {cell.x + spot.x - KIT_SPOT_SIZE / 2, cell.y + spot.y - KIT_SPOT_SIZE / 2, KIT_SPOT_SIZE,
                           KIT_SPOT_SIZE};
        SDL_FillRect(surface, &square, kitSpriteColour(sprite));
    }
    SDL_Texture *texture = SDL_CreateTextureFromSurface(renderer, surface);
    SDL_FreeSurface(surface);
    if (texture != nullptr) {
        // Without blending, a sprite's transparent surroundings would overwrite the squares drawn
        // beneath it.
        SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_BLEND);
    }
    return texture;
}
