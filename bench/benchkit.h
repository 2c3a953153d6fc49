// Shared set-up of the screen benchmarks: one dummy-driver window with the real atlas and font, the
// floor they are measured against, and a busy level to draw.
#pragma once

#include <SDL.h>
#include <SDL_ttf.h>
#include <benchmark/benchmark.h>

#include "file.h"
#include "tiles.h"

struct BenchScreen {
    SDL_Window *window;
    SDL_Renderer *renderer;
    SDL_Texture *atlas; // assets/tiles.png, or the tests' atlas of small squares when it is missing
    TTF_Font *font;
    SDL_Texture *full; // a 1280 x 768 picture for the floor
};

// Opens the screen once for every benchmark of the run; none when it cannot be opened.
BenchScreen *benchScreen();

// The floor: one full-window copy of a 1280 x 768 picture and a present.
void benchFloor(benchmark::State &state);

// A busy level of the given size between two small neighbours, so that both level arrows are drawn; the
// list's first level comes back through first (release it with unloadLevel).
Level *benchLevelBetweenNeighbours(int32_t width, int32_t height, Level **first);

#define BENCH_OPEN_SCREEN(state, s)                                                                                    \
    BenchScreen *s = benchScreen();                                                                                    \
    if (s == nullptr) {                                                                                                \
        (state).SkipWithError("no dummy-driver window or no font");                                                    \
        return;                                                                                                        \
    }
