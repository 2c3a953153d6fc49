// Full redraws of the menu, both dialogs and the text entry, beside the floor: one full-window copy and present.
#include <SDL.h>
#include <SDL_image.h>
#include <SDL_ttf.h>
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include "benchkit.h"
#include "input.h"
#include "menu.h"
#include "tiles.h"

namespace {

void BM_Floor(benchmark::State &state) {
    benchFloor(state);
}
BENCHMARK(BM_Floor)->Unit(benchmark::kMicrosecond);

// The background every screen starts with: the renderer cleared (or not), then the whole grid of one sprite.
void BM_BackgroundGrid(benchmark::State &state) {
    BENCH_OPEN_SCREEN(state, s);
    // The argument is 0 or 1; the gap between the two timings is the price of the clear, since the
    // grid is drawn either way.
    bool clear = state.range(0) != 0;
    for (auto _ : state) {
        if (clear) {
            SDL_RenderClear(s->renderer);
        }
        renderTiles(s->renderer, s->atlas, TILE_BG_ALT, 0, 0, GRID_COLUMNS - 1, GRID_ROWS - 1);
        // SDL can queue drawing until the present, so without this call the loop could time little
        // more than the queuing.
        SDL_RenderPresent(s->renderer);
    }
}
BENCHMARK(BM_BackgroundGrid)->Arg(0)->Arg(1)->ArgName("clear")->Unit(benchmark::kMicrosecond);

void BM_Menu(benchmark::State &state) {
    BENCH_OPEN_SCREEN(state, s);
    char fileName[TEXT_MAX_BYTES + 1] = "szintek.txt";
    // The state is built once outside the loop, so its cost stays out of the timing.
    menu::MenuState menuState = menu::startState(s->renderer, s->atlas, s->font, fileName);
    for (auto _ : state) {
        menu::renderMenu(&menuState);
    }
}
BENCHMARK(BM_Menu)->Unit(benchmark::kMicrosecond);

void BM_AlertBox(benchmark::State &state) {
    BENCH_OPEN_SCREEN(state, s);
    for (auto _ : state) {
        input::renderDialog(s->renderer, s->atlas, s->font, input::MESSAGE_SAVED, false);
    }
}
BENCHMARK(BM_AlertBox)->Unit(benchmark::kMicrosecond);

void BM_DialogBox(benchmark::State &state) {
    BENCH_OPEN_SCREEN(state, s);
    for (auto _ : state) {
        input::renderDialog(s->renderer, s->atlas, s->font, input::QUESTION_LEAVE, true);
    }
}
BENCHMARK(BM_DialogBox)->Unit(benchmark::kMicrosecond);

void BM_TextInput(benchmark::State &state) {
    BENCH_OPEN_SCREEN(state, s);
    // The three accented letters take two bytes each in UTF-8, so these 27 characters fill 30
    // bytes; the extra array element leaves room for the terminator.
    char buffer[TEXT_MAX_BYTES + 1] = "szintek/első gyűjtemény.txt";
    // Values go in by position, so their order must follow the fields of InputState; the fourth is
    // the shift flag, taken from the benchmark's argument.
    input::InputState inputState = {input::PROMPT_FILE_NAME, buffer,      TEXT_MAX_BYTES, state.range(0) != 0,
                                    input::INPUT_RUNNING,    s->renderer, s->atlas,       s->font};
    for (auto _ : state) {
        input::renderInput(&inputState);
    }
}
BENCHMARK(BM_TextInput)->Arg(0)->Arg(1)->ArgName("shift")->Unit(benchmark::kMicrosecond);

} // namespace
