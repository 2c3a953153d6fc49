// The screen grid: sprite positions, tile and text drawing, hit tests.
#include "edit.h"
#include "kit.h"
#include "play.h"

namespace {

// Walks a table with one row per tile id and checks that toSourceRect picks the matching 64x64
// square of the atlas. Ids outside the table, including both 32-bit extremes, must fall back to
// the square at 0,0, which no named tile here uses. A changed atlas layout therefore has to be
// changed in this table too.
TEST(SourceRect, TableAndUnknownIds) {
    struct Case {
        Tile tile;
        SDL_Rect rect;
    } cases[] = {
        {TILE_BG_ALT, {640, 384, 64, 64}},
        {TILE_BG, {704, 384, 64, 64}},
        {TILE_FLOOR, {768, 384, 64, 64}},
        {TILE_WALL, {448, 384, 64, 64}},
        {TILE_PLAYER, {0, 256, 64, 64}},
        {TILE_CRATE, {192, 0, 64, 64}},
        {TILE_CRATE_ON_TARGET, {192, 64, 64, 64}},
        {TILE_TARGET, {768, 192, 64, 64}},
        {TILE_ARROW_UP, {128, 0, 64, 64}},
        {TILE_ARROW_DOWN, {128, 64, 64, 64}},
        {TILE_ARROW_LEFT, {64, 0, 64, 64}},
        {TILE_ARROW_RIGHT, {64, 64, 64, 64}},
        {TILE_EXIT, {128, 128, 64, 64}},
        {TILE_SAVE, {256, 0, 64, 64}},
        {TILE_ADD, {64, 128, 64, 64}},
        {TILE_KEY, {320, 128, 64, 64}},
        {TILE_BUTTON_RIGHT, {320, 64, 64, 64}},
        {TILE_BUTTON_LEFT, {256, 64, 64, 64}},
        {TILE_BUTTON_MIDDLE, {256, 128, 64, 64}},
        {TILE_RESTART, {320, 0, 64, 64}},
        {TILE_CURSOR, {0, 192, 64, 64}},
        {TILE_DELETE, {384, 128, 64, 64}},
        {22, {0, 0, 64, 64}},
        {-1, {0, 0, 64, 64}},
        {INT32_MIN, {0, 0, 64, 64}},
        {INT32_MAX, {0, 0, 64, 64}},
    };
    for (const Case &c : cases) {
        SDL_Rect rect = toSourceRect(c.tile);
        EXPECT_EQ(rect.x, c.rect.x) << "tile " << c.tile;
        EXPECT_EQ(rect.y, c.rect.y) << "tile " << c.tile;
        EXPECT_EQ(rect.w, 64) << "tile " << c.tile;
        EXPECT_EQ(rect.h, 64) << "tile " << c.tile;
    }
}

// Tries sample pixels against each cell of the grid, so both gaps and overlaps show up as a hit
// count other than 1. The steps 7 and 5 share no factor with 64, so the samples drift through the
// cells and don't land on the same offsets each time. For example, x = 65 must hit column 1 only,
// since 65 / 64 is 1.
TEST(HitTest, EveryPixelBelongsToExactlyOneCell) {
    for (int y = 0; y < WINDOW_HEIGHT; y += 7) {
        for (int x = 0; x < WINDOW_WIDTH; x += 5) {
            int hits = 0;
            for (int row = 0; row < GRID_ROWS; row++) {
                for (int column = 0; column < GRID_COLUMNS; column++) {
                    if (clickTile(column, row, x, y)) {
                        hits++;
                        EXPECT_EQ(column, x / 64);
                        EXPECT_EQ(row, y / 64);
                    }
                }
            }
            EXPECT_EQ(hits, 1) << x << "," << y;
        }
    }
}

// A cell covers column * 64 up to column * 64 + 63, so pixel 63 is still in column 0 and pixel 64
// is already in column 1. The same rule holds below zero: cell -1,-1 covers -64 to -1 on both
// axes. Rounding a negative pixel towards zero would wrongly put -1 in cell 0.
TEST(HitTest, CellEdges) {
    EXPECT_TRUE(clickTile(0, 0, 0, 0));
    EXPECT_TRUE(clickTile(0, 0, 63, 63));
    EXPECT_FALSE(clickTile(0, 0, 64, 10));
    EXPECT_TRUE(clickTile(1, 0, 64, 10));
    EXPECT_FALSE(clickTile(0, 0, -1, 0));
    EXPECT_TRUE(clickTile(-1, -1, -1, -64));
    // Far outside the grid, without overflow.
    EXPECT_FALSE(clickTile(INT32_MAX, 0, 0, 0));
    // INT32_MIN * 64 doesn't fit in 32 bits. If the product wrapped round to 0, this cell would
    // seem to start at the window's corner and would claim pixel 0,0.
    EXPECT_FALSE(clickTile(INT32_MIN, 0, 0, 0));
}

// Both corner cells belong to the block. Columns 8 to 11 give x from 8 * 64 = 512 to 11 * 64 + 63
// = 767, and row 5 alone gives y from 320 to 383. The scan runs past all four sides, so an edge
// that is off by one pixel is caught.
TEST(HitTest, BlockOfCells) {
    for (int y = 250; y < 450; y++) {
        for (int x = 450; x < 830; x++) {
            bool inside = x >= 512 && x <= 767 && y >= 320 && y <= 383;
            // ASSERT ends the test at the first wrong pixel; the loops visit 76,000 points, and a
            // shifted edge would otherwise report a great many of them.
            ASSERT_EQ(clickTiles(8, 5, 11, 5, x, y), inside) << x << "," << y;
        }
    }
    EXPECT_FALSE(clickTiles(5, 5, 4, 5, 320, 320)); // an empty block holds nothing
}

// Adds nothing to KitTest, which supplies the kit with its renderer, atlas and font. It gives the
// drawing tests a suite of their own and a base for NoiseScreen.
class TilesScreen : public KitTest {};

// Draws a known scene, then reads the frame back as one bit mask per cell, with a bit for each
// sprite found there. A sprite drawn over the background adds its bit and leaves TILE_BG's bit
// set, so the expected masks are built by or-ing.
TEST_F(TilesScreen, TileAndBlocksLandOnTheirCells) {
    SDL_RenderClear(kit.renderer);
    renderTiles(kit.renderer, kit.atlas, TILE_BG, 0, 0, 19, 11);
    renderTile(kit.renderer, kit.atlas, TILE_WALL, 3, 4);
    renderTileC(kit.renderer, kit.atlas, TILE_PLAYER, GridPoint{19, 11});
    renderTilesC(kit.renderer, kit.atlas, TILE_FLOOR, GridPoint{5, 6}, GridPoint{6, 7});
    // Swapping the ends of a reversed range would leave a crate bit in cell 8,9 or 9,8, and the
    // loop below expects only the background there.
    renderTiles(kit.renderer, kit.atlas, TILE_CRATE, 9, 9, 8, 9);    // column0 > column1: nothing
    renderTiles(kit.renderer, kit.atlas, TILE_CRATE, 9, 9, 9, 8);    // row0 > row1: nothing
    renderTiles(kit.renderer, kit.atlas, TILE_TARGET, 10, 2, 10, 2); // one cell
    renderTile(kit.renderer, kit.atlas, 99, 12, 2);                  // unknown id
    renderTile(kit.renderer, kit.atlas, TILE_WALL, -1, 30);          // off the window: nothing breaks
    SpriteGrid grid = kitSpriteGrid(kitReadFrame(kit.renderer));
    for (int row = 0; row < GRID_ROWS; row++) {
        for (int column = 0; column < GRID_COLUMNS; column++) {
            // Each cell starts from the background alone, so a sprite that strays into a
            // neighbouring cell fails there as well as in the cell it missed.
            uint32_t want = kitBit(TILE_BG);
            if (column == 3 && row == 4)
                want |= kitBit(TILE_WALL);
            if (column == 19 && row == 11)
                want |= kitBit(TILE_PLAYER);
            if ((column == 5 || column == 6) && (row == 6 || row == 7))
                want |= kitBit(TILE_FLOOR);
            if (column == 10 && row == 2)
                want |= kitBit(TILE_TARGET);
            if (column == 12 && row == 2)
                want |= kitBit(KIT_UNKNOWN_SPRITE);
            EXPECT_EQ(kitCell(grid, column, row), want)
                << "cell " << column << "," << row << ": " << kitMaskText(kitCell(grid, column, row));
        }
    }
}

// The anchor is the centre of the cell, not its corner: cell 10,5 gives x = 10 * 64 + 32 = 672 and
// y = 5 * 64 + 32 = 352. Without a centring flag the text starts at that point and runs right or
// down from it; with the flag it moves back by half its measured size on that axis.
TEST_F(TilesScreen, FontAnchoring) {
    struct Case {
        bool centreX, centreY;
    } cases[] = {{false, false}, {true, false}, {false, true}, {true, true}};
    int textWidth = 0, textHeight = 0;
    // The text is measured as UTF-8 because its last letter takes more than one byte. The size
    // comes from the font itself, so the limits below follow it if the font changes.
    ASSERT_EQ(TTF_SizeUTF8(kit.font, "Szintszerkesztő", &textWidth, &textHeight), 0);
    for (const Case &c : cases) {
        SDL_RenderClear(kit.renderer);
        renderFont(kit.renderer, kit.font, COLOR_WHITE, "Szintszerkesztő", 10, 5, c.centreX, c.centreY);
        Frame frame = kitReadFrame(kit.renderer);
        SDL_Rect box = kitColourBox(frame, COLOR_WHITE, 0, 0, 19, 11);
        // With no ink found, the box would say nothing about position, so the test stops here.
        ASSERT_GT(box.w, 0);
        int left = c.centreX ? 672 - textWidth / 2 : 672;
        int top = c.centreY ? 352 - textHeight / 2 : 352;
        // The ink lies inside the text's box, and starts within a few pixels of its left edge.
        EXPECT_GE(box.x, left);
        EXPECT_LE(box.x, left + 8);
        EXPECT_LE(box.x + box.w, left + textWidth);
        EXPECT_GE(box.y, top);
        EXPECT_LE(box.y + box.h, top + textHeight);
    }
}

// Empty and null text must both leave the frame untouched, whichever axes are centred. The frame
// is compared with one read just after the clear, so a single stray pixel fails the test.
TEST_F(TilesScreen, FontDrawsNothingForNoText) {
    SDL_RenderClear(kit.renderer);
    Frame before = kitReadFrame(kit.renderer);
    renderFont(kit.renderer, kit.font, COLOR_WHITE, "", 3, 3, true, true);
    renderFont(kit.renderer, kit.font, COLOR_WHITE, nullptr, 3, 3, true, true);
    renderFontC(kit.renderer, kit.font, COLOR_LABEL, "", GridPoint{4, 4}, false, true);
    EXPECT_EQ(kitReadFrame(kit.renderer), before);
}

// Counts pixels that have exactly the label colour. A label blended with partial alpha would mix
// with the cleared frame and leave hardly any exact matches. The text starts at the middle of cell
// 9,5 and runs right, hence the search through cells 9 to 11 of that row.
TEST_F(TilesScreen, FontLabelColourIsOpaque) {
    SDL_RenderClear(kit.renderer);
    renderFontC(kit.renderer, kit.font, COLOR_LABEL, "OK", GridPoint{9, 5}, false, true);
    Frame frame = kitReadFrame(kit.renderer);
    EXPECT_GT(kitCountColour(frame, COLOR_LABEL, 9, 5, 11, 5), 50);
}

TEST_F(TilesScreen, FontWithoutImageDrawsNothing) {
    // A text of zero width gives no image from the font engine: nothing is drawn, nothing fails.
    SDL_RenderClear(kit.renderer);
    Frame before = kitReadFrame(kit.renderer);
    // The string is not empty, so unlike the texts in FontDrawsNothingForNoText it can't be
    // recognised by its length alone.
    renderFont(kit.renderer, kit.font, COLOR_WHITE, "\xE2\x80\x8B", 3, 3, true, true);
    EXPECT_EQ(kitReadFrame(kit.renderer), before);
}

// An atlas of noise: even sprite ids fully opaque, odd ones with every kind of alpha.
SDL_Surface *makeNoiseAtlas(uint32_t seed) {
    // 13 by 7 squares are needed to hold the table in SourceRect: the furthest ones start at x =
    // 768 and y = 384 and so end at 832 and 448.
    SDL_Surface *surface = SDL_CreateRGBSurfaceWithFormat(0, 13 * 64, 7 * 64, 32, SDL_PIXELFORMAT_ARGB8888);
    uint32_t *pixels = (uint32_t *)surface->pixels;
    for (int y = 0; y < surface->h; y++) {
        for (int x = 0; x < surface->w; x++) {
            // A linear congruential step. Unsigned arithmetic wraps by definition, so a seed gives
            // the same picture on each run and a failure can be repeated.
            seed = seed * 1664525u + 1013904223u;
            // The pitch is in bytes and may include padding, so the row step is pitch / 4 pixels
            // and not the width.
            pixels[y * (surface->pitch / 4) + x] = seed;
        }
    }
    // Runs after the noise is in place and sets only the alpha byte of the even ids, keeping their
    // colours. No two named tiles share a square, so the odd ids keep their mixed alpha. Tests
    // below rely on this parity to know which sprites are opaque.
    for (Tile tile = 0; tile < TILE_COUNT; tile += 2) {
        SDL_Rect source = toSourceRect(tile);
        for (int y = source.y; y < source.y + 64; y++) {
            for (int x = source.x; x < source.x + 64; x++) {
                pixels[y * (surface->pitch / 4) + x] |= 0xFF000000u;
            }
        }
    }
    return surface;
}

// Three textures from noise: the atlas under test, an independent copy of it drawn the plain way for
// reference, and a full-window picture to leave behind as dirt (or to draw sprites over).
class NoiseScreen : public TilesScreen {
  protected:
    // A test calls this before drawing anything from the three textures. It returns void because
    // ASSERT macros can only leave a function that returns nothing.
    void make(uint32_t atlasSeed, uint32_t dirtSeed) {
        SDL_Surface *atlasSurface = makeNoiseAtlas(atlasSeed);
        SDL_Surface *dirtSurface = makeNoiseAtlas(dirtSeed);
        ASSERT_NE(atlasSurface, nullptr);
        ASSERT_NE(dirtSurface, nullptr);
        atlas = SDL_CreateTextureFromSurface(kit.renderer, atlasSurface);
        // Built from the same surface but as a separate texture, so whatever renderTile and its
        // relatives do with the atlas can't change the reference.
        reference = SDL_CreateTextureFromSurface(kit.renderer, atlasSurface);
        dirt = SDL_CreateTextureFromSurface(kit.renderer, dirtSurface);
        SDL_FreeSurface(atlasSurface);
        SDL_FreeSurface(dirtSurface);
        ASSERT_TRUE(atlas != nullptr && reference != nullptr && dirt != nullptr);
        SDL_SetTextureBlendMode(atlas, SDL_BLENDMODE_BLEND);
        SDL_SetTextureBlendMode(reference, SDL_BLENDMODE_BLEND);
        // Without blending, the dirt replaces each pixel it covers whatever its alpha, so nothing
        // of an earlier frame shows through.
        SDL_SetTextureBlendMode(dirt, SDL_BLENDMODE_NONE);
    }
    // The textures belong to kit.renderer, so they go before the base class tears down. The null
    // check covers a make() that stopped early or was never called.
    void TearDown() override {
        for (SDL_Texture *texture : {atlas, reference, dirt}) {
            if (texture != nullptr) {
                SDL_DestroyTexture(texture);
            }
        }
        TilesScreen::TearDown();
    }
    // Every cell of the grid over the noise, with sprite i % TILE_COUNT (or, withUnknown, every sprite and
    // two unknown ids in turn), drawn by renderTile from the atlas or, plainly, copied from the reference.
    Frame spriteGrid(bool byRenderTile, bool withUnknown) {
        SDL_RenderClear(kit.renderer);
        SDL_RenderCopy(kit.renderer, dirt, nullptr, nullptr);
        for (int i = 0; i < GRID_COLUMNS * GRID_ROWS; i++) {
            // With unknown ids the remainder runs from 0 to TILE_COUNT + 1, and subtracting 1
            // moves it to -1 to TILE_COUNT, which puts one invalid id at each end.
            Tile tile = withUnknown ? i % (TILE_COUNT + 2) - 1 : i % TILE_COUNT;
            int column = i % GRID_COLUMNS, row = i / GRID_COLUMNS;
            if (byRenderTile) {
                renderTile(kit.renderer, atlas, tile, column, row);
            } else {
                SDL_Rect source = toSourceRect(tile);
                SDL_Rect destination = {column * 64, row * 64, 64, 64};
                SDL_RenderCopy(kit.renderer, reference, &source, &destination);
            }
        }
        return kitReadFrame(kit.renderer);
    }
    SDL_Texture *atlas = nullptr;
    SDL_Texture *reference = nullptr;
    SDL_Texture *dirt = nullptr;
};

// Compares the two ways of drawing over the same dirt, pixel for pixel. For an opaque sprite a
// plain copy and a blend give the same result, but for one with partial alpha they don't, so
// treating an odd id as opaque would show as a difference.
TEST_F(NoiseScreen, OpaqueSpritesLookExactlyAsBlended) {
    make(7, 99);
    Frame drawn = spriteGrid(true, true);
    EXPECT_TRUE(drawn == spriteGrid(false, true)) << "sprites drawn by renderTile differ from blended copies";
    // The comparison means something only if the opaque sprites were recognised as such.
    for (Tile tile = 0; tile < TILE_COUNT; tile++) {
        EXPECT_EQ(tileIsOpaque(kit.renderer, atlas, tile), tile % 2 == 0) << "sprite " << tile;
    }
    // Drawing left the atlas and the renderer as they were.
    SDL_BlendMode mode = SDL_BLENDMODE_NONE;
    SDL_GetTextureBlendMode(atlas, &mode);
    EXPECT_EQ(mode, SDL_BLENDMODE_BLEND);
    EXPECT_EQ(SDL_GetRenderTarget(kit.renderer), nullptr);
}

TEST_F(NoiseScreen, BackgroundLooksExactlyAsClearAndFill) {
    make(11, 5);
    // An opaque background (even id) and one with transparent pixels (odd id), over a frame left dirty.
    for (Tile tile : {TILE_BG_ALT, TILE_BG, TILE_FLOOR, TILE_WALL}) {
        Frame frames[2];
        for (int pass = 0; pass < 2; pass++) {
            // Dirties the frame before each pass. Where a background lets pixels through, the
            // cleared colour has to appear beneath it; without a clear, the dirt would.
            SDL_RenderCopy(kit.renderer, dirt, nullptr, nullptr);
            if (pass == 0) {
                renderBackground(kit.renderer, atlas, tile);
            } else {
                SDL_RenderClear(kit.renderer);
                for (int row = 0; row < GRID_ROWS; row++) {
                    for (int column = 0; column < GRID_COLUMNS; column++) {
                        SDL_Rect source = toSourceRect(tile);
                        SDL_Rect destination = {column * 64, row * 64, 64, 64};
                        SDL_RenderCopy(kit.renderer, reference, &source, &destination);
                    }
                }
            }
            frames[pass] = kitReadFrame(kit.renderer);
        }
        EXPECT_TRUE(frames[0] == frames[1]) << "background " << tile;
        EXPECT_EQ(tileIsOpaque(kit.renderer, atlas, tile), tile % 2 == 0) << "background " << tile;
    }
}

// An atlas drawn with a colour or alpha modulation, or another blend mode, is never drawn from its plain
// copy: every sprite, opaque ones included, looks as the atlas itself draws it.
TEST_F(NoiseScreen, ModulatedOrOtherwiseBlendedAtlasLooksAsItself) {
    make(17, 23);
    struct Case {
        const char *what;
        SDL_BlendMode mode;
        Uint8 r, g, b, alpha;
    } cases[] = {
        {"colour modulation", SDL_BLENDMODE_BLEND, 128, 200, 255, 255},
        {"alpha modulation", SDL_BLENDMODE_BLEND, 255, 255, 255, 128},
        {"adding", SDL_BLENDMODE_ADD, 255, 255, 255, 255},
        {"multiplying", SDL_BLENDMODE_MOD, 255, 255, 255, 255},
    };
    // The plain copy exists from the first use on, while the atlas is still drawn as it is.
    renderTile(kit.renderer, atlas, TILE_BG_ALT, 0, 0);
    ASSERT_TRUE(tileIsOpaque(kit.renderer, atlas, TILE_BG_ALT));
    for (const Case &c : cases) {
        // The reference gets the same settings as the atlas, so it remains a valid expectation.
        // Each case sets the mode, colour and alpha together, so nothing carries over from the
        // case before.
        for (SDL_Texture *texture : {atlas, reference}) {
            SDL_SetTextureBlendMode(texture, c.mode);
            SDL_SetTextureColorMod(texture, c.r, c.g, c.b);
            SDL_SetTextureAlphaMod(texture, c.alpha);
        }
        Frame drawn = spriteGrid(true, false);
        EXPECT_TRUE(drawn == spriteGrid(false, false)) << c.what;
    }
}

// An output larger than the grid (a window made larger than the game's) is cleared beyond the grid even
// under an opaque background, which covers only the grid.
TEST_F(TilesScreen, BackgroundClearsAnOutputLargerThanTheGrid) {
    // One cell wider and higher than the window, which leaves a strip on the right and one at the
    // bottom that no background tile covers. The software renderer draws into this surface, so the
    // result can be read from its pixels.
    SDL_Surface *target =
        SDL_CreateRGBSurfaceWithFormat(0, WINDOW_WIDTH + 64, WINDOW_HEIGHT + 64, 32, SDL_PIXELFORMAT_ARGB8888);
    ASSERT_NE(target, nullptr);
    SDL_Renderer *renderer = SDL_CreateSoftwareRenderer(target);
    ASSERT_NE(renderer, nullptr);
    SDL_Surface *atlasSurface = makeNoiseAtlas(29);
    SDL_Texture *atlas = SDL_CreateTextureFromSurface(renderer, atlasSurface);
    SDL_FreeSurface(atlasSurface);
    ASSERT_NE(atlas, nullptr);
    SDL_SetTextureBlendMode(atlas, SDL_BLENDMODE_BLEND);
    // The test is about the opaque case. With a background that has transparent pixels, a clear
    // would be needed anyway and the result would prove less.
    ASSERT_TRUE(tileIsOpaque(renderer, atlas, TILE_BG_ALT));
    SDL_FillRect(target, nullptr, SDL_MapRGB(target->format, 200, 10, 10)); // the last frame's leftovers
    // The clear colour must differ from the reddish leftovers, because the count below takes any
    // pixel that is not black as one that was not cleared.
    SDL_SetRenderDrawColor(renderer, 0, 0, 0, 255);
    renderBackground(renderer, atlas, TILE_BG_ALT);
    const uint32_t *pixels = (const uint32_t *)target->pixels;
    int stride = target->pitch / 4;
    int leftovers = 0;
    for (int y = 0; y < target->h; y++) {
        // Rows beside the grid are scanned only to its right, and rows below it over their full
        // width. With a 1280x768 window, row 767 starts at x = 1280 and row 768 at x = 0.
        for (int x = y < WINDOW_HEIGHT ? WINDOW_WIDTH : 0; x < target->w; x++) {
            // The mask drops the alpha byte, since a cleared black pixel still has alpha 255 and
            // would otherwise count as a leftover.
            leftovers += (pixels[y * stride + x] & 0xFFFFFFu) != 0;
        }
    }
    EXPECT_EQ(leftovers, 0) << "pixels beyond the grid kept the last frame";
    // The texture goes before the renderer that owns it, and the renderer before the surface it
    // draws into.
    SDL_DestroyTexture(atlas);
    SDL_DestroyRenderer(renderer);
    SDL_FreeSurface(target);
}

// Checks renderBoard against the plain order of drawing: clear, background on the whole grid,
// floor under the whole board, then the sprites. The cases vary which layers are opaque, as that
// decides how much of the layers below can show.
TEST_F(NoiseScreen, BoardLooksExactlyAsDrawnInTurn) {
    make(13, 3);
    // Even sprite ids are opaque in the noise atlas, odd ones are not.
    struct Case {
        Tile background, floor;
        GridPoint origin;
        int32_t width, height;
    } cases[] = {
        {TILE_BG_ALT, TILE_FLOOR, {1, 0}, 19, 11}, // both opaque, the largest level
        {TILE_BG_ALT, TILE_FLOOR, {10, 5}, 1, 1},  // both opaque, one cell
        {TILE_BG_ALT, TILE_WALL, {8, 3}, 5, 5},    // both opaque
        {TILE_BG, TILE_FLOOR, {8, 3}, 5, 5},       // a background with transparent pixels
        {TILE_BG_ALT, TILE_PLAYER, {8, 3}, 5, 5},  // a floor with transparent pixels
        {TILE_BG_ALT, TILE_FLOOR, {5, 5}, 0, 0},   // no board at all
    };
    for (const Case &c : cases) {
        // Every kind of sprite on the board: opaque, transparent, the floor itself, unknown ids.
        std::vector<Tile> sprites;
        for (int32_t i = 0; i < c.width * c.height; i++) {
            // Each third cell holds the floor itself; the others step through the ids from -1 to
            // TILE_COUNT. Cell 1 gets 7 - 1 = 6, cell 2 gets 14 - 1 = 13, and cell 3 is floor
            // again.
            sprites.push_back(i % 3 == 0 ? c.floor : (Tile)((i * 7) % (TILE_COUNT + 2)) - 1);
        }
        Frame frames[2];
        for (int pass = 0; pass < 2; pass++) {
            SDL_RenderCopy(kit.renderer, dirt, nullptr, nullptr);
            if (pass == 0) {
                // For the 0x0 board the vector is empty and data() may be null, so there is no
                // sprite to read and only the background is expected.
                renderBoard(kit.renderer, atlas, c.background, c.floor, c.origin, c.width, c.height, sprites.data());
            } else {
                SDL_Rect source;
                SDL_Rect destination;
                SDL_RenderClear(kit.renderer);
                for (int i = 0; i < GRID_COLUMNS * GRID_ROWS; i++) {
                    source = toSourceRect(c.background);
                    destination = {(i % GRID_COLUMNS) * 64, (i / GRID_COLUMNS) * 64, 64, 64};
                    SDL_RenderCopy(kit.renderer, reference, &source, &destination);
                }
                for (int layer = 0; layer < 2; layer++) {
                    for (int32_t i = 0; i < c.width * c.height; i++) {
                        Tile tile = layer == 0 ? c.floor : sprites[i];
                        // A floor cell is drawn once, in layer 0. A second copy would change
                        // nothing for an opaque floor, but one with partial alpha would be blended
                        // twice and come out different.
                        if (layer == 1 && tile == c.floor) {
                            continue;
                        }
                        source = toSourceRect(tile);
                        // Sprites are stored row by row. With origin 8,3 and width 5, index 7 is
                        // column 8 + 2 = 10 and row 3 + 1 = 4, so it lands at pixel 640,256. A
                        // width of 0 never reaches this division, because the loop has no cells to
                        // visit.
                        destination = {(c.origin.column + i % c.width) * 64, (c.origin.row + i / c.width) * 64, 64, 64};
                        SDL_RenderCopy(kit.renderer, reference, &source, &destination);
                    }
                }
            }
            frames[pass] = kitReadFrame(kit.renderer);
        }
        EXPECT_TRUE(frames[0] == frames[1])
            << "background " << c.background << ", floor " << c.floor << ", " << c.width << "x" << c.height;
    }
}

// Three functions map a cell's value to its sprite, and they must agree so that a level looks the
// same in play and in the editor. STATE_NONE and values out of range become floor, and a player on
// a target looks like any other player.
TEST(LevelSprites, EveryCellValueOnBothBoardScreens) {
    struct Case {
        TileState value;
        Tile tile;
    } cases[] = {
        {STATE_NONE, TILE_FLOOR},
        {STATE_WALL, TILE_WALL},
        {STATE_PLAYER, TILE_PLAYER},
        {STATE_PLAYER_ON_TARGET, TILE_PLAYER},
        {STATE_CRATE, TILE_CRATE},
        {STATE_CRATE_ON_TARGET, TILE_CRATE_ON_TARGET},
        {STATE_TARGET, TILE_TARGET},
        {STATE_FLOOR, TILE_FLOOR},
        {8, TILE_FLOOR},
        {-1, TILE_FLOOR},
        {INT32_MIN, TILE_FLOOR},
        {INT32_MAX, TILE_FLOOR},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(levelSprite(c.value), c.tile) << "value " << c.value;
        EXPECT_EQ(play::tileStateToTile(c.value), c.tile) << "play, value " << c.value;
        EXPECT_EQ(edit::tileStateToTile(c.value), c.tile) << "editor, value " << c.value;
    }
}

// The expected origins fit a board area of 19 by 11 cells that starts at column 1, row 0. Spare
// cells are halved and rounded down, so an odd one ends up on the right or below: a 4x3 level gets
// column 1 + (19 - 4) / 2 = 8 and row (11 - 3) / 2 = 4.
TEST(LevelSprites, LevelsAreCentredInTheBoardArea) {
    struct Case {
        int32_t width, height, column, row;
    } cases[] = {{1, 1, 10, 5}, {2, 2, 9, 4}, {5, 5, 8, 3}, {19, 11, 1, 0}, {18, 10, 1, 0}, {4, 3, 8, 4}};
    for (const Case &c : cases) {
        GridPoint origin = boardOrigin(c.width, c.height);
        EXPECT_EQ(origin.column, c.column) << c.width << "x" << c.height;
        EXPECT_EQ(origin.row, c.row) << c.width << "x" << c.height;
    }
}

} // namespace
