// Play mode: a collection is played level by level on a working copy.
#pragma once

#include "tiles.h"

int playLevel(SDL_Renderer *renderer, SDL_Texture *atlas, TTF_Font *font, char *fileName);
