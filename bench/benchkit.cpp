// Shared set-up of the screen benchmarks.
#include "benchkit.h"

#include "kit_atlas.h"

#include <SDL_image.h>
#include <stdlib.h>
#include <string.h>

namespace {

SDL_Texture *makeFullPicture(SDL_Renderer *renderer) {
    SDL_Surface *surface = SDL_CreateRGBSurfaceWithFormat(0, WINDOW_WIDTH, WINDOW_HEIGHT, 32, SDL_PIXELFORMAT_RGB888);
    if (surface == nullptr) {
        return nullptr;
    }
    for (int y = 0; y < WINDOW_HEIGHT; y++) {
        // The pitch is in bytes and can exceed the width times four, so the row start is found in
        // bytes before the cast.
        uint32_t *line = (uint32_t *)((uint8_t *)surface->pixels + (size_t)y * surface->pitch);
        for (int x = 0; x < WINDOW_WIDTH; x++) {
            // Red grows with x and green with y, both up to 254, and blue mixes the two: (640,
            // 384) in a 1280 x 768 window gives 127, 127, 0.
            line[x] = (uint32_t)((x * 255 / WINDOW_WIDTH) << 16 | (y * 255 / WINDOW_HEIGHT) << 8 | ((x ^ y) & 0xFF));
        }
    }
    SDL_Texture *texture = SDL_CreateTextureFromSurface(renderer, surface);
    SDL_FreeSurface(surface);
    return texture;
}

// A level of the given size: walls round the edge and a mix of every kind of cell inside, so that most
// cells draw a sprite over the floor; the figure stands at (1, 1).
Level *benchLevel(int32_t width, int32_t height, const char *name) {
    Level *level = makeBlankLevel(width, height, name);
    if (level == nullptr) {
        return nullptr;
    }
    const TileState inside[] = {STATE_FLOOR, STATE_CRATE, STATE_TARGET, STATE_WALL, STATE_CRATE_ON_TARGET};
    for (int32_t row = 0; row < height; row++) {
        for (int32_t column = 0; column < width; column++) {
            bool edge = row == 0 || column == 0 || row == height - 1 || column == width - 1;
            // Three and five share no factor, so five neighbouring inner cells of a row hold all
            // five kinds; in row 1, columns 2 to 4 give indices 2, 0 and 3: target, floor, wall.
            level->cells[column + row * width] = edge ? STATE_WALL : inside[(column * 3 + row) % 5];
        }
    }
    // Index 1 + width is column 1 of row 1: cell 4 in a 3 x 3 level, its only inner one. A level
    // one cell wide or high uses cell 0.
    level->cells[width > 1 && height > 1 ? 1 + width : 0] = STATE_PLAYER;
    return level;
}

} // namespace

BenchScreen *benchScreen() {
    static BenchScreen s = {};
    static bool tried = false;
    static bool ready = false;
    if (tried) {
        return ready ? &s : nullptr;
    }
    // Set before the attempt, so a failure is remembered too and later calls return null without
    // trying again.
    tried = true;
    // SDL reads this variable in SDL_Init, so it must be set first; the 0 keeps a driver already
    // chosen in the environment.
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
        s.atlas = kitMakeTestAtlas(s.renderer);
    }
    s.font = TTF_OpenFont(LADORIX_SOURCE_DIR "/assets/font.ttf", 50);
    s.full = makeFullPicture(s.renderer);
    ready = s.atlas != nullptr && s.font != nullptr && s.full != nullptr;
    return ready ? &s : nullptr;
}

void benchFloor(benchmark::State &state) {
    BENCH_OPEN_SCREEN(state, s);
    for (auto _ : state) {
        SDL_RenderCopy(s->renderer, s->full, nullptr, nullptr);
        SDL_RenderPresent(s->renderer);
    }
}

Level *benchLevelBetweenNeighbours(int32_t width, int32_t height, Level **first) {
    Level *before = benchLevel(3, 3, "Előző");
    Level *level = benchLevel(width, height, "Tizenkilencszer tizenegy");
    Level *after = benchLevel(3, 3, "Következő");
    // The three levels become one list that includes the returned level, so callers unload the
    // first level, not the returned one by itself.
    before->next = level;
    level->prev = before;
    level->next = after;
    after->prev = level;
    *first = before;
    return level;
}
