// PLACEHOLDER: replaced by the level editor work.
#include "edit.h"

int editLevel(SDL_Renderer *, SDL_Texture *, TTF_Font *, char *) { return MODE_MENU; }
