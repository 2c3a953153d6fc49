// Headless test kit: dummy-driver window, test atlas, frame read-back, folders, files and levels.
#include "kit.h"

#include "edit.h"
#include "input.h"
#include "notation.h"
#include "play.h"

#include <SDL_image.h>
#include <stdlib.h>

#include <sys/stat.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string.h>

// With the linker's wrap option, calls to SDL_RenderPresent and SDL_WaitEvent land in the __wrap_
// functions below, and the __real_ names reach SDL itself. So the kit sees the game's frames and
// waits without a change in the game's code.
extern "C" void __real_SDL_RenderPresent(SDL_Renderer *renderer);
extern "C" int __real_SDL_WaitEvent(SDL_Event *event);

namespace {

// Frames since the last kitResetPresents. The main thread alone touches it, so it needs no atomic,
// unlike g_frames.
int g_presents = 0;
// Frames drawn since the test began, which the watchdog reads from its own thread.
std::atomic<long> g_frames{0};
// While this is off, presents are still counted and the hook still runs, but g_lastFrame keeps the
// older picture.
bool g_capture = true;
Frame g_lastFrame;
// There is one hook at a time; setting another, as kitRecordScreens does, replaces it.
std::function<void()> g_hook;
// Owns the folders of kitTempDir. TearDown clears it, and the destructors then delete the folders
// from the disk.
std::vector<std::unique_ptr<KitFolder>> g_tempDirs;
// What one presented frame showed: its kind and a fingerprint of its text row.
struct Seen {
    char kind; // 'E' the editor, 'P' play, 'T' the text entry, 'A' a message, 'D' a question, '?' else
    uint64_t hash;
};
// Filled at each present once kitRecordScreens is on, and emptied when kitScreensShown reports it.
std::vector<Seen> g_seen;

SDL_TimerID g_watchdog = 0;
std::atomic<int> g_watchdogFired{0};
// The frame count at the last look. No real count is -1, so the first look of a test cannot be
// quiet.
std::atomic<long> g_watchdogFrames{-1};
std::atomic<int> g_watchdogQuietTicks{0};

// The watchdog looks every WATCHDOG_TICK_MS. A look is quiet when the screen is waiting for an event with
// none queued and has drawn nothing since the look before: the test sends its events before the screen
// runs (or from a frame), so such a screen waits for events that will never come. A screen that is still
// working, however slowly on a loaded machine, is not waiting, or has events left, so its looks are never
// quiet; g_watchdogQuietLimit quiet looks in a row end the screen.
enum : int { WATCHDOG_TICK_MS = 5000 };
std::atomic<int> g_watchdogQuietLimit{12};
// Whether the screen is in SDL_WaitEvent right now.
std::atomic<int> g_waiting{0};

// Indexed by the Tile value, so the order must follow that enum. The extra entry at TILE_COUNT
// names the bit after the last tile.
const char *const SPRITE_NAMES[TILE_COUNT + 1] = {
    "BG_ALT", "BG",       "FLOOR",        "WALL",        "PLAYER",        "CRATE",   "CRATE_ON_TARGET",
    "TARGET", "ARROW_UP", "ARROW_DOWN",   "ARROW_LEFT",  "ARROW_RIGHT",   "EXIT",    "SAVE",
    "ADD",    "KEY",      "BUTTON_RIGHT", "BUTTON_LEFT", "BUTTON_MIDDLE", "RESTART", "CURSOR",
    "DELETE", "UNKNOWN"};

// SDL runs this on its timer thread, hence the atomics it shares with the main thread. The value
// returned is the time until the next look.
Uint32 watchdogTick(Uint32 interval, void *) {
    long frames = g_frames.load();
    const bool waitingForNothing =
        g_waiting.load() != 0 && SDL_PeepEvents(nullptr, 0, SDL_PEEKEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT) == 0;
    // The exchange stands first so that it runs at each look. Were it after the ||, a look at a
    // busy screen would skip it and leave an old count for the next comparison.
    if (frames != g_watchdogFrames.exchange(frames) || !waitingForNothing) {
        g_watchdogQuietTicks = 0;
        return interval;
    }
    // With the limit at 12, the eleventh quiet look in a row still returns here and the twelfth
    // goes on to close the window.
    if (++g_watchdogQuietTicks < g_watchdogQuietLimit) {
        return interval;
    }
    // Nothing drawn for so long: close the window, again and again, until the screen ends.
    g_watchdogFired++;
    SDL_Event event;
    SDL_zero(event);
    event.type = SDL_QUIT;
    // The event wakes the SDL_WaitEvent in which the screen is stuck, and the screen can then end
    // as if the player had closed it.
    SDL_PushEvent(&event);
    // From here on the looks come each second, since the returns above hand back the interval they
    // were given. The quiet count is kept, so a screen that stays silent is sent the next SDL_QUIT
    // at the first quiet look.
    return 1000;
}

} // namespace

// The counter is raised just around the real wait, so the watchdog can tell a screen that waits
// from one that computes or draws.
extern "C" int __wrap_SDL_WaitEvent(SDL_Event *event) {
    g_waiting++;
    const int got = __real_SDL_WaitEvent(event);
    g_waiting--;
    return got;
}

// The order matters: the frame is read before the real present, after which SDL no longer promises
// the contents of the back buffer, and the hook comes after the reading so that kitLastFrame gives
// it the frame now being shown.
extern "C" void __wrap_SDL_RenderPresent(SDL_Renderer *renderer) {
    g_presents++;
    g_frames++;
    if (g_capture) {
        g_lastFrame = kitReadFrame(renderer);
    }
    if (g_hook) {
        g_hook();
    }
    __real_SDL_RenderPresent(renderer);
}

// Stops at the first failure and leaves in kit what was made so far. The other fields stay null,
// so kitClose can clean up a half-opened kit.
bool kitOpen(Kit *kit) {
    *kit = Kit{};
    // The last argument 0 keeps a driver already set in the environment, so a developer can run
    // the tests in a real window.
    setenv("SDL_VIDEODRIVER", "dummy", 0);
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_TIMER) < 0) {
        return false;
    }
    kit->window =
        SDL_CreateWindow("Ladorix", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, WINDOW_WIDTH, WINDOW_HEIGHT, 0);
    if (kit->window == nullptr) {
        return false;
    }
    // The software renderer draws in memory, so the frames do not depend on a graphics card and
    // can be read back under the dummy driver.
    kit->renderer = SDL_CreateRenderer(kit->window, -1, SDL_RENDERER_SOFTWARE);
    if (kit->renderer == nullptr) {
        return false;
    }
    kit->atlas = kitMakeTestAtlas(kit->renderer);
    if (kit->atlas == nullptr) {
        return false;
    }
    if (TTF_Init() < 0) {
        return false;
    }
    kit->font = TTF_OpenFont(LADORIX_SOURCE_DIR "/assets/font.ttf", 50);
    return kit->font != nullptr;
}

// Takes things down in the reverse order of kitOpen: the font must go before TTF_Quit, and the
// texture before its renderer, which would free it too.
void kitClose(Kit *kit) {
    if (kit->font != nullptr) {
        TTF_CloseFont(kit->font);
    }
    TTF_Quit();
    if (kit->atlas != nullptr) {
        SDL_DestroyTexture(kit->atlas);
    }
    if (kit->renderer != nullptr) {
        SDL_DestroyRenderer(kit->renderer);
    }
    if (kit->window != nullptr) {
        SDL_DestroyWindow(kit->window);
    }
    SDL_Quit();
    *kit = Kit{};
}

void KitTest::SetUp() {
    // If this fails, SetUp ends here and googletest skips the test's body but still runs TearDown,
    // which therefore has to cope with a missing timer and a partly filled kit.
    ASSERT_TRUE(kitOpen(&kit)) << SDL_GetError();
    // No modifier is held on the keyboard until a test says so.
    SDL_SetModState(KMOD_NONE);
    kitFlushEvents();
    kitResetPresents();
    kitSetCapture(true);
    kitOnPresent(nullptr);
    g_watchdogFired = 0;
    // A minute of quiet looks, or KIT_WATCHDOG_SECONDS.
    const char *seconds = SDL_getenv("KIT_WATCHDOG_SECONDS");
    // Zero, a negative number or a text that is no number falls back to 60 seconds.
    int quiet = seconds != nullptr && SDL_atoi(seconds) > 0 ? SDL_atoi(seconds) : 60;
    // Rounded up to whole looks: 60 seconds give 64999 / 5000 = 12 looks, and 7 seconds give 11999
    // / 5000 = 2.
    g_watchdogQuietLimit = (quiet * 1000 + WATCHDOG_TICK_MS - 1) / WATCHDOG_TICK_MS;
    g_watchdogFrames = -1;
    g_watchdogQuietTicks = 0;
    // Started last, when the counters it reads have been reset for this test.
    g_watchdog = SDL_AddTimer(WATCHDOG_TICK_MS, watchdogTick, nullptr);
}

void KitTest::TearDown() {
    // The timer goes first, before its count is judged and before kitClose shuts SDL down. It is 0
    // when SetUp failed before starting it.
    if (g_watchdog != 0) {
        SDL_RemoveTimer(g_watchdog);
        g_watchdog = 0;
    }
    EXPECT_EQ(g_watchdogFired.load(), 0) << "a screen waited for events that the test never sent";
    // The hook may refer to locals of the test that has just ended, so it must not survive into
    // the next one.
    kitOnPresent(nullptr);
    kitFlushEvents();
    kitClose(&kit);
    g_tempDirs.clear();
    g_seen.clear();
}

int kitPresentCount() {
    return g_presents;
}
// The picture is dropped along with the count, so a check made before anything new is drawn finds
// an empty frame instead of the previous one.
void kitResetPresents() {
    g_presents = 0;
    g_lastFrame.clear();
}
void kitSetCapture(bool on) {
    g_capture = on;
}
void kitOnPresent(std::function<void()> hook) {
    g_hook = std::move(hook);
}
// The reference is to the one shared frame, which the next captured present overwrites. Copy it to
// compare two frames.
const Frame &kitLastFrame() {
    return g_lastFrame;
}

// Pixels are 0xAARRGGBB, row after row without padding. If the reading fails, the frame keeps its
// zeros.
Frame kitReadFrame(SDL_Renderer *renderer) {
    Frame frame((size_t)WINDOW_WIDTH * WINDOW_HEIGHT, 0);
    SDL_RenderReadPixels(renderer, nullptr, SDL_PIXELFORMAT_ARGB8888, frame.data(), WINDOW_WIDTH * 4);
    return frame;
}

// Gives 0 outside the window and for a frame of another size, such as the empty one after
// kitResetPresents, so callers may probe freely.
uint32_t kitPixel(const Frame &frame, int x, int y) {
    if (frame.size() != (size_t)WINDOW_WIDTH * WINDOW_HEIGHT || x < 0 || y < 0 || x >= WINDOW_WIDTH ||
        y >= WINDOW_HEIGHT) {
        return 0;
    }
    return frame[(size_t)y * WINDOW_WIDTH + x];
}

// Looks at one pixel for each sprite, at the sprite's own spot in the cell. Sprites lying on top
// of each other in a cell can thus all be found, as long as none covers another's spot.
SpriteGrid kitSpriteGrid(const Frame &frame) {
    SpriteGrid grid{};
    for (int row = 0; row < GRID_ROWS; row++) {
        for (int column = 0; column < GRID_COLUMNS; column++) {
            uint32_t mask = 0;
            for (int sprite = 0; sprite <= TILE_COUNT; sprite++) {
                SDL_Point spot = kitSpriteSpot(sprite);
                uint32_t pixel = kitPixel(frame, column * CELL_SIZE + spot.x, row * CELL_SIZE + spot.y);
                // The alpha is forced to opaque before comparing, so what the reading gives for
                // alpha does not matter.
                if ((pixel | 0xFF000000u) == kitSpriteColour(sprite)) {
                    mask |= 1u << sprite;
                }
            }
            grid[column + GRID_COLUMNS * row] = mask;
        }
    }
    return grid;
}

// Works out the whole grid for this one answer. For many questions about a frame, call
// kitSpriteGrid once and use kitCell, as kitScreenOf does.
bool kitHasSprite(const Frame &frame, int column, int row, Tile tile) {
    return (kitCell(kitSpriteGrid(frame), column, row) & kitBit(tile)) != 0;
}

std::string kitMaskText(uint32_t mask) {
    std::string text;
    for (int sprite = 0; sprite <= TILE_COUNT; sprite++) {
        if (mask & (1u << sprite)) {
            if (!text.empty()) {
                text += "|";
            }
            text += SPRITE_NAMES[sprite];
        }
    }
    return text.empty() ? "(nothing)" : text;
}

// More patient than kitSpriteGrid: any pixel of the sprite's spot will do, not just its middle, so
// a sprite partly drawn over is still found.
uint32_t kitSpritesIn(const Frame &frame, int column, int row) {
    uint32_t mask = 0;
    for (int sprite = 0; sprite <= TILE_COUNT; sprite++) {
        SDL_Point spot = kitSpriteSpot(sprite);
        // The condition on the mask ends the outer loop once the sprite is found, since the break
        // below leaves just the inner one.
        for (int dy = -KIT_SPOT_SIZE / 2; dy < KIT_SPOT_SIZE / 2 && !(mask & kitBit(sprite)); dy++) {
            for (int dx = -KIT_SPOT_SIZE / 2; dx < KIT_SPOT_SIZE / 2; dx++) {
                uint32_t pixel = kitPixel(frame, column * CELL_SIZE + spot.x + dx, row * CELL_SIZE + spot.y + dy);
                if ((pixel | 0xFF000000u) == kitSpriteColour(sprite)) {
                    mask |= kitBit(sprite);
                    break;
                }
            }
        }
    }
    return mask;
}

// Both corner cells are included: columns 2 to 3 cover x from 2 * CELL_SIZE to 4 * CELL_SIZE - 1.
// The match is exact, so the blended edges of smoothed text do not count.
int kitCountColour(const Frame &frame, SDL_Color colour, int column0, int row0, int column1, int row1) {
    uint32_t wanted = ((uint32_t)colour.r << 16) | ((uint32_t)colour.g << 8) | colour.b;
    int count = 0;
    for (int y = row0 * CELL_SIZE; y < (row1 + 1) * CELL_SIZE; y++) {
        for (int x = column0 * CELL_SIZE; x < (column1 + 1) * CELL_SIZE; x++) {
            if ((kitPixel(frame, x, y) & 0xFFFFFFu) == wanted) {
                count++;
            }
        }
    }
    return count;
}

SDL_Rect kitColourBox(const Frame &frame, SDL_Color colour, int column0, int row0, int column1, int row1) {
    uint32_t wanted = ((uint32_t)colour.r << 16) | ((uint32_t)colour.g << 8) | colour.b;
    int left = INT32_MAX, top = INT32_MAX, right = -1, bottom = -1;
    for (int y = row0 * CELL_SIZE; y < (row1 + 1) * CELL_SIZE; y++) {
        for (int x = column0 * CELL_SIZE; x < (column1 + 1) * CELL_SIZE; x++) {
            if ((kitPixel(frame, x, y) & 0xFFFFFFu) == wanted) {
                left = SDL_min(left, x);
                top = SDL_min(top, y);
                right = SDL_max(right, x);
                bottom = SDL_max(bottom, y);
            }
        }
    }
    // No pixel matched, so the limits still hold their starting values. The answer is a box of
    // width and height 0.
    if (right < 0) {
        return SDL_Rect{0, 0, 0, 0};
    }
    // Both ends belong to the box, hence the + 1: a single matching pixel gives a box of 1 x 1.
    return SDL_Rect{left, top, right - left + 1, bottom - top + 1};
}

KitScreen kitScreenOf(const Frame &frame) {
    SpriteGrid grid = kitSpriteGrid(frame);
    auto has = [&grid](int column, int row, Tile tile) { return (kitCell(grid, column, row) & kitBit(tile)) != 0; };
    // The keyboard's first key and the left end of the prompt's box.
    if (has(4, 6, TILE_KEY) && has(17, 1, TILE_BUTTON_LEFT)) {
        return KIT_SCREEN_TEXT_ENTRY;
    }
    // Two buttons, or one button in the middle.
    if (has(5, 5, TILE_BUTTON_LEFT) && has(11, 5, TILE_BUTTON_LEFT)) {
        return KIT_SCREEN_QUESTION;
    }
    if (has(8, 5, TILE_BUTTON_LEFT) && has(11, 5, TILE_BUTTON_RIGHT) && !has(5, 5, TILE_BUTTON_LEFT)) {
        return KIT_SCREEN_ALERT;
    }
    // The exit button over the save button's column: play mode saves from the third cell, the editor from
    // the second.
    if (has(0, 0, TILE_EXIT) && has(0, 2, TILE_SAVE)) {
        // The alternative background in this cell is what tells a solved level from one still in
        // play.
        return has(0, 4, TILE_BG_ALT) ? KIT_SCREEN_PLAY_SOLVED : KIT_SCREEN_PLAY;
    }
    if (has(0, 0, TILE_EXIT) && has(0, 1, TILE_SAVE)) {
        return KIT_SCREEN_EDITOR;
    }
    return KIT_SCREEN_OTHER;
}

const char *kitScreenName(KitScreen screen) {
    switch (screen) {
    case KIT_SCREEN_PLAY:
        return "the play screen";
    case KIT_SCREEN_PLAY_SOLVED:
        return "the play screen, solved";
    case KIT_SCREEN_EDITOR:
        return "the editor";
    case KIT_SCREEN_TEXT_ENTRY:
        return "the text entry";
    case KIT_SCREEN_ALERT:
        return "a message";
    case KIT_SCREEN_QUESTION:
        return "a question";
    default:
        return "another screen";
    }
}

// googletest finds this by its name and argument type, and prints the screen in words instead of a
// number when a comparison fails.
void PrintTo(KitScreen screen, std::ostream *out) {
    *out << kitScreenName(screen);
}

namespace {

// Every prompt of the text entry and every text of the dialogs, as the player reads them.
const char *const KNOWN_PROMPTS[] = {input::PROMPT_FILE_NAME, edit::PROMPT_SIZE, edit::PROMPT_NAME};
// A dialog text missing from this list is reported as "?" by kitScreensShown, so a new text must
// be added here too.
const char *const KNOWN_MESSAGES[] = {
    edit::MESSAGE_BAD_SIZE,    input::MESSAGE_NO_MEMORY, input::MESSAGE_SAVED,       input::MESSAGE_SAVE_FAILED,
    edit::QUESTION_DELETE,     input::QUESTION_LEAVE,    input::MESSAGE_CANNOT_OPEN, input::MESSAGE_BAD_CHARACTER,
    input::QUESTION_TOO_LARGE, play::MESSAGE_SOLVED,     play::MESSAGE_NO_LEVELS,    play::MESSAGE_FAULTY_LEVELS,
    play::QUESTION_STORE};

// A fingerprint of the white pixels of one row of cells.
uint64_t whiteRowHash(const Frame &frame, int row) {
    uint64_t hash = 1469598103934665603ull;
    for (int y = row * CELL_SIZE; y < (row + 1) * CELL_SIZE; y++) {
        for (int x = 0; x < WINDOW_WIDTH; x++) {
            if ((kitPixel(frame, x, y) & 0xFFFFFFu) == 0xFFFFFFu) {
                // The pixel's place in the whole window goes into the hash, not its place in the
                // row of cells. The same text on another cell gives another value, which is why
                // textHash must draw exactly where the screen does.
                hash = (hash ^ (uint64_t)(y * WINDOW_WIDTH + x)) * 1099511628211ull;
            }
        }
    }
    return hash;
}

// The fingerprint a text leaves when drawn left-anchored on the given cell.
uint64_t textHash(const Kit &kit, const char *text, int column, int row) {
    // Draws over the renderer's current picture but does not present it, so the frame count, the
    // last frame and the hook are left alone.
    SDL_SetRenderDrawColor(kit.renderer, 0, 0, 0, 255);
    SDL_RenderClear(kit.renderer);
    renderFont(kit.renderer, kit.font, COLOR_WHITE, text, column, row, false, true);
    return whiteRowHash(kitReadFrame(kit.renderer), row);
}

// The prompt stands in row 1 and a dialog's text in row 2. The other kinds carry no text to name,
// so their hash is 0; a solved level is recorded as plain play.
Seen seenIn(const Frame &frame) {
    switch (kitScreenOf(frame)) {
    case KIT_SCREEN_TEXT_ENTRY:
        return {'T', whiteRowHash(frame, 1)};
    case KIT_SCREEN_QUESTION:
        return {'D', whiteRowHash(frame, 2)};
    case KIT_SCREEN_ALERT:
        return {'A', whiteRowHash(frame, 2)};
    case KIT_SCREEN_EDITOR:
        return {'E', 0};
    case KIT_SCREEN_PLAY:
    case KIT_SCREEN_PLAY_SOLVED:
        return {'P', 0};
    default:
        return {'?', 0};
    }
}

// The name of a text with the given fingerprint on the given cell; "?" when it is none of the texts.
template <size_t N>
std::string textNamed(const Kit &kit, const char *const (&texts)[N], uint64_t hash, int column, int row) {
    // Draws the texts again one by one until a fingerprint agrees, so it costs a frame reading for
    // each try.
    for (const char *text : texts) {
        if (hash == textHash(kit, text, column, row)) {
            return text;
        }
    }
    return "?";
}

} // namespace

// Takes the place of any hook the test has set, and needs the capture on, since it judges the
// frame from kitLastFrame.
void kitRecordScreens() {
    g_seen.clear();
    kitOnPresent([] { g_seen.push_back(seenIn(kitLastFrame())); });
}

// The fingerprints are turned into texts here and not in the hook, because textNamed draws with
// the same renderer and would spoil the frame about to be presented.
std::vector<std::string> kitScreensShown(const Kit &kit) {
    std::vector<std::string> names;
    for (const Seen &seen : g_seen) {
        std::string name(1, seen.kind);
        if (seen.kind == 'T') {
            name += ":" + textNamed(kit, KNOWN_PROMPTS, seen.hash, 1, 1);
        } else if (seen.kind == 'A' || seen.kind == 'D') {
            name += ":" + textNamed(kit, KNOWN_MESSAGES, seen.hash, 2, 2);
        }
        // Just neighbours are merged: editor, editor, prompt, editor gives three entries, so
        // coming back to a screen still shows.
        if (names.empty() || names.back() != name) {
            names.push_back(name);
        }
    }
    // The next call then reports what was shown after this one.
    g_seen.clear();
    return names;
}

Frame kitDialogFrame(const Kit &kit, bool question, const char *text) {
    kitFlushEvents();
    // The answer must be queued beforehand, since the dialog does not return until it has one.
    kitKeyDown(SDL_SCANCODE_RETURN);
    DialogResult answer = question ? dialogBox(kit.renderer, kit.atlas, kit.font, text)
                                   : alertBox(kit.renderer, kit.atlas, kit.font, text);
    EXPECT_EQ(answer, DialogResult::Ok) << text;
    // A copy, taken before kitResetPresents below clears the shared frame.
    Frame frame = kitLastFrame();
    kitFlushEvents();
    kitResetPresents();
    return frame;
}

namespace {

// Gives every folder below path (and path itself) room for its owner, so that it can be emptied.
void openFolders(const std::string &path) {
    struct stat info;
    // lstat does not follow links, so a link to a folder elsewhere ends the walk here and that
    // folder keeps its permissions.
    if (lstat(path.c_str(), &info) != 0 || !S_ISDIR(info.st_mode)) {
        return;
    }
    // Must come before the listing: a folder without read and search permission could not be
    // walked.
    chmod(path.c_str(), 0700);
    std::error_code ignored;
    for (const std::filesystem::directory_entry &entry : std::filesystem::directory_iterator(path, ignored)) {
        openFolders(entry.path().string());
    }
}

} // namespace

KitFolder::KitFolder(const char *purpose) {
    std::string pattern = std::string("/tmp/ladorix-") + purpose + "-XXXXXX";
    // mkdtemp writes the final name over the six X, so it needs a buffer of its own that can be
    // changed and ends in a zero.
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back('\0');
    // On failure the path stays empty, which callers can test and which makes the destructor do
    // nothing.
    if (mkdtemp(name.data()) != nullptr) {
        path_ = name.data();
    }
}

KitFolder::~KitFolder() {
    if (path_.empty()) {
        return;
    }
    // Tests may take permissions away from folders, and remove_all could not empty those.
    openFolders(path_);
    std::error_code ignored;
    // The form with an error code does not throw for a failed deletion, which a destructor must
    // not let out.
    std::filesystem::remove_all(path_, ignored);
}

std::string kitTempDir() {
    // Held by pointer, so that growth of the vector moves pointers and not the KitFolder objects,
    // whose destructor deletes the folder.
    g_tempDirs.push_back(std::make_unique<KitFolder>());
    return g_tempDirs.back()->path();
}

// A file that cannot be loaded or converted gives a picture of 0 x 0 without pixels.
KitPicture kitReadPicture(const std::string &path) {
    KitPicture picture = {0, 0, {}};
    SDL_Surface *file = IMG_Load(path.c_str());
    // This format puts the bytes in the order red, green, blue, alpha on any machine, which tests
    // can rely on when they index rgba.
    SDL_Surface *surface = file != nullptr ? SDL_ConvertSurfaceFormat(file, SDL_PIXELFORMAT_RGBA32, 0) : nullptr;
    SDL_FreeSurface(file);
    if (surface == nullptr) {
        return picture;
    }
    picture.width = surface->w;
    picture.height = surface->h;
    picture.rgba.resize((size_t)surface->w * surface->h * 4);
    for (int y = 0; y < surface->h; y++) {
        // Copied row by row, because the surface may pad its rows: pitch can be more than width *
        // 4, while rgba has no gaps.
        memcpy(&picture.rgba[(size_t)y * surface->w * 4], (const uint8_t *)surface->pixels + (size_t)y * surface->pitch,
               (size_t)surface->w * 4);
    }
    SDL_FreeSurface(surface);
    return picture;
}

// A missing file reads as an empty text. Where the difference matters, ask first whether it
// exists, as lookAtTheFolder does.
std::string kitReadFile(const std::string &path) {
    // By the UTF-8 name, which Windows takes only as a wide one.
    std::ifstream in(std::filesystem::u8path(path), std::ios::binary);
    std::ostringstream content;
    content << in.rdbuf();
    return content.str();
}

void kitWriteFile(const std::string &path, const std::string &content) {
    std::ofstream out(std::filesystem::u8path(path), std::ios::binary | std::ios::trunc);
    out << content;
}

void kitWriteText(const std::string &path, const std::string &text) {
    std::string content;
    for (size_t at = 0; at < text.size(); ++at) {
        // A line end that already has its carriage return is left alone: where the disk uses CR
        // LF, "a\nb\r\n" becomes "a\r\nb\r\n".
        if (KIT_CRLF_ON_DISK && text[at] == '\n' && (at == 0 || text[at - 1] != '\r')) {
            content += '\r';
        }
        content += text[at];
    }
    kitWriteFile(path, content);
}

// Unlike kitWriteText, this puts a carriage return before each line feed without looking back, so
// the text must come with bare line feeds: "\r\n" would turn into "\r\r\n".
std::string kitWithCrLf(const std::string &text) {
    std::string out;
    for (char ch : text) {
        if (ch == '\n') {
            out += '\r';
        }
        out += ch;
    }
    return out;
}

std::string kitOnDisk(const std::string &text) {
    return KIT_CRLF_ON_DISK ? kitWithCrLf(text) : text;
}

TileState kitCellOf(char ch) {
    return charToTile(ch);
}

char kitCharOf(TileState cell) {
    // The position in this text is the cell's value, so it must follow the order of TileState. A
    // value outside 0 to 7 shows as "?" instead of reading past the end.
    const char *chars = "~#@+$*. ";
    return cell >= 0 && cell <= 7 ? chars[cell] : '?';
}

// ADD_FAILURE marks the test as failed but does not stop it, so the caller can still receive null.
Level *kitBlankLevel(int32_t width, int32_t height, const char *name, TileState fill) {
    Level *level = makeBlankLevel(width, height, name);
    if (level == nullptr) {
        ADD_FAILURE() << "no memory for a test level of " << width << "x" << height;
        return nullptr;
    }
    for (int32_t i = 0; i < width * height; i++) {
        level->cells[i] = fill;
    }
    return level;
}

Level *kitMakeLevel(const char *name, const std::vector<std::string> &rows) {
    Level *level = notation::levelFromRows(rows, name);
    if (level == nullptr) {
        ADD_FAILURE() << "no memory for a test level of " << rows.size() << " rows";
    }
    return level;
}

Level *kitLinkLevels(const std::vector<Level *> &levels) {
    // Written as i + 1 < size because size() - 1 would wrap round to a huge number for an empty
    // list. The outer ends are not touched, so the levels must come unlinked.
    for (size_t i = 0; i + 1 < levels.size(); i++) {
        levels[i]->next = levels[i + 1];
        levels[i + 1]->prev = levels[i];
    }
    return levels.empty() ? nullptr : levels[0];
}

// The opposite of kitMakeLevel, for comparing a board as text: cells lie row after row, and each
// row keeps its full width, trailing floor included.
std::vector<std::string> kitLevelRows(const Level *level) {
    std::vector<std::string> rows;
    for (int32_t row = 0; row < level->height; row++) {
        std::string text;
        for (int32_t column = 0; column < level->width; column++) {
            text += kitCharOf(level->cells[column + row * level->width]);
        }
        rows.push_back(text);
    }
    return rows;
}

::testing::AssertionResult kitListValid(const Level *first, int32_t *count) {
    int32_t counted = 0;
    // Counts in the caller's variable if there is one, else in the local. After a failure it holds
    // the number of the offending level, counted from 1.
    int32_t *length = count != nullptr ? count : &counted;
    *length = 0;
    const Level *previous = nullptr;
    for (const Level *level = first; level != nullptr; level = level->next) {
        // A backstop for a list without end. A ring fails sooner, at the check below, since the
        // level where it closes cannot point back to two predecessors.
        if (++*length > 100000) {
            return ::testing::AssertionFailure() << "the list does not end";
        }
        // For the first level previous is null, so a list entered in its middle is refused as
        // well.
        if (level->prev != previous) {
            return ::testing::AssertionFailure() << "level " << *length << " does not point back to its predecessor";
        }
        if (level->width < 1 || level->width > LEVEL_MAX_WIDTH || level->height < 1 ||
            level->height > LEVEL_MAX_HEIGHT) {
            return ::testing::AssertionFailure()
                   << "level " << *length << " measures " << level->width << "x" << level->height;
        }
        // Comes before the name is measured and the cells are read, just as the size check comes
        // before the loop that relies on the size.
        if (level->cells == nullptr || level->name == nullptr) {
            return ::testing::AssertionFailure() << "level " << *length << " lacks its cells or its name";
        }
        if (strlen(level->name) > NAME_MAX_BYTES) {
            return ::testing::AssertionFailure()
                   << "level " << *length << " has a name of " << strlen(level->name) << " bytes";
        }
        for (int32_t i = 0; i < level->width * level->height; i++) {
            if (level->cells[i] < STATE_WALL || level->cells[i] > STATE_FLOOR) {
                return ::testing::AssertionFailure()
                       << "level " << *length << " holds the cell value " << level->cells[i] << " at " << i;
            }
        }
        previous = level;
    }
    return ::testing::AssertionSuccess();
}

std::vector<std::string> kitCopyRows(const play::PlayState *state) {
    std::vector<std::string> rows = kitLevelRows(state->current);
    // The player's place is kept in the state and not in the cells, so it is drawn into the text
    // here. at() throws if the place lies outside the board.
    char &under = rows.at(state->playerY).at(state->playerX);
    // Floor becomes "@" and a target "+". Anything else under the player, such as a wall or a
    // crate, becomes "!", which no proper board contains, so the comparison fails visibly.
    under = under == ' ' ? '@' : under == '.' ? '+' : '!';
    return rows;
}
