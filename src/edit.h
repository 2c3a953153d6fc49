// The level editor: collections are made, changed and saved.
#pragma once

#include "tiles.h"

int editLevel(SDL_Renderer *renderer, SDL_Texture *atlas, TTF_Font *font, char *fileName);
