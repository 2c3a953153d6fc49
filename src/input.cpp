// PLACEHOLDER: replaced by the dialogs and text entry work.
#include "input.h"

int alertBox(SDL_Renderer *, SDL_Texture *, TTF_Font *, const char *) { return DIALOG_QUIT; }
int dialogBox(SDL_Renderer *, SDL_Texture *, TTF_Font *, const char *) { return DIALOG_QUIT; }
int textInput(SDL_Renderer *, SDL_Texture *, TTF_Font *, const char *, char *, int32_t) { return DIALOG_QUIT; }
