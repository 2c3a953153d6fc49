// PLACEHOLDER: replaced by the play mode work.
#include "play.h"

int playLevel(SDL_Renderer *, SDL_Texture *, TTF_Font *, char *) { return MODE_MENU; }
