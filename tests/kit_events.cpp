// Headless test kit: the scripted events a test pushes before it runs a blocking screen: keys, clicks,
// window events and text typed on the game's Hungarian keyboard.
#include "kit.h"

#include <string.h>

// Builds SDL events in zeroed structs and appends them to SDL's own queue, where the code under
// test finds them in push order. The functions that return an event leave the queue alone, so
// their result can be handed straight to a handler. kitPush turns a table step into one queued
// event, and kitType turns text into key presses through the layout table. The queue is the only
// state they share: what a test leaves there stays until it is read or flushed.
SDL_Event kitKeyEvent(Uint32 type, SDL_Scancode scancode, bool repeat) {
    SDL_Event event;
    SDL_zero(event);
    event.type = type;
    event.key.state = type == SDL_KEYDOWN ? SDL_PRESSED : SDL_RELEASED;
    event.key.repeat = repeat ? 1 : 0;
    event.key.keysym.scancode = scancode;
    // The keycode follows SDL's current keymap, not the Hungarian table. keysym.mod stays zero and
    // pushing an event does not change SDL_GetModState, so a scripted Shift shows only as its own
    // key events.
    event.key.keysym.sym = SDL_GetKeyFromScancode(scancode);
    return event;
}

SDL_Event kitButtonEvent(Uint32 type, int x, int y, Uint8 button) {
    SDL_Event event;
    SDL_zero(event);
    event.type = type;
    event.button.button = button;
    event.button.state = type == SDL_MOUSEBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
    event.button.clicks = 1;
    event.button.x = x;
    event.button.y = y;
    return event;
}

SDL_Event kitCellClickEvent(int column, int row, Uint8 button) {
    return kitButtonEvent(SDL_MOUSEBUTTONDOWN, column * CELL_SIZE + CELL_SIZE / 2, row * CELL_SIZE + CELL_SIZE / 2,
                          button);
}

SDL_Event kitCellReleaseEvent(int column, int row, Uint8 button) {
    return kitButtonEvent(SDL_MOUSEBUTTONUP, column * CELL_SIZE + CELL_SIZE / 2, row * CELL_SIZE + CELL_SIZE / 2,
                          button);
}

SDL_Event kitWindowEvent(Uint8 kind) {
    SDL_Event event;
    SDL_zero(event);
    event.type = SDL_WINDOWEVENT;
    event.window.event = kind;
    // Kind and window id are all that is set; a kind that carries a size or position has zeros in
    // data1 and data2.
    event.window.windowID = 1;
    return event;
}

SDL_Event kitQuitEvent() {
    SDL_Event event;
    SDL_zero(event);
    event.type = SDL_QUIT;
    return event;
}

namespace {

void push(SDL_Event event) {
    // SDL copies the event into its queue, so this by-value parameter need not outlive the call.
    SDL_PushEvent(&event);
}

} // namespace

void kitKeyDown(SDL_Scancode scancode, bool repeat) {
    push(kitKeyEvent(SDL_KEYDOWN, scancode, repeat));
}
void kitKeyUp(SDL_Scancode scancode) {
    push(kitKeyEvent(SDL_KEYUP, scancode));
}
void kitKey(SDL_Scancode scancode) {
    kitKeyDown(scancode);
    kitKeyUp(scancode);
}
void kitClickAt(int x, int y, Uint8 button) {
    push(kitButtonEvent(SDL_MOUSEBUTTONDOWN, x, y, button));
}
void kitClick(int column, int row, Uint8 button) {
    kitClickAt(column * CELL_SIZE + CELL_SIZE / 2, row * CELL_SIZE + CELL_SIZE / 2, button);
}
void kitMouseUp(int x, int y, Uint8 button) {
    push(kitButtonEvent(SDL_MOUSEBUTTONUP, x, y, button));
}

void kitQuit() {
    push(kitQuitEvent());
}

void kitExposed() {
    push(kitWindowEvent(SDL_WINDOWEVENT_EXPOSED));
}

void kitMouseMotion(int x, int y) {
    SDL_Event event;
    SDL_zero(event);
    event.type = SDL_MOUSEMOTION;
    event.motion.x = x;
    event.motion.y = y;
    SDL_PushEvent(&event);
}

// Scancodes name positions as on a US keyboard, hence Y typing z and Z typing y. Each string is
// one UTF-8 character and none may be empty: an empty one would match any text with length 0,
// which kitType takes for no key.
const KitTypedKey KIT_HUNGARIAN_KEYS[KIT_CHARACTER_KEYS] = {
    {SDL_SCANCODE_GRAVE, "0", "§"},
    {SDL_SCANCODE_1, "1", "'"},
    {SDL_SCANCODE_2, "2", "\""},
    {SDL_SCANCODE_3, "3", "+"},
    {SDL_SCANCODE_4, "4", "!"},
    {SDL_SCANCODE_5, "5", "%"},
    {SDL_SCANCODE_6, "6", "/"},
    {SDL_SCANCODE_7, "7", "="},
    {SDL_SCANCODE_8, "8", "("},
    {SDL_SCANCODE_9, "9", ")"},
    {SDL_SCANCODE_0, "ö", "Ö"},
    {SDL_SCANCODE_MINUS, "ü", "Ü"},
    {SDL_SCANCODE_EQUALS, "ó", "Ó"},
    {SDL_SCANCODE_LEFTBRACKET, "ő", "Ő"},
    {SDL_SCANCODE_RIGHTBRACKET, "ú", "Ú"},
    {SDL_SCANCODE_BACKSLASH, "ű", "Ű"},
    {SDL_SCANCODE_SEMICOLON, "é", "É"},
    {SDL_SCANCODE_APOSTROPHE, "á", "Á"},
    {SDL_SCANCODE_COMMA, ",", "?"},
    {SDL_SCANCODE_PERIOD, ".", ":"},
    {SDL_SCANCODE_SLASH, "-", "_"},
    {SDL_SCANCODE_NONUSBACKSLASH, "í", "Í"},
    {SDL_SCANCODE_Y, "z", "Z"},
    {SDL_SCANCODE_Z, "y", "Y"},
    {SDL_SCANCODE_A, "a", "A"},
    {SDL_SCANCODE_B, "b", "B"},
    {SDL_SCANCODE_C, "c", "C"},
    {SDL_SCANCODE_D, "d", "D"},
    {SDL_SCANCODE_E, "e", "E"},
    {SDL_SCANCODE_F, "f", "F"},
    {SDL_SCANCODE_G, "g", "G"},
    {SDL_SCANCODE_H, "h", "H"},
    {SDL_SCANCODE_I, "i", "I"},
    {SDL_SCANCODE_J, "j", "J"},
    {SDL_SCANCODE_K, "k", "K"},
    {SDL_SCANCODE_L, "l", "L"},
    {SDL_SCANCODE_M, "m", "M"},
    {SDL_SCANCODE_N, "n", "N"},
    {SDL_SCANCODE_O, "o", "O"},
    {SDL_SCANCODE_P, "p", "P"},
    {SDL_SCANCODE_Q, "q", "Q"},
    {SDL_SCANCODE_R, "r", "R"},
    {SDL_SCANCODE_S, "s", "S"},
    {SDL_SCANCODE_T, "t", "T"},
    {SDL_SCANCODE_U, "u", "U"},
    {SDL_SCANCODE_V, "v", "V"},
    {SDL_SCANCODE_W, "w", "W"},
    {SDL_SCANCODE_X, "x", "X"},
};

namespace {

// Finds the key for the character at the start of text; its length in bytes, 0 when no key types it.
size_t findKey(const char *text, SDL_Scancode *scancode, bool *shift) {
    // The table has no entry for the space bar, so without this case a text with spaces would
    // fail.
    if (text[0] == ' ') {
        *scancode = SDL_SCANCODE_SPACE;
        *shift = false;
        return 1;
    }
    for (const KitTypedKey &key : KIT_HUNGARIAN_KEYS) {
        for (int layer = 0; layer < 2; layer++) {
            const char *typed = layer == 0 ? key.plain : key.shifted;
            size_t length = strlen(typed);
            // Compares all bytes of one character: "é" takes two, so the length returned is 2. No
            // UTF-8 character begins with the bytes of another, so the order of the table does not
            // matter, and strncmp stops at the end of text.
            if (strncmp(text, typed, length) == 0) {
                *scancode = key.scancode;
                *shift = layer == 1;
                return length;
            }
        }
    }
    return 0;
}

} // namespace

void kitType(const std::string &text) {
    const char *at = text.c_str();
    while (*at != '\0') {
        SDL_Scancode scancode = SDL_SCANCODE_UNKNOWN;
        bool shift = false;
        size_t length = findKey(at, &scancode, &shift);
        if (length == 0) {
            // The events of the characters before this one are already queued and stay there.
            ADD_FAILURE() << "no key types the character at \"" << at << "\"";
            return;
        }
        // Shift goes down and up again for each shifted character: "AB" gives Shift down, A down,
        // A up, Shift up, then the same around B.
        if (shift) {
            kitKeyDown(SDL_SCANCODE_LSHIFT);
        }
        kitKey(scancode);
        if (shift) {
            kitKeyUp(SDL_SCANCODE_LSHIFT);
        }
        at += length;
    }
}

void kitPush(const KitStep &step) {
    // Worked out for every kind but used by the three mouse kinds alone; in a key step a is a
    // scancode, and x means nothing.
    int x = step.a * CELL_SIZE + CELL_SIZE / 2;
    int y = step.b * CELL_SIZE + CELL_SIZE / 2;
    switch (step.kind) {
    case KIT_DOWN:
        kitKeyDown((SDL_Scancode)step.a);
        break;
    case KIT_REPEAT:
        kitKeyDown((SDL_Scancode)step.a, true);
        break;
    case KIT_UP:
        kitKeyUp((SDL_Scancode)step.a);
        break;
    case KIT_CLICK:
        kitClickAt(x, y, step.button);
        break;
    case KIT_RELEASE:
        kitMouseUp(x, y, step.button);
        break;
    case KIT_MOTION:
        kitMouseMotion(x, y);
        break;
    case KIT_QUIT:
        kitQuit();
        break;
    case KIT_EXPOSED:
        kitExposed();
        break;
    case KIT_FOCUS:
        push(kitWindowEvent(SDL_WINDOWEVENT_FOCUS_GAINED));
        break;
    }
}

int kitPendingEvents() {
    // Pumping first brings in input the system still holds, so that it is counted too; peeking
    // without a buffer counts the events and removes none.
    SDL_PumpEvents();
    return SDL_PeepEvents(nullptr, 0, SDL_PEEKEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT);
}

void kitFlushEvents() {
    // Without the pump, input that SDL had not gathered yet would turn up after the flush.
    SDL_PumpEvents();
    SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
}
