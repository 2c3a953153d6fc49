// What every screen shares: the results of the screens, the one loop that runs a screen over its events,
// the Ctrl bookkeeping of the two modes and the owner of a loaded collection.
#pragma once

#include <SDL.h>
#include <stdint.h>

#include "file.h"
#include "tiles.h"

// Result of play and the editor: Running while the mode runs.
enum class ModeResult : int32_t { Running = -1, Quit = 0, Menu = 1 };

// Result of the main menu: Running while it runs.
enum class MenuChoice : int32_t { Running = -1, Quit = 0, Play = 1, Edit = 2 };

// Result of every modal screen (the dialogs and the text entry): Running while it runs.
enum class DialogResult : int32_t { Running = -1, Quit = 0, Ok = 1, Cancel = 2 };

// What opening play or the editor on a loaded collection comes to, before any dialog is shown.
enum class OpenStep : int32_t {
    Ready,  // the mode's state is ready for its first frame
    Ask,    // the question in text is asked first; nothing was changed
    Refused // the message in text is shown instead of the mode
};
struct Opening {
    OpenStep step;
    const char *text; // the question or the message; none when ready
};

// A loaded collection with its one owner: its levels and the loose lines of a file without levels are
// freed when it goes. Movable, not copyable. A mode's state only borrows the list it shows.
class Collection {
  public:
    Collection() = default;
    explicit Collection(const LoadResult &loaded);
    Collection(Collection &&other) noexcept;
    Collection &operator=(Collection &&other) noexcept;
    Collection(const Collection &) = delete;
    Collection &operator=(const Collection &) = delete;
    ~Collection();

    // The collection as the load left it, to open a mode on; the pointers stay owned here.
    LoadResult view() const { return {status, first, loose, lineEnd}; }
    // Takes the list back as a mode left it: the editor may have changed its head and its loose lines.
    void takeBack(Level *changedFirst, KeptLines *changedLoose);

  private:
    void release();
    LoadStatus status = LOAD_OK;
    Level *first = nullptr;
    KeptLines *loose = nullptr;
    LineEnd lineEnd = LineEnd::System;
};

namespace screen {

// How many screens the driver has run to their end since the program started. A mode compares the count
// before and after a command: a modal screen ran meanwhile and took every key release.
uint32_t screensReturned();
void noteScreenReturned();

// Whether Ctrl is held after a command that began when screensReturned() was before: held as it was
// when no screen returned meanwhile, otherwise as the keyboard now is.
bool ctrlAfter(uint32_t before, bool held);

} // namespace screen

// The one screen loop. Draws the screen once, then for each event from SDL_WaitEvent calls the handler;
// returns as soon as the state's result has left its Running value, otherwise draws again when the
// handler asked for it. Every State has a scoped-enum field result with the values Running and Quit;
// Quit is returned when no event can be read.
template <typename State>
auto runScreen(State *state, bool (*handle)(const SDL_Event *, State *), void (*draw)(const State *))
    -> decltype(state->result) {
    using Result = decltype(state->result);
    draw(state);
    Result result = Result::Quit;
    SDL_Event event;
    while (SDL_WaitEvent(&event) != 0) {
        bool changed = handle(&event, state);
        if (state->result != Result::Running) {
            result = state->result;
            break;
        }
        if (changed) {
            draw(state);
        }
    }
    screen::noteScreenReturned();
    return result;
}

// Passes a closed window on from a modal screen's answer: the mode (a state with a ModeResult result) ends.
template <typename State> void quitOnClose(State *state, DialogResult answer) {
    if (answer == DialogResult::Quit) {
        state->result = ModeResult::Quit;
    }
}

// The events of a mode screen (play, the editor): a closed window quits; a Ctrl key is followed down and
// up; other keys go to keyDown and clicks to click, after which Ctrl is read again when a modal screen ran
// (see screen::ctrlAfter). The state has the fields result (a ModeResult) and ctrlHeld. True when the
// screen must be drawn again.
template <typename State>
bool handleModeEvent(const SDL_Event *event, State *state, bool (*keyDown)(SDL_Scancode, State *),
                     bool (*click)(int32_t, int32_t, State *)) {
    uint32_t before = screen::screensReturned();
    bool redraw = false;
    switch (event->type) {
    case SDL_QUIT:
        state->result = ModeResult::Quit;
        return false;
    case SDL_KEYDOWN:
        redraw = keyDown(event->key.keysym.scancode, state);
        break;
    case SDL_KEYUP:
        if (isCtrlKey(event->key.keysym.scancode)) {
            state->ctrlHeld = false;
        }
        return false;
    case SDL_MOUSEBUTTONDOWN:
        redraw = click(event->button.x, event->button.y, state);
        break;
    case SDL_WINDOWEVENT:
        return event->window.event == SDL_WINDOWEVENT_EXPOSED;
    default:
        return false;
    }
    state->ctrlHeld = screen::ctrlAfter(before, state->ctrlHeld);
    return redraw;
}
