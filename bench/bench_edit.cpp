// Full redraw of the editor screen with a 19 x 11 level, beside the floor: one full-window copy and present.
#include <SDL.h>
#include <SDL_image.h>
#include <SDL_ttf.h>
#include <benchmark/benchmark.h>
#include <stdlib.h>
#include <string.h>

#include "benchkit.h"
#include "edit.h"
#include "file.h"
#include "input.h"
#include "tiles.h"

namespace {

void BM_EditFloor(benchmark::State &state) {
    benchFloor(state);
}
BENCHMARK(BM_EditFloor)->Unit(benchmark::kMicrosecond);

// Arguments: width, height.
void BM_EditRender(benchmark::State &state) {
    BENCH_OPEN_SCREEN(state, s);
    Level *before = nullptr;
    Level *level = benchLevelBetweenNeighbours((int32_t)state.range(0), (int32_t)state.range(1), &before);
    char fileName[TEXT_MAX_BYTES + 1] = "szintek.txt";
    // Opened on the list, moved on to the level between the neighbours, the cursor and a tool chosen.
    edit::EditState editState;
    edit::openEditor(LoadResult{LOAD_OK, before, nullptr}, false, s->renderer, s->atlas, s->font, fileName, &editState);
    edit::nextLevel(&editState);
    if (editState.current != level) {
        state.SkipWithError("the editor is not on the level between the neighbours");
        unloadLevel(before);
        return;
    }
    editState.cursorX = 4;
    editState.cursorY = 3;
    editState.tool = 2;
    for (auto _ : state) {
        edit::render(&editState);
    }
    unloadLevel(before);
}
BENCHMARK(BM_EditRender)->Args({19, 11})->Args({5, 5})->ArgNames({"w", "h"})->Unit(benchmark::kMicrosecond);

// An empty collection: the background and four buttons.
void BM_EditRenderEmpty(benchmark::State &state) {
    BENCH_OPEN_SCREEN(state, s);
    char fileName[TEXT_MAX_BYTES + 1] = "uj.txt";
    edit::EditState editState;
    edit::openEditor(LoadResult{LOAD_OK, nullptr, nullptr}, false, s->renderer, s->atlas, s->font, fileName,
                     &editState);
    for (auto _ : state) {
        edit::render(&editState);
    }
}
BENCHMARK(BM_EditRenderEmpty)->Unit(benchmark::kMicrosecond);

} // namespace
