// Headless test kit, the one place for what several test files need: the real window and software renderer
// under SDL's dummy video driver, the test atlas (kit_atlas.h), frames read back and told apart by screen,
// events as values and as scripts, test levels, the list check and play's working copy as rows.
#pragma once

#include <SDL.h>
#include <SDL_ttf.h>
#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <string>
#include <vector>

#include "edit.h"
#include "file.h"
#include "kit_atlas.h"
#include "play.h"
#include "printers.h"
#include "screen.h"
#include "tiles.h"

struct Kit {
    SDL_Window *window;
    SDL_Renderer *renderer;
    SDL_Texture *atlas; // the test atlas
    TTF_Font *font;     // assets/font.ttf at point size 50
};

// Opens the dummy-driver window, its software renderer, the test atlas and the font; false on failure.
bool kitOpen(Kit *kit);
void kitClose(Kit *kit);

// A fixture that opens the kit before each test, lets go of every modifier (SDL_SetModState sets the
// keyboard's modifiers for a test), empties the event queue, resets the frame counter,
// arms a watchdog (a screen that waits for events with none queued and draws nothing for a minute, so
// waits for events that never come, gets window-close events and the test fails), and
// closes everything after the test.
class KitTest : public ::testing::Test {
  protected:
    void SetUp() override;
    void TearDown() override;
    Kit kit{};
};

// Frames: every SDL_RenderPresent of the code under test is counted and, while capture is on (the
// default), the frame is read back just before it is presented.
int kitPresentCount();
void kitResetPresents();
void kitSetCapture(bool on);
// Called at every present, after the frame was read back; empty to remove.
void kitOnPresent(std::function<void()> hook);

// A frame as ARGB8888 pixels, WINDOW_WIDTH x WINDOW_HEIGHT.
typedef std::vector<uint32_t> Frame;
const Frame &kitLastFrame();
// Reads the renderer's current picture.
Frame kitReadFrame(SDL_Renderer *renderer);
uint32_t kitPixel(const Frame &frame, int x, int y);

// For each of the 20 x 12 cells, the set of sprites seen there: bit t for sprite t, bit
// KIT_UNKNOWN_SPRITE for the atlas's unknown-id picture. Index column + 20 * row.
typedef std::array<uint32_t, GRID_COLUMNS * GRID_ROWS> SpriteGrid;
SpriteGrid kitSpriteGrid(const Frame &frame);
inline uint32_t kitCell(const SpriteGrid &grid, int column, int row) {
    return grid[column + GRID_COLUMNS * row];
}
inline uint32_t kitBit(int sprite) {
    return 1u << sprite;
}
// True when the cell's sprites (as kitSpriteGrid sees them) include the tile's.
bool kitHasSprite(const Frame &frame, int column, int row, Tile tile);
// Names of the sprites of a mask, for readable failure messages.
std::string kitMaskText(uint32_t mask);
// The sprites seen in a cell, looking at every pixel of each sprite's square, so that text drawn over a
// square's middle does not hide the sprite.
uint32_t kitSpritesIn(const Frame &frame, int column, int row);
// Number of pixels of the given colour (RGB compared, alpha ignored) inside a block of cells.
int kitCountColour(const Frame &frame, SDL_Color colour, int column0, int row0, int column1, int row1);
// Bounding box of the pixels of a colour inside a block of cells; w == 0 when there are none.
SDL_Rect kitColourBox(const Frame &frame, SDL_Color colour, int column0, int row0, int column1, int row1);

// Which screen a frame shows, told by the sprites that only that screen draws where it draws them.
enum KitScreen {
    KIT_SCREEN_OTHER,
    KIT_SCREEN_PLAY,        // the play screen
    KIT_SCREEN_PLAY_SOLVED, // the play screen of a solved level, on the other background
    KIT_SCREEN_EDITOR,
    KIT_SCREEN_TEXT_ENTRY,
    KIT_SCREEN_ALERT,   // a message with its OK button
    KIT_SCREEN_QUESTION // a question with its OK and Mégse buttons
};
KitScreen kitScreenOf(const Frame &frame);
// The screen's name, for failure messages.
const char *kitScreenName(KitScreen screen);
// Lets gtest print screens by their names.
void PrintTo(KitScreen screen, std::ostream *out);

// The frame of a dialog exactly as the dialog itself draws it (a question when question is true), to tell
// which dialog a screen showed; leaves the event queue empty and the frame count at zero.
Frame kitDialogFrame(const Kit &kit, bool question, const char *text);

// The screens that the code under test showed, named from every presented frame. kitRecordScreens (in a
// test's SetUp, after KitTest's) sets the present hook that notes each frame's screen and text row;
// kitScreensShown names the screens shown since the last call and forgets them: "T:<prompt>" for the text
// entry, "A:<message>" for a message, "D:<question>" for a question (the text "?" when it is none of the
// game's texts), "E" for the editor, "P" for play and "?" for anything else; repeated frames of one screen
// count once. Naming the texts draws, so call it only after the screens have returned.
void kitRecordScreens();
std::vector<std::string> kitScreensShown(const Kit &kit);

// Events as values, for handlers called directly.
SDL_Event kitKeyEvent(Uint32 type, SDL_Scancode scancode, bool repeat = false);
SDL_Event kitButtonEvent(Uint32 type, int x, int y, Uint8 button = SDL_BUTTON_LEFT);
SDL_Event kitCellClickEvent(int column, int row, Uint8 button = SDL_BUTTON_LEFT);   // press at the cell's centre
SDL_Event kitCellReleaseEvent(int column, int row, Uint8 button = SDL_BUTTON_LEFT); // release there
inline SDL_Event kitKeyDownEvent(SDL_Scancode scancode, bool repeat = false) {
    return kitKeyEvent(SDL_KEYDOWN, scancode, repeat);
}
inline SDL_Event kitKeyUpEvent(SDL_Scancode scancode) {
    return kitKeyEvent(SDL_KEYUP, scancode);
}
SDL_Event kitWindowEvent(Uint8 kind);
SDL_Event kitQuitEvent();

// Events, appended to the queue in order.
void kitKeyDown(SDL_Scancode scancode, bool repeat = false);
void kitKeyUp(SDL_Scancode scancode);
void kitKey(SDL_Scancode scancode); // press and release
void kitClickAt(int x, int y, Uint8 button = SDL_BUTTON_LEFT);
void kitClick(int column, int row, Uint8 button = SDL_BUTTON_LEFT); // press at the cell's centre
void kitMouseUp(int x, int y, Uint8 button = SDL_BUTTON_LEFT);
void kitQuit();
void kitExposed();
void kitMouseMotion(int x, int y);
// What each of the 48 character keys types on the Hungarian layout, plain and with Shift.
struct KitTypedKey {
    SDL_Scancode scancode;
    const char *plain;
    const char *shifted;
};
enum : int { KIT_CHARACTER_KEYS = 48 };
extern const KitTypedKey KIT_HUNGARIAN_KEYS[KIT_CHARACTER_KEYS];

// Types a UTF-8 text on the physical keys of the Hungarian layout (key-downs and key-ups, the left Shift
// held around shifted characters); fails the test for a character the keyboard cannot type.
void kitType(const std::string &text);

// One scripted event, for tables of scripts.
enum KitStepKind {
    KIT_DOWN,    // key-down of scancode a
    KIT_REPEAT,  // auto-repeated key-down of scancode a
    KIT_UP,      // key-up of scancode a
    KIT_CLICK,   // button press at the centre of cell (a, b)
    KIT_RELEASE, // button release at the centre of cell (a, b)
    KIT_MOTION,  // mouse motion to the centre of cell (a, b)
    KIT_QUIT,    // the window is closed
    KIT_EXPOSED, // the window must be drawn again
    KIT_FOCUS    // the window gains the keyboard focus
};
struct KitStep {
    KitStepKind kind;
    int a = 0; // scancode, or column
    int b = 0; // row
    Uint8 button = SDL_BUTTON_LEFT;
};
void kitPush(const KitStep &step);
inline KitStep kitKeyStep(SDL_Scancode scancode) {
    return KitStep{KIT_DOWN, scancode};
}
inline KitStep kitKeyUpStep(SDL_Scancode scancode) {
    return KitStep{KIT_UP, scancode};
}
inline KitStep kitClickStep(int column, int row, Uint8 button = SDL_BUTTON_LEFT) {
    return KitStep{KIT_CLICK, column, row, button};
}

// Number of events still waiting.
int kitPendingEvents();
void kitFlushEvents();

// A fresh, empty folder for the files of a test, /tmp/ladorix-<purpose>-XXXXXX: removed with everything
// in it when the object goes, whatever permissions the test gave its folders. path() is empty when no
// folder could be made.
class KitFolder {
  public:
    explicit KitFolder(const char *purpose = "test");
    ~KitFolder();
    KitFolder(const KitFolder &) = delete;
    KitFolder &operator=(const KitFolder &) = delete;
    const std::string &path() const { return path_; }
    // The path of an entry of the folder.
    std::string file(const std::string &leaf) const { return path_ + "/" + leaf; }

  private:
    std::string path_;
};

// For the tests of a KitTest fixture: the path of a fresh KitFolder that the fixture's TearDown removes.
std::string kitTempDir();
std::string kitReadFile(const std::string &path);
void kitWriteFile(const std::string &path, const std::string &content);
// Writes a text file as this system writes one: on Windows every line feed that no carriage return
// precedes gets one (a save gives every line it keeps back with the line end it was read with).
void kitWriteText(const std::string &path, const std::string &text);
// The text with a carriage return before every line feed.
std::string kitWithCrLf(const std::string &text);
// The text as a save puts it on the disk: with the platform's line ends (CR LF on Windows, where the
// writer ends the lines it makes with CR LF; unchanged elsewhere).
std::string kitOnDisk(const std::string &text);

// A picture file (PNG) decoded into RGBA bytes in memory order, width * height * 4 of them; width 0 and
// no bytes when it cannot be read.
struct KitPicture {
    int width;
    int height;
    std::vector<uint8_t> rgba;
    const uint8_t *at(int x, int y) const { return &rgba[((size_t)y * width + x) * 4]; }
};
KitPicture kitReadPicture(const std::string &path);

// Test levels, written as rows of level characters taken as the level module takes them (notation::rowsToCells):
// a character that is no level character, '~' by custom, stands for a cell that is no cell (STATE_NONE).
TileState kitCellOf(char ch);
char kitCharOf(TileState cell); // '?' for a value outside the cell values
// The test levels: made by the level module's makeBlankLevel, so each is of its own heap blocks from
// levelAlloc, unlinked and without kept lines. From rows (as wide as the widest, shorter rows padded with
// floor), or of a size with every cell fill. Fails the test and gives none when memory runs out.
Level *kitMakeLevel(const char *name, const std::vector<std::string> &rows);
Level *kitBlankLevel(int32_t width, int32_t height, const char *name, TileState fill = STATE_FLOOR);
// Links levels into a list in the given order; returns the first (none for no levels).
Level *kitLinkLevels(const std::vector<Level *> &levels);
std::vector<std::string> kitLevelRows(const Level *level);

// The list rules: the first has no previous level, a.next == b exactly when b.prev == a, the last has no
// next; every level 1-19 x 1-11 with its cells and a name of at most 63 bytes, every cell 1-7. With count,
// *count gets the length of the list (as far as it was read).
::testing::AssertionResult kitListValid(const Level *first, int32_t *count = nullptr);

// Play mode's working copy as rows, with the figure drawn in: '@' over floor, '+' over a target, '!' over
// anything else.
std::vector<std::string> kitCopyRows(const play::PlayState *state);

// The grid-point forms of renderTiles (the block from one cell to another) and renderFont.
void renderTilesC(SDL_Renderer *renderer, SDL_Texture *atlas, Tile tile, GridPoint from, GridPoint to);
void renderFontC(SDL_Renderer *renderer, TTF_Font *font, SDL_Color colour, const char *text, GridPoint at, bool centreX,
                 bool centreY);
// True when the game draws the sprite by a plain copy from the atlas's opaque copy, which it does for a
// sprite without any transparent pixel of an atlas drawn as it is (without modulation). It draws the
// sprite once, off the grid, to see.
bool tileIsOpaque(SDL_Renderer *renderer, SDL_Texture *atlas, Tile tile);

// Frees what a test handed over to a mode's state instead of keeping it in a Collection, as the mode's
// owner would: the list and the working copy of play, the list and the loose lines of the editor.
void kitClosePlay(play::PlayState *state);
void kitCloseEditor(edit::EditState *state);
