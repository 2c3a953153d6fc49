// Full redraw of the editor screen with a 19 x 11 level, beside the floor: one full-window copy and present.
#include <SDL.h>
#include <SDL_image.h>
#include <SDL_ttf.h>
#include <benchmark/benchmark.h>
#include <stdlib.h>
#include <string.h>

#include "edit.h"
#include "file.h"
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

// Opens the window, renderer, the real atlas and font once for every benchmark of the run.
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
    s.font = TTF_OpenFont(LADORIX_SOURCE_DIR "/assets/font.ttf", 50);
    s.full = makeFullPicture(s.renderer);
    s.ready = s.atlas != nullptr && s.font != nullptr && s.full != nullptr;
    return s.ready ? &s : nullptr;
}

#define OPEN_SCREEN(state)                                                                                             \
    Screen *s = screen();                                                                                              \
    if (s == nullptr) {                                                                                                \
        (state).SkipWithError("no dummy-driver window or no assets");                                                  \
        return;                                                                                                        \
    }

// A level of the given size with walls round the edge and every kind of cell inside, between two neighbours so
// that both arrows show.
Level *makeLevel(int32_t width, int32_t height, const char *name) {
    Level *level = (Level *)levelAlloc(sizeof(Level));
    size_t nameSize = strlen(name) + 1;
    level->name = (char *)levelAlloc(nameSize);
    memcpy(level->name, name, nameSize);
    level->width = width;
    level->height = height;
    level->cells = (TileState *)levelAlloc(sizeof(TileState) * (size_t)(width * height));
    for (int32_t row = 0; row < height; row++) {
        for (int32_t column = 0; column < width; column++) {
            bool edge = row == 0 || column == 0 || row == height - 1 || column == width - 1;
            level->cells[column + row * width] = edge ? STATE_WALL : (TileState)(1 + (column * 3 + row) % 7);
        }
    }
    level->prev = nullptr;
    level->next = nullptr;
    return level;
}

void BM_EditFloor(benchmark::State &state) {
    OPEN_SCREEN(state);
    for (auto _ : state) {
        SDL_RenderCopy(s->renderer, s->full, nullptr, nullptr);
        SDL_RenderPresent(s->renderer);
    }
}
BENCHMARK(BM_EditFloor)->Unit(benchmark::kMicrosecond);

// Arguments: width, height.
void BM_EditRender(benchmark::State &state) {
    OPEN_SCREEN(state);
    Level *before = makeLevel(3, 3, "Előző");
    Level *level = makeLevel((int32_t)state.range(0), (int32_t)state.range(1), "Tizenkilencszer tizenegy");
    Level *after = makeLevel(3, 3, "Következő");
    before->next = level;
    level->prev = before;
    level->next = after;
    after->prev = level;
    char fileName[64] = "szintek.txt";
    edit::EditState editState = {before, level, 4,        3,           2,        MODE_RUNNING,
                                 false,  false, fileName, s->renderer, s->atlas, s->font};
    for (auto _ : state) {
        edit::render(&editState);
    }
    unloadLevel(before);
}
BENCHMARK(BM_EditRender)->Args({19, 11})->Args({5, 5})->ArgNames({"w", "h"})->Unit(benchmark::kMicrosecond);

// An empty collection: the background and four buttons.
void BM_EditRenderEmpty(benchmark::State &state) {
    OPEN_SCREEN(state);
    char fileName[64] = "uj.txt";
    edit::EditState editState = {nullptr, nullptr, 0,        0,           0,        MODE_RUNNING,
                                 false,   false,   fileName, s->renderer, s->atlas, s->font};
    for (auto _ : state) {
        edit::render(&editState);
    }
}
BENCHMARK(BM_EditRenderEmpty)->Unit(benchmark::kMicrosecond);

} // namespace
