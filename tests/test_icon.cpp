// The game's icon: the atlas tool draws it for every size of the desktop's icon theme, from the game's own
// sprites.
#include "kit.h"

#include <SDL_image.h>
#include <math.h>
#include <stdlib.h>
#include <string.h>
#include <sys/wait.h>

#include <filesystem>
#include <string>

namespace {

const char *const GENERATOR_PATH = LADORIX_BINARY_DIR "/make_tiles";
const char *const ATLAS_PATH = LADORIX_SOURCE_DIR "/assets/tiles.png";
const int THEME_SIZES[] = {16, 22, 24, 32, 48, 64, 128, 256};

// One cell as straight-alpha RGBA, every channel 0..1.
struct Cell {
    std::vector<double> rgba;
    double *at(int x, int y) { return &rgba[((size_t)y * CELL_SIZE + x) * 4]; }
    const double *at(int x, int y) const { return &rgba[((size_t)y * CELL_SIZE + x) * 4]; }
};

// Runs the generator with its arguments as one shell command and returns its exit code.
int runGenerator(const std::string &arguments) {
    int status = system((std::string(GENERATOR_PATH) + " " + arguments + " 2>/dev/null").c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// One cell as the screens stack its sprites: each drawn over the ones before it, from the atlas.
Cell stackOfSprites(const KitPicture &atlas, const std::vector<Tile> &tiles) {
    Cell cell = {std::vector<double>((size_t)CELL_SIZE * CELL_SIZE * 4, 0.0)};
    for (Tile tile : tiles) {
        SDL_Rect source = toSourceRect(tile);
        for (int y = 0; y < CELL_SIZE; y++) {
            for (int x = 0; x < CELL_SIZE; x++) {
                const uint8_t *top = atlas.at(source.x + x, source.y + y);
                double *below = cell.at(x, y);
                double a = top[3] / 255.0, rest = below[3] * (1.0 - a), out = a + rest;
                for (int c = 0; c < 3; c++) {
                    below[c] = out > 0.0 ? (top[c] / 255.0 * a + below[c] * rest) / out : 0.0;
                }
                below[3] = out;
            }
        }
    }
    return cell;
}

// Mean difference of the colour channels, 0..255, between a cell and the part of the icon at (x0, y0),
// away from the cell's edges.
double meanDifference(const Cell &cell, const KitPicture &icon, int x0, int y0) {
    double sum = 0.0;
    int count = 0;
    for (int y = 8; y < CELL_SIZE - 8; y++) {
        for (int x = 8; x < CELL_SIZE - 8; x++) {
            const double *p = cell.at(x, y);
            const uint8_t *q = icon.at(x0 + x, y0 + y);
            for (int c = 0; c < 3; c++) {
                sum += fabs(p[c] * 255.0 - q[c]);
                count++;
            }
        }
    }
    return sum / count;
}

TEST(IconGenerator, DrawsEveryThemeSizeAsARoundedSquare) {
    KitFolder folder("icon");
    const std::string &dir = folder.path();
    for (int size : THEME_SIZES) {
        std::string path = dir + "/" + std::to_string(size) + ".png";
        ASSERT_EQ(runGenerator("--icon " + std::to_string(size) + " " + path), 0) << size;
        KitPicture icon = kitReadPicture(path);
        ASSERT_EQ(icon.width, size);
        ASSERT_EQ(icon.height, size);
        // Clear at the rounded corners, solid in the middle.
        EXPECT_EQ(icon.at(0, 0)[3], 0) << size;
        EXPECT_EQ(icon.at(size - 1, size - 1)[3], 0) << size;
        EXPECT_EQ(icon.at(size / 2, size / 2)[3], 255) << size;
        EXPECT_EQ(icon.at(size / 2, size / 8)[3], 255) << size;
    }
}

TEST(IconGenerator, RefusesSizesOutsideTheThemeAndMissingArguments) {
    KitFolder folder("icon");
    const std::string &dir = folder.path();
    const char *const refused[] = {"--icon 15", "--icon 257", "--icon 0", "--icon abc", "--icon", "--icon 48"};
    for (const char *arguments : refused) {
        std::string path = dir + "/icon.png";
        bool withOutput = strcmp(arguments, "--icon 48") != 0 && strcmp(arguments, "--icon") != 0;
        EXPECT_EQ(runGenerator(std::string(arguments) + (withOutput ? " " + path : "")), 1) << arguments;
        EXPECT_FALSE(std::filesystem::exists(path)) << arguments;
    }
    EXPECT_EQ(runGenerator("--icon 48 '" + dir + "/no such folder/icon.png'"), 3);
}

// At 128 pixels the icon's cells are the size of the atlas's: the figure on the floor at the left, the crate
// on its target at the right, as the game draws them.
TEST(Icon, ShowsTheGamesFigureAndCrateOnTargetAsTheScreensStackThem) {
    KitFolder folder("icon");
    const std::string &dir = folder.path();
    ASSERT_EQ(runGenerator("--icon 128 " + dir + "/icon.png"), 0);
    KitPicture icon = kitReadPicture(dir + "/icon.png");
    KitPicture atlas = kitReadPicture(ATLAS_PATH);
    ASSERT_EQ(icon.width, 128);
    ASSERT_FALSE(atlas.rgba.empty());
    Cell figure = stackOfSprites(atlas, {TILE_FLOOR, TILE_PLAYER});
    Cell crate = stackOfSprites(atlas, {TILE_FLOOR, TILE_TARGET, TILE_CRATE_ON_TARGET});
    EXPECT_LE(meanDifference(figure, icon, 0, 32), 8.0);
    EXPECT_LE(meanDifference(crate, icon, 64, 32), 8.0);
    // The other way round they plainly differ.
    EXPECT_GE(meanDifference(figure, icon, 64, 32), 40.0);
    EXPECT_GE(meanDifference(crate, icon, 0, 32), 40.0);
}

} // namespace
