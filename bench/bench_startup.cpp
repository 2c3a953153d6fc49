// Start-up to the first frame of the main menu, beside the floor: a window and renderer that present
// one empty frame.
#include <SDL.h>
#include <SDL_image.h>
#include <SDL_ttf.h>
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include "input.h"
#include "menu.h"
#include "tiles.h"

namespace {

struct Shell {
    SDL_Window *window;
    SDL_Renderer *renderer;
};

void closeShell(Shell *shell) {
    if (shell->renderer != nullptr) {
        SDL_DestroyRenderer(shell->renderer);
    }
    if (shell->window != nullptr) {
        SDL_DestroyWindow(shell->window);
    }
    SDL_Quit();
}

// Starts SDL with the dummy driver and opens the window and its renderer; on failure releases what it got
// and marks the benchmark as failed.
bool openShell(Shell *shell, benchmark::State &state) {
    setenv("SDL_VIDEODRIVER", "dummy", 0);
    *shell = Shell{};
    if (SDL_Init(SDL_INIT_VIDEO) == 0) {
        shell->window =
            SDL_CreateWindow("Ladorix", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, WINDOW_WIDTH, WINDOW_HEIGHT, 0);
        shell->renderer =
            shell->window != nullptr ? SDL_CreateRenderer(shell->window, -1, SDL_RENDERER_SOFTWARE) : nullptr;
    }
    if (shell->renderer == nullptr) {
        state.SkipWithError("no dummy-driver window");
        closeShell(shell);
        return false;
    }
    return true;
}

void BM_FloorStartup(benchmark::State &state) {
    for (auto _ : state) {
        Shell shell;
        if (!openShell(&shell, state)) {
            return;
        }
        SDL_RenderClear(shell.renderer);
        SDL_RenderPresent(shell.renderer);
        closeShell(&shell);
    }
}
BENCHMARK(BM_FloorStartup)->Unit(benchmark::kMillisecond);

// What the program does from its start to the first frame of the menu: SDL, the window and its
// renderer, the atlas, the font, and the menu's first full drawing.
void BM_StartupToMenu(benchmark::State &state) {
    char fileName[TEXT_MAX_BYTES + 1] = "";
    for (auto _ : state) {
        Shell shell;
        if (!openShell(&shell, state)) {
            return;
        }
        SDL_Texture *atlas = IMG_LoadTexture(shell.renderer, LADORIX_SOURCE_DIR "/assets/tiles.png");
        TTF_Init();
        TTF_Font *font = TTF_OpenFont(LADORIX_SOURCE_DIR "/assets/font.ttf", 50);
        if (atlas == nullptr || font == nullptr) {
            state.SkipWithError("assets missing");
        } else {
            menu::MenuState menuState = menu::startState(shell.renderer, atlas, font, fileName);
            menu::renderMenu(&menuState);
        }
        if (font != nullptr) {
            TTF_CloseFont(font);
        }
        TTF_Quit();
        if (atlas != nullptr) {
            SDL_DestroyTexture(atlas);
        }
        closeShell(&shell);
    }
}
BENCHMARK(BM_StartupToMenu)->Unit(benchmark::kMillisecond);

} // namespace
