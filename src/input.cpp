// Modal screens: the message and confirmation dialogs and the text entry with its on-screen Hungarian keyboard.
#include "input.h"

#include <string.h>

namespace input {

const char LABEL_OK[] = "OK";
const char LABEL_CANCEL[] = "Mégse";
const char LABEL_BACK[] = "<-";
const char LABEL_SHIFT[] = "^";
const char MESSAGE_NO_MEMORY[] = "Memóriafoglalási hiba";
const char MESSAGE_CANNOT_OPEN[] = "Nem lehet megnyitni a fájlt";
const char MESSAGE_BAD_CHARACTER[] = "A fájl hibás karaktereket tartalmaz";
const char QUESTION_TOO_LARGE[] = "Néhány szint túl nagy. Biztosan megnyitod?";
const char PROMPT_FILE_NAME[] = "File neve";
const char MESSAGE_SAVED[] = "Sikeres mentés!";
const char MESSAGE_SAVE_FAILED[] = "Sikertelen mentés";
const char QUESTION_LEAVE[] = "Biztosan szeretnél mentés nélkül kilépni?";

namespace {

// The on-screen keyboard: 4 rows of 12 character keys, key k of row i at cell (4 + k, 6 + i).
enum : int32_t { KEY_ROWS = 4, KEY_COLUMNS = 12 };
static_assert(KEY_ROWS * KEY_COLUMNS == KEY_COUNT, "every character key has its place");

// The two layers of the on-screen keyboard, 48 characters each, row by row and left to right.
const char *const LAYER_PLAIN = "0123456789öü"
                                "qwertzuiopőú"
                                "asdfghjkléáű"
                                "íyxcvbnm,.-ó";
const char *const LAYER_SHIFTED = "§'\"+!%/=()ÖÜ"
                                  "QWERTZUIOPŐÚ"
                                  "ASDFGHJKLÉÁŰ"
                                  "ÍYXCVBNM?:_Ó";

// The physical key of each keyboard key, in key order: the Hungarian layout read by key position.
const SDL_Scancode KEY_SCANCODES[KEY_COUNT] = {
    SDL_SCANCODE_GRAVE,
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
    SDL_SCANCODE_MINUS,
    SDL_SCANCODE_Q,
    SDL_SCANCODE_W,
    SDL_SCANCODE_E,
    SDL_SCANCODE_R,
    SDL_SCANCODE_T,
    SDL_SCANCODE_Y,
    SDL_SCANCODE_U,
    SDL_SCANCODE_I,
    SDL_SCANCODE_O,
    SDL_SCANCODE_P,
    SDL_SCANCODE_LEFTBRACKET,
    SDL_SCANCODE_RIGHTBRACKET,
    SDL_SCANCODE_A,
    SDL_SCANCODE_S,
    SDL_SCANCODE_D,
    SDL_SCANCODE_F,
    SDL_SCANCODE_G,
    SDL_SCANCODE_H,
    SDL_SCANCODE_J,
    SDL_SCANCODE_K,
    SDL_SCANCODE_L,
    SDL_SCANCODE_SEMICOLON,
    SDL_SCANCODE_APOSTROPHE,
    SDL_SCANCODE_BACKSLASH,
    SDL_SCANCODE_NONUSBACKSLASH,
    SDL_SCANCODE_Z,
    SDL_SCANCODE_X,
    SDL_SCANCODE_C,
    SDL_SCANCODE_V,
    SDL_SCANCODE_B,
    SDL_SCANCODE_N,
    SDL_SCANCODE_M,
    SDL_SCANCODE_COMMA,
    SDL_SCANCODE_PERIOD,
    SDL_SCANCODE_SLASH,
    SDL_SCANCODE_EQUALS,
};

// Screen places of the text entry.
const int32_t KEYS_COLUMN = 4;
const int32_t KEYS_ROW = 6;

// A byte that belongs to a two-byte character: read as signed, below 32 and not zero.
bool isTwoByte(char byte) {
    return (signed char)byte < 32 && byte != 0;
}

// Length in bytes of the character starting at text.
int32_t charLength(const char *text) {
    return isTwoByte(text[0]) && text[1] != '\0' ? 2 : 1;
}

// Bytes of a whole UTF-8 character of three or four bytes that ends a text of length bytes; 0 when the text
// ends otherwise. Such characters come only from loaded names, never from the keyboard.
size_t longCharacterAtEnd(const char *text, size_t length) {
    for (size_t size = 3; size <= 4 && size <= length; size++) {
        const unsigned char *start = (const unsigned char *)text + (length - size);
        bool continued = true;
        for (size_t i = 1; i < size; i++) {
            continued = continued && (start[i] & 0xC0) == 0x80;
        }
        bool lead = size == 3 ? (start[0] & 0xF0) == 0xE0 : start[0] >= 0xF0 && start[0] <= 0xF4;
        if (continued && lead) {
            return size;
        }
    }
    return 0;
}

// True for a key-down that a modal screen acts on: a fresh press, which it notes in pressedHere (room for
// SDL_NUM_SCANCODES), or an auto-repeat of a key it saw pressed. The repeats of a key that was already down
// when the screen opened are not the player's answer to it.
bool freshOrRepeatedHere(const SDL_KeyboardEvent *key, bool *pressedHere) {
    int32_t scancode = (int32_t)key->keysym.scancode;
    bool known = scancode >= 0 && scancode < SDL_NUM_SCANCODES;
    if (key->repeat == 0) {
        if (known) {
            pressedHere[scancode] = true;
        }
        return true;
    }
    return known && pressedHere[scancode];
}

// Keyboard key index (row * 12 + k) typed by a physical key, or -1 for a key that types nothing.
int32_t keyIndexOfScancode(SDL_Scancode scancode) {
    for (int32_t index = 0; index < KEY_COUNT; index++) {
        if (KEY_SCANCODES[index] == scancode) {
            return index;
        }
    }
    return -1;
}

// Appends a character (one or two bytes) when the text stays within maxLength bytes.
void appendText(InputState *state, const char *character) {
    size_t length = strlen(state->buffer);
    size_t extra = strlen(character);
    if (state->maxLength < 0 || length + extra > (size_t)state->maxLength) {
        return;
    }
    memcpy(state->buffer + length, character, extra + 1);
}

void appendKey(InputState *state, bool shifted, int32_t index) {
    char label[5];
    if (keyLabel(shifted, index, label)) {
        appendText(state, label);
    }
}

void toggleShift(InputState *state) {
    state->shift = !state->shift;
}
void typeSpace(InputState *state) {
    appendText(state, " ");
}
void answerOk(InputState *state) {
    state->result = DialogResult::Ok;
}
void answerCancel(InputState *state) {
    state->result = DialogResult::Cancel;
}

// The text entry's buttons besides the character keys, in drawing order; the drawing and the click
// handling both read this table.
struct EntryButton {
    GridPoint first;   // the leftmost cell
    int32_t cells;     // 1: a key; more: a button of a left end, middles and a right end
    const char *label; // centred on a key, left-aligned on the first cell of a button; none on the space bar
    void (*command)(InputState *state);
};
// The space bar, the two shift keys, backspace, OK and cancel.
const EntryButton ENTRY_BUTTONS[] = {
    {{6, 10}, 8, nullptr, typeSpace},     {{3, 9}, 1, LABEL_SHIFT, toggleShift}, {{16, 9}, 1, LABEL_SHIFT, toggleShift},
    {{16, 6}, 2, LABEL_BACK, deleteChar}, {{17, 1}, 2, LABEL_OK, answerOk},      {{17, 3}, 2, LABEL_BACK, answerCancel},
};

void renderEntryButton(const InputState *state, const EntryButton &button) {
    int32_t column = button.first.column;
    int32_t row = button.first.row;
    bool key = button.cells == 1;
    if (key) {
        renderTile(state->renderer, state->atlas, TILE_KEY, column, row);
    } else {
        int32_t last = column + button.cells - 1;
        renderTile(state->renderer, state->atlas, TILE_BUTTON_LEFT, column, row);
        renderTiles(state->renderer, state->atlas, TILE_BUTTON_MIDDLE, column + 1, row, last - 1, row);
        renderTile(state->renderer, state->atlas, TILE_BUTTON_RIGHT, last, row);
    }
    if (button.label != nullptr) {
        renderFont(state->renderer, state->font, COLOR_LABEL, button.label, column, row, key, true);
    }
}

// A wide button of four cells starting at (column, row), with its label on the second cell.
void renderWideButton(SDL_Renderer *renderer, SDL_Texture *atlas, TTF_Font *font, int32_t column, int32_t row,
                      const char *label, int32_t labelColumn) {
    renderTile(renderer, atlas, TILE_BUTTON_LEFT, column, row);
    renderTiles(renderer, atlas, TILE_BUTTON_MIDDLE, column + 1, row, column + 2, row);
    renderTile(renderer, atlas, TILE_BUTTON_RIGHT, column + 3, row);
    renderFont(renderer, font, COLOR_LABEL, label, labelColumn, row, false, true);
}

// The buttons of the dialogs: first column of each four-cell block, on row 5.
const int32_t DIALOG_BUTTON_ROW = 5;
const int32_t ALERT_OK_COLUMN = 8;
const int32_t QUESTION_OK_COLUMN = 5;
const int32_t QUESTION_CANCEL_COLUMN = 11;

bool clickButton(int32_t column, const SDL_Event *event) {
    return clickTiles(column, DIALOG_BUTTON_ROW, column + 3, DIALOG_BUTTON_ROW, event->button.x, event->button.y);
}

} // namespace

const char *loadStatusText(LoadStatus status) {
    switch (status) {
    case LOAD_OK:
        return nullptr;
    case LOAD_TOO_LARGE:
        return QUESTION_TOO_LARGE;
    case LOAD_NO_MEMORY:
        return MESSAGE_NO_MEMORY;
    case LOAD_BAD_CHARACTER:
        return MESSAGE_BAD_CHARACTER;
    default:
        return MESSAGE_CANNOT_OPEN;
    }
}

bool keyLabel(bool shifted, int32_t index, char *out) {
    if (index < 0 || index >= KEY_COUNT) {
        return false;
    }
    const char *text = shifted ? LAYER_SHIFTED : LAYER_PLAIN;
    for (int32_t skip = 0; skip < index; skip++) {
        text += charLength(text);
    }
    int32_t length = charLength(text);
    memcpy(out, text, (size_t)length);
    out[length] = '\0';
    return true;
}

void renderDialog(SDL_Renderer *renderer, SDL_Texture *atlas, TTF_Font *font, const char *message, bool withCancel) {
    renderBackground(renderer, atlas, TILE_BG_ALT);
    renderTiles(renderer, atlas, TILE_BG, 1, 1, 18, 3);
    renderTiles(renderer, atlas, TILE_WALL, 1, 1, 18, 1);
    renderTiles(renderer, atlas, TILE_WALL, 1, 3, 18, 3);
    renderTile(renderer, atlas, TILE_WALL, 1, 2);
    renderTile(renderer, atlas, TILE_WALL, 18, 2);
    renderFont(renderer, font, COLOR_WHITE, message, 2, 2, false, true);
    if (withCancel) {
        renderWideButton(renderer, atlas, font, QUESTION_OK_COLUMN, DIALOG_BUTTON_ROW, LABEL_OK,
                         QUESTION_OK_COLUMN + 1);
        renderWideButton(renderer, atlas, font, QUESTION_CANCEL_COLUMN, DIALOG_BUTTON_ROW, LABEL_CANCEL,
                         QUESTION_CANCEL_COLUMN);
    } else {
        renderWideButton(renderer, atlas, font, ALERT_OK_COLUMN, DIALOG_BUTTON_ROW, LABEL_OK, ALERT_OK_COLUMN + 1);
    }
    SDL_RenderPresent(renderer);
}

void renderDialogState(const DialogState *state) {
    renderDialog(state->renderer, state->atlas, state->font, state->message, state->withCancel);
}

bool handleDialogEvent(const SDL_Event *event, DialogState *state) {
    bool withCancel = state->withCancel;
    switch (event->type) {
    case SDL_QUIT:
        state->result = DialogResult::Quit;
        return false;
    case SDL_KEYDOWN:
        if (!freshOrRepeatedHere(&event->key, state->pressedHere)) {
            return false;
        }
        if (event->key.keysym.scancode == SDL_SCANCODE_RETURN) {
            state->result = DialogResult::Ok;
        } else if (withCancel && event->key.keysym.scancode == SDL_SCANCODE_ESCAPE) {
            state->result = DialogResult::Cancel;
        }
        return false;
    case SDL_MOUSEBUTTONDOWN:
        if (clickButton(withCancel ? QUESTION_OK_COLUMN : ALERT_OK_COLUMN, event)) {
            state->result = DialogResult::Ok;
        } else if (withCancel && clickButton(QUESTION_CANCEL_COLUMN, event)) {
            state->result = DialogResult::Cancel;
        }
        return false;
    case SDL_WINDOWEVENT:
        // The window was uncovered: show the dialog again as it stands.
        return event->window.event == SDL_WINDOWEVENT_EXPOSED;
    default:
        return false;
    }
}

void renderInput(const InputState *state) {
    SDL_Renderer *renderer = state->renderer;
    SDL_Texture *atlas = state->atlas;
    TTF_Font *font = state->font;
    renderBackground(renderer, atlas, TILE_BG_ALT);

    // The character keys with the labels of the layer in force.
    const char *text = state->shift ? LAYER_SHIFTED : LAYER_PLAIN;
    for (int32_t row = 0; row < KEY_ROWS; row++) {
        for (int32_t key = 0; key < KEY_COLUMNS; key++) {
            char label[5];
            int32_t length = charLength(text);
            memcpy(label, text, (size_t)length);
            label[length] = '\0';
            text += length;
            renderTile(renderer, atlas, TILE_KEY, KEYS_COLUMN + key, KEYS_ROW + row);
            renderFont(renderer, font, COLOR_LABEL, label, KEYS_COLUMN + key, KEYS_ROW + row, true, true);
        }
    }

    for (const EntryButton &button : ENTRY_BUTTONS) {
        renderEntryButton(state, button);
    }

    renderFont(renderer, font, COLOR_WHITE, state->prompt, 1, 1, false, true);

    // The input field and the text, which may run past the field's right edge.
    renderTiles(renderer, atlas, TILE_BG, 1, 2, 15, 4);
    renderTiles(renderer, atlas, TILE_WALL, 1, 2, 15, 2);
    renderTiles(renderer, atlas, TILE_WALL, 1, 4, 15, 4);
    renderTile(renderer, atlas, TILE_WALL, 1, 3);
    renderTile(renderer, atlas, TILE_WALL, 15, 3);
    renderFont(renderer, font, COLOR_WHITE, state->buffer, 2, 3, false, true);

    SDL_RenderPresent(renderer);
}

void deleteChar(InputState *state) {
    size_t length = strlen(state->buffer);
    if (length == 0) {
        return;
    }
    size_t longCharacter = longCharacterAtEnd(state->buffer, length);
    if (longCharacter > 0) {
        state->buffer[length - longCharacter] = '\0';
    } else if (length >= 2 && isTwoByte(state->buffer[length - 1]) && isTwoByte(state->buffer[length - 2])) {
        state->buffer[length - 2] = '\0';
    } else {
        state->buffer[length - 1] = '\0';
    }
}

namespace {

// A key pressed in the text entry: types a character or a space, deletes one, answers, or holds Shift.
// True when the screen must be drawn again.
bool pressKey(const SDL_KeyboardEvent *key, InputState *state) {
    if (!freshOrRepeatedHere(key, state->pressedHere)) {
        return false;
    }
    SDL_Scancode scancode = key->keysym.scancode;
    int32_t index = keyIndexOfScancode(scancode);
    if (index >= 0) {
        appendKey(state, state->shift, index);
        return true;
    }
    switch (scancode) {
    case SDL_SCANCODE_SPACE:
        appendText(state, " ");
        return true;
    case SDL_SCANCODE_BACKSPACE:
        deleteChar(state);
        return true;
    case SDL_SCANCODE_RETURN:
        state->result = DialogResult::Ok;
        return false;
    case SDL_SCANCODE_ESCAPE:
        state->result = DialogResult::Cancel;
        return false;
    case SDL_SCANCODE_LSHIFT:
    case SDL_SCANCODE_RSHIFT:
        state->shift = true;
        return true;
    default:
        return false;
    }
}

// A press at pixel (x, y): the buttons' commands, then the character keys in the layer that was in force
// before the press.
void clickEntry(int32_t x, int32_t y, InputState *state) {
    bool shifted = state->shift;
    for (const EntryButton &button : ENTRY_BUTTONS) {
        GridPoint first = button.first;
        if (clickTiles(first.column, first.row, first.column + button.cells - 1, first.row, x, y)) {
            button.command(state);
        }
    }
    for (int32_t row = 0; row < KEY_ROWS; row++) {
        for (int32_t key = 0; key < KEY_COLUMNS; key++) {
            if (clickTile(KEYS_COLUMN + key, KEYS_ROW + row, x, y)) {
                appendKey(state, shifted, row * KEY_COLUMNS + key);
            }
        }
    }
}

} // namespace

bool handleEvent(const SDL_Event *event, InputState *state) {
    switch (event->type) {
    case SDL_QUIT:
        state->result = DialogResult::Quit;
        return false;
    case SDL_KEYDOWN:
        return pressKey(&event->key, state);
    case SDL_KEYUP:
        if (event->key.keysym.scancode == SDL_SCANCODE_LSHIFT || event->key.keysym.scancode == SDL_SCANCODE_RSHIFT) {
            state->shift = false;
            return true;
        }
        return false;
    case SDL_MOUSEBUTTONDOWN:
        clickEntry(event->button.x, event->button.y, state);
        return true;
    case SDL_WINDOWEVENT:
        // The window was uncovered: draw the screen again as it stands.
        return event->window.event == SDL_WINDOWEVENT_EXPOSED;
    default:
        return false;
    }
}

} // namespace input

namespace {

DialogResult runDialog(SDL_Renderer *renderer, SDL_Texture *atlas, TTF_Font *font, const char *message,
                       bool withCancel) {
    input::DialogState state = {message, withCancel, DialogResult::Running, renderer, atlas, font};
    return runScreen(&state, input::handleDialogEvent, input::renderDialogState);
}

} // namespace

DialogResult alertBox(SDL_Renderer *renderer, SDL_Texture *atlas, TTF_Font *font, const char *message) {
    return runDialog(renderer, atlas, font, message, false);
}

DialogResult dialogBox(SDL_Renderer *renderer, SDL_Texture *atlas, TTF_Font *font, const char *question) {
    return runDialog(renderer, atlas, font, question, true);
}

DialogResult textInput(SDL_Renderer *renderer, SDL_Texture *atlas, TTF_Font *font, const char *prompt, char *buffer,
                       int32_t maxLength) {
    input::InputState state = {prompt, buffer, maxLength, false, DialogResult::Running, renderer, atlas, font};
    return runScreen(&state, input::handleEvent, input::renderInput);
}

ModeResult showOpening(SDL_Renderer *renderer, SDL_Texture *atlas, TTF_Font *font, Opening opening) {
    DialogResult answer = DialogResult::Ok;
    if (opening.step == OpenStep::Ask) {
        answer = dialogBox(renderer, atlas, font, opening.text);
        if (answer == DialogResult::Ok) {
            return ModeResult::Running;
        }
    } else if (opening.step == OpenStep::Refused) {
        answer = alertBox(renderer, atlas, font, opening.text);
    } else {
        return ModeResult::Running;
    }
    return answer == DialogResult::Quit ? ModeResult::Quit : ModeResult::Menu;
}
