// Draws the game's sprite atlas (13 x 7 cells of 64 pixels) in code and saves it as a PNG: make_tiles OUTPUT.png
// With --icon SIZE it draws the game's icon instead: make_tiles --icon SIZE OUTPUT.png
#include <SDL.h>
#include <SDL_image.h>
#include <math.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "make_tiles.h"
#include "tiles.h"

namespace {

const int ATLAS_COLUMNS = 13;
const int ATLAS_ROWS = 7;
const int ATLAS_WIDTH = CELL * ATLAS_COLUMNS;
const int ATLAS_HEIGHT = CELL * ATLAS_ROWS;

enum : int { MAKE_OK = 0, MAKE_USAGE = 1, MAKE_NO_MEMORY = 2, MAKE_SAVE_FAILED = 3 };

// ---------------------------------------------------------------------------------------------------------------
// The atlas

// A pen on the atlas cell of a sprite, placed by the game's own table (toSourceRect); an id outside the
// table gives the cell that the game shows for unknown ids.
Pen penAt(Canvas *canvas, Tile tile) {
    SDL_Rect cell = toSourceRect(tile);
    Pen pen = {canvas, cell.x, cell.y, 1.0, 32.0, 32.0};
    return pen;
}

void drawAtlas(Canvas *canvas) {
    drawSprite(penAt(canvas, TILE_COUNT), TILE_COUNT); // the picture for unknown ids
    for (Tile tile = 0; tile < TILE_COUNT; tile++) {
        drawSprite(penAt(canvas, tile), tile);
    }
}

int quantise(double v) {
    return (int)floor(clamp01(v) * 255.0 + 0.5);
}

int saveAtlas(const Canvas *canvas, const char *path) {
    SDL_Surface *surface = SDL_CreateRGBSurfaceWithFormat(0, canvas->width, canvas->height, 32, SDL_PIXELFORMAT_RGBA32);
    if (surface == nullptr) {
        return MAKE_NO_MEMORY;
    }
    for (int y = 0; y < canvas->height; y++) {
        Uint8 *row = (Uint8 *)surface->pixels + (size_t)y * surface->pitch;
        for (int x = 0; x < canvas->width; x++) {
            const double *p = canvas->pixels + 4 * ((size_t)y * canvas->width + x);
            int a = quantise(p[3]);
            row[4 * x + 0] = (Uint8)(a == 0 ? 0 : quantise(p[0]));
            row[4 * x + 1] = (Uint8)(a == 0 ? 0 : quantise(p[1]));
            row[4 * x + 2] = (Uint8)(a == 0 ? 0 : quantise(p[2]));
            row[4 * x + 3] = (Uint8)a;
        }
    }
    int result = IMG_SavePNG(surface, path) == 0 ? MAKE_OK : MAKE_SAVE_FAILED;
    SDL_FreeSurface(surface);
    return result;
}

// ---------------------------------------------------------------------------------------------------------------
// The game's icon: the figure beside a crate standing on its target, between two walls, drawn from the
// sprites themselves at 256 pixels and reduced by area to the size asked for.

const int ICON_LARGEST = 256;
const int ICON_SMALLEST = 16;

// A pen that draws a cell `scale` times its size with its top left corner at (x, y) of the canvas.
Pen scaledPen(Canvas *canvas, int x, int y, double scale) {
    Pen pen = {canvas, x, y, 1.0, 32.0, 32.0};
    pen.scale = scale;
    pen.span = (int)ceil(CELL * scale);
    return pen;
}

void drawGameIcon(Canvas *canvas) {
    const double scale = 2.0;
    const int cell = (int)(CELL * scale);
    const int row = (ICON_LARGEST - cell) / 2;
    for (int x = 0; x < ICON_LARGEST; x += cell) {
        drawWall(scaledPen(canvas, x, row - cell, scale));
        drawFloor(scaledPen(canvas, x, row, scale));
        drawWall(scaledPen(canvas, x, row + cell, scale));
    }
    drawTarget(scaledPen(canvas, cell, row, scale));
    drawCrate(scaledPen(canvas, cell, row, scale), MINT, MINT_DARK, true);
    drawPlayer(scaledPen(canvas, 0, row, scale));
    // Cut to a rounded square with a dark rim.
    auto square = [](double x, double y) { return sdBox(x, y, 128, 128, 122, 122, 36); };
    Pen whole = {canvas, 0, 0, 1.0, 32.0, 32.0};
    whole.span = ICON_LARGEST;
    fill(
        whole, [square](double x, double y) { return outline(square(x, y) + 2.5, 5.0); }, INK);
    for (int y = 0; y < canvas->height; y++) {
        for (int x = 0; x < canvas->width; x++) {
            canvas->pixels[4 * ((size_t)y * canvas->width + x) + 3] *= coverage(square(x + 0.5, y + 0.5));
        }
    }
}

// Reduces a square canvas to the size of another by averaging, for each pixel, the area it covers.
void reduce(const Canvas *from, Canvas *to) {
    double step = (double)from->width / to->width;
    for (int oy = 0; oy < to->height; oy++) {
        for (int ox = 0; ox < to->width; ox++) {
            double sum[4] = {0.0, 0.0, 0.0, 0.0};
            double x0 = ox * step, x1 = x0 + step, y0 = oy * step, y1 = y0 + step;
            for (int y = (int)y0; y < y1 && y < from->height; y++) {
                double wy = fmin(y + 1.0, y1) - fmax((double)y, y0);
                for (int x = (int)x0; x < x1 && x < from->width; x++) {
                    double w = wy * (fmin(x + 1.0, x1) - fmax((double)x, x0));
                    const double *p = from->pixels + 4 * ((size_t)y * from->width + x);
                    for (int c = 0; c < 3; c++) {
                        sum[c] += p[c] * p[3] * w;
                    }
                    sum[3] += p[3] * w;
                }
            }
            double *q = to->pixels + 4 * ((size_t)oy * to->width + ox);
            for (int c = 0; c < 3; c++) {
                q[c] = sum[3] > 0.0 ? sum[c] / sum[3] : 0.0;
            }
            q[3] = sum[3] / (step * step);
        }
    }
}

// Draws the icon at size x size pixels (16 to 256) into a PNG file.
int makeIcon(int size, const char *path) {
    if (size < ICON_SMALLEST || size > ICON_LARGEST) {
        return MAKE_USAGE;
    }
    Canvas large = {nullptr, ICON_LARGEST, ICON_LARGEST};
    Canvas small = {nullptr, size, size};
    large.pixels = (double *)calloc((size_t)ICON_LARGEST * ICON_LARGEST * 4, sizeof(double));
    small.pixels = (double *)calloc((size_t)size * size * 4, sizeof(double));
    int result = MAKE_NO_MEMORY;
    if (large.pixels != nullptr && small.pixels != nullptr) {
        drawGameIcon(&large);
        reduce(&large, &small);
        result = saveAtlas(&small, path);
    }
    free(large.pixels);
    free(small.pixels);
    return result;
}

} // namespace

int main(int argc, char *argv[]) {
    if (argc >= 2 && strcmp(argv[1], "--icon") == 0) {
        int size = argc == 4 ? atoi(argv[2]) : 0;
        int result = makeIcon(size, argc == 4 ? argv[3] : "");
        if (result == MAKE_USAGE) {
            fprintf(stderr, "usage: make_tiles --icon SIZE OUTPUT.png   (SIZE from %d to %d)\n", ICON_SMALLEST,
                    ICON_LARGEST);
        } else if (result != MAKE_OK) {
            fprintf(stderr, "make_tiles: couldn't write %s: %s\n", argv[3], SDL_GetError());
        }
        return result;
    }
    if (argc != 2) {
        fprintf(stderr, "usage: make_tiles OUTPUT.png | make_tiles --icon SIZE OUTPUT.png\n");
        return MAKE_USAGE;
    }
    Canvas canvas = {nullptr, ATLAS_WIDTH, ATLAS_HEIGHT};
    canvas.pixels = (double *)calloc((size_t)ATLAS_WIDTH * ATLAS_HEIGHT * 4, sizeof(double));
    if (canvas.pixels == nullptr) {
        fprintf(stderr, "make_tiles: out of memory\n");
        return MAKE_NO_MEMORY;
    }
    drawAtlas(&canvas);
    int result = saveAtlas(&canvas, argv[1]);
    free(canvas.pixels);
    if (result != MAKE_OK) {
        fprintf(stderr, "make_tiles: couldn't write %s: %s\n", argv[1], SDL_GetError());
    }
    return result;
}
