// Full redraws of the menu, both dialogs and the text entry, beside the floor: one full-window copy and present.
#include <SDL.h>
#include <SDL_image.h>
#include <SDL_ttf.h>
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include "input.h"
#include "menu.h"
#include "tiles.h"

namespace {

struct Screen {
    SDL_Window *window;
    SDL_Renderer *renderer;
    SDL_Texture *atlas;
    TTF_Font *font;
    SDL_Texture *full; // a 1280 x 768 picture for the floor
    bool ready;
};

// An atlas like the test kit's, for a checkout without assets/tiles.png: a small square per sprite.
SDL_Texture *makeAtlas(SDL_Renderer *renderer) {
    SDL_Surface *surface =
        SDL_CreateRGBSurfaceWithFormat(0, 13 * CELL_SIZE, 7 * CELL_SIZE, 32, SDL_PIXELFORMAT_ARGB8888);
    if (surface == nullptr) {
        return nullptr;
    }
    SDL_FillRect(surface, nullptr, 0x00000000u);
    for (Tile tile = 0; tile < TILE_COUNT; tile++) {
        SDL_Rect cell = toSourceRect(tile);
        SDL_Rect square = {cell.x + (tile % 5) * 12 + 2, cell.y + (tile / 5) * 12 + 2, 8, 8};
        SDL_FillRect(surface, &square, 0xFF000000u | (uint32_t)(tile * 0x0B1D37));
    }
    SDL_Texture *texture = SDL_CreateTextureFromSurface(renderer, surface);
    SDL_FreeSurface(surface);
    if (texture != nullptr) {
        SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_BLEND);
    }
    return texture;
}

SDL_Texture *makeFullPicture(SDL_Renderer *renderer) {
    SDL_Surface *surface = SDL_CreateRGBSurfaceWithFormat(0, WINDOW_WIDTH, WINDOW_HEIGHT, 32, SDL_PIXELFORMAT_RGB888);
    if (surface == nullptr) {
        return nullptr;
    }
    for (int y = 0; y < WINDOW_HEIGHT; y++) {
        uint32_t *line = (uint32_t *)((uint8_t *)surface->pixels + (size_t)y * surface->pitch);
        for (int x = 0; x < WINDOW_WIDTH; x++) {
            line[x] = (uint32_t)((x * 255 / WINDOW_WIDTH) << 16 | (y * 255 / WINDOW_HEIGHT) << 8 | ((x ^ y) & 0xFF));
        }
    }
    SDL_Texture *texture = SDL_CreateTextureFromSurface(renderer, surface);
    SDL_FreeSurface(surface);
    return texture;
}

// Opens the window, renderer, atlas and font once for every benchmark of the run.
Screen *screen() {
    static Screen s = {};
    static bool tried = false;
    if (tried) {
        return s.ready ? &s : nullptr;
    }
    tried = true;
    setenv("SDL_VIDEODRIVER", "dummy", 0);
    if (SDL_Init(SDL_INIT_VIDEO) < 0 || TTF_Init() < 0) {
        return nullptr;
    }
    s.window =
        SDL_CreateWindow("Ladorix", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, WINDOW_WIDTH, WINDOW_HEIGHT, 0);
    s.renderer = s.window != nullptr ? SDL_CreateRenderer(s.window, -1, SDL_RENDERER_SOFTWARE) : nullptr;
    if (s.renderer == nullptr) {
        return nullptr;
    }
    s.atlas = IMG_LoadTexture(s.renderer, LADORIX_SOURCE_DIR "/assets/tiles.png");
    if (s.atlas == nullptr) {
        s.atlas = makeAtlas(s.renderer);
    }
    s.font = TTF_OpenFont(LADORIX_SOURCE_DIR "/assets/font.ttf", 50);
    s.full = makeFullPicture(s.renderer);
    s.ready = s.atlas != nullptr && s.font != nullptr && s.full != nullptr;
    return s.ready ? &s : nullptr;
}

#define OPEN_SCREEN(state)                                                                                             \
    Screen *s = screen();                                                                                              \
    if (s == nullptr) {                                                                                                \
        (state).SkipWithError("no dummy-driver window");                                                               \
        return;                                                                                                        \
    }

void BM_Floor(benchmark::State &state) {
    OPEN_SCREEN(state);
    for (auto _ : state) {
        SDL_RenderCopy(s->renderer, s->full, nullptr, nullptr);
        SDL_RenderPresent(s->renderer);
    }
}
BENCHMARK(BM_Floor)->Unit(benchmark::kMicrosecond);

// The background every screen starts with: the renderer cleared (or not), then the whole grid of one sprite.
void BM_BackgroundGrid(benchmark::State &state) {
    OPEN_SCREEN(state);
    bool clear = state.range(0) != 0;
    for (auto _ : state) {
        if (clear) {
            SDL_RenderClear(s->renderer);
        }
        renderTiles(s->renderer, s->atlas, TILE_BG_ALT, 0, 0, GRID_COLUMNS - 1, GRID_ROWS - 1);
        SDL_RenderPresent(s->renderer);
    }
}
BENCHMARK(BM_BackgroundGrid)->Arg(0)->Arg(1)->ArgName("clear")->Unit(benchmark::kMicrosecond);

void BM_Menu(benchmark::State &state) {
    OPEN_SCREEN(state);
    char fileName[64] = "szintek.txt";
    menu::MenuState menuState = menu::startState(s->renderer, s->atlas, s->font, fileName);
    for (auto _ : state) {
        menu::renderMenu(&menuState);
    }
}
BENCHMARK(BM_Menu)->Unit(benchmark::kMicrosecond);

void BM_AlertBox(benchmark::State &state) {
    OPEN_SCREEN(state);
    for (auto _ : state) {
        input::renderDialog(s->renderer, s->atlas, s->font, "Sikeres mentés!", false);
    }
}
BENCHMARK(BM_AlertBox)->Unit(benchmark::kMicrosecond);

void BM_DialogBox(benchmark::State &state) {
    OPEN_SCREEN(state);
    for (auto _ : state) {
        input::renderDialog(s->renderer, s->atlas, s->font, "Biztosan szeretnél mentés nélkül kilépni?", true);
    }
}
BENCHMARK(BM_DialogBox)->Unit(benchmark::kMicrosecond);

void BM_TextInput(benchmark::State &state) {
    OPEN_SCREEN(state);
    char buffer[64] = "szintek/első gyűjtemény.txt";
    input::InputState inputState = {"File neve",          buffer,      63,       state.range(0) != 0,
                                    input::INPUT_RUNNING, s->renderer, s->atlas, s->font};
    for (auto _ : state) {
        input::renderInput(&inputState);
    }
}
BENCHMARK(BM_TextInput)->Arg(0)->Arg(1)->ArgName("shift")->Unit(benchmark::kMicrosecond);

} // namespace
