// Program entry: start-up, the resources of the run and the loop between the menu and the two modes.
#include <SDL.h>
#include <SDL_image.h>
#include <SDL_ttf.h>
#include <stdio.h>

#include "edit.h"
#include "input.h"
#include "menu.h"
#include "platform.h"
#include "play.h"
#include "tiles.h"

namespace {

// The game's own files, which it reads from its working folder.
const char TILES_FILE[] = "tiles.png";
const char FONT_FILE[] = "font.ttf";

// True when SDL found no display and fell back to a video driver that shows nothing, which only a
// player's own choice of driver (SDL_VIDEODRIVER) may ask for.
bool noWindowCanBeShown() {
    const char *chosen = SDL_getenv("SDL_VIDEODRIVER");
    if (chosen != nullptr && chosen[0] != '\0') {
        return false;
    }
    const char *driver = SDL_GetCurrentVideoDriver();
    return driver == nullptr || SDL_strcmp(driver, "dummy") == 0 || SDL_strcmp(driver, "offscreen") == 0;
}

// Starts SDL and opens the game window with a software renderer; none on any failure.
SDL_Renderer *initSDL() {
    // Video and its events first, then the rest. A subsystem the game never uses (audio, haptics, ...) may
    // be unable to start on this machine, and a failed SDL_InitSubSystem quits what it started itself. Had
    // that call started the events too, it would take SDL's SIGTERM handler away for a moment, and a
    // termination request then would kill the game instead of closing its window.
    if (SDL_Init(SDL_INIT_VIDEO) < 0) {
        return nullptr;
    }
    SDL_InitSubSystem(SDL_INIT_EVERYTHING & ~SDL_INIT_VIDEO);
    if (noWindowCanBeShown()) {
        return nullptr;
    }
    SDL_Window *window =
        SDL_CreateWindow("Ladorix", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, WINDOW_WIDTH, WINDOW_HEIGHT, 0);
    if (window == nullptr) {
        return nullptr;
    }
    return SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE);
}

// Gives the game's window its icon, icon.png beside the atlas; without that file the window simply has none.
void setWindowIcon(SDL_Renderer *renderer) {
    SDL_Surface *icon = IMG_Load("icon.png");
    if (icon == nullptr) {
        return;
    }
    SDL_SetWindowIcon(SDL_RenderGetWindow(renderer), icon);
    SDL_FreeSurface(icon);
}

// True when the text drawn with the font gives some pixel of the text's colour.
bool drawsPixels(TTF_Font *font, const char *text) {
    SDL_Surface *surface = TTF_RenderUTF8_Solid(font, text, COLOR_WHITE);
    if (surface == nullptr) {
        return false;
    }
    bool drawn = false;
    // A solid rendering has one byte a pixel: 0 the background, any other value the text.
    if (surface->format->BytesPerPixel == 1 && SDL_LockSurface(surface) == 0) {
        const Uint8 *pixels = (const Uint8 *)surface->pixels;
        for (int y = 0; y < surface->h && !drawn; ++y) {
            for (int x = 0; x < surface->w && !drawn; ++x) {
                drawn = pixels[y * surface->pitch + x] != 0;
            }
        }
        SDL_UnlockSurface(surface);
    }
    SDL_FreeSurface(surface);
    return drawn;
}

// True when the font draws the letters of the game's texts, the Hungarian ones included, each of them: a
// font file cut short may open and then draw every text blank, the save messages included.
bool fontDraws(TTF_Font *font) {
    const char *letters = "Sikeres mentés! Kilépés őű";
    for (const char *at = letters; *at != '\0';) {
        // One character, its UTF-8 bytes.
        size_t size = 1;
        while ((at[size] & 0xC0) == 0x80) {
            ++size;
        }
        char letter[8] = {0};
        SDL_memcpy(letter, at, size);
        if (letter[0] != ' ' && !drawsPixels(font, letter)) {
            return false;
        }
        at += size;
    }
    return true;
}

// Tells a start-up failure: its line on standard output and, where no console shows that, in a message box,
// which also names in Hungarian the full path of the game's file that could not be read (none: no file).
void startupFailure(const char *line, const char *file, SDL_Renderer *renderer) {
    fputs(line, stdout);
    fputs("\n", stdout);
    fflush(stdout);
    if (!platformHasConsole()) {
        char text[2048];
        char path[1536];
        path[0] = '\0';
        if (file != nullptr) {
            platformFullPath(file, path, sizeof path);
        }
        SDL_snprintf(text, sizeof text, file != nullptr ? "%s\n\nA játék nem tudja beolvasni ezt a fájlt:\n%s" : "%s",
                     line, path);
        SDL_Window *window = renderer == nullptr ? nullptr : SDL_RenderGetWindow(renderer);
        SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_ERROR, "Ladorix", text, window);
    }
}

} // namespace

int main(int argc, char *argv[]) {
    (void)argc;
    (void)argv;
    platformIgnoreFileSizeSignal();
    const char *const gameFiles[] = {TILES_FILE, FONT_FILE};
    platformFindGameFolder(gameFiles, sizeof gameFiles / sizeof gameFiles[0]);
    SDL_Renderer *renderer = initSDL();
    if (renderer == nullptr) {
        startupFailure("ERROR: Couldn't initialize SDL", nullptr, nullptr);
        SDL_Quit();
        return 1;
    }
    setWindowIcon(renderer);
    SDL_Texture *atlas = IMG_LoadTexture(renderer, TILES_FILE);
    if (atlas == nullptr) {
        startupFailure("ERROR: Couldn't load tiles texture", TILES_FILE, renderer);
        SDL_DestroyRenderer(renderer);
        SDL_Quit();
        return 2;
    }
    TTF_Init();
    TTF_Font *font = TTF_OpenFont(FONT_FILE, 50);
    if (font != nullptr && !fontDraws(font)) {
        TTF_CloseFont(font);
        font = nullptr;
    }
    if (font == nullptr) {
        startupFailure("ERROR: Couldn't open font", FONT_FILE, renderer);
        SDL_DestroyTexture(atlas);
        SDL_DestroyRenderer(renderer);
        TTF_Quit();
        SDL_Quit();
        return 3;
    }

    char fileName[TEXT_MAX_BYTES + 1];
    fileName[0] = '\0';

    bool backToMenu = true;
    while (backToMenu) {
        MenuChoice choice = mainMenu(renderer, atlas, font, fileName);
        ModeResult modeResult = ModeResult::Quit;
        if (choice == MenuChoice::Play) {
            modeResult = playLevel(renderer, atlas, font, fileName);
        } else if (choice == MenuChoice::Edit) {
            modeResult = editLevel(renderer, atlas, font, fileName);
        }
        backToMenu = modeResult == ModeResult::Menu;
    }

    SDL_DestroyTexture(atlas);
    TTF_CloseFont(font);
    TTF_Quit();
    // SDL_Quit closes the window but leaves its renderer behind.
    SDL_DestroyRenderer(renderer);
    SDL_Quit();
    return 0;
}
