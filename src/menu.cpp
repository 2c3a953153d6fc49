// PLACEHOLDER: replaced by the main menu work.
#include "menu.h"

int mainMenu(SDL_Renderer *, SDL_Texture *, TTF_Font *, char *) { return MENU_QUIT; }
