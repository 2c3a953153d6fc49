// The level editor's screen: the layout of every level size, its cells, name and layers.
#include <string>
#include <vector>

#include <SDL_image.h>

#include "edit.h"
#include "edit_cases.h"
#include "kit.h"

using namespace edit;

namespace {

// ---- The editing screen.

TEST_F(EditOps, ScreenOfAnEmptyCollection) {
    use("", -1);
    state.tool = 3;
    render(&state);
    EXPECT_EQ(kitPresentCount(), 1);
    expectScreen(kitLastFrame(), state, GridPoint{0, 0});
    EXPECT_EQ(kitCountColour(kitLastFrame(), COLOR_WHITE, 0, 0, 19, 11), 0);
}

struct PlacementCase {
    int32_t width, height;
    GridPoint origin;
    int32_t cursorX, cursorY, tool;
};
const PlacementCase PLACEMENT_CASES[] = {
    {
        1,       // width
        1,       // height
        {10, 5}, // origin
        0,       // cursorX
        0,       // cursorY
        0,       // tool
    },
    {
        2,      // width
        2,      // height
        {9, 4}, // origin
        1,      // cursorX
        1,      // cursorY
        6,      // tool
    },
    {
        19,     // width
        11,     // height
        {1, 0}, // origin
        18,     // cursorX
        10,     // cursorY
        2,      // tool
    },
    {
        5,      // width
        3,      // height
        {8, 4}, // origin
        4,      // cursorX
        0,      // cursorY
        5,      // tool
    },
    {
        4,      // width
        7,      // height
        {8, 2}, // origin
        0,      // cursorX
        6,      // cursorY
        1,      // tool
    },
    {
        18,     // width
        10,     // height
        {1, 0}, // origin
        17,     // cursorX
        9,      // cursorY
        4,      // tool
    },
    {
        19,     // width
        1,      // height
        {1, 5}, // origin
        9,      // cursorX
        0,      // cursorY
        3,      // tool
    },
    {
        1,       // width
        11,      // height
        {10, 0}, // origin
        0,       // cursorX
        5,       // cursorY
        0,       // tool
    },
};

TEST_F(EditOps, ScreenPlacesEveryLevelSizeAndShowsItsCells) {
    // Every value a cell may hold, the ones without a sprite of their own included.
    const TileState values[] = {STATE_WALL,
                                STATE_PLAYER,
                                STATE_PLAYER_ON_TARGET,
                                STATE_CRATE,
                                STATE_CRATE_ON_TARGET,
                                STATE_TARGET,
                                STATE_FLOOR,
                                STATE_NONE,
                                8,
                                -1};
    for (const PlacementCase &c : PLACEMENT_CASES) {
        for (int neighbours = 0; neighbours < 4; neighbours++) {
            SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height) + " neighbours " +
                         std::to_string(neighbours));
            Level *level = kitBlankLevel(c.width, c.height, "Első");
            for (int i = 0; i < c.width * c.height; i++) {
                level->cells[i] = values[(i * 7 + c.width) % 10];
            }
            // 1: a level before it, 2: one after it, 3: both.
            std::vector<Level *> levels = {level};
            if (neighbours & 1) {
                levels.insert(levels.begin(), kitBlankLevel(2, 2, "elotte"));
            }
            if (neighbours & 2) {
                levels.push_back(kitBlankLevel(3, 3, "utana"));
            }
            state = makeState(kitLinkLevels(levels), (neighbours & 1) ? 1 : 0, &kit, fileName);
            state.cursorX = c.cursorX;
            state.cursorY = c.cursorY;
            state.tool = c.tool;
            kitResetPresents();
            render(&state);
            EXPECT_EQ(kitPresentCount(), 1);
            expectScreen(kitLastFrame(), state, c.origin);
            // The name, white, centred on cell (10, 11).
            SDL_Rect box = kitColourBox(kitLastFrame(), COLOR_WHITE, 0, 11, 19, 11);
            EXPECT_GT(box.w, 0);
            EXPECT_NEAR(box.x + box.w / 2.0, 10 * 64 + 32, 6);
            EXPECT_EQ(kitCountColour(kitLastFrame(), COLOR_WHITE, 0, 0, 19, 10), 0);
            unloadLevel(state.first);
            state.first = nullptr;
        }
    }
}

TEST_F(EditOps, ScreenWithAnEmptyNameDrawsNoText) {
    use("a", 0);
    state.current->name[0] = '\0';
    render(&state);
    expectScreen(kitLastFrame(), state, GridPoint{9, 4});
    EXPECT_EQ(kitCountColour(kitLastFrame(), COLOR_WHITE, 0, 0, 19, 11), 0);
}

// The editor screen painted layer by layer in full: background, buttons, palette, the floor under the whole
// level block, every cell's sprite, cursor, arrows, name and delete button.
Frame paintEveryLayer(const EditState &state) {
    SDL_Renderer *renderer = state.renderer;
    SDL_Texture *atlas = state.atlas;
    SDL_RenderClear(renderer);
    renderTiles(renderer, atlas, TILE_BG, 0, 0, 19, 11);
    renderTile(renderer, atlas, TILE_EXIT, 0, 0);
    renderTile(renderer, atlas, TILE_SAVE, 0, 1);
    renderTile(renderer, atlas, TILE_ADD, 1, 11);
    renderTile(renderer, atlas, TILE_ADD, 18, 11);
    const Level *level = state.current;
    if (level != nullptr) {
        const Tile palette[PALETTE_SIZE] = {TILE_WALL,   TILE_PLAYER, TILE_PLAYER, TILE_CRATE, TILE_CRATE_ON_TARGET,
                                            TILE_TARGET, TILE_FLOOR};
        for (int i = 0; i < PALETTE_SIZE; i++) {
            renderTile(renderer, atlas, palette[i], 0, 2 + i);
            if (i == 2) {
                renderTile(renderer, atlas, TILE_TARGET, 0, 2 + i);
            }
            if (i == state.tool) {
                renderTile(renderer, atlas, TILE_CURSOR, 0, 2 + i);
            }
        }
        int a = (19 - level->width) / 2 + 1;
        int b = (11 - level->height) / 2;
        renderTiles(renderer, atlas, TILE_FLOOR, a, b, a + level->width - 1, b + level->height - 1);
        for (int y = 0; y < level->height; y++) {
            for (int x = 0; x < level->width; x++) {
                TileState value = level->cells[x + y * level->width];
                if (value >= STATE_WALL && value <= STATE_TARGET) {
                    renderTile(renderer, atlas, tileStateToTile(value), a + x, b + y);
                }
                if (value == STATE_PLAYER_ON_TARGET) {
                    renderTile(renderer, atlas, TILE_TARGET, a + x, b + y);
                }
            }
        }
        renderTile(renderer, atlas, TILE_CURSOR, a + state.cursorX, b + state.cursorY);
        if (level->prev != nullptr) {
            renderTile(renderer, atlas, TILE_ARROW_LEFT, 0, 11);
        }
        renderFont(renderer, state.font, COLOR_WHITE, level->name, 10, 11, true, true);
        if (level->next != nullptr) {
            renderTile(renderer, atlas, TILE_ARROW_RIGHT, 19, 11);
        }
        renderTile(renderer, atlas, TILE_DELETE, 0, 10);
    }
    return kitReadFrame(renderer);
}

TEST_F(EditOps, ScreenWithTheGameAtlasEqualsEveryLayerPainted) {
    // The game's own atlas, whose background, floor and wall have no transparent pixel, so that the screen may
    // leave out what they hide; the picture must not change by it.
    SDL_Texture *atlas = IMG_LoadTexture(kit.renderer, LADORIX_SOURCE_DIR "/assets/tiles.png");
    ASSERT_NE(atlas, nullptr) << IMG_GetError();
    struct Case {
        int32_t width, height;
        bool neighbours;
    } cases[] = {{19, 11, true}, {5, 3, false}, {1, 1, true}, {18, 10, false}, {2, 11, true}, {0, 0, false}};
    for (const Case &c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height));
        Level *level = c.width > 0 ? kitBlankLevel(c.width, c.height, "Minden réteg") : nullptr;
        for (int i = 0; level != nullptr && i < c.width * c.height; i++) {
            level->cells[i] = (TileState)((i * 3) % 10 - 1); // -1 to 8: every value and two strangers
        }
        if (level != nullptr && c.neighbours) {
            kitLinkLevels({kitBlankLevel(2, 2, "elotte"), level, kitBlankLevel(2, 2, "utana")});
        }
        state = makeState(level != nullptr && level->prev != nullptr ? level->prev : level,
                          level != nullptr ? (c.neighbours ? 1 : 0) : -1, &kit, fileName);
        state.atlas = atlas;
        state.tool = 4;
        state.cursorX = c.width > 0 ? c.width - 1 : 0;
        state.cursorY = c.height > 0 ? c.height / 2 : 0;
        // A draw colour that would show wherever the screen is left uncovered.
        SDL_SetRenderDrawColor(kit.renderer, 255, 0, 255, 255);
        Frame full = paintEveryLayer(state);
        SDL_RenderClear(kit.renderer); // nothing of that picture may be left over
        render(&state);
        EXPECT_TRUE(kitLastFrame() == full) << "the screen differs from the picture painted layer by layer";
        unloadLevel(state.first);
        state.first = nullptr;
    }
    SDL_DestroyTexture(atlas);
}

} // namespace
