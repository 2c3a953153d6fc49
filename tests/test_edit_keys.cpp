// The level editor's keys, clicks and other events, with and without Ctrl, on a collection and an empty one.
#include <stdio.h>

#include <string>
#include <vector>

#include "edit.h"
#include "edit_cases.h"
#include "kit.h"

using namespace edit;

namespace {

// The state a handler test starts from: three 3 x 2 levels, the middle one current, at its block (9, 4).
struct HandlerStart {
    int current = 1;
    int32_t cursorX = 1, cursorY = 0, tool = 2;
};

// What a handler test expects afterwards.
struct HandlerEnd {
    bool redraw;
    int current;
    int32_t cursorX, cursorY, tool;
    bool ctrlHeld, unsaved;
    int paintedIndex; // a cell of the current level that now holds tool + 1, or -1
};

// Whether Ctrl is held: when a handler test's event comes, and after it.
enum class Ctrl { Released, Held };

// The ends of the handler tests, which all begin on the second of three levels of 3 x 2 cells, the cursor
// at (1, 0) and palette entry 2 selected.

// Nothing changed and nothing is drawn; Ctrl as given.
HandlerEnd nothing(Ctrl ctrl) {
    return HandlerEnd{false, 1, 1, 0, 2, ctrl == Ctrl::Held, false, -1};
}
// The cursor moved to (x, y).
HandlerEnd cursorTo(int32_t x, int32_t y) {
    return HandlerEnd{true, 1, x, y, 2, false, false, -1};
}
// Palette entry tool was selected.
HandlerEnd toolChosen(int32_t tool, Ctrl ctrl) {
    return HandlerEnd{true, 1, 1, 0, tool, ctrl == Ctrl::Held, false, -1};
}
// The cell (x, y) was painted with the selected entry, and the cursor went there.
HandlerEnd painted(int32_t x, int32_t y, Ctrl ctrl) {
    return HandlerEnd{true, 1, x, y, 2, ctrl == Ctrl::Held, true, x + 3 * y};
}
// The level at index became the current one, the cursor at its top-left cell.
HandlerEnd levelTo(int current) {
    return HandlerEnd{true, current, 0, 0, 2, false, false, -1};
}

// Checks the state after a handler test: level, cursor, palette entry, flags, the painted cell and the list.
void expectEnd(const EditState &state, const HandlerEnd &end) {
    EXPECT_EQ(indexOf(state.first, state.current), end.current);
    EXPECT_EQ(state.cursorX, end.cursorX);
    EXPECT_EQ(state.cursorY, end.cursorY);
    EXPECT_EQ(state.tool, end.tool);
    EXPECT_EQ(state.ctrlHeld, end.ctrlHeld);
    EXPECT_EQ(state.unsaved, end.unsaved);
    EXPECT_EQ(state.result, ModeResult::Running);
    for (int i = 0; i < 6; i++) {
        EXPECT_EQ(state.current->cells[i], i == end.paintedIndex ? STATE_PLAYER_ON_TARGET : STATE_FLOOR);
    }
    EXPECT_TRUE(stateValid(state));
}

TEST_F(EditOps, KeysWithoutDialogs) {
    struct Case {
        Uint32 type;
        SDL_Scancode key;
        Ctrl ctrl; // Ctrl held when the event comes
        HandlerEnd end;
    } cases[] = {
        {SDL_KEYDOWN, SDL_SCANCODE_A, Ctrl::Released, cursorTo(0, 0)},
        {SDL_KEYDOWN, SDL_SCANCODE_LEFT, Ctrl::Released, cursorTo(0, 0)},
        {SDL_KEYDOWN, SDL_SCANCODE_W, Ctrl::Released, nothing(Ctrl::Released)},
        {SDL_KEYDOWN, SDL_SCANCODE_UP, Ctrl::Released, nothing(Ctrl::Released)},
        {SDL_KEYDOWN, SDL_SCANCODE_D, Ctrl::Released, cursorTo(2, 0)},
        {SDL_KEYDOWN, SDL_SCANCODE_RIGHT, Ctrl::Released, cursorTo(2, 0)},
        {SDL_KEYDOWN, SDL_SCANCODE_S, Ctrl::Released, cursorTo(1, 1)},
        {SDL_KEYDOWN, SDL_SCANCODE_DOWN, Ctrl::Released, cursorTo(1, 1)},
        {SDL_KEYDOWN, SDL_SCANCODE_1, Ctrl::Released, toolChosen(0, Ctrl::Released)},
        {SDL_KEYDOWN, SDL_SCANCODE_4, Ctrl::Released, toolChosen(3, Ctrl::Released)},
        {SDL_KEYDOWN, SDL_SCANCODE_7, Ctrl::Released, toolChosen(6, Ctrl::Released)},
        {SDL_KEYDOWN, SDL_SCANCODE_8, Ctrl::Released, nothing(Ctrl::Released)},
        {SDL_KEYDOWN, SDL_SCANCODE_0, Ctrl::Released, nothing(Ctrl::Released)},
        {SDL_KEYDOWN, SDL_SCANCODE_KP_1, Ctrl::Released, nothing(Ctrl::Released)},
        {SDL_KEYDOWN, SDL_SCANCODE_RETURN, Ctrl::Released, painted(1, 0, Ctrl::Released)},
        {SDL_KEYDOWN, SDL_SCANCODE_SPACE, Ctrl::Released, painted(1, 0, Ctrl::Released)},
        {SDL_KEYDOWN, SDL_SCANCODE_KP_ENTER, Ctrl::Released, nothing(Ctrl::Released)},
        {SDL_KEYDOWN, SDL_SCANCODE_PAGEUP, Ctrl::Released, levelTo(2)},
        {SDL_KEYDOWN, SDL_SCANCODE_PAGEDOWN, Ctrl::Released, levelTo(0)},
        {SDL_KEYDOWN, SDL_SCANCODE_Q, Ctrl::Released, nothing(Ctrl::Released)},
        {SDL_KEYDOWN, SDL_SCANCODE_F1, Ctrl::Released, nothing(Ctrl::Released)},
        {SDL_KEYDOWN, SDL_SCANCODE_LCTRL, Ctrl::Released, nothing(Ctrl::Held)},
        {SDL_KEYDOWN, SDL_SCANCODE_RCTRL, Ctrl::Released, nothing(Ctrl::Held)},
        {SDL_KEYUP, SDL_SCANCODE_LCTRL, Ctrl::Held, nothing(Ctrl::Released)},
        {SDL_KEYUP, SDL_SCANCODE_RCTRL, Ctrl::Held, nothing(Ctrl::Released)},
        {SDL_KEYUP, SDL_SCANCODE_S, Ctrl::Held, nothing(Ctrl::Held)},
        {SDL_KEYUP, SDL_SCANCODE_D, Ctrl::Released, nothing(Ctrl::Released)},
        {SDL_KEYDOWN, SDL_SCANCODE_LCTRL, Ctrl::Held, nothing(Ctrl::Held)},
        {SDL_KEYDOWN, SDL_SCANCODE_A, Ctrl::Held, nothing(Ctrl::Held)},
        {SDL_KEYDOWN, SDL_SCANCODE_LEFT, Ctrl::Held, nothing(Ctrl::Held)},
        {SDL_KEYDOWN, SDL_SCANCODE_D, Ctrl::Held, nothing(Ctrl::Held)},
        {SDL_KEYDOWN, SDL_SCANCODE_RIGHT, Ctrl::Held, nothing(Ctrl::Held)},
        {SDL_KEYDOWN, SDL_SCANCODE_1, Ctrl::Held, nothing(Ctrl::Held)},
        {SDL_KEYDOWN, SDL_SCANCODE_7, Ctrl::Held, nothing(Ctrl::Held)},
        {SDL_KEYDOWN, SDL_SCANCODE_RETURN, Ctrl::Held, nothing(Ctrl::Held)},
        {SDL_KEYDOWN, SDL_SCANCODE_SPACE, Ctrl::Held, nothing(Ctrl::Held)},
        {SDL_KEYDOWN, SDL_SCANCODE_PAGEUP, Ctrl::Held, nothing(Ctrl::Held)},
        {SDL_KEYDOWN, SDL_SCANCODE_PAGEDOWN, Ctrl::Held, nothing(Ctrl::Held)},
        // Keys that would ask something do nothing at all while Ctrl is held.
        {SDL_KEYDOWN, SDL_SCANCODE_R, Ctrl::Held, nothing(Ctrl::Held)},
        {SDL_KEYDOWN, SDL_SCANCODE_ESCAPE, Ctrl::Held, nothing(Ctrl::Held)},
        {SDL_KEYDOWN, SDL_SCANCODE_HOME, Ctrl::Held, nothing(Ctrl::Held)},
        {SDL_KEYDOWN, SDL_SCANCODE_END, Ctrl::Held, nothing(Ctrl::Held)},
        {SDL_KEYDOWN, SDL_SCANCODE_DELETE, Ctrl::Held, nothing(Ctrl::Held)},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.type == SDL_KEYDOWN ? "down " : "up ") + SDL_GetScancodeName(c.key) +
                     (c.ctrl == Ctrl::Held ? " with Ctrl" : ""));
        use("abc", 1);
        state.cursorX = 1;
        state.tool = 2;
        state.ctrlHeld = c.ctrl == Ctrl::Held;
        SDL_Event event = kitKeyEvent(c.type, c.key);
        int presents = kitPresentCount();
        EXPECT_EQ(handleEvent(&event, &state), c.end.redraw);
        EXPECT_EQ(kitPresentCount(), presents) << "no dialog, no drawing";
        expectEnd(state, c.end);
        unloadLevel(state.first);
        state.first = nullptr;
    }
}

struct AskingCase {
    const char *name;
    SDL_Event event;
    bool ctrl;
    Screens screens;
};
const AskingCase ASKING_CASES[] = {
    {
        "R",
        kitKeyEvent(SDL_KEYDOWN, SDL_SCANCODE_R), // event
        false,                                    // ctrl
        {NAME_PROMPT},                            // screens
    },
    {
        "Escape",
        kitKeyEvent(SDL_KEYDOWN, SDL_SCANCODE_ESCAPE), // event
        false,                                         // ctrl
        {LEAVE_QUESTION},                              // screens
    },
    {
        "Home",
        kitKeyEvent(SDL_KEYDOWN, SDL_SCANCODE_HOME), // event
        false,                                       // ctrl
        {SIZE_PROMPT},                               // screens
    },
    {
        "End",
        kitKeyEvent(SDL_KEYDOWN, SDL_SCANCODE_END), // event
        false,                                      // ctrl
        {SIZE_PROMPT},                              // screens
    },
    {
        "Delete",
        kitKeyEvent(SDL_KEYDOWN, SDL_SCANCODE_DELETE), // event
        false,                                         // ctrl
        {DELETE_QUESTION},                             // screens
    },
    {
        "Ctrl+S",
        kitKeyEvent(SDL_KEYDOWN, SDL_SCANCODE_S), // event
        true,                                     // ctrl
        {FILE_PROMPT},                            // screens
    },
    {
        "Ctrl+Down",
        kitKeyEvent(SDL_KEYDOWN, SDL_SCANCODE_DOWN), // event
        true,                                        // ctrl
        {FILE_PROMPT},                               // screens
    },
    {
        "exit button",
        kitCellClickEvent(0, 0), // event
        false,                   // ctrl
        {LEAVE_QUESTION},        // screens
    },
    {
        "save button",
        kitCellClickEvent(0, 1, SDL_BUTTON_RIGHT), // event
        false,                                     // ctrl
        {FILE_PROMPT},                             // screens
    },
    {
        "add in front",
        kitCellClickEvent(1, 11, SDL_BUTTON_MIDDLE), // event
        false,                                       // ctrl
        {SIZE_PROMPT},                               // screens
    },
    {
        "add behind",
        kitCellClickEvent(18, 11), // event
        false,                     // ctrl
        {SIZE_PROMPT},             // screens
    },
    {
        "delete button",
        kitCellClickEvent(0, 10), // event
        false,                    // ctrl
        {DELETE_QUESTION},        // screens
    },
    {
        "name, left end",
        kitCellClickEvent(2, 11), // event
        false,                    // ctrl
        {NAME_PROMPT},            // screens
    },
    {
        "name, right end",
        kitCellClickEvent(17, 11), // event
        false,                     // ctrl
        {NAME_PROMPT},             // screens
    },
    {
        "name, middle, with Ctrl held",
        kitCellClickEvent(10, 11), // event
        true,                      // ctrl
        {NAME_PROMPT},             // screens
    },
    {
        "exit button with Ctrl held",
        kitCellClickEvent(0, 0), // event
        true,                    // ctrl
        {LEAVE_QUESTION},        // screens
    },
    {
        "add behind with Ctrl held",
        kitCellClickEvent(18, 11), // event
        true,                      // ctrl
        {SIZE_PROMPT},             // screens
    },
};

TEST_F(EditOps, KeysAndClicksThatAsk) {
    for (const AskingCase &c : ASKING_CASES) {
        SCOPED_TRACE(c.name);
        use("abc", 1);
        state.cursorX = 2;
        state.ctrlHeld = c.ctrl;
        state.unsaved = true;
        pressEscape(); // every one of them is declined
        EXPECT_TRUE(handleEvent(&c.event, &state));
        EXPECT_EQ(kitPendingEvents(), 0);
        EXPECT_EQ(shown(), c.screens);
        EXPECT_EQ(order(state.first), "a,b,c");
        EXPECT_EQ(state.current, nth(state.first, 1));
        EXPECT_EQ(state.cursorX, 2);
        EXPECT_TRUE(state.unsaved);
        EXPECT_EQ(state.result, ModeResult::Running);
        // Afterwards Ctrl is read from the keyboard, where none is held.
        EXPECT_FALSE(state.ctrlHeld);
        unloadLevel(state.first);
        state.first = nullptr;
    }
}

TEST_F(EditOps, AfterCtrlSaveCtrlStaysReleased) {
    use("a", 0);
    SDL_Event ctrl = kitKeyEvent(SDL_KEYDOWN, SDL_SCANCODE_RCTRL);
    SDL_Event s = kitKeyEvent(SDL_KEYDOWN, SDL_SCANCODE_S);
    EXPECT_FALSE(handleEvent(&ctrl, &state));
    kitKeyUp(SDL_SCANCODE_RCTRL); // let go while the prompt is open: the editor never sees the release
    pressEscape();
    EXPECT_TRUE(handleEvent(&s, &state));
    EXPECT_FALSE(state.ctrlHeld);
    // S moves the cursor again until Ctrl is pressed anew.
    EXPECT_TRUE(handleEvent(&s, &state));
    EXPECT_EQ(state.cursorY, 1);
    SDL_Event w = kitKeyEvent(SDL_KEYDOWN, SDL_SCANCODE_W);
    EXPECT_FALSE(handleEvent(&ctrl, &state));
    EXPECT_FALSE(handleEvent(&w, &state));
    EXPECT_EQ(state.cursorY, 1);
    // And Ctrl+S saves again.
    pressEscape();
    EXPECT_TRUE(handleEvent(&s, &state));
    EXPECT_EQ(shown(), Screens({FILE_PROMPT}));
    EXPECT_EQ(kitPresentCount(), 2) << "the prompt, once for each save";
}

TEST_F(EditOps, AfterAScreenThatAsksCtrlIsReadFromTheKeyboard) {
    // A dialog or the text entry takes every event, the release of Ctrl among them: when it returns,
    // ctrlHeld is what the keyboard holds then, whatever it was when the command began.
    struct Case {
        const char *name;
        SDL_Event event;
        Screens screens;
    } cases[] = {
        {"exit button", kitCellClickEvent(0, 0), {LEAVE_QUESTION}},
        {"add behind", kitCellClickEvent(18, 11), {SIZE_PROMPT}},
        {"add in front", kitCellClickEvent(1, 11), {SIZE_PROMPT}},
        {"delete button", kitCellClickEvent(0, 10), {DELETE_QUESTION}},
        {"name", kitCellClickEvent(10, 11), {NAME_PROMPT}},
        {"save button", kitCellClickEvent(0, 1), {FILE_PROMPT}},
        {"Ctrl+S", kitKeyEvent(SDL_KEYDOWN, SDL_SCANCODE_S), {FILE_PROMPT}},
    };
    const SDL_Event ctrlDown = kitKeyEvent(SDL_KEYDOWN, SDL_SCANCODE_LCTRL);
    const SDL_Event right = kitKeyEvent(SDL_KEYDOWN, SDL_SCANCODE_D);
    for (const Case &c : cases) {
        bool byKey = c.event.type == SDL_KEYDOWN;
        for (bool ctrlBefore : {true, false}) {
            if (byKey && !ctrlBefore) {
                continue; // without Ctrl, S only moves the cursor
            }
            for (bool ctrlAfter : {false, true}) {
                SCOPED_TRACE(testing::Message() << c.name << (ctrlBefore ? ", Ctrl held before" : "")
                                                << (ctrlAfter ? ", Ctrl held afterwards" : ", Ctrl let go"));
                use("abc", 1);
                state.unsaved = true;
                if (ctrlBefore) {
                    EXPECT_FALSE(handleEvent(&ctrlDown, &state));
                }
                if (ctrlBefore && !ctrlAfter) {
                    kitKeyUp(SDL_SCANCODE_LCTRL);
                }
                if (!ctrlBefore && ctrlAfter) {
                    kitKeyDown(SDL_SCANCODE_RCTRL);
                }
                pressEscape();
                SDL_SetModState(ctrlAfter ? KMOD_RCTRL : KMOD_NONE);
                EXPECT_TRUE(handleEvent(&c.event, &state));
                EXPECT_EQ(kitPendingEvents(), 0);
                EXPECT_EQ(shown(), c.screens);
                EXPECT_EQ(state.result, ModeResult::Running);
                EXPECT_EQ(state.ctrlHeld, ctrlAfter);
                // With Ctrl let go the keys act at once; with it held, they wait for its release.
                EXPECT_EQ(handleEvent(&right, &state), !ctrlAfter);
                EXPECT_EQ(state.cursorX, ctrlAfter ? 0 : 1);
                SDL_SetModState(KMOD_NONE);
                unloadLevel(state.first);
                state.first = nullptr;
            }
        }
    }
}

TEST_F(EditOps, Clicks) {
    struct Case {
        const char *name;
        SDL_Event event;
        Ctrl ctrl; // Ctrl held when the event comes
        HandlerEnd end;
    } cases[] = {
        {"palette wall", kitCellClickEvent(0, 2), Ctrl::Released, toolChosen(0, Ctrl::Released)},
        {"palette floor", kitCellClickEvent(0, 8, SDL_BUTTON_RIGHT), Ctrl::Released, toolChosen(6, Ctrl::Released)},
        {"palette crate, Ctrl held", kitCellClickEvent(0, 5), Ctrl::Held, toolChosen(3, Ctrl::Held)},
        {"level cell (1,1)", kitCellClickEvent(10, 5), Ctrl::Released, painted(1, 1, Ctrl::Released)},
        {"level cell (2,0), right button", kitCellClickEvent(11, 4, SDL_BUTTON_RIGHT), Ctrl::Released,
         painted(2, 0, Ctrl::Released)},
        {"level cell (0,0), Ctrl held", kitCellClickEvent(9, 4), Ctrl::Held, painted(0, 0, Ctrl::Held)},
        {"level corner pixel", kitButtonEvent(SDL_MOUSEBUTTONDOWN, 9 * 64, 4 * 64), Ctrl::Released,
         painted(0, 0, Ctrl::Released)},
        {"last pixel of the level", kitButtonEvent(SDL_MOUSEBUTTONDOWN, 12 * 64 - 1, 6 * 64 - 1), Ctrl::Released,
         painted(2, 1, Ctrl::Released)},
        {"beside the level", kitButtonEvent(SDL_MOUSEBUTTONDOWN, 9 * 64 - 1, 4 * 64), Ctrl::Released,
         nothing(Ctrl::Released)},
        {"below the level", kitButtonEvent(SDL_MOUSEBUTTONDOWN, 10 * 64, 6 * 64), Ctrl::Released,
         nothing(Ctrl::Released)},
        {"next arrow", kitCellClickEvent(19, 11), Ctrl::Released, levelTo(2)},
        {"previous arrow", kitCellClickEvent(0, 11, SDL_BUTTON_MIDDLE), Ctrl::Released, levelTo(0)},
        {"top right corner", kitCellClickEvent(19, 0), Ctrl::Released, nothing(Ctrl::Released)},
        {"under the palette", kitCellClickEvent(0, 9), Ctrl::Released, nothing(Ctrl::Released)},
        {"row 10 beside delete", kitCellClickEvent(1, 10), Ctrl::Released, nothing(Ctrl::Released)},
        {"outside the window", kitButtonEvent(SDL_MOUSEBUTTONDOWN, -5, 2000), Ctrl::Released, nothing(Ctrl::Released)},
        {"button release on a cell", kitButtonEvent(SDL_MOUSEBUTTONUP, 10 * 64, 4 * 64), Ctrl::Released,
         nothing(Ctrl::Released)},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        use("abc", 1);
        state.cursorX = 1;
        state.tool = 2;
        state.ctrlHeld = c.ctrl == Ctrl::Held;
        int presents = kitPresentCount();
        EXPECT_EQ(handleEvent(&c.event, &state), c.end.redraw);
        EXPECT_EQ(kitPresentCount(), presents);
        expectEnd(state, c.end);
        unloadLevel(state.first);
        state.first = nullptr;
    }
}

TEST_F(EditOps, ControlsOfAnEmptyCollection) {
    struct Case {
        const char *name;
        SDL_Event event;
        bool redraw;
    } cases[] = {
        {
            "left", kitKeyEvent(SDL_KEYDOWN, SDL_SCANCODE_LEFT), // event
            false,                                               // redraw
        },
        {
            "S", kitKeyEvent(SDL_KEYDOWN, SDL_SCANCODE_S), // event
            false,                                         // redraw
        },
        {
            "Return", kitKeyEvent(SDL_KEYDOWN, SDL_SCANCODE_RETURN), // event
            true,                                                    // redraw
        },
        {
            "Space", kitKeyEvent(SDL_KEYDOWN, SDL_SCANCODE_SPACE), // event
            true,                                                  // redraw
        },
        {
            "Page Up", kitKeyEvent(SDL_KEYDOWN, SDL_SCANCODE_PAGEUP), // event
            true,                                                     // redraw
        },
        {
            "Page Down", kitKeyEvent(SDL_KEYDOWN, SDL_SCANCODE_PAGEDOWN), // event
            true,                                                         // redraw
        },
        {
            "Delete", kitKeyEvent(SDL_KEYDOWN, SDL_SCANCODE_DELETE), // event
            true,                                                    // redraw
        },
        {
            "R", kitKeyEvent(SDL_KEYDOWN, SDL_SCANCODE_R), // event
            true,                                          // redraw
        },
        {
            "previous arrow", kitCellClickEvent(0, 11), // event
            true,                                       // redraw
        },
        {
            "next arrow", kitCellClickEvent(19, 11), // event
            true,                                    // redraw
        },
        {
            "delete button", kitCellClickEvent(0, 10), // event
            true,                                      // redraw
        },
        {
            "palette", kitCellClickEvent(0, 2), // event
            false,                              // redraw
        },
        {
            "where a level would be", kitCellClickEvent(10, 5), // event
            false,                                              // redraw
        },
        {
            "name row", kitCellClickEvent(10, 11), // event
            false,                                 // redraw
        },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        use("", -1);
        int presents = kitPresentCount();
        EXPECT_EQ(handleEvent(&c.event, &state), c.redraw);
        EXPECT_EQ(kitPresentCount(), presents) << "nothing is asked";
        EXPECT_EQ(state.first, nullptr);
        EXPECT_EQ(state.tool, 0);
        EXPECT_FALSE(state.unsaved);
        EXPECT_EQ(state.result, ModeResult::Running);
    }
    // The digit keys still choose the entry, unseen until a level exists.
    SDL_Event five = kitKeyEvent(SDL_KEYDOWN, SDL_SCANCODE_5);
    EXPECT_TRUE(handleEvent(&five, &state));
    EXPECT_EQ(state.tool, 4);
}

TEST_F(EditOps, OtherEvents) {
    use("ab", 0);
    SDL_Event event;
    SDL_zero(event);
    event.type = SDL_WINDOWEVENT;
    event.window.event = SDL_WINDOWEVENT_EXPOSED;
    EXPECT_TRUE(handleEvent(&event, &state));
    for (Uint8 other : {SDL_WINDOWEVENT_MOVED, SDL_WINDOWEVENT_SHOWN, SDL_WINDOWEVENT_FOCUS_GAINED}) {
        event.window.event = other;
        EXPECT_FALSE(handleEvent(&event, &state));
    }
    SDL_zero(event);
    event.type = SDL_MOUSEMOTION;
    EXPECT_FALSE(handleEvent(&event, &state));
    event.type = SDL_TEXTINPUT;
    EXPECT_FALSE(handleEvent(&event, &state));
    EXPECT_EQ(state.result, ModeResult::Running);
    EXPECT_FALSE(state.unsaved);
    // Closing the window ends the editor at once, unsaved changes or not.
    state.unsaved = true;
    event.type = SDL_QUIT;
    EXPECT_FALSE(handleEvent(&event, &state));
    EXPECT_EQ(state.result, ModeResult::Quit);
    EXPECT_EQ(kitPresentCount(), 0);
}

} // namespace
