// The main menu: a tiny board on which the crate is pushed onto the wanted option.
#pragma once

#include "tiles.h"

int mainMenu(SDL_Renderer *renderer, SDL_Texture *atlas, TTF_Font *font, char *fileName);
