// Storms: long random event sequences from fixed seeds against every screen, checking after each event what
// must always hold, and every screen's entry function driven by long random scripts that end with a close.
#include <stdint.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "edit.h"
#include "file.h"
#include "input.h"
#include "kit.h"
#include "menu.h"
#include "play.h"
#include "random.h"

namespace {

// ---- Random numbers: the level tools' fixed generator, so that a seed gives the same storm on every
// machine.

using Rng = gen::Random;

// A number from 0 to n - 1.
int32_t rngBelow(Rng *rng, int32_t n) {
    return (int32_t)(gen::randomNext(rng) % (uint64_t)n);
}

// True with the given chance in a thousand.
bool rngPerMille(Rng *rng, int32_t chance) {
    return rngBelow(rng, 1000) < chance;
}

// The tally slot of a screen's result (Quit 0, then the others in order).
template <typename Result> int32_t at(Result result) {
    return (int32_t)result;
}

// ---- Events.

void push(const SDL_Event &event) {
    SDL_Event copy = event;
    SDL_PushEvent(&copy);
}

bool isKeyDown(const SDL_Event &event, SDL_Scancode scancode) {
    return event.type == SDL_KEYDOWN && event.key.keysym.scancode == scancode;
}

bool isExposed(const SDL_Event &event) {
    return event.type == SDL_WINDOWEVENT && event.window.event == SDL_WINDOWEVENT_EXPOSED;
}

std::string describe(const SDL_Event &event) {
    char text[96];
    switch (event.type) {
    case SDL_KEYDOWN:
    case SDL_KEYUP:
        snprintf(text, sizeof(text), "%s %d (%s)%s", event.type == SDL_KEYDOWN ? "key-down" : "key-up",
                 (int)event.key.keysym.scancode, SDL_GetScancodeName(event.key.keysym.scancode),
                 event.key.repeat ? " repeat" : "");
        break;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
        snprintf(text, sizeof(text), "%s (%d, %d) button %d", event.type == SDL_MOUSEBUTTONDOWN ? "press" : "release",
                 (int)event.button.x, (int)event.button.y, (int)event.button.button);
        break;
    case SDL_WINDOWEVENT:
        snprintf(text, sizeof(text), "window event %d", (int)event.window.event);
        break;
    case SDL_QUIT:
        snprintf(text, sizeof(text), "window close");
        break;
    default:
        snprintf(text, sizeof(text), "event type 0x%x", (unsigned)event.type);
        break;
    }
    return text;
}

// The keys that some screen acts on, the modifiers and a few that none should: picked far more often than
// the rest of the scancodes.
const SDL_Scancode STORM_KEYS[] = {SDL_SCANCODE_UP,
                                   SDL_SCANCODE_DOWN,
                                   SDL_SCANCODE_LEFT,
                                   SDL_SCANCODE_RIGHT,
                                   SDL_SCANCODE_UP,
                                   SDL_SCANCODE_DOWN,
                                   SDL_SCANCODE_LEFT,
                                   SDL_SCANCODE_RIGHT,
                                   SDL_SCANCODE_W,
                                   SDL_SCANCODE_A,
                                   SDL_SCANCODE_S,
                                   SDL_SCANCODE_D,
                                   SDL_SCANCODE_W,
                                   SDL_SCANCODE_A,
                                   SDL_SCANCODE_S,
                                   SDL_SCANCODE_D,
                                   SDL_SCANCODE_R,
                                   SDL_SCANCODE_RETURN,
                                   SDL_SCANCODE_ESCAPE,
                                   SDL_SCANCODE_SPACE,
                                   SDL_SCANCODE_BACKSPACE,
                                   SDL_SCANCODE_HOME,
                                   SDL_SCANCODE_END,
                                   SDL_SCANCODE_PAGEUP,
                                   SDL_SCANCODE_PAGEDOWN,
                                   SDL_SCANCODE_DELETE,
                                   SDL_SCANCODE_LCTRL,
                                   SDL_SCANCODE_RCTRL,
                                   SDL_SCANCODE_LSHIFT,
                                   SDL_SCANCODE_RSHIFT,
                                   SDL_SCANCODE_1,
                                   SDL_SCANCODE_2,
                                   SDL_SCANCODE_3,
                                   SDL_SCANCODE_4,
                                   SDL_SCANCODE_5,
                                   SDL_SCANCODE_6,
                                   SDL_SCANCODE_7,
                                   SDL_SCANCODE_8,
                                   SDL_SCANCODE_9,
                                   SDL_SCANCODE_0,
                                   SDL_SCANCODE_GRAVE,
                                   SDL_SCANCODE_MINUS,
                                   SDL_SCANCODE_EQUALS,
                                   SDL_SCANCODE_LEFTBRACKET,
                                   SDL_SCANCODE_RIGHTBRACKET,
                                   SDL_SCANCODE_BACKSLASH,
                                   SDL_SCANCODE_SEMICOLON,
                                   SDL_SCANCODE_APOSTROPHE,
                                   SDL_SCANCODE_COMMA,
                                   SDL_SCANCODE_PERIOD,
                                   SDL_SCANCODE_SLASH,
                                   SDL_SCANCODE_NONUSBACKSLASH,
                                   SDL_SCANCODE_X,
                                   SDL_SCANCODE_Y,
                                   SDL_SCANCODE_Z,
                                   SDL_SCANCODE_Q,
                                   SDL_SCANCODE_E,
                                   SDL_SCANCODE_TAB,
                                   SDL_SCANCODE_CAPSLOCK,
                                   SDL_SCANCODE_KP_8,
                                   SDL_SCANCODE_KP_ENTER,
                                   SDL_SCANCODE_INSERT,
                                   SDL_SCANCODE_LALT,
                                   SDL_SCANCODE_RALT,
                                   SDL_SCANCODE_LGUI,
                                   SDL_SCANCODE_F1};
const int32_t STORM_KEY_COUNT = (int32_t)SDL_arraysize(STORM_KEYS);

// Mouse buttons, the odd unknown one included.
const Uint8 STORM_BUTTONS[] = {
    SDL_BUTTON_LEFT, SDL_BUTTON_LEFT, SDL_BUTTON_RIGHT, SDL_BUTTON_MIDDLE, SDL_BUTTON_X1, SDL_BUTTON_X2, 0, 255};

// A screen of the text entry types '/' with the shifted 6 key or its on-screen key at (10, 6). Storms whose
// text entries may name a file to save leave both out, so that every file they write lands in their folder.
SDL_Event withoutSlash(SDL_Event event) {
    if ((event.type == SDL_KEYDOWN || event.type == SDL_KEYUP) && event.key.keysym.scancode == SDL_SCANCODE_6) {
        event.key.keysym.scancode = SDL_SCANCODE_5;
    }
    if (event.type == SDL_MOUSEBUTTONDOWN && clickTile(10, 6, event.button.x, event.button.y)) {
        event.button.x += CELL_SIZE;
    }
    return event;
}

SDL_Scancode stormKey(Rng *rng) {
    if (rngPerMille(rng, 100)) {
        return (SDL_Scancode)rngBelow(rng, SDL_NUM_SCANCODES);
    }
    return STORM_KEYS[rngBelow(rng, STORM_KEY_COUNT)];
}

// A mouse position: mostly inside the window, sometimes just outside it, now and then far away.
void stormPoint(Rng *rng, int32_t *x, int32_t *y) {
    int32_t kind = rngBelow(rng, 100);
    if (kind < 85) {
        *x = rngBelow(rng, WINDOW_WIDTH);
        *y = rngBelow(rng, WINDOW_HEIGHT);
    } else if (kind < 97) {
        *x = rngBelow(rng, WINDOW_WIDTH + 400) - 200;
        *y = rngBelow(rng, WINDOW_HEIGHT + 400) - 200;
    } else {
        const int32_t far[] = {INT32_MIN, -1, WINDOW_WIDTH, INT32_MAX};
        *x = far[rngBelow(rng, 4)];
        *y = far[rngBelow(rng, 4)];
    }
}

// How a storm mixes its events. The handler storms hand their events to the screen's handler, never to a
// text entry, so only their replies and the scripts of the play and editor screens need noSlash.
struct StormMix {
    int32_t quitPerMille;      // chance of a window close
    const SDL_Scancode *focus; // keys that the screen acts on, pressed far more often than the rest
    int32_t focusCount;
    int32_t focusPerMille; // chance of a press of a focus key on top of the general mix
    bool noSlash;          // leave out what types '/'
};

const SDL_Scancode STEP_KEYS[] = {SDL_SCANCODE_UP, SDL_SCANCODE_DOWN, SDL_SCANCODE_LEFT, SDL_SCANCODE_RIGHT,
                                  SDL_SCANCODE_W,  SDL_SCANCODE_S,    SDL_SCANCODE_A,    SDL_SCANCODE_D};
const SDL_Scancode PLAY_KEYS[] = {SDL_SCANCODE_UP,     SDL_SCANCODE_DOWN,     SDL_SCANCODE_LEFT, SDL_SCANCODE_RIGHT,
                                  SDL_SCANCODE_W,      SDL_SCANCODE_S,        SDL_SCANCODE_A,    SDL_SCANCODE_D,
                                  SDL_SCANCODE_UP,     SDL_SCANCODE_DOWN,     SDL_SCANCODE_LEFT, SDL_SCANCODE_RIGHT,
                                  SDL_SCANCODE_PAGEUP, SDL_SCANCODE_PAGEDOWN, SDL_SCANCODE_R};
const SDL_Scancode EDIT_KEYS[] = {SDL_SCANCODE_UP,     SDL_SCANCODE_DOWN,   SDL_SCANCODE_LEFT,     SDL_SCANCODE_RIGHT,
                                  SDL_SCANCODE_W,      SDL_SCANCODE_S,      SDL_SCANCODE_A,        SDL_SCANCODE_D,
                                  SDL_SCANCODE_HOME,   SDL_SCANCODE_END,    SDL_SCANCODE_HOME,     SDL_SCANCODE_END,
                                  SDL_SCANCODE_RETURN, SDL_SCANCODE_SPACE,  SDL_SCANCODE_1,        SDL_SCANCODE_2,
                                  SDL_SCANCODE_3,      SDL_SCANCODE_4,      SDL_SCANCODE_5,        SDL_SCANCODE_6,
                                  SDL_SCANCODE_7,      SDL_SCANCODE_PAGEUP, SDL_SCANCODE_PAGEDOWN, SDL_SCANCODE_R};

const StormMix MIX_TEXT = {3, nullptr, 0, 0, false};
const StormMix MIX_DIALOG = {4, nullptr, 0, 0, false};
const StormMix MIX_MENU = {3, STEP_KEYS, (int32_t)SDL_arraysize(STEP_KEYS), 450, false};
const StormMix MIX_MENU_SCRIPT = {2, STEP_KEYS, (int32_t)SDL_arraysize(STEP_KEYS), 450, false};
const StormMix MIX_PLAY = {3, PLAY_KEYS, (int32_t)SDL_arraysize(PLAY_KEYS), 300, false};
const StormMix MIX_PLAY_SCRIPT = {2, PLAY_KEYS, (int32_t)SDL_arraysize(PLAY_KEYS), 300, true};
const StormMix MIX_EDIT = {3, EDIT_KEYS, (int32_t)SDL_arraysize(EDIT_KEYS), 250, false};
const StormMix MIX_EDIT_SCRIPT = {2, EDIT_KEYS, (int32_t)SDL_arraysize(EDIT_KEYS), 250, true};

// One event of a storm.
SDL_Event stormEvent(Rng *rng, const StormMix &mix) {
    SDL_Event event;
    int32_t kind = rngBelow(rng, 1000);
    if (mix.focusCount > 0 && rngPerMille(rng, mix.focusPerMille)) {
        event = kitKeyEvent(SDL_KEYDOWN, mix.focus[rngBelow(rng, mix.focusCount)], rngPerMille(rng, 150));
    } else if (kind < mix.quitPerMille) {
        event = kitQuitEvent();
    } else if (kind < 520) {
        event = kitKeyEvent(SDL_KEYDOWN, stormKey(rng), rngPerMille(rng, 150));
    } else if (kind < 700) {
        // A quarter of the releases let go of a Ctrl key, so that Ctrl is held only now and then.
        SDL_Scancode ctrl = rngPerMille(rng, 500) ? SDL_SCANCODE_LCTRL : SDL_SCANCODE_RCTRL;
        event = kitKeyEvent(SDL_KEYUP, rngPerMille(rng, 250) ? ctrl : stormKey(rng), false);
    } else if (kind < 920) {
        int32_t x = 0;
        int32_t y = 0;
        stormPoint(rng, &x, &y);
        event = kitButtonEvent(SDL_MOUSEBUTTONDOWN, x, y, STORM_BUTTONS[rngBelow(rng, 8)]);
    } else if (kind < 950) {
        int32_t x = 0;
        int32_t y = 0;
        stormPoint(rng, &x, &y);
        event = kitButtonEvent(SDL_MOUSEBUTTONUP, x, y, STORM_BUTTONS[rngBelow(rng, 8)]);
    } else if (kind < 975) {
        event = kitWindowEvent(SDL_WINDOWEVENT_EXPOSED);
    } else if (kind < 985) {
        const Uint8 others[] = {SDL_WINDOWEVENT_SHOWN, SDL_WINDOWEVENT_FOCUS_GAINED, SDL_WINDOWEVENT_FOCUS_LOST,
                                SDL_WINDOWEVENT_ENTER, SDL_WINDOWEVENT_MOVED,        SDL_WINDOWEVENT_CLOSE};
        event = kitWindowEvent(others[rngBelow(rng, 6)]);
    } else {
        SDL_zero(event);
        const Uint32 others[] = {SDL_MOUSEMOTION, SDL_MOUSEWHEEL, SDL_TEXTINPUT, SDL_KEYMAPCHANGED};
        event.type = others[rngBelow(rng, 4)];
        event.motion.x = rngBelow(rng, WINDOW_WIDTH);
        event.motion.y = rngBelow(rng, WINDOW_HEIGHT);
    }
    return mix.noSlash ? withoutSlash(event) : event;
}

// Types a level size such as "7x3" on the physical keys (digits 1-9, 0 on the grave key, x, '-' on slash).
void pushSize(Rng *rng) {
    char text[32];
    const int32_t odd[] = {0, -3, 20, 12, 99999999};
    int32_t width = rngPerMille(rng, 800) ? 1 + rngBelow(rng, LEVEL_MAX_WIDTH) : odd[rngBelow(rng, 5)];
    int32_t height = rngPerMille(rng, 800) ? 1 + rngBelow(rng, LEVEL_MAX_HEIGHT) : odd[rngBelow(rng, 5)];
    snprintf(text, sizeof(text), "%dx%d", (int)width, (int)height);
    for (const char *p = text; *p != '\0'; p++) {
        SDL_Scancode scancode = SDL_SCANCODE_X;
        if (*p == '0') {
            scancode = SDL_SCANCODE_GRAVE;
        } else if (*p >= '1' && *p <= '9') {
            scancode = (SDL_Scancode)(SDL_SCANCODE_1 + (*p - '1'));
        } else if (*p == '-') {
            scancode = SDL_SCANCODE_SLASH;
        }
        push(kitKeyEvent(SDL_KEYDOWN, scancode, false));
    }
}

// The replies that a modal screen opened by the next event may read: a few random events (now and then a
// typed size, now and then a window close), then Return and Escape in turn, either first, enough to end
// every chain of modal screens that one event can open (the longest: a size entry confirmed with a bad
// size, its message, the entry again).
void pushReplies(Rng *rng, bool noSlash) {
    if (rngPerMille(rng, 300)) {
        pushSize(rng);
    }
    int32_t count = rngBelow(rng, 7);
    for (int32_t i = 0; i < count; i++) {
        push(stormEvent(rng, StormMix{8, nullptr, 0, 0, noSlash}));
    }
    bool escapeFirst = rngPerMille(rng, 500);
    for (int32_t i = 0; i < 4; i++) {
        push(kitKeyEvent(SDL_KEYDOWN, escapeFirst ? SDL_SCANCODE_ESCAPE : SDL_SCANCODE_RETURN, false));
        push(kitKeyEvent(SDL_KEYDOWN, escapeFirst ? SDL_SCANCODE_RETURN : SDL_SCANCODE_ESCAPE, false));
    }
}

// The last events of a storm, for a failure message.
struct Trail {
    std::vector<std::string> lines;
};

void trailAdd(Trail *trail, int32_t index, const SDL_Event &event) {
    trail->lines.push_back("#" + std::to_string(index) + " " + describe(event));
    if (trail->lines.size() > 12) {
        trail->lines.erase(trail->lines.begin());
    }
}

std::string trailText(const Trail &trail) {
    std::string text = "last events:";
    for (const std::string &line : trail.lines) {
        text += "\n  " + line;
    }
    return text;
}

// The handler storms draw the screen after a reported change only at every eighth event: a frame costs
// milliseconds, and drawing after every change is what the script storms through the real screens do.
const int32_t DRAW_EVERY = 8;

// ---- What must always hold.

// Bytes of a text stored in a buffer of size bytes; size when no terminating zero is found there.
size_t textBytes(const char *buffer, size_t size) {
    const void *end = memchr(buffer, '\0', size);
    return end == nullptr ? size : (size_t)((const char *)end - buffer);
}

// True when text is well-formed UTF-8 made of characters of at most two bytes (all that the keyboard types).
bool shortUtf8(const char *text) {
    for (const unsigned char *p = (const unsigned char *)text; *p != 0; p++) {
        if (*p < 0x80) {
            continue;
        }
        if (*p < 0xC2 || *p > 0xDF || (p[1] & 0xC0) != 0x80) {
            return false;
        }
        p++;
    }
    return true;
}

::testing::AssertionResult fileNameValid(const char *fileName) {
    if (textBytes(fileName, 64) > 63) {
        return ::testing::AssertionFailure() << "the file name buffer holds no terminated text of at most 63 bytes";
    }
    if (!shortUtf8(fileName)) {
        return ::testing::AssertionFailure() << "the file name \"" << fileName << "\" is not well-formed UTF-8";
    }
    return ::testing::AssertionSuccess();
}

bool inList(const Level *first, const Level *wanted) {
    for (const Level *level = first; level != nullptr; level = level->next) {
        if (level == wanted) {
            return true;
        }
    }
    return false;
}

// The whole content of a list as one text: each level's size, name and cells.
std::string listText(const Level *first) {
    std::string text;
    for (const Level *level = first; level != nullptr; level = level->next) {
        text += std::to_string(level->width) + "x" + std::to_string(level->height) + " " + level->name + "\n";
        for (int32_t i = 0; i < level->width * level->height; i++) {
            text += (char)('0' + level->cells[i]);
        }
        text += "\n";
    }
    return text;
}

// A collection that is not marked unsaved must be what was opened or last saved: while the flag stays
// down, no event may change the list. *saved is the list as it was opened or last saved; it follows the
// list whenever the flag is down after an event.
::testing::AssertionResult unsavedHonest(bool unsavedBefore, bool unsavedAfter, const Level *first,
                                         std::string *saved) {
    std::string now = listText(first);
    if (!unsavedBefore && !unsavedAfter && now != *saved) {
        return ::testing::AssertionFailure() << "the collection changed but is not marked unsaved";
    }
    if (!unsavedAfter) {
        *saved = now;
    }
    return ::testing::AssertionSuccess();
}

// Counts of one level's cells by kind: figures, crates, targets (under a crate or the figure too), walls.
struct Census {
    int32_t figures;
    int32_t crates;
    int32_t targets;
    int32_t walls;
};

Census census(const Level *level) {
    Census counts = {0, 0, 0, 0};
    for (int32_t i = 0; i < level->width * level->height; i++) {
        TileState cell = level->cells[i];
        counts.figures += cell == STATE_PLAYER || cell == STATE_PLAYER_ON_TARGET;
        counts.crates += cell == STATE_CRATE || cell == STATE_CRATE_ON_TARGET;
        counts.targets += cell == STATE_TARGET || cell == STATE_CRATE_ON_TARGET || cell == STATE_PLAYER_ON_TARGET;
        counts.walls += cell == STATE_WALL;
    }
    return counts;
}

// A working folder of the test's own for the length of a storm, so that saves under typed names land there.
struct Workdir {
    std::string previous;
    std::string path;
};

Workdir enterTempDir() {
    Workdir dir;
    char here[4096];
    dir.previous = getcwd(here, sizeof(here)) != nullptr ? here : ".";
    dir.path = kitTempDir();
    EXPECT_FALSE(dir.path.empty());
    EXPECT_EQ(chdir(dir.path.c_str()), 0);
    return dir;
}

void leaveTempDir(const Workdir &dir) {
    EXPECT_EQ(chdir(dir.previous.c_str()), 0);
}

// The shared file name buffer: 64 bytes of its own on the heap, so that a write past it is caught.
char *newFileName(const char *text) {
    char *buffer = (char *)malloc(64);
    memset(buffer, 'Z', 64);
    snprintf(buffer, 64, "%s", text);
    return buffer;
}

// Events that no screen acts upon: mouse releases and motion, the wheel, text and keymap events, window
// events other than an exposure, and key releases (those of the Shift keys excepted where they count).
bool ignoredEvent(const SDL_Event &event, bool shiftCounts) {
    switch (event.type) {
    case SDL_KEYUP: {
        SDL_Scancode scancode = event.key.keysym.scancode;
        return !(shiftCounts && (scancode == SDL_SCANCODE_LSHIFT || scancode == SDL_SCANCODE_RSHIFT));
    }
    case SDL_MOUSEBUTTONUP:
    case SDL_MOUSEMOTION:
    case SDL_MOUSEWHEEL:
    case SDL_TEXTINPUT:
    case SDL_KEYMAPCHANGED:
        return true;
    case SDL_WINDOWEVENT:
        return event.window.event != SDL_WINDOWEVENT_EXPOSED;
    default:
        return false;
    }
}

// An ignored event neither changes what is shown nor asks for a redraw nor ends the screen; an exposure asks
// for a redraw of the screen as it stands and changes nothing.
::testing::AssertionResult quietRules(const SDL_Event &event, bool changed, bool viewKept, bool running,
                                      bool shiftCounts) {
    if (ignoredEvent(event, shiftCounts) && (changed || !viewKept || !running)) {
        return ::testing::AssertionFailure() << "an event that the screen ignores acted";
    }
    if (isExposed(event) && (!changed || !viewKept || !running)) {
        return ::testing::AssertionFailure() << "an exposure did more or less than redraw the screen as it stands";
    }
    return ::testing::AssertionSuccess();
}

// ---- The text entry.

// The 96 characters of the keyboard's two layers and the space: all that typing may add.
const char *const TYPEABLE = "0123456789öüqwertzuiopőúasdfghjkléáűíyxcvbnm,.-ó"
                             "§'\"+!%/=()ÖÜQWERTZUIOPŐÚASDFGHJKLÉÁŰÍYXCVBNM?:_Ó ";

bool typeable(const char *character, size_t length) {
    for (const char *p = TYPEABLE; *p != '\0';) {
        size_t size = ((unsigned char)*p & 0x80) != 0 ? 2 : 1;
        if (size == length && memcmp(p, character, length) == 0) {
            return true;
        }
        p += size;
    }
    return false;
}

// A whole UTF-8 character of three or four bytes, such as a loaded name may end with.
bool longCharacter(const std::string &text) {
    const unsigned char *p = (const unsigned char *)text.data();
    size_t size = text.size();
    bool lead = size == 3 ? (p[0] & 0xF0) == 0xE0 : size == 4 && p[0] >= 0xF0 && p[0] <= 0xF4;
    for (size_t i = 1; lead && i < size; i++) {
        lead = (p[i] & 0xC0) == 0x80;
    }
    return lead;
}

// An event changes the text at most by one character at its end: one typed character added, or the last
// one or two bytes removed, or a last character of three or four bytes whole.
::testing::AssertionResult oneStep(const std::string &before, const std::string &after) {
    if (after == before) {
        return ::testing::AssertionSuccess();
    }
    if (after.size() > before.size() && after.compare(0, before.size(), before) == 0 &&
        typeable(after.data() + before.size(), after.size() - before.size())) {
        return ::testing::AssertionSuccess();
    }
    if (after.size() < before.size() &&
        (before.size() - after.size() <= 2 || longCharacter(before.substr(after.size()))) &&
        before.compare(0, after.size(), after) == 0) {
        return ::testing::AssertionSuccess();
    }
    return ::testing::AssertionFailure() << "one event turned \"" << before << "\" into \"" << after << "\"";
}

struct InputStormCase {
    uint64_t seed;
    int32_t events;
    int32_t maxLength;
    const char *start;    // text in the buffer before the first call
    bool shortCharacters; // the start holds only characters of one or two bytes
};

::testing::AssertionResult inputStorm(const Kit &kit, const InputStormCase &storm) {
    Rng rng = {storm.seed};
    Trail trail;
    char *buffer = (char *)malloc((size_t)storm.maxLength + 1);
    snprintf(buffer, (size_t)storm.maxLength + 1, "%s", storm.start);
    input::InputState state = {edit::PROMPT_NAME,    buffer,       storm.maxLength, false,
                               input::INPUT_RUNNING, kit.renderer, kit.atlas,       kit.font};
    input::renderInput(&state);
    ::testing::AssertionResult verdict = ::testing::AssertionSuccess();
    for (int32_t i = 0; i < storm.events && verdict; i++) {
        SDL_Event event = stormEvent(&rng, MIX_TEXT);
        trailAdd(&trail, i, event);
        std::string before = buffer;
        bool shiftBefore = state.shift;
        bool changed = input::handleEvent(&event, &state);
        bool kept = before == buffer && shiftBefore == state.shift;
        bool running = state.result == input::INPUT_RUNNING;
        if (textBytes(buffer, (size_t)storm.maxLength + 1) > (size_t)storm.maxLength) {
            verdict = ::testing::AssertionFailure() << "the text is longer than " << storm.maxLength << " bytes";
        } else if (storm.shortCharacters && !shortUtf8(buffer)) {
            verdict = ::testing::AssertionFailure() << "the text \"" << buffer << "\" is not well-formed UTF-8";
        } else if (state.result != input::INPUT_RUNNING && state.result != DialogResult::Quit &&
                   state.result != DialogResult::Ok && state.result != DialogResult::Cancel) {
            verdict = ::testing::AssertionFailure() << "result " << at(state.result);
        } else if (!changed && running && !kept) {
            verdict = ::testing::AssertionFailure() << "the text or the layer changed without a redraw";
        } else {
            verdict = oneStep(before, buffer);
            if (verdict) {
                verdict = quietRules(event, changed, kept, running, true);
            }
        }
        if (!verdict) {
            break;
        }
        if (state.result != input::INPUT_RUNNING) {
            // The entry ends; the caller asks again with the text as it was left, in the plain layer.
            state.result = input::INPUT_RUNNING;
            state.shift = false;
            input::renderInput(&state);
        } else if (changed && i % DRAW_EVERY == 0) {
            input::renderInput(&state);
        }
    }
    free(buffer);
    if (!verdict) {
        verdict << "\nseed " << storm.seed << "\n" << trailText(trail);
    }
    return verdict;
}

// ---- The main menu.

bool insideRoom(int32_t column, int32_t row) {
    return column >= 2 && column <= 5 && row >= 2 && row <= 9;
}

bool menuTarget(int32_t column, int32_t row) {
    return (column == 4 && (row == 4 || row == 7)) || ((column == 2 || column == 5) && (row == 2 || row == 9));
}

::testing::AssertionResult menuValid(const menu::MenuState &state) {
    if (state.result != MenuChoice::Running && state.result != MenuChoice::Quit && state.result != MenuChoice::Play &&
        state.result != MenuChoice::Edit) {
        return ::testing::AssertionFailure() << "result " << at(state.result);
    }
    if (!insideRoom(state.playerX, state.playerY) || !insideRoom(state.crateX, state.crateY)) {
        return ::testing::AssertionFailure() << "figure (" << state.playerX << "," << state.playerY << ") or crate ("
                                             << state.crateX << "," << state.crateY << ") outside the room";
    }
    if (state.playerX == state.crateX && state.playerY == state.crateY) {
        return ::testing::AssertionFailure() << "figure and crate share a cell";
    }
    if (menuTarget(state.crateX, state.crateY)) {
        return ::testing::AssertionFailure() << "the crate stands on a target";
    }
    return fileNameValid(state.fileName);
}

::testing::AssertionResult menuStorm(const Kit &kit, uint64_t seed, int32_t events, int32_t *choices) {
    Rng rng = {seed};
    Trail trail;
    char *fileName = newFileName("");
    menu::MenuState state = menu::startState(kit.renderer, kit.atlas, kit.font, fileName);
    menu::renderMenu(&state);
    ::testing::AssertionResult verdict = ::testing::AssertionSuccess();
    for (int32_t i = 0; i < events; i++) {
        SDL_Event event = stormEvent(&rng, MIX_MENU);
        trailAdd(&trail, i, event);
        pushReplies(&rng, false);
        menu::MenuState before = state;
        bool changed = menu::handleEvent(&event, &state);
        kitFlushEvents();
        verdict = menuValid(state);
        bool kept = before.playerX == state.playerX && before.playerY == state.playerY &&
                    before.crateX == state.crateX && before.crateY == state.crateY;
        bool running = state.result == MenuChoice::Running;
        if (verdict && !changed && running && !kept) {
            verdict = ::testing::AssertionFailure() << "the board changed without a redraw";
        }
        if (verdict) {
            verdict = quietRules(event, changed, kept, running, false);
        }
        if (!verdict) {
            break;
        }
        if (state.result != MenuChoice::Running) {
            choices[at(state.result)]++;
            state = menu::startState(kit.renderer, kit.atlas, kit.font, fileName);
            menu::renderMenu(&state);
        } else if (changed && i % DRAW_EVERY == 0) {
            menu::renderMenu(&state);
        }
    }
    free(fileName);
    if (!verdict) {
        verdict << "\nseed " << seed << "\n" << trailText(trail);
    }
    return verdict;
}

// ---- Play mode.

// Several levels: closed rooms, a level without walls whose edges are the level's own, a figure on a target,
// crates on targets, more crates than targets, the smallest and the largest size.
const char *const PLAY_COLLECTION = "; Első terem\n"
                                    "#######\n"
                                    "#.  $ #\n"
                                    "# @$ .#\n"
                                    "#  *  #\n"
                                    "#######\n"
                                    "\n"
                                    "; Fal nélkül\n"
                                    " $. \n"
                                    "@$ .\n"
                                    " *$ \n"
                                    "\n"
                                    "; Egyetlen\n"
                                    "@\n"
                                    "\n"
                                    "; Célon áll\n"
                                    "#####\n"
                                    "#+$ #\n"
                                    "# $.#\n"
                                    "#####\n"
                                    "\n"
                                    "; Nagy terem\n"
                                    "###################\n"
                                    "#.       $       .#\n"
                                    "#  $   #   #   $  #\n"
                                    "#      #   #      #\n"
                                    "#   *  #####  *   #\n"
                                    "#        @        #\n"
                                    "#   $         $   #\n"
                                    "#      #####      #\n"
                                    "#  .   #   #   .  #\n"
                                    "#.     $   $     .#\n"
                                    "###################\n"
                                    "\n"
                                    "; Egy sor\n"
                                    "@$.\n";

// Snapshot of what the play screen shows, to prove that a handler reporting no change changed nothing seen.
struct PlayView {
    const Level *current;
    int32_t playerX;
    int32_t playerY;
    bool solved;
    std::vector<TileState> cells;
};

PlayView playView(const play::PlayState &state) {
    PlayView view = {state.current, state.playerX, state.playerY, state.solved, {}};
    if (state.current != nullptr) {
        view.cells.assign(state.current->cells, state.current->cells + state.current->width * state.current->height);
    }
    return view;
}

bool operator==(const PlayView &a, const PlayView &b) {
    return a.current == b.current && a.playerX == b.playerX && a.playerY == b.playerY && a.solved == b.solved &&
           a.cells == b.cells;
}

::testing::AssertionResult playValid(const play::PlayState &state) {
    if (state.result != ModeResult::Running && state.result != ModeResult::Quit && state.result != ModeResult::Menu) {
        return ::testing::AssertionFailure() << "result " << at(state.result);
    }
    int32_t count = 0;
    ::testing::AssertionResult list = kitListValid(state.first, &count);
    if (!list) {
        return list;
    }
    if (state.first == nullptr || state.first->prev != nullptr) {
        return ::testing::AssertionFailure() << "the collection lost its head";
    }
    for (const Level *level = state.first; level != nullptr; level = level->next) {
        Census counts = census(level);
        if (counts.figures != 1 || counts.crates < counts.targets) {
            return ::testing::AssertionFailure() << "a level of the collection holds " << counts.figures << " figures, "
                                                 << counts.crates << " crates and " << counts.targets << " targets";
        }
    }
    const Level *copy = state.current;
    const Level *source = state.source;
    if (copy == nullptr || !inList(state.first, source) || inList(state.first, copy)) {
        return ::testing::AssertionFailure() << "the working copy or its source is lost";
    }
    if (copy->width != source->width || copy->height != source->height || copy->name != source->name ||
        copy->prev != source->prev || copy->next != source->next || copy->cells == source->cells) {
        return ::testing::AssertionFailure() << "the working copy does not match its source";
    }
    for (int32_t i = 0; i < copy->width * copy->height; i++) {
        TileState cell = copy->cells[i];
        if (cell < STATE_WALL || cell > STATE_FLOOR || cell == STATE_PLAYER || cell == STATE_PLAYER_ON_TARGET) {
            return ::testing::AssertionFailure() << "the working copy holds the cell value " << cell << " at " << i;
        }
    }
    if (state.playerX < 0 || state.playerY < 0 || state.playerX >= copy->width || state.playerY >= copy->height) {
        return ::testing::AssertionFailure()
               << "the figure (" << state.playerX << "," << state.playerY << ") is outside the level";
    }
    TileState under = copy->cells[state.playerX + state.playerY * copy->width];
    if (under != STATE_FLOOR && under != STATE_TARGET) {
        return ::testing::AssertionFailure() << "the figure stands on the cell value " << under;
    }
    Census copyCounts = census(copy);
    Census sourceCounts = census(source);
    if (copyCounts.crates != sourceCounts.crates || copyCounts.targets != sourceCounts.targets ||
        copyCounts.walls != sourceCounts.walls) {
        return ::testing::AssertionFailure() << "crates, targets or walls were made or lost";
    }
    bool finished = true;
    for (int32_t i = 0; i < copy->width * copy->height; i++) {
        finished = finished && copy->cells[i] != STATE_TARGET;
    }
    if (finished && !state.solved) {
        return ::testing::AssertionFailure() << "no target is left empty, yet the level is not solved";
    }
    // Without unstored moves, the working copy with the figure put back is its source exactly.
    if (!state.modified) {
        for (int32_t i = 0; i < copy->width * copy->height; i++) {
            TileState cell = copy->cells[i];
            if (i == state.playerX + state.playerY * copy->width) {
                cell = cell == STATE_TARGET ? STATE_PLAYER_ON_TARGET : STATE_PLAYER;
            }
            if (cell != source->cells[i]) {
                return ::testing::AssertionFailure()
                       << "moves are not marked as unstored: cell " << i << " is " << copy->cells[i] << " in the copy, "
                       << source->cells[i] << " in the collection";
            }
        }
    }
    return fileNameValid(state.fileName);
}

// Opens the collection as playLevel does, declining the question about levels too large to load; false
// when it cannot be played.
bool playStart(const Kit &kit, char *fileName, Rng *, play::PlayState *state) {
    snprintf(fileName, 64, "%s", "storm.txt");
    LoadResult loaded = loadLevel(fileName);
    Opening opening = play::openPlay(loaded, false, kit.renderer, kit.atlas, kit.font, fileName, state);
    if (opening.step != OpenStep::Ready) {
        unloadLevel(loaded.first); // the list stays the caller's unless the state took it
    }
    return opening.step == OpenStep::Ready;
}

void playRender(play::PlayState *state) {
    play::render(state);
}

// While Ctrl is held, only Ctrl+S, Ctrl+Down and Ctrl+R act among the keys.
const SDL_Scancode PLAY_CTRL_KEYS[] = {SDL_SCANCODE_S, SDL_SCANCODE_DOWN, SDL_SCANCODE_R};

// ---- The editor.

std::string longName() {
    std::string name;
    for (int i = 0; i < 31; i++) {
        name += "Á";
    }
    return name + "x"; // 63 bytes
}

std::string editCollection() {
    return "; Kicsi\n"
           "@\n"
           "\n"
           "; " +
           longName() +
           "\n"
           "#####\n"
           "#@$.#\n"
           "#####\n"
           "\n"
           "; Nagy\n"
           "###################\n"
           "#                 #\n"
           "#                 #\n"
           "#                 #\n"
           "#                 #\n"
           "#        @        #\n"
           "#                 #\n"
           "#                 #\n"
           "#                 #\n"
           "#                 #\n"
           "###################\n"
           "\n"
           ";\n"
           "*+\n"
           " .\n";
}

// Snapshot of what the editor screen shows.
struct EditView {
    const Level *current;
    int32_t cursorX;
    int32_t cursorY;
    int32_t tool;
    std::string name;
    std::vector<TileState> cells;
};

EditView editView(const edit::EditState &state) {
    EditView view = {state.current, state.cursorX, state.cursorY, state.tool, "", {}};
    if (state.current != nullptr) {
        view.name = state.current->name;
        view.cells.assign(state.current->cells, state.current->cells + state.current->width * state.current->height);
    }
    return view;
}

bool operator==(const EditView &a, const EditView &b) {
    return a.current == b.current && a.cursorX == b.cursorX && a.cursorY == b.cursorY && a.tool == b.tool &&
           a.name == b.name && a.cells == b.cells;
}

::testing::AssertionResult editValid(const edit::EditState &state) {
    if (state.result != ModeResult::Running && state.result != ModeResult::Quit && state.result != ModeResult::Menu) {
        return ::testing::AssertionFailure() << "result " << at(state.result);
    }
    if ((state.first == nullptr) != (state.current == nullptr)) {
        return ::testing::AssertionFailure() << "current is none while the collection is not empty, or the reverse";
    }
    int32_t count = 0;
    ::testing::AssertionResult list = kitListValid(state.first, &count);
    if (!list) {
        return list;
    }
    if (state.current != nullptr && !inList(state.first, state.current)) {
        return ::testing::AssertionFailure() << "current is not a level of the collection";
    }
    if (state.current != nullptr && (state.cursorX < 0 || state.cursorY < 0 || state.cursorX >= state.current->width ||
                                     state.cursorY >= state.current->height)) {
        return ::testing::AssertionFailure()
               << "cursor (" << state.cursorX << "," << state.cursorY << ") outside the current level";
    }
    if (state.tool < 0 || state.tool >= edit::PALETTE_SIZE) {
        return ::testing::AssertionFailure() << "tool " << state.tool;
    }
    return fileNameValid(state.fileName);
}

// Opens the collection as editLevel does (a missing file gives an empty collection), declining the
// question about levels too large to load; false when it does not open.
bool editStart(const Kit &kit, char *fileName, Rng *rng, edit::EditState *state) {
    snprintf(fileName, 64, "%s", rngPerMille(rng, 250) ? "uj.txt" : "szerk.txt");
    LoadResult loaded = loadLevel(fileName);
    Opening opening = edit::openEditor(loaded, false, kit.renderer, kit.atlas, kit.font, fileName, state);
    if (opening.step != OpenStep::Ready) {
        unloadLevel(loaded.first); // the list stays the caller's unless the state took it
    }
    return opening.step == OpenStep::Ready;
}

void editRender(edit::EditState *state) {
    edit::render(state);
}

void editEnd(edit::EditState *state) {
    kitCloseEditor(state);
}

// While Ctrl is held, only Ctrl+S and Ctrl+Down act among the keys.
const SDL_Scancode EDIT_CTRL_KEYS[] = {SDL_SCANCODE_S, SDL_SCANCODE_DOWN};

// ---- One driver for the storms through the play and editor handlers.

struct StormTally {
    int32_t sessions;
    int32_t results[3]; // by ModeResult 0 and 1, or MenuChoice 0-2
    int32_t mostLevels; // the longest collection seen
};

// What the driver needs of a mode: how to open it (on which file is its own choice), hand it an event,
// draw it, check it, see what it shows and close it; the events it is given, and the keys that act while
// Ctrl is held. State has the fields first, result, unsaved and ctrlHeld of both modes' states.
template <typename State, typename View> struct StormHooks {
    bool (*start)(const Kit &kit, char *fileName, Rng *rng, State *state);
    bool (*handle)(const SDL_Event *event, State *state);
    void (*render)(State *state);
    ::testing::AssertionResult (*valid)(const State &state);
    View (*view)(const State &state);
    void (*end)(State *state);
    const StormMix *mix;
    const SDL_Scancode *ctrlKeys;
    int32_t ctrlKeyCount;
};

// A storm of events through a mode's handler, one at a time, checking after each what must always hold:
// the state is valid, a collection not marked unsaved is what was opened or saved, the screen changes only
// with a redraw, ignored events do nothing, and while Ctrl is held only its own keys act. A session that
// ends is opened again.
template <typename State, typename View>
::testing::AssertionResult modeStorm(const Kit &kit, const StormHooks<State, View> &hooks, uint64_t seed,
                                     int32_t events, StormTally *tally) {
    Rng rng = {seed};
    Trail trail;
    char *fileName = newFileName("");
    State state;
    if (!hooks.start(kit, fileName, &rng, &state)) {
        free(fileName);
        return ::testing::AssertionFailure() << "the storm's collection does not open";
    }
    tally->sessions++;
    hooks.render(&state);
    std::string saved = listText(state.first);
    ::testing::AssertionResult verdict = ::testing::AssertionSuccess();
    for (int32_t i = 0; i < events; i++) {
        SDL_Event event = stormEvent(&rng, *hooks.mix);
        trailAdd(&trail, i, event);
        pushReplies(&rng, true);
        View before = hooks.view(state);
        bool unsavedBefore = state.unsaved;
        bool ctrlBefore = state.ctrlHeld;
        // Now and then memory runs out during the event.
        if (rngPerMille(&rng, 30)) {
            levelAllocFailAt(1 + rngBelow(&rng, 3));
        }
        bool changed = hooks.handle(&event, &state);
        levelAllocFailAt(0);
        kitFlushEvents();
        verdict = hooks.valid(state);
        if (verdict) {
            verdict = unsavedHonest(unsavedBefore, state.unsaved, state.first, &saved);
        }
        bool kept = before == hooks.view(state);
        bool running = state.result == ModeResult::Running;
        if (verdict && !changed && running && !kept) {
            verdict = ::testing::AssertionFailure() << "the screen changed without a redraw";
        }
        if (verdict) {
            verdict = quietRules(event, changed, kept, running, false);
        }
        bool ctrlKey = false;
        for (int32_t k = 0; k < hooks.ctrlKeyCount; k++) {
            ctrlKey = ctrlKey || isKeyDown(event, hooks.ctrlKeys[k]);
        }
        if (verdict && ctrlBefore && event.type == SDL_KEYDOWN && !ctrlKey && (changed || !kept || !running)) {
            verdict = ::testing::AssertionFailure() << "a plain key acted while Ctrl was held";
        }
        if (!verdict) {
            break;
        }
        int32_t count = 0;
        kitListValid(state.first, &count);
        tally->mostLevels = count > tally->mostLevels ? count : tally->mostLevels;
        if (state.result != ModeResult::Running) {
            tally->results[at(state.result)]++;
            hooks.end(&state);
            // The next session opens the collection again; a save may have written it with changes.
            if (!hooks.start(kit, fileName, &rng, &state)) {
                free(fileName);
                return ::testing::AssertionFailure()
                       << "the saved collection does not open again\nseed " << seed << "\n"
                       << trailText(trail);
            }
            tally->sessions++;
            hooks.render(&state);
            saved = listText(state.first);
        } else if (changed && i % DRAW_EVERY == 0) {
            hooks.render(&state);
        }
    }
    hooks.end(&state);
    free(fileName);
    if (!verdict) {
        verdict << "\nseed " << seed << "\n" << trailText(trail);
    }
    return verdict;
}

const StormHooks<play::PlayState, PlayView> PLAY_HOOKS = {
    playStart, play::handleEvent, playRender,
    playValid, playView,          kitClosePlay,
    &MIX_PLAY, PLAY_CTRL_KEYS,    (int32_t)SDL_arraysize(PLAY_CTRL_KEYS)};
const StormHooks<edit::EditState, EditView> EDIT_HOOKS = {
    editStart, edit::handleEvent, editRender,
    editValid, editView,          editEnd,
    &MIX_EDIT, EDIT_CTRL_KEYS,    (int32_t)SDL_arraysize(EDIT_CTRL_KEYS)};

// ---- The entry functions under long scripts.

// Pushes a script of random events that ends with a window close; returns it.
std::vector<SDL_Event> pushScript(Rng *rng, int32_t events, const StormMix &mix) {
    std::vector<SDL_Event> script;
    for (int32_t i = 0; i < events; i++) {
        script.push_back(stormEvent(rng, mix));
    }
    script.push_back(kitQuitEvent());
    for (const SDL_Event &event : script) {
        push(event);
    }
    return script;
}

// Every file the storm left in its folder opens and keeps to the level limits; with playable, every level
// also has one figure and no fewer crates than targets. A file saved from one with a level too large to
// load keeps that level's lines, so it may ask about it again.
// Fixture files whose content is still what the test wrote are skipped.
struct Fixture {
    const char *name;
    std::string content;
};

::testing::AssertionResult savedFilesValid(const Workdir &dir, bool playable, const std::vector<Fixture> &fixtures,
                                           int32_t *files) {
    std::vector<std::string> names;
    for (const auto &entry : std::filesystem::directory_iterator(dir.path)) {
        if (entry.is_regular_file()) {
            names.push_back(entry.path().filename().string());
        }
    }
    *files = (int32_t)names.size();
    for (const std::string &name : names) {
        bool untouched = false;
        for (const Fixture &fixture : fixtures) {
            untouched = untouched || (name == fixture.name && kitReadFile(name) == fixture.content);
        }
        if (untouched) {
            continue;
        }
        LoadResult loaded = loadLevel(name.c_str());
        int32_t count = 0;
        ::testing::AssertionResult list = kitListValid(loaded.first, &count);
        bool opens = loaded.status == LOAD_OK || loaded.status == LOAD_TOO_LARGE;
        bool ok = opens && list && (!playable || play::checkLevels(loaded.first));
        unloadLevel(loaded.first);
        if (!ok) {
            return ::testing::AssertionFailure() << "the saved file \"" << name << "\" does not read back well";
        }
    }
    return ::testing::AssertionSuccess();
}

// Files that a mode may be started on: the collection itself, one it may have saved, and the refusals.
const char *const START_NAMES[] = {"storm.txt",   "storm.txt", "storm.txt", "hibas.txt", "ures.txt",
                                   "ketalak.txt", "nagy.txt",  "nincs.txt", "mappa"};

// Writes them into the working folder; returns the refusals, which need not read back well.
std::vector<Fixture> writeStartFiles(const std::string &collection) {
    std::vector<Fixture> refusals = {{"hibas.txt", "; Hibás\n#@x$.#\n"},
                                     {"ketalak.txt", "; Két alak\n#@@$..#\n"},
                                     {"nagy.txt", "; Túl széles\n#@$.                  #\n\n; Jó\n#@$.#\n"}};
    for (const Fixture &fixture : refusals) {
        kitWriteFile(fixture.name, fixture.content);
    }
    kitWriteFile("storm.txt", collection);
    kitWriteFile("ures.txt", "; Csak egy név\n\n\n");
    mkdir("mappa", 0755);
    return refusals;
}

// Runs play mode or the editor again and again on long scripts, each ending with a window close: the
// collection, a file the mode saved, or one of the refusals. Every result is 0 or 1, the file name stays
// sound, and every file the storm saved reads back within the limits (and playable, for play mode).
void modeScriptStorm(const Kit &kit, ModeResult (*mode)(SDL_Renderer *, SDL_Texture *, TTF_Font *, char *),
                     const std::string &collection, uint64_t seed, int32_t rounds, int32_t events, const StormMix &mix,
                     int32_t *results) {
    Workdir dir = enterTempDir();
    std::vector<Fixture> refusals = writeStartFiles(collection);
    Rng rng = {seed};
    char *fileName = newFileName("storm.txt");
    bool sound = true;
    for (int32_t round = 0; round < rounds && sound; round++) {
        pushScript(&rng, events, mix);
        while (sound && kitPendingEvents() > 0) {
            // Mostly a name of the list, else whatever name the last save left in the buffer.
            if (rngPerMille(&rng, 700)) {
                snprintf(fileName, 64, "%s", START_NAMES[rngBelow(&rng, (int32_t)SDL_arraysize(START_NAMES))]);
            }
            ModeResult result = mode(kit.renderer, kit.atlas, kit.font, fileName);
            sound = result == ModeResult::Quit || result == ModeResult::Menu;
            EXPECT_TRUE(sound) << "result " << at(result) << ", seed " << seed << ", round " << round;
            sound = sound && fileNameValid(fileName);
            EXPECT_TRUE(fileNameValid(fileName));
            results[sound ? at(result) : 0]++;
        }
    }
    free(fileName);
    int32_t files = 0;
    EXPECT_TRUE(savedFilesValid(dir, mode == playLevel, refusals, &files));
    leaveTempDir(dir);
}

} // namespace

class StormTest : public KitTest {
  protected:
    void SetUp() override {
        KitTest::SetUp();
        // Frames are not looked at: reading every one back would only slow the storms down.
        kitSetCapture(false);
    }
};

// ---- Storms through the handlers, one event at a time.

TEST_F(StormTest, TextEntryKeepsItsTextWithinTheLimitAndChangesItOneCharacterAtATime) {
    const InputStormCase cases[] = {
        {
            101,  // seed
            4000, // events
            63,   // maxLength
            "",   // start
            true, // shortCharacters
        },
        {
            102,         // seed
            4000,        // events
            63,          // maxLength
            "pálya.txt", // start
            true,        // shortCharacters
        },
        {
            103,                        // seed
            3000,                       // events
            63,                         // maxLength
            "Három bájt: € és négy: 𝄞", // start
            false,                      // shortCharacters
        },
        {
            104,  // seed
            2000, // events
            2,    // maxLength
            "",   // start
            true, // shortCharacters
        },
        {
            105,  // seed
            2000, // events
            0,    // maxLength
            "",   // start
            true, // shortCharacters
        },
    };
    for (const InputStormCase &storm : cases) {
        EXPECT_TRUE(inputStorm(kit, storm));
    }
}

TEST_F(StormTest, MenuKeepsFigureAndCrateInTheRoomApart) {
    Workdir dir = enterTempDir();
    int32_t choices[3] = {0, 0, 0};
    for (uint64_t seed : {201u, 202u, 203u, 204u}) {
        EXPECT_TRUE(menuStorm(kit, seed, 4000, choices));
    }
    leaveTempDir(dir);
    // The storms reached every way out of the menu.
    EXPECT_GT(choices[at(MenuChoice::Quit)], 0);
    EXPECT_GT(choices[at(MenuChoice::Play)], 0);
    EXPECT_GT(choices[at(MenuChoice::Edit)], 0);
}

TEST_F(StormTest, PlayKeepsTheWorkingCopyAndTheCollectionSound) {
    Workdir dir = enterTempDir();
    kitWriteFile("storm.txt", PLAY_COLLECTION);
    StormTally tally = {0, {0, 0, 0}, 0};
    for (uint64_t seed : {301u, 302u, 303u, 304u}) {
        EXPECT_TRUE(modeStorm(kit, PLAY_HOOKS, seed, 3000, &tally));
    }
    int32_t files = 0;
    EXPECT_TRUE(savedFilesValid(dir, true, {}, &files));
    leaveTempDir(dir);
    EXPECT_GT(tally.results[at(ModeResult::Quit)], 0);
    EXPECT_GT(tally.results[at(ModeResult::Menu)], 0);
    EXPECT_GT(files, 1) << "no save under a typed name";
}

TEST_F(StormTest, EditorKeepsTheCollectionTheCursorAndTheNamesSound) {
    Workdir dir = enterTempDir();
    kitWriteFile("szerk.txt", editCollection());
    StormTally tally = {0, {0, 0, 0}, 0};
    for (uint64_t seed : {401u, 402u, 403u, 404u}) {
        EXPECT_TRUE(modeStorm(kit, EDIT_HOOKS, seed, 1500, &tally));
    }
    int32_t files = 0;
    EXPECT_TRUE(savedFilesValid(dir, false, {}, &files));
    leaveTempDir(dir);
    EXPECT_GT(tally.results[at(ModeResult::Quit)], 0);
    EXPECT_GT(tally.results[at(ModeResult::Menu)], 0);
    EXPECT_GT(tally.mostLevels, 4) << "the storms never added levels";
    EXPECT_GT(files, 1) << "no save under a typed name";
}

// ---- The entry functions under long scripts that end with a window close.

TEST_F(StormTest, DialogsAnswerAtTheFirstDecidingEventAndRedrawOnlyWhenUncovered) {
    Rng rng = {501};
    int32_t answers[2][3] = {{0, 0, 0}, {0, 0, 0}};
    for (int32_t round = 0; round < 4; round++) {
        std::vector<SDL_Event> script = pushScript(&rng, 2500, MIX_DIALOG);
        size_t next = 0;
        for (int32_t call = 0; kitPendingEvents() > 0; call++) {
            bool question = (call + round) % 2 == 1;
            // What the dialog must answer: the first Return, click on a button, Escape of the question or close.
            // A repeated Return or Escape is of a key held since before the dialog opened: it answers nothing.
            DialogResult expected = DialogResult::Running;
            int32_t exposures = 0;
            size_t end = next;
            for (; end < script.size() && expected == DialogResult::Running; end++) {
                const SDL_Event &event = script[end];
                int32_t okColumn = question ? 5 : 8;
                exposures += isExposed(event);
                if (event.type == SDL_QUIT) {
                    expected = DialogResult::Quit;
                } else if (isKeyDown(event, SDL_SCANCODE_RETURN) && event.key.repeat == 0) {
                    expected = DialogResult::Ok;
                } else if (question && isKeyDown(event, SDL_SCANCODE_ESCAPE) && event.key.repeat == 0) {
                    expected = DialogResult::Cancel;
                } else if (event.type == SDL_MOUSEBUTTONDOWN &&
                           clickTiles(okColumn, 5, okColumn + 3, 5, event.button.x, event.button.y)) {
                    expected = DialogResult::Ok;
                } else if (question && event.type == SDL_MOUSEBUTTONDOWN &&
                           clickTiles(11, 5, 14, 5, event.button.x, event.button.y)) {
                    expected = DialogResult::Cancel;
                }
            }
            kitResetPresents();
            DialogResult answer = question ? dialogBox(kit.renderer, kit.atlas, kit.font, edit::QUESTION_DELETE)
                                           : alertBox(kit.renderer, kit.atlas, kit.font, input::MESSAGE_SAVED);
            ASSERT_EQ(answer, expected) << "round " << round << ", call " << call << ", events " << next << "-" << end;
            ASSERT_EQ(kitPendingEvents(), (int)(script.size() - end)) << "the dialog read past its answer";
            ASSERT_EQ(kitPresentCount(), 1 + exposures) << "round " << round << ", call " << call;
            answers[question][at(answer)]++;
            next = end;
        }
    }
    EXPECT_EQ(answers[0][at(DialogResult::Cancel)], 0);
    EXPECT_GT(answers[0][at(DialogResult::Ok)], 10);
    EXPECT_GT(answers[1][at(DialogResult::Ok)], 10);
    EXPECT_GT(answers[1][at(DialogResult::Cancel)], 10);
    EXPECT_GT(answers[0][at(DialogResult::Quit)] + answers[1][at(DialogResult::Quit)], 4);
}

TEST_F(StormTest, TextEntryUnderLongScripts) {
    Rng rng = {601};
    char *buffer = newFileName("");
    int32_t answers[3] = {0, 0, 0};
    bool sound = true;
    for (int32_t round = 0; round < 2 && sound; round++) {
        pushScript(&rng, 1000, MIX_TEXT);
        while (sound && kitPendingEvents() > 0) {
            DialogResult answer = textInput(kit.renderer, kit.atlas, kit.font, input::PROMPT_FILE_NAME, buffer, 63);
            sound = answer == DialogResult::Quit || answer == DialogResult::Ok || answer == DialogResult::Cancel;
            EXPECT_TRUE(sound) << "answer " << at(answer);
            sound = sound && fileNameValid(buffer);
            EXPECT_TRUE(fileNameValid(buffer));
            answers[sound ? at(answer) : 0]++;
        }
    }
    free(buffer);
    EXPECT_GE(answers[at(DialogResult::Quit)], 2);
    EXPECT_GT(answers[at(DialogResult::Ok)], 10);
    EXPECT_GT(answers[at(DialogResult::Cancel)], 10);
}

TEST_F(StormTest, MainMenuUnderLongScripts) {
    Workdir dir = enterTempDir();
    Rng rng = {701};
    char *fileName = newFileName("");
    int32_t choices[3] = {0, 0, 0};
    bool sound = true;
    for (int32_t round = 0; round < 2 && sound; round++) {
        pushScript(&rng, 2000, MIX_MENU_SCRIPT);
        while (sound && kitPendingEvents() > 0) {
            MenuChoice choice = mainMenu(kit.renderer, kit.atlas, kit.font, fileName);
            sound = choice == MenuChoice::Quit || choice == MenuChoice::Play || choice == MenuChoice::Edit;
            EXPECT_TRUE(sound) << "choice " << at(choice);
            sound = sound && fileNameValid(fileName);
            EXPECT_TRUE(fileNameValid(fileName));
            choices[sound ? at(choice) : 0]++;
        }
    }
    free(fileName);
    leaveTempDir(dir);
    EXPECT_GE(choices[at(MenuChoice::Quit)], 2);
    EXPECT_GT(choices[at(MenuChoice::Play)] + choices[at(MenuChoice::Edit)], 0);
}

TEST_F(StormTest, PlayLevelUnderLongScripts) {
    int32_t results[2] = {0, 0};
    modeScriptStorm(kit, playLevel, PLAY_COLLECTION, 801, 3, 3000, MIX_PLAY_SCRIPT, results);
    EXPECT_GE(results[at(ModeResult::Quit)], 3);
    EXPECT_GT(results[at(ModeResult::Menu)], 0);
}

TEST_F(StormTest, EditLevelUnderLongScripts) {
    int32_t results[2] = {0, 0};
    modeScriptStorm(kit, editLevel, editCollection(), 901, 2, 2500, MIX_EDIT_SCRIPT, results);
    EXPECT_GE(results[at(ModeResult::Quit)], 2);
    EXPECT_GT(results[at(ModeResult::Menu)], 0);
}
