// Full redraw of the play screen with a 19 x 11 level, beside the floor: one full-window copy and present.
#include <SDL.h>
#include <SDL_image.h>
#include <SDL_ttf.h>
#include <benchmark/benchmark.h>
#include <stdlib.h>
#include <string.h>

#include "benchkit.h"
#include "file.h"
#include "input.h"
#include "play.h"
#include "tiles.h"

namespace {

void BM_Floor(benchmark::State &state) {
    benchFloor(state);
}
BENCHMARK(BM_Floor)->Unit(benchmark::kMicrosecond);

// Arguments: width, height. The level lies between two neighbours, so both level arrows are drawn.
void BM_PlayRender(benchmark::State &state) {
    BENCH_OPEN_SCREEN(state, s);
    Level *before = nullptr;
    Level *level = benchLevelBetweenNeighbours((int32_t)state.range(0), (int32_t)state.range(1), &before);
    char fileName[TEXT_MAX_BYTES + 1] = "szintek.txt";
    play::PlayState playState;
    if (!play::beginPlay(&playState, before, level, s->renderer, s->atlas, s->font, fileName)) {
        state.SkipWithError("no memory for the working copy");
        unloadLevel(before);
        return;
    }
    for (auto _ : state) {
        play::render(&playState);
    }
    play::freeState(&playState);
    unloadLevel(before);
}
BENCHMARK(BM_PlayRender)->Args({19, 11})->Args({5, 5})->ArgNames({"w", "h"})->Unit(benchmark::kMicrosecond);

} // namespace
