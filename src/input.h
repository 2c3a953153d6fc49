// Modal screens: the dialogs, the text entry with its on-screen keyboard, and what a mode says on opening.
#pragma once

#include "screen.h"
#include "tiles.h"

DialogResult alertBox(SDL_Renderer *renderer, SDL_Texture *atlas, TTF_Font *font, const char *message);
DialogResult dialogBox(SDL_Renderer *renderer, SDL_Texture *atlas, TTF_Font *font, const char *question);
// Most bytes of every text typed in the text entry (file names, level names, level sizes), without the
// terminating zero: each buffer edited there holds TEXT_MAX_BYTES + 1 bytes. As long as the name a level
// file keeps, so that every name typed comes back whole.
enum : int32_t { TEXT_MAX_BYTES = NAME_MAX_BYTES };

DialogResult textInput(SDL_Renderer *renderer, SDL_Texture *atlas, TTF_Font *font, const char *prompt, char *buffer,
                       int32_t maxLength);

// Shows what opening a mode came to: asks its question (OK gives Running, so that the mode opens again
// with the answer) or shows its refusal. Running for a ready opening; otherwise Menu, or Quit when the
// window was closed. It only asks and tells: the collection stays with its owner.
ModeResult showOpening(SDL_Renderer *renderer, SDL_Texture *atlas, TTF_Font *font, Opening opening);

// The steps of opening a mode on a loaded collection, shared by play and the editor: open(false) names
// what to show; showOpening shows it; on an OK to the too-large question open(true) opens again with the
// answer, and that is shown. Running when the mode's state is ready, otherwise Menu or Quit.
template <typename Open>
ModeResult openCollection(SDL_Renderer *renderer, SDL_Texture *atlas, TTF_Font *font, Open open) {
    Opening opening = open(false);
    ModeResult shown = showOpening(renderer, atlas, font, opening);
    if (shown == ModeResult::Running && opening.step == OpenStep::Ask) {
        opening = open(true);
        shown = showOpening(renderer, atlas, font, opening);
    }
    // The screen runs only on a state that opened: any other step has been asked and declined, or refused.
    if (opening.step != OpenStep::Ready) {
        return shown == ModeResult::Quit ? ModeResult::Quit : ModeResult::Menu;
    }
    return ModeResult::Running;
}

namespace input {

// Internals, open to the tests and benchmarks.

// The text entry screen's state, on the stack of textInput for one call.
struct InputState {
    const char *prompt;  // the caller's prompt, only read
    char *buffer;        // the text being edited, changed in place
    int32_t maxLength;   // most bytes of text, without the NUL; the buffer holds maxLength + 1
    bool shift;          // the shifted layer of the keyboard is in force
    DialogResult result; // Running while the screen runs, then the answer to return
    SDL_Renderer *renderer;
    SDL_Texture *atlas;
    TTF_Font *font;
    // Keys pressed afresh since the screen opened, by scancode: only their auto-repeats type.
    bool pressedHere[SDL_NUM_SCANCODES] = {};
};

constexpr DialogResult INPUT_RUNNING = DialogResult::Running;
// The on-screen keyboard's character keys, numbered row by row (4 rows of 12).
enum : int32_t { KEY_COUNT = 48 };

// Draws a dialog: the message box and OK, or OK and "Mégse" when withCancel; then presents.
void renderDialog(SDL_Renderer *renderer, SDL_Texture *atlas, TTF_Font *font, const char *message, bool withCancel);

// A dialog's state, on the stack of alertBox or dialogBox for one call.
struct DialogState {
    const char *message;
    bool withCancel;     // a question: OK and "Mégse"; otherwise a message with OK alone
    DialogResult result; // Running while the dialog is open, then its answer
    SDL_Renderer *renderer;
    SDL_Texture *atlas;
    TTF_Font *font;
    // Keys pressed afresh since the dialog opened, by scancode: only their auto-repeats answer.
    bool pressedHere[SDL_NUM_SCANCODES] = {};
};
// Draws the dialog of a state (renderDialog).
void renderDialogState(const DialogState *state);
// Applies one event to a dialog: Return, a click on OK, and for a question Escape or "Mégse", answer it;
// true when it must be drawn again (the window was uncovered).
bool handleDialogEvent(const SDL_Event *event, DialogState *state);

// Draws the whole text entry screen, then presents.
void renderInput(const InputState *state);
// Applies one event to the text entry; true when the screen must be drawn again.
bool handleEvent(const SDL_Event *event, InputState *state);
// Removes the last character of the text: a whole character of three or four bytes; otherwise two bytes
// when both last bytes belong to a two-byte character, else one.
void deleteChar(InputState *state);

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
