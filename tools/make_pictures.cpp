// Draws every screen of the game headless, with the real screen code, the real atlas and font, and
// writes the pictures as PNG files for the README.
// Usage: make_pictures SOURCE-DIR OUTPUT-DIR   (reads SOURCE-DIR/assets and SOURCE-DIR/levels)
#include <SDL.h>
#include <SDL_image.h>
#include <SDL_ttf.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <string>

#include "edit.h"
#include "file.h"
#include "input.h"
#include "menu.h"
#include "play.h"
#include "tiles.h"

namespace {

struct Screen {
    SDL_Window *window;
    SDL_Renderer *renderer;
    SDL_Texture *atlas;
    TTF_Font *font;
};

// Writes what the renderer shows now.
bool savePicture(const Screen *screen, const std::string &path) {
    SDL_Surface *surface = SDL_CreateRGBSurfaceWithFormat(0, WINDOW_WIDTH, WINDOW_HEIGHT, 32, SDL_PIXELFORMAT_RGB888);
    if (surface == nullptr) {
        return false;
    }
    bool ok =
        SDL_RenderReadPixels(screen->renderer, nullptr, SDL_PIXELFORMAT_RGB888, surface->pixels, surface->pitch) == 0 &&
        IMG_SavePNG(surface, path.c_str()) == 0;
    SDL_FreeSurface(surface);
    if (ok) {
        printf("wrote %s\n", path.c_str());
    } else {
        fprintf(stderr, "make_pictures: couldn't write %s: %s\n", path.c_str(), SDL_GetError());
    }
    return ok;
}

// The n-th level of a list (0 = the first); the last one when the list is shorter.
Level *levelAt(Level *first, int n) {
    Level *level = first;
    while (level != nullptr && level->next != nullptr && n > 0) {
        level = level->next;
        n--;
    }
    return level;
}

// Answers the dialogs that a move may open (the success message), so that drawing never waits.
void answerDialogs() {
    SDL_Event event;
    SDL_zero(event);
    event.type = SDL_KEYDOWN;
    event.key.keysym.scancode = SDL_SCANCODE_RETURN;
    SDL_PushEvent(&event);
}

bool drawPlay(const Screen *screen, Level *first, int levelIndex, const Direction *moves, int moveCount,
              const std::string &path) {
    char fileName[TEXT_MAX_BYTES + 1] = "palyak.txt";
    play::PlayState state;
    if (!play::beginPlay(&state, first, levelAt(first, levelIndex), screen->renderer, screen->atlas, screen->font,
                         fileName)) {
        return false;
    }
    for (int i = 0; i < moveCount; i++) {
        answerDialogs();
        play::processMovement(moves[i], &state);
        SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
    }
    play::render(&state);
    bool ok = savePicture(screen, path);
    play::freeState(&state);
    return ok;
}

int drawAll(const Screen *screen, const std::string &source, const std::string &out) {
    int failures = 0;
    char fileName[TEXT_MAX_BYTES + 1] = "palyak.txt";

    // The menu as every start shows it.
    menu::MenuState menuState = menu::startState(screen->renderer, screen->atlas, screen->font, fileName);
    menu::renderMenu(&menuState);
    failures += !savePicture(screen, out + "/menu.png");

    input::InputState inputState = {};
    inputState.prompt = input::PROMPT_FILE_NAME;
    inputState.buffer = fileName;
    inputState.maxLength = TEXT_MAX_BYTES;
    inputState.result = input::INPUT_RUNNING;
    inputState.renderer = screen->renderer;
    inputState.atlas = screen->atlas;
    inputState.font = screen->font;
    input::renderInput(&inputState);
    failures += !savePicture(screen, out + "/textentry.png");

    input::renderDialog(screen->renderer, screen->atlas, screen->font, input::QUESTION_LEAVE, true);
    failures += !savePicture(screen, out + "/dialog.png");

    LoadResult loaded = loadLevel((source + "/levels/palyak.txt").c_str());
    if (loaded.status != LOAD_OK || loaded.first == nullptr) {
        fprintf(stderr, "make_pictures: couldn't read the sample collection\n");
        unloadLevel(loaded.first);
        return failures + 1;
    }
    // Two steps into a level with several crates: the figure stands on a target.
    const Direction started[] = {DIR_RIGHT, DIR_UP};
    failures += !drawPlay(screen, loaded.first, 2, started, 2, out + "/play.png");
    // The first lesson, solved: the figure pushes its crate onto the target.
    const Direction solving[] = {DIR_RIGHT, DIR_RIGHT, DIR_RIGHT};
    failures += !drawPlay(screen, loaded.first, 0, solving, 3, out + "/play-solved.png");

    // The editor on the same collection, moved on to its third level.
    edit::EditState editState;
    edit::openEditor(LoadResult{LOAD_OK, loaded.first, nullptr}, false, screen->renderer, screen->atlas, screen->font,
                     fileName, &editState);
    edit::nextLevel(&editState);
    edit::nextLevel(&editState);
    // The figure painted from its cell onto the target above and to the right of it (palette entries 6,
    // floor, and 2, figure on target); then the cursor on a crate, with the crate selected.
    const struct { int32_t x, y, tool; } painting[] = {{4, 5, 6}, {5, 4, 2}};
    for (const auto &paint : painting) {
        editState.cursorX = paint.x;
        editState.cursorY = paint.y;
        editState.tool = paint.tool;
        edit::modifyTile(&editState);
    }
    editState.cursorX = 2;
    editState.cursorY = 2;
    editState.tool = 3;
    edit::render(&editState);
    failures += !savePicture(screen, out + "/editor.png");

    unloadLevel(loaded.first);
    return failures;
}

} // namespace

int main(int argc, char *argv[]) {
    if (argc != 3) {
        fprintf(stderr, "usage: make_pictures SOURCE-DIR OUTPUT-DIR\n");
        return 2;
    }
    std::string source = argv[1];
    std::string out = argv[2];
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    Screen screen = {};
    if (SDL_Init(SDL_INIT_VIDEO) < 0 || TTF_Init() < 0) {
        fprintf(stderr, "make_pictures: %s\n", SDL_GetError());
        return 1;
    }
    screen.window =
        SDL_CreateWindow("Ladorix", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, WINDOW_WIDTH, WINDOW_HEIGHT, 0);
    screen.renderer = screen.window != nullptr ? SDL_CreateRenderer(screen.window, -1, SDL_RENDERER_SOFTWARE) : nullptr;
    screen.atlas =
        screen.renderer != nullptr ? IMG_LoadTexture(screen.renderer, (source + "/assets/tiles.png").c_str()) : nullptr;
    screen.font = TTF_OpenFont((source + "/assets/font.ttf").c_str(), 50);
    int failures = 1;
    if (screen.atlas != nullptr && screen.font != nullptr) {
        failures = drawAll(&screen, source, out);
    } else {
        fprintf(stderr, "make_pictures: couldn't open the window, the atlas or the font: %s\n", SDL_GetError());
    }
    if (screen.font != nullptr) {
        TTF_CloseFont(screen.font);
    }
    if (screen.atlas != nullptr) {
        SDL_DestroyTexture(screen.atlas);
    }
    if (screen.renderer != nullptr) {
        SDL_DestroyRenderer(screen.renderer);
    }
    if (screen.window != nullptr) {
        SDL_DestroyWindow(screen.window);
    }
    TTF_Quit();
    SDL_Quit();
    return failures == 0 ? 0 : 1;
}
