// The storms' kit: seeded random events and replies, the trail of the last events, what must always hold.
#pragma once

#include <stdint.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "file.h"
#include "kit.h"
#include "random.h"

// ---- Random numbers: the level tools' fixed generator, so that a seed gives the same storm on every
// machine.

using Rng = gen::Random;

// A number from 0 to n - 1.
inline int32_t rngBelow(Rng *rng, int32_t n) {
    return (int32_t)(gen::randomNext(rng) % (uint64_t)n);
}

// True with the given chance in a thousand.
inline bool rngPerMille(Rng *rng, int32_t chance) {
    return rngBelow(rng, 1000) < chance;
}

// The tally slot of a screen's result (Quit 0, then the others in order).
template <typename Result> int32_t at(Result result) {
    return (int32_t)result;
}

// ---- Events.

inline void push(const SDL_Event &event) {
    SDL_Event copy = event;
    SDL_PushEvent(&copy);
}

inline bool isKeyDown(const SDL_Event &event, SDL_Scancode scancode) {
    return event.type == SDL_KEYDOWN && event.key.keysym.scancode == scancode;
}

inline bool isExposed(const SDL_Event &event) {
    return event.type == SDL_WINDOWEVENT && event.window.event == SDL_WINDOWEVENT_EXPOSED;
}

inline std::string describe(const SDL_Event &event) {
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
inline SDL_Event withoutSlash(SDL_Event event) {
    if ((event.type == SDL_KEYDOWN || event.type == SDL_KEYUP) && event.key.keysym.scancode == SDL_SCANCODE_6) {
        event.key.keysym.scancode = SDL_SCANCODE_5;
    }
    if (event.type == SDL_MOUSEBUTTONDOWN && clickTile(10, 6, event.button.x, event.button.y)) {
        event.button.x += CELL_SIZE;
    }
    return event;
}

inline SDL_Scancode stormKey(Rng *rng) {
    if (rngPerMille(rng, 100)) {
        return (SDL_Scancode)rngBelow(rng, SDL_NUM_SCANCODES);
    }
    return STORM_KEYS[rngBelow(rng, STORM_KEY_COUNT)];
}

// A mouse position: mostly inside the window, sometimes just outside it, now and then far away.
inline void stormPoint(Rng *rng, int32_t *x, int32_t *y) {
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
inline SDL_Event stormEvent(Rng *rng, const StormMix &mix) {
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
inline void pushSize(Rng *rng) {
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
inline void pushReplies(Rng *rng, bool noSlash) {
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

inline void trailAdd(Trail *trail, int32_t index, const SDL_Event &event) {
    trail->lines.push_back("#" + std::to_string(index) + " " + describe(event));
    if (trail->lines.size() > 12) {
        trail->lines.erase(trail->lines.begin());
    }
}

inline std::string trailText(const Trail &trail) {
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
inline size_t textBytes(const char *buffer, size_t size) {
    const void *end = memchr(buffer, '\0', size);
    return end == nullptr ? size : (size_t)((const char *)end - buffer);
}

// True when text is well-formed UTF-8 made of characters of at most two bytes (all that the keyboard types).
inline bool shortUtf8(const char *text) {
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

inline ::testing::AssertionResult fileNameValid(const char *fileName) {
    if (textBytes(fileName, 64) > 63) {
        return ::testing::AssertionFailure() << "the file name buffer holds no terminated text of at most 63 bytes";
    }
    if (!shortUtf8(fileName)) {
        return ::testing::AssertionFailure() << "the file name \"" << fileName << "\" is not well-formed UTF-8";
    }
    return ::testing::AssertionSuccess();
}

inline bool inList(const Level *first, const Level *wanted) {
    for (const Level *level = first; level != nullptr; level = level->next) {
        if (level == wanted) {
            return true;
        }
    }
    return false;
}

// The whole content of a list as one text: each level's size, name and cells.
inline std::string listText(const Level *first) {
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
inline ::testing::AssertionResult unsavedHonest(bool unsavedBefore, bool unsavedAfter, const Level *first,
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

inline Census census(const Level *level) {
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

inline Workdir enterTempDir() {
    Workdir dir;
    char here[4096];
    dir.previous = getcwd(here, sizeof(here)) != nullptr ? here : ".";
    dir.path = kitTempDir();
    EXPECT_FALSE(dir.path.empty());
    EXPECT_EQ(chdir(dir.path.c_str()), 0);
    return dir;
}

inline void leaveTempDir(const Workdir &dir) {
    EXPECT_EQ(chdir(dir.previous.c_str()), 0);
}

// The shared file name buffer: 64 bytes of its own on the heap, so that a write past it is caught.
inline char *newFileName(const char *text) {
    char *buffer = (char *)malloc(64);
    memset(buffer, 'Z', 64);
    snprintf(buffer, 64, "%s", text);
    return buffer;
}

// Events that no screen acts upon: mouse releases and motion, the wheel, text and keymap events, window
// events other than an exposure, and key releases (those of the Shift keys excepted where they count).
inline bool ignoredEvent(const SDL_Event &event, bool shiftCounts) {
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
inline ::testing::AssertionResult quietRules(const SDL_Event &event, bool changed, bool viewKept, bool running,
                                             bool shiftCounts) {
    if (ignoredEvent(event, shiftCounts) && (changed || !viewKept || !running)) {
        return ::testing::AssertionFailure() << "an event that the screen ignores acted";
    }
    if (isExposed(event) && (!changed || !viewKept || !running)) {
        return ::testing::AssertionFailure() << "an exposure did more or less than redraw the screen as it stands";
    }
    return ::testing::AssertionSuccess();
}

// ---- The entry functions under long scripts.

// Pushes a script of random events that ends with a window close; returns it.
inline std::vector<SDL_Event> pushScript(Rng *rng, int32_t events, const StormMix &mix) {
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

class StormTest : public KitTest {
  protected:
    void SetUp() override {
        KitTest::SetUp();
        // Frames are not looked at: reading every one back would only slow the storms down.
        kitSetCapture(false);
    }
};
