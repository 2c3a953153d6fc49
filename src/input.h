// Modal screens: the dialogs, the text entry with its on-screen keyboard, and what a mode says on opening.
#pragma once

#include "tiles.h"

// Result of every modal screen.
enum DialogResult : int32_t { DIALOG_QUIT = 0, DIALOG_OK = 1, DIALOG_CANCEL = 2 };

int alertBox(SDL_Renderer *renderer, SDL_Texture *atlas, TTF_Font *font, const char *message);
int dialogBox(SDL_Renderer *renderer, SDL_Texture *atlas, TTF_Font *font, const char *question);
// Most bytes of every text typed in the text entry (file names, level names, level sizes), without the
// terminating zero: each buffer edited there holds TEXT_MAX_BYTES + 1 bytes. As long as the name a level
// file keeps, so that every name typed comes back whole.
enum : int32_t { TEXT_MAX_BYTES = NAME_MAX_BYTES };

int textInput(SDL_Renderer *renderer, SDL_Texture *atlas, TTF_Font *font, const char *prompt, char *buffer,
              int32_t maxLength);

// Shows what opening a mode came to: asks its question (OK gives MODE_RUNNING, so that the mode opens
// again with the answer; any other answer releases the loaded list and loose lines and leaves) or shows
// its refusal and leaves. MODE_RUNNING for a ready opening; otherwise MODE_MENU, or MODE_QUIT when the
// window was closed.
int showOpening(SDL_Renderer *renderer, SDL_Texture *atlas, TTF_Font *font, Opening opening, LoadResult loaded);

namespace input {

// Internals, open to the tests and benchmarks.

// The text entry screen's state, on the stack of textInput for one call.
struct InputState {
    const char *prompt; // the caller's prompt, only read
    char *buffer;       // the text being edited, changed in place
    int32_t maxLength;  // most bytes of text, without the NUL; the buffer holds maxLength + 1
    bool shift;         // the shifted layer of the keyboard is in force
    int32_t result;     // -1 while the screen runs, then the DialogResult to return
    SDL_Renderer *renderer;
    SDL_Texture *atlas;
    TTF_Font *font;
    // Keys pressed afresh since the screen opened, by scancode: only their auto-repeats type.
    bool pressedHere[SDL_NUM_SCANCODES] = {};
};

enum : int32_t { INPUT_RUNNING = -1 };
// The on-screen keyboard's character keys, numbered row by row (4 rows of 12).
enum : int32_t { KEY_COUNT = 48 };

// Draws a dialog: the message box and OK, or OK and "Mégse" when withCancel; then presents.
void renderDialog(SDL_Renderer *renderer, SDL_Texture *atlas, TTF_Font *font, const char *message, bool withCancel);

// Draws the whole text entry screen, then presents.
void renderInput(const InputState *state);
// Applies one event to the text entry; true when the screen must be drawn again.
bool handleEvent(const SDL_Event *event, InputState *state);
// Removes the last character of the text: a whole character of three or four bytes; otherwise two bytes
// when both last bytes belong to a two-byte character, else one.
void deleteChar(InputState *state);

// How many modal screens (dialogs and text entries) have returned since the program started. A screen
// that opens one compares the count before and after a command: the release of a key held meanwhile went
// to the modal screen.
uint32_t modalReturns();
// Whether Ctrl is held after a command that began when modalReturns() was modalBefore: held as it was
// when no modal screen returned meanwhile, otherwise as the keyboard now is.
bool ctrlAfter(uint32_t modalBefore, bool held);

// What play and the editor say about a collection that loaded with the given status, the one table of
// these texts: for LOAD_TOO_LARGE the question asked before it opens, for a failed load the refusal
// shown instead (MESSAGE_CANNOT_OPEN also for any unknown status), none for LOAD_OK.
const char *loadStatusText(LoadStatus status);
extern const char MESSAGE_NO_MEMORY[]; // also when memory runs out later, in either mode
extern const char MESSAGE_CANNOT_OPEN[];
extern const char MESSAGE_BAD_CHARACTER[];
extern const char QUESTION_TOO_LARGE[];

// The texts that several screens show: the file name prompt (the menu, play's and the editor's saves),
// how a save went, and the question before leaving with unsaved work (play and the editor).
extern const char PROMPT_FILE_NAME[];
extern const char MESSAGE_SAVED[];
extern const char MESSAGE_SAVE_FAILED[];
extern const char QUESTION_LEAVE[];

// The fixed labels: the dialogs' buttons, and the text entry's backspace key, cancel button and shift keys.
extern const char LABEL_OK[];
extern const char LABEL_CANCEL[];
extern const char LABEL_BACK[];
extern const char LABEL_SHIFT[];

// Copies the label of key index in the given layer into out (room for 5 bytes); false for a bad index.
bool keyLabel(bool shifted, int32_t index, char *out);

} // namespace input
