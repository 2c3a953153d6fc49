// The sprite atlas: its generator reproduces the shipped file, and every sprite is fit for the way it is drawn.
#include "kit.h"

#include <SDL_image.h>
#include <math.h>
#include <stdlib.h>
#include <string.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <string>

namespace {

const char *const ATLAS_PATH = LADORIX_SOURCE_DIR "/assets/tiles.png";
const char *const GENERATOR_PATH = LADORIX_BINARY_DIR "/make_tiles";

// The shipped atlas, read once for all tests.
const KitPicture &shippedAtlas() {
    static KitPicture atlas = kitReadPicture(ATLAS_PATH);
    return atlas;
}

struct Pixel {
    int r;
    int g;
    int b;
    int a;
};

// Pixel (x, y) of a sprite's 64 x 64 cell; `tile` outside the table means the unknown-id picture.
Pixel spritePixel(Tile tile, int x, int y) {
    const KitPicture &atlas = shippedAtlas();
    SDL_Rect cell = toSourceRect(tile);
    const uint8_t *p = atlas.at(cell.x + x, cell.y + y);
    return Pixel{p[0], p[1], p[2], p[3]};
}

const Tile UNKNOWN = -1;

// Sprites that the screens draw over others: they must let the picture below show through.
const Tile OVERLAID[] = {TILE_PLAYER,     TILE_CRATE,      TILE_CRATE_ON_TARGET, TILE_TARGET,       TILE_ARROW_UP,
                         TILE_ARROW_DOWN, TILE_ARROW_LEFT, TILE_ARROW_RIGHT,     TILE_EXIT,         TILE_SAVE,
                         TILE_ADD,        TILE_KEY,        TILE_BUTTON_LEFT,     TILE_BUTTON_RIGHT, TILE_BUTTON_MIDDLE,
                         TILE_RESTART,    TILE_CURSOR,     TILE_DELETE};
// Sprites that cover a cell on their own.
const Tile OPAQUE[] = {TILE_BG_ALT, TILE_BG, TILE_FLOOR, TILE_WALL, UNKNOWN};

// Runs a program with arguments and returns its exit code, or -1 when it did not end normally.
int runProgram(const std::vector<std::string> &args) {
    pid_t pid = fork();
    if (pid == 0) {
        std::vector<char *> argv;
        for (const std::string &arg : args) {
            argv.push_back(const_cast<char *>(arg.c_str()));
        }
        argv.push_back(nullptr);
        execv(argv[0], argv.data());
        _exit(127);
    }
    int status = 0;
    if (pid < 0 || waitpid(pid, &status, 0) != pid || !WIFEXITED(status)) {
        return -1;
    }
    return WEXITSTATUS(status);
}

// Relative luminance of an sRGB colour, and the contrast ratio of two of them (1 to 21).
double luminance(double r, double g, double b) {
    auto linear = [](double c) {
        c /= 255.0;
        return c <= 0.04045 ? c / 12.92 : pow((c + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * linear(r) + 0.7152 * linear(g) + 0.0722 * linear(b);
}

double contrast(double l1, double l2) {
    return l1 > l2 ? (l1 + 0.05) / (l2 + 0.05) : (l2 + 0.05) / (l1 + 0.05);
}

// Mean colour of the opaque pixels of a block of a sprite.
Pixel meanColour(Tile tile, int x0, int y0, int x1, int y1) {
    long r = 0, g = 0, b = 0, n = 0;
    for (int y = y0; y <= y1; y++) {
        for (int x = x0; x <= x1; x++) {
            Pixel p = spritePixel(tile, x, y);
            if (p.a == 255) {
                r += p.r;
                g += p.g;
                b += p.b;
                n++;
            }
        }
    }
    if (n == 0) {
        return Pixel{0, 0, 0, 0};
    }
    return Pixel{(int)(r / n), (int)(g / n), (int)(b / n), 255};
}

double colourDistance(Pixel p, Pixel q) {
    return sqrt((double)(p.r - q.r) * (p.r - q.r) + (double)(p.g - q.g) * (p.g - q.g) +
                (double)(p.b - q.b) * (p.b - q.b));
}

TEST(AtlasGenerator, RedrawsTheShippedAtlasPixelForPixel) {
    // The pixels, not the file's bytes: those depend on the compressor's version.
    KitFolder scratch("atlas");
    ASSERT_FALSE(scratch.path().empty());
    std::string output = scratch.path() + "/tiles.png";
    ASSERT_EQ(runProgram({GENERATOR_PATH, output}), 0) << GENERATOR_PATH;
    KitPicture drawn = kitReadPicture(output);
    KitPicture shipped = kitReadPicture(ATLAS_PATH);
    ASSERT_FALSE(shipped.rgba.empty()) << "cannot read " << ATLAS_PATH << ": " << IMG_GetError();
    ASSERT_FALSE(drawn.rgba.empty()) << "cannot read " << output << ": " << IMG_GetError();
    ASSERT_EQ(drawn.width, shipped.width) << "assets/tiles.png is not what tools/make_tiles draws; re-run it";
    ASSERT_EQ(drawn.height, shipped.height) << "assets/tiles.png is not what tools/make_tiles draws; re-run it";
    size_t differing = 0;
    size_t first = 0;
    for (size_t i = 0; i < drawn.rgba.size(); i += 4) {
        if (memcmp(&drawn.rgba[i], &shipped.rgba[i], 4) != 0) {
            first = differing == 0 ? i / 4 : first;
            differing++;
        }
    }
    EXPECT_EQ(differing, 0u) << "assets/tiles.png is not what tools/make_tiles draws; re-run it (the first of the "
                             << differing << " differing pixels is at (" << first % drawn.width << ", "
                             << first / drawn.width << "))";
}

TEST(AtlasGenerator, RefusesWrongArgumentsAndUnwritablePaths) {
    KitFolder scratch("atlas");
    ASSERT_FALSE(scratch.path().empty());
    EXPECT_EQ(runProgram({GENERATOR_PATH}), 1);
    EXPECT_EQ(runProgram({GENERATOR_PATH, scratch.path() + "/a.png", scratch.path() + "/b.png"}), 1);
    EXPECT_FALSE(std::filesystem::exists(scratch.path() + "/a.png"));
    std::string unwritable = scratch.path() + "/no such folder/tiles.png";
    EXPECT_EQ(runProgram({GENERATOR_PATH, unwritable}), 3);
    EXPECT_FALSE(std::filesystem::exists(unwritable));
}

TEST(Atlas, HoldsThirteenBySevenCells) {
    const KitPicture &atlas = shippedAtlas();
    ASSERT_FALSE(atlas.rgba.empty()) << "cannot read " << ATLAS_PATH << ": " << IMG_GetError();
    EXPECT_GE(atlas.width, 13 * CELL_SIZE);
    EXPECT_GE(atlas.height, 7 * CELL_SIZE);
}

TEST(Atlas, BackgroundsFloorWallAndTheUnknownPictureAreOpaque) {
    ASSERT_FALSE(shippedAtlas().rgba.empty());
    for (Tile tile : OPAQUE) {
        int seeThrough = 0;
        for (int y = 0; y < CELL_SIZE; y++) {
            for (int x = 0; x < CELL_SIZE; x++) {
                seeThrough += spritePixel(tile, x, y).a != 255;
            }
        }
        EXPECT_EQ(seeThrough, 0) << "sprite " << tile;
    }
}

TEST(Atlas, OverlaidSpritesAreClearAroundAnAntialiasedPicture) {
    ASSERT_FALSE(shippedAtlas().rgba.empty());
    const int corners[4][2] = {{0, 0}, {63, 0}, {0, 63}, {63, 63}};
    for (Tile tile : OVERLAID) {
        for (const auto &corner : corners) {
            EXPECT_EQ(spritePixel(tile, corner[0], corner[1]).a, 0)
                << "sprite " << tile << " corner " << corner[0] << "," << corner[1];
        }
        int solid = 0, edge = 0;
        for (int y = 0; y < CELL_SIZE; y++) {
            for (int x = 0; x < CELL_SIZE; x++) {
                int a = spritePixel(tile, x, y).a;
                solid += a == 255;
                edge += a > 0 && a < 255;
            }
        }
        // A plainly visible picture, with soft (partly covered) pixels along its edges.
        EXPECT_GE(solid, 400) << "sprite " << tile;
        EXPECT_GE(edge, 60) << "sprite " << tile;
    }
}

TEST(Atlas, CursorIsAFrameWithAClearMiddle) {
    ASSERT_FALSE(shippedAtlas().rgba.empty());
    for (int y = 12; y < 52; y++) {
        for (int x = 12; x < 52; x++) {
            ASSERT_EQ(spritePixel(TILE_CURSOR, x, y).a, 0) << x << "," << y;
        }
    }
    // Each side of the frame is solid at its middle.
    for (int i = 0; i < 4; i++) {
        bool solid = false;
        for (int depth = 0; depth < 10; depth++) {
            int x = i == 0 ? depth : (i == 1 ? 63 - depth : 32);
            int y = i == 2 ? depth : (i == 3 ? 63 - depth : 32);
            solid = solid || spritePixel(TILE_CURSOR, x, y).a == 255;
        }
        EXPECT_TRUE(solid) << "side " << i;
    }
}

TEST(Atlas, FigureAndTargetLeaveRoomForWhatIsBelow) {
    ASSERT_FALSE(shippedAtlas().rgba.empty());
    // The figure stands on a target or floor: its corners show what is below, its middle is solid.
    for (int y = 0; y < 8; y++) {
        for (int x = 0; x < 8; x++) {
            EXPECT_EQ(spritePixel(TILE_PLAYER, x, y).a, 0);
            EXPECT_EQ(spritePixel(TILE_PLAYER, 63 - x, y).a, 0);
            EXPECT_EQ(spritePixel(TILE_PLAYER, x, 63 - y).a, 0);
            EXPECT_EQ(spritePixel(TILE_PLAYER, 63 - x, 63 - y).a, 0);
        }
    }
    EXPECT_EQ(spritePixel(TILE_PLAYER, 32, 24).a, 255);
    EXPECT_EQ(spritePixel(TILE_PLAYER, 32, 40).a, 255);
    // The editor draws the target over the figure: most of the target's inside is clear.
    int clear = 0, inside = 0;
    for (int y = 0; y < CELL_SIZE; y++) {
        for (int x = 0; x < CELL_SIZE; x++) {
            if ((x - 32) * (x - 32) + (y - 32) * (y - 32) <= 14 * 14) {
                inside++;
                clear += spritePixel(TILE_TARGET, x, y).a == 0;
            }
        }
    }
    EXPECT_GE(clear * 2, inside) << clear << " of " << inside << " pixels clear";
}

TEST(Atlas, CrateOnTargetIsPlainlyDifferentFromACrate) {
    ASSERT_FALSE(shippedAtlas().rgba.empty());
    Pixel crate = meanColour(TILE_CRATE, 8, 8, 55, 55);
    Pixel done = meanColour(TILE_CRATE_ON_TARGET, 8, 8, 55, 55);
    EXPECT_GE(colourDistance(crate, done), 60.0);
    // The two differ over a large part of their area, not in a detail.
    int differing = 0;
    for (int y = 0; y < CELL_SIZE; y++) {
        for (int x = 0; x < CELL_SIZE; x++) {
            Pixel p = spritePixel(TILE_CRATE, x, y), q = spritePixel(TILE_CRATE_ON_TARGET, x, y);
            differing += colourDistance(p, q) > 40.0 || abs(p.a - q.a) > 40;
        }
    }
    EXPECT_GE(differing, CELL_SIZE * CELL_SIZE / 2);
}

TEST(Atlas, TextStandsOutOnItsBackgrounds) {
    ASSERT_FALSE(shippedAtlas().rgba.empty());
    const double white = luminance(255, 255, 255);
    const double label = luminance(COLOR_LABEL.r, COLOR_LABEL.g, COLOR_LABEL.b);
    struct Case {
        Tile tile;
        double textLuminance;
        int x0, y0, x1, y1; // where the text lies on the sprite
        double least;       // contrast wanted against every pixel there
    } cases[] = {
        {TILE_BG, white, 0, 0, 63, 63, 7.0},
        {TILE_BG_ALT, white, 0, 0, 63, 63, 7.0},
        {TILE_KEY, label, 18, 16, 45, 42, 3.0},
        {TILE_BUTTON_LEFT, label, 32, 18, 63, 42, 3.0},
        {TILE_BUTTON_MIDDLE, label, 0, 18, 63, 42, 3.0},
        {TILE_BUTTON_RIGHT, label, 0, 18, 40, 42, 3.0},
    };
    for (const Case &c : cases) {
        double worst = 21.0;
        for (int y = c.y0; y <= c.y1; y++) {
            for (int x = c.x0; x <= c.x1; x++) {
                Pixel p = spritePixel(c.tile, x, y);
                worst = fmin(worst, contrast(c.textLuminance, luminance(p.r, p.g, p.b)));
            }
        }
        EXPECT_GE(worst, c.least) << "sprite " << c.tile;
    }
}

TEST(Atlas, TheTwoBackgroundsAreClearlyDifferent) {
    ASSERT_FALSE(shippedAtlas().rgba.empty());
    EXPECT_GE(colourDistance(meanColour(TILE_BG, 0, 0, 63, 63), meanColour(TILE_BG_ALT, 0, 0, 63, 63)), 30.0);
}

TEST(Atlas, WideButtonPiecesJoinSeamlessly) {
    ASSERT_FALSE(shippedAtlas().rgba.empty());
    // Left end | middle | middle | right end: the pixel columns on both sides of each joint match.
    const Tile joints[3][2] = {{TILE_BUTTON_LEFT, TILE_BUTTON_MIDDLE},
                               {TILE_BUTTON_MIDDLE, TILE_BUTTON_MIDDLE},
                               {TILE_BUTTON_MIDDLE, TILE_BUTTON_RIGHT}};
    for (const auto &joint : joints) {
        for (int y = 0; y < CELL_SIZE; y++) {
            Pixel p = spritePixel(joint[0], 63, y), q = spritePixel(joint[1], 0, y);
            EXPECT_LE(colourDistance(p, q), 6.0) << "joint " << joint[0] << "|" << joint[1] << " row " << y;
            EXPECT_LE(abs(p.a - q.a), 3) << "joint " << joint[0] << "|" << joint[1] << " row " << y;
        }
    }
}

TEST(Atlas, EverySpriteHasItsOwnPicture) {
    ASSERT_FALSE(shippedAtlas().rgba.empty());
    std::vector<Tile> tiles = {UNKNOWN};
    for (Tile tile = 0; tile < TILE_COUNT; tile++) {
        tiles.push_back(tile);
    }
    for (size_t i = 0; i < tiles.size(); i++) {
        for (size_t j = i + 1; j < tiles.size(); j++) {
            int differing = 0;
            for (int y = 0; y < CELL_SIZE; y++) {
                for (int x = 0; x < CELL_SIZE; x++) {
                    Pixel p = spritePixel(tiles[i], x, y), q = spritePixel(tiles[j], x, y);
                    differing += colourDistance(p, q) > 24.0 || abs(p.a - q.a) > 24;
                }
            }
            EXPECT_GE(differing, 100) << "sprites " << tiles[i] << " and " << tiles[j] << " look alike";
        }
    }
}

// A cell as the screens draw it: each sprite of the list blended over the ones before it, as the renderer
// blends. Every list starts with an opaque sprite. RGB of the 64 x 64 pixels, row by row.
typedef std::vector<double> Layered;

Layered layer(const std::vector<Tile> &tiles) {
    Layered cell((size_t)CELL_SIZE * CELL_SIZE * 3, 0.0);
    for (Tile tile : tiles) {
        for (int y = 0; y < CELL_SIZE; y++) {
            for (int x = 0; x < CELL_SIZE; x++) {
                Pixel p = spritePixel(tile, x, y);
                double a = p.a / 255.0;
                double *c = &cell[((size_t)y * CELL_SIZE + x) * 3];
                c[0] = p.r * a + c[0] * (1.0 - a);
                c[1] = p.g * a + c[1] * (1.0 - a);
                c[2] = p.b * a + c[2] * (1.0 - a);
            }
        }
    }
    return cell;
}

// Pixels of a block where two layered cells plainly differ; cells that must be told apart at a glance
// differ in at least a tenth of their pixels (400).
int differingPixels(const Layered &a, const Layered &b, int x0 = 0, int y0 = 0, int x1 = 63, int y1 = 63) {
    int count = 0;
    for (int y = y0; y <= y1; y++) {
        for (int x = x0; x <= x1; x++) {
            const double *p = &a[((size_t)y * CELL_SIZE + x) * 3];
            const double *q = &b[((size_t)y * CELL_SIZE + x) * 3];
            count += sqrt((p[0] - q[0]) * (p[0] - q[0]) + (p[1] - q[1]) * (p[1] - q[1]) +
                          (p[2] - q[2]) * (p[2] - q[2])) > 40.0;
        }
    }
    return count;
}

std::string layersText(const std::vector<Tile> &tiles) {
    std::string text;
    for (Tile tile : tiles) {
        text += (text.empty() ? "" : " + ") + std::to_string(tile);
    }
    return text;
}

// Every way the screens stack sprites on one cell, in groups of cells that must be told apart: the board of
// play and the menu (the figure over a target), the editor's board (the target over the figure) with and
// without the cursor over each cell, and the editor's palette on the background with and without it.
std::vector<std::vector<std::vector<Tile>>> layeredCells() {
    const std::vector<std::vector<Tile>> pieces = {
        {TILE_FLOOR},
        {TILE_WALL},
        {TILE_FLOOR, TILE_TARGET},
        {TILE_FLOOR, TILE_CRATE},
        {TILE_FLOOR, TILE_CRATE_ON_TARGET},
        {TILE_FLOOR, TILE_PLAYER},
    };
    std::vector<std::vector<Tile>> play = pieces;
    play.push_back({TILE_FLOOR, TILE_TARGET, TILE_PLAYER});
    std::vector<std::vector<Tile>> editor = pieces;
    editor.push_back({TILE_FLOOR, TILE_PLAYER, TILE_TARGET});
    for (size_t i = 0, count = editor.size(); i < count; i++) {
        std::vector<Tile> cursor = editor[i];
        cursor.push_back(TILE_CURSOR);
        editor.push_back(cursor);
    }
    std::vector<std::vector<Tile>> palette = {
        {TILE_BG, TILE_WALL},  {TILE_BG, TILE_PLAYER},          {TILE_BG, TILE_PLAYER, TILE_TARGET},
        {TILE_BG, TILE_CRATE}, {TILE_BG, TILE_CRATE_ON_TARGET}, {TILE_BG, TILE_TARGET},
        {TILE_BG, TILE_FLOOR},
    };
    for (size_t i = 0, count = palette.size(); i < count; i++) {
        std::vector<Tile> cursor = palette[i];
        cursor.push_back(TILE_CURSOR);
        palette.push_back(cursor);
    }
    return {play, editor, palette};
}

TEST(AtlasLayers, EveryLayeredCellDiffersFromTheOthersAndFromItsParts) {
    ASSERT_FALSE(shippedAtlas().rgba.empty());
    for (const std::vector<std::vector<Tile>> &cells : layeredCells()) {
        std::vector<Layered> drawn;
        for (const std::vector<Tile> &tiles : cells) {
            drawn.push_back(layer(tiles));
        }
        for (size_t i = 0; i < cells.size(); i++) {
            for (size_t j = i + 1; j < cells.size(); j++) {
                EXPECT_GE(differingPixels(drawn[i], drawn[j]), 400)
                    << layersText(cells[i]) << " looks like " << layersText(cells[j]);
            }
            // A sprite laid over others differs from that sprite alone on the bottom layer, and the others
            // still show through it.
            for (size_t k = 2; k < cells[i].size(); k++) {
                std::vector<Tile> alone = {cells[i][0], cells[i][k]};
                std::vector<Tile> without = cells[i];
                without.erase(without.begin() + (long)k);
                EXPECT_GE(differingPixels(drawn[i], layer(alone)), 400)
                    << layersText(cells[i]) << " looks like " << layersText(alone);
                EXPECT_GE(differingPixels(drawn[i], layer(without)), 400)
                    << layersText(cells[i]) << " looks like " << layersText(without);
            }
        }
    }
}

TEST(AtlasLayers, AFigureOnATargetShowsItsFaceInBothModes) {
    ASSERT_FALSE(shippedAtlas().rgba.empty());
    // The face: eyes, cheeks and smile, below the cap.
    const int x0 = 22, y0 = 16, x1 = 42, y1 = 31;
    int dark = 0;
    for (int y = y0; y <= y1; y++) {
        for (int x = x0; x <= x1; x++) {
            Pixel p = spritePixel(TILE_PLAYER, x, y);
            ASSERT_EQ(p.a, 255) << "the face box leaves the figure at " << x << "," << y;
            dark += luminance(p.r, p.g, p.b) < 0.05;
        }
    }
    EXPECT_GE(dark, 20) << "no eyes or smile in the face box";
    const std::vector<std::vector<Tile>> onTarget = {
        {TILE_FLOOR, TILE_TARGET, TILE_PLAYER}, // play and the menu
        {TILE_FLOOR, TILE_PLAYER, TILE_TARGET}, // the editor's board
        {TILE_BG, TILE_PLAYER, TILE_TARGET},    // the editor's palette
        {TILE_FLOOR, TILE_PLAYER, TILE_TARGET, TILE_CURSOR},
    };
    for (const std::vector<Tile> &tiles : onTarget) {
        std::vector<Tile> figure = {tiles[0], TILE_PLAYER};
        EXPECT_EQ(differingPixels(layer(tiles), layer(figure), x0, y0, x1, y1), 0)
            << layersText(tiles) << " hides part of the face";
    }
}

} // namespace
