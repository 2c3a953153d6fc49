// Modal screens: the message and confirmation dialogs and the text entry with its on-screen keyboard.
#pragma once

#include "tiles.h"

// Result of every modal screen.
enum DialogResult : int32_t { DIALOG_QUIT = 0, DIALOG_OK = 1, DIALOG_CANCEL = 2 };

int alertBox(SDL_Renderer *renderer, SDL_Texture *atlas, TTF_Font *font, const char *message);
int dialogBox(SDL_Renderer *renderer, SDL_Texture *atlas, TTF_Font *font, const char *question);
int textInput(SDL_Renderer *renderer, SDL_Texture *atlas, TTF_Font *font, const char *prompt, char *buffer,
              int32_t maxLength);
