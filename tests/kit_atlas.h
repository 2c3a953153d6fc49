// The test atlas, shared by the tests and the benchmarks: every sprite paints only a small square of its
// own inside its atlas cell, so that sprites stacked in one cell of a frame can still be told apart.
#pragma once

#include <SDL.h>

#include "tiles.h"

// Bit of the picture that the atlas shows for ids outside the sprite table.
enum : int { KIT_UNKNOWN_SPRITE = TILE_COUNT };

// The squares: KIT_SPOT_SIZE pixels wide on a KIT_SPOT_PITCH-pixel pitch, 5 to a row, room for 25 in a cell.
enum : int { KIT_SPOT_PITCH = 12, KIT_SPOT_SIZE = 8 };

// The test atlas as a texture that blends; none when it cannot be made.
SDL_Texture *kitMakeTestAtlas(SDL_Renderer *renderer);
// Colour (ARGB8888) and cell-relative centre of sprite t's square; t may be KIT_UNKNOWN_SPRITE.
uint32_t kitSpriteColour(int sprite);
SDL_Point kitSpriteSpot(int sprite);
