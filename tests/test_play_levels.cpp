// The play screen's commands between levels: changing level, the store question, restart and saving.
#include <stdio.h>

#include <functional>
#include <string>
#include <vector>

#include "input.h"
#include "kit.h"
#include "play.h"
#include "play_screen.h"

namespace {

// ---- Changing level ----------------------------------------------------------------------------------

class PlayLevels : public PlayScreen {
  protected:
    void SetUp() override {
        PlayScreen::SetUp();
        store = dialogFrame(true, play::QUESTION_STORE);
        start({kitMakeLevel("a", {"@ $ ."}), kitMakeLevel("b", {"@$.", "   "}), kitMakeLevel("c", {". $ @"})});
    }
    Frame store;
};

TEST_F(PlayLevels, UnmovedLevelsChangeWithoutAQuestion) {
    Level *second = first->next;
    Level *third = second->next;
    struct Step {
        SDL_Event event;
        Level *source;
    } steps[] = {
        {kitKeyDownEvent(SDL_SCANCODE_PAGEUP), second},
        {kitKeyDownEvent(SDL_SCANCODE_PAGEUP, true), third},
        {kitKeyDownEvent(SDL_SCANCODE_PAGEUP), third},
        {kitCellClickEvent(19, 11), third},
        {kitKeyDownEvent(SDL_SCANCODE_PAGEDOWN), second},
        {kitCellClickEvent(0, 11, SDL_BUTTON_RIGHT), first},
        {kitCellClickEvent(0, 11), first},
        {kitCellClickEvent(19, 11, SDL_BUTTON_MIDDLE), second},
        {kitKeyDownEvent(SDL_SCANCODE_PAGEDOWN), first},
    };
    for (const Step &step : steps) {
        EXPECT_TRUE(send(step.event));
        EXPECT_EQ(state.source, step.source);
        EXPECT_EQ(state.current->name, step.source->name);
        EXPECT_FALSE(state.modified);
        EXPECT_FALSE(state.unsaved);
    }
    EXPECT_EQ(kitPresentCount(), 0);
}

// A change of level after a move: the event, the answer to the question, whether play is on the second
// level afterwards (or still on the first), the first level's rows in the list and the mode's result.
struct StoreCase {
    const char *what;
    SDL_Event event;
    std::function<void()> answer;
    bool onSecond;  // where play is afterwards: the second level, or still the first
    Rows firstRows; // the first level in the list afterwards
    ModeResult result;
};
const StoreCase STORE_CASES[] = {
    {
        "Page Up, OK",
        kitKeyDownEvent(SDL_SCANCODE_PAGEUP), // event
        [] { kitKey(SDL_SCANCODE_RETURN); },  // answer
        true,                                 // onSecond
        {" @$ ."},                            // firstRows
        ModeResult::Running,                  // result
    },
    {
        "Page Up, Mégse",
        kitKeyDownEvent(SDL_SCANCODE_PAGEUP), // event
        [] { kitKey(SDL_SCANCODE_ESCAPE); },  // answer
        true,                                 // onSecond
        {"@ $ ."},                            // firstRows
        ModeResult::Running,                  // result
    },
    {
        "Page Up, closed",
        kitKeyDownEvent(SDL_SCANCODE_PAGEUP), // event
        [] { kitQuit(); },                    // answer
        false,                                // onSecond
        {"@ $ ."},                            // firstRows
        ModeResult::Quit,                     // result
    },
    {
        "arrow clicked, OK clicked",
        kitCellClickEvent(19, 11), // event
        [] { kitClick(5, 5); },    // answer
        true,                      // onSecond
        {" @$ ."},                 // firstRows
        ModeResult::Running,       // result
    },
    {
        "arrow clicked, Mégse clicked",
        kitCellClickEvent(19, 11), // event
        [] { kitClick(14, 5); },   // answer
        true,                      // onSecond
        {"@ $ ."},                 // firstRows
        ModeResult::Running,       // result
    },
    // No previous level: the question still comes, and play stays.
    {
        "Page Down, OK",
        kitKeyDownEvent(SDL_SCANCODE_PAGEDOWN), // event
        [] { kitKey(SDL_SCANCODE_RETURN); },    // answer
        false,                                  // onSecond
        {" @$ ."},                              // firstRows
        ModeResult::Running,                    // result
    },
    {
        "Page Down, Mégse",
        kitKeyDownEvent(SDL_SCANCODE_PAGEDOWN), // event
        [] { kitKey(SDL_SCANCODE_ESCAPE); },    // answer
        false,                                  // onSecond
        {"@ $ ."},                              // firstRows
        ModeResult::Running,                    // result
    },
    {
        "left arrow clicked, OK",
        kitCellClickEvent(0, 11),            // event
        [] { kitKey(SDL_SCANCODE_RETURN); }, // answer
        false,                               // onSecond
        {" @$ ."},                           // firstRows
        ModeResult::Running,                 // result
    },
};

TEST_F(PlayLevels, StoreQuestionBeforeAChange) {
    Level *second = first->next;
    for (const StoreCase &c : STORE_CASES) {
        // Back to the loaded collection, one move made on the first level.
        for (int32_t i = 0; i < 5; i++) {
            first->cells[i] = kitCellOf("@ $ ."[i]);
        }
        ASSERT_TRUE(play::fillState(&state, first));
        state.result = ModeResult::Running;
        state.unsaved = false;
        ASSERT_TRUE(send(kitKeyDownEvent(SDL_SCANCODE_RIGHT)));
        kitFlushEvents();
        c.answer();
        EXPECT_TRUE(send(c.event)) << c.what;
        ASSERT_EQ(frames.size(), 1u) << c.what;
        EXPECT_TRUE(frames[0] == store) << c.what;
        EXPECT_EQ(state.source, c.onSecond ? second : first) << c.what;
        EXPECT_EQ(kitLevelRows(first), c.firstRows) << c.what;
        EXPECT_EQ(state.result, c.result) << c.what;
        EXPECT_TRUE(state.unsaved) << c.what;
        if (!c.onSecond && c.result == ModeResult::Running) {
            // Stayed: the moves are still on the copy; stored ones are no longer "modified".
            EXPECT_EQ(kitCopyRows(&state), (Rows{" @$ ."})) << c.what;
            EXPECT_EQ(state.modified, c.firstRows[0] == "@ $ .") << c.what;
        } else if (c.onSecond) {
            EXPECT_FALSE(state.modified);
            EXPECT_EQ(kitCopyRows(&state), (Rows{"@$.", "   "}));
        }
    }
}

TEST_F(PlayLevels, StoredMovesComeBackAndOnlyBlockedMovesStillAsk) {
    // A blocked move is a move as far as the question goes.
    ASSERT_FALSE(send(kitKeyDownEvent(SDL_SCANCODE_LEFT)));
    kitKey(SDL_SCANCODE_RETURN);
    EXPECT_TRUE(send(kitKeyDownEvent(SDL_SCANCODE_PAGEUP)));
    EXPECT_EQ(frames.size(), 1u);
    EXPECT_EQ(state.source, first->next);

    // Moves stored on the second level are there after going away and back.
    ASSERT_TRUE(send(kitKeyDownEvent(SDL_SCANCODE_DOWN)));
    kitKey(SDL_SCANCODE_RETURN);
    send(kitKeyDownEvent(SDL_SCANCODE_PAGEDOWN));
    EXPECT_EQ(state.source, first);
    EXPECT_EQ(frames.size(), 1u);
    EXPECT_EQ(kitCopyRows(&state), (Rows{"@ $ ."}));
    send(kitKeyDownEvent(SDL_SCANCODE_PAGEUP));
    EXPECT_TRUE(frames.empty());
    EXPECT_EQ(kitCopyRows(&state), (Rows{" $.", "@  "}));
}

TEST_F(PlayLevels, SolvedLevelChangesWithoutAQuestion) {
    send(kitKeyDownEvent(SDL_SCANCODE_PAGEUP));
    kitKey(SDL_SCANCODE_RETURN);
    ASSERT_TRUE(send(kitKeyDownEvent(SDL_SCANCODE_RIGHT))); // the winning push
    ASSERT_EQ(frames.size(), 1u);
    EXPECT_TRUE(state.solved);
    // Moves after the solving are dropped by a level change; the list keeps the solved position.
    ASSERT_TRUE(send(kitKeyDownEvent(SDL_SCANCODE_DOWN)));
    EXPECT_TRUE(state.modified);
    EXPECT_TRUE(send(kitKeyDownEvent(SDL_SCANCODE_PAGEUP)));
    EXPECT_TRUE(frames.empty());
    EXPECT_EQ(state.source, first->next->next);
    EXPECT_EQ(kitLevelRows(first->next), (Rows{" @*", "   "}));
    send(kitKeyDownEvent(SDL_SCANCODE_PAGEDOWN));
    EXPECT_EQ(kitCopyRows(&state), (Rows{" @*", "   "}));
    EXPECT_TRUE(state.solved);
}

// ---- Restart -----------------------------------------------------------------------------------------

TEST_F(PlayLevels, RestartGoesBackToTheLastStoredPosition) {
    const Frame solvedMessage = dialogFrame(false, play::MESSAGE_SOLVED);
    ASSERT_TRUE(send(kitKeyDownEvent(SDL_SCANCODE_RIGHT)));
    // R alone does nothing.
    EXPECT_FALSE(send(kitKeyDownEvent(SDL_SCANCODE_R)));
    EXPECT_EQ(kitCopyRows(&state), (Rows{" @$ ."}));
    // Ctrl+R restarts from the loaded level.
    send(kitKeyDownEvent(SDL_SCANCODE_LCTRL));
    EXPECT_TRUE(send(kitKeyDownEvent(SDL_SCANCODE_R)));
    EXPECT_TRUE(state.ctrlHeld);
    send(kitKeyUpEvent(SDL_SCANCODE_LCTRL));
    EXPECT_EQ(kitCopyRows(&state), (Rows{"@ $ ."}));
    EXPECT_FALSE(state.modified);
    EXPECT_TRUE(state.unsaved); // restarting does not forget that there was a move
    EXPECT_TRUE(frames.empty());

    // After storing, the button restarts from the stored position.
    ASSERT_TRUE(send(kitKeyDownEvent(SDL_SCANCODE_RIGHT)));
    kitKey(SDL_SCANCODE_RETURN);
    send(kitKeyDownEvent(SDL_SCANCODE_PAGEDOWN)); // no previous level: only stores
    ASSERT_TRUE(send(kitKeyDownEvent(SDL_SCANCODE_RIGHT)));
    EXPECT_TRUE(send(kitCellClickEvent(0, 1, SDL_BUTTON_RIGHT)));
    EXPECT_EQ(kitCopyRows(&state), (Rows{" @$ ."}));

    // After solving, restart shows the solved position with the solved background.
    kitKey(SDL_SCANCODE_RETURN);
    ASSERT_TRUE(send(kitKeyDownEvent(SDL_SCANCODE_RIGHT)));
    ASSERT_TRUE(send(kitKeyDownEvent(SDL_SCANCODE_RIGHT)));
    ASSERT_EQ(frames.size(), 1u);
    EXPECT_TRUE(frames[0] == solvedMessage);
    ASSERT_TRUE(send(kitKeyDownEvent(SDL_SCANCODE_LEFT)));
    send(kitKeyDownEvent(SDL_SCANCODE_RCTRL));
    EXPECT_TRUE(send(kitKeyDownEvent(SDL_SCANCODE_R)));
    EXPECT_EQ(kitCopyRows(&state), (Rows{"   @*"}));
    EXPECT_TRUE(state.solved);
    EXPECT_FALSE(state.modified);
    play::render(&state);
    EXPECT_TRUE(kitHasSprite(kitLastFrame(), 5, 5, TILE_BG_ALT));
}

TEST_F(PlayLevels, NoMemoryForANewCopyKeepsTheOldOne) {
    const Frame noMemory = dialogFrame(false, input::MESSAGE_NO_MEMORY);
    struct Case {
        const char *what;
        std::vector<SDL_Event> events;
    } cases[] = {
        {"Ctrl+R", {kitKeyDownEvent(SDL_SCANCODE_LCTRL), kitKeyDownEvent(SDL_SCANCODE_R)}},
        {"restart button", {kitCellClickEvent(0, 1)}},
        {"Page Up", {kitKeyDownEvent(SDL_SCANCODE_PAGEUP)}},
        {"next arrow", {kitCellClickEvent(19, 11)}},
    };
    for (const Case &c : cases) {
        for (long failAt : {1L, 2L}) {
            ASSERT_TRUE(play::fillState(&state, first));
            ASSERT_TRUE(send(kitKeyDownEvent(SDL_SCANCODE_RIGHT)));
            state.modified = false; // no store question in the way
            Level *old = state.current;
            kitFlushEvents();
            kitKeyDown(SDL_SCANCODE_RETURN);
            levelAllocFailAt(failAt);
            std::vector<Frame> all;
            for (const SDL_Event &event : c.events) {
                send(event);
                all.insert(all.end(), frames.begin(), frames.end());
            }
            levelAllocFailAt(0);
            send(kitKeyUpEvent(SDL_SCANCODE_LCTRL));
            ASSERT_EQ(all.size(), 1u) << c.what;
            EXPECT_TRUE(all[0] == noMemory) << c.what;
            EXPECT_EQ(state.current, old) << c.what;
            EXPECT_EQ(state.source, first) << c.what;
            EXPECT_EQ(kitCopyRows(&state), (Rows{" @$ ."})) << c.what;
            EXPECT_EQ(state.result, ModeResult::Running) << c.what;
            EXPECT_EQ(kitPendingEvents(), 0) << c.what; // the alert took the Return
        }
    }
    // Closing the window at the message ends play.
    ASSERT_TRUE(play::fillState(&state, first));
    kitQuit();
    levelAllocFailAt(1);
    send(kitCellClickEvent(0, 1));
    levelAllocFailAt(0);
    ASSERT_EQ(frames.size(), 1u);
    EXPECT_TRUE(frames[0] == noMemory);
    EXPECT_EQ(state.result, ModeResult::Quit);
    EXPECT_EQ(state.source, first);
}

// ---- Saving ------------------------------------------------------------------------------------------

// Types a file name of lower-case letters and '.', then confirms it.
void typeName(const char *name) {
    kitType(name);
    kitKey(SDL_SCANCODE_RETURN);
}

class PlaySave : public PlayScreen {
  protected:
    void SetUp() override {
        PlayScreen::SetUp();
        saved = dialogFrame(false, input::MESSAGE_SAVED);
        failed = dialogFrame(false, input::MESSAGE_SAVE_FAILED);
        dir = kitTempDir();
        start({kitMakeLevel("Első", {"#####", "#@$.#", "#####"}), kitMakeLevel("Második", {"@ $.", "  $."})},
              (dir + "/").c_str());
    }
    Frame saved, failed;
    std::string dir;
};

TEST_F(PlaySave, EachBindingWritesTheCollectionWithProgress) {
    struct Case {
        const char *what;
        std::vector<SDL_Event> events;
    } cases[] = {
        {"Ctrl+S", {kitKeyDownEvent(SDL_SCANCODE_LCTRL), kitKeyDownEvent(SDL_SCANCODE_S)}},
        {"Ctrl+Down", {kitKeyDownEvent(SDL_SCANCODE_RCTRL), kitKeyDownEvent(SDL_SCANCODE_DOWN)}},
        {"save button", {kitCellClickEvent(0, 2, SDL_BUTTON_RIGHT)}},
        {"save button with Ctrl held", {kitKeyDownEvent(SDL_SCANCODE_LCTRL), kitCellClickEvent(0, 2)}},
    };
    const std::string expected = "; Első\n#####\n#@$.#\n#####\n\n; Második\n @$.\n  $.\n\n";
    for (const Case &c : cases) {
        // A move on the second level, not stored until the save.
        ASSERT_TRUE(play::fillState(&state, first->next));
        ASSERT_TRUE(send(kitKeyDownEvent(SDL_SCANCODE_RIGHT)));
        snprintf(fileName, sizeof fileName, "%s/", dir.c_str());
        kitFlushEvents();
        typeName("ment.txt");
        kitKeyDown(SDL_SCANCODE_RETURN);
        std::vector<Frame> all;
        for (const SDL_Event &event : c.events) {
            bool ctrl = event.type == SDL_KEYDOWN && (event.key.keysym.scancode == SDL_SCANCODE_LCTRL ||
                                                      event.key.keysym.scancode == SDL_SCANCODE_RCTRL);
            EXPECT_EQ(send(event), !ctrl) << c.what;
            all.insert(all.end(), frames.begin(), frames.end());
        }
        ASSERT_GE(all.size(), 2u) << c.what;
        EXPECT_EQ(kitScreenOf(all.front()), KIT_SCREEN_TEXT_ENTRY) << c.what;
        EXPECT_TRUE(all.back() == saved) << c.what;
        EXPECT_EQ(std::string(fileName), dir + "/ment.txt");
        EXPECT_EQ(kitReadFile(dir + "/ment.txt"), kitOnDisk(expected)) << c.what;
        EXPECT_FALSE(state.unsaved);
        EXPECT_FALSE(state.modified);
        EXPECT_FALSE(state.ctrlHeld) << c.what; // Ctrl counts as released after saving
        EXPECT_EQ(state.result, ModeResult::Running);
        EXPECT_EQ(kitPendingEvents(), 0);
        // Leaving now asks nothing.
        EXPECT_TRUE(send(kitKeyDownEvent(SDL_SCANCODE_ESCAPE)));
        EXPECT_TRUE(frames.empty());
        EXPECT_EQ(state.result, ModeResult::Menu);
        state.result = ModeResult::Running;
        // Restore the list for the next binding.
        for (int32_t i = 0; i < 8; i++) {
            first->next->cells[i] = kitCellOf("@ $.  $."[i]);
        }
        remove((dir + "/ment.txt").c_str());
    }
}

TEST_F(PlaySave, CancelledPromptStoresButWritesNothing) {
    kitKey(SDL_SCANCODE_RETURN);
    ASSERT_TRUE(send(kitKeyDownEvent(SDL_SCANCODE_RIGHT))); // solves the first level
    send(kitKeyDownEvent(SDL_SCANCODE_PAGEUP));
    ASSERT_TRUE(send(kitKeyDownEvent(SDL_SCANCODE_RIGHT)));
    kitFlushEvents();
    kitKey(SDL_SCANCODE_X);
    kitKey(SDL_SCANCODE_ESCAPE);
    EXPECT_TRUE(send(kitCellClickEvent(0, 2)));
    ASSERT_EQ(frames.size(), 2u); // the prompt, and again after the letter
    EXPECT_EQ(kitScreenOf(frames[1]), KIT_SCREEN_TEXT_ENTRY);
    EXPECT_EQ(std::string(fileName), dir + "/x");
    EXPECT_TRUE(kitReadFile(dir + "/x").empty());
    EXPECT_EQ(kitLevelRows(first->next), (Rows{" @$.", "  $."}));
    EXPECT_TRUE(state.unsaved);
    EXPECT_FALSE(state.modified);
    // Restart shows the stored moves.
    send(kitCellClickEvent(0, 1));
    EXPECT_EQ(kitCopyRows(&state), (Rows{" @$.", "  $."}));
    // Leaving still asks.
    kitKey(SDL_SCANCODE_ESCAPE);
    EXPECT_TRUE(send(kitKeyDownEvent(SDL_SCANCODE_ESCAPE)));
    EXPECT_EQ(frames.size(), 1u);
    EXPECT_EQ(state.result, ModeResult::Running);
}

TEST_F(PlaySave, FailedWriteKeepsTheUnsavedMark) {
    ASSERT_TRUE(send(kitKeyDownEvent(SDL_SCANCODE_DOWN)) == false); // a wall
    snprintf(fileName, sizeof fileName, "%s/nincs/", dir.c_str());
    kitFlushEvents();
    typeName("f");
    kitKey(SDL_SCANCODE_RETURN);
    send(kitKeyDownEvent(SDL_SCANCODE_LCTRL));
    EXPECT_TRUE(send(kitKeyDownEvent(SDL_SCANCODE_S)));
    ASSERT_FALSE(frames.empty());
    EXPECT_TRUE(frames.back() == failed);
    EXPECT_TRUE(state.unsaved);
    EXPECT_FALSE(state.ctrlHeld);
    EXPECT_EQ(state.result, ModeResult::Running);
    kitKey(SDL_SCANCODE_RETURN);
    EXPECT_TRUE(send(kitKeyDownEvent(SDL_SCANCODE_ESCAPE)));
    EXPECT_EQ(frames.size(), 1u); // the unsaved-changes question
    EXPECT_EQ(state.result, ModeResult::Menu);
}

TEST_F(PlaySave, ClosingTheWindowWhileSaving) {
    state.unsaved = true;
    // At the prompt: nothing written.
    kitQuit();
    EXPECT_TRUE(send(kitCellClickEvent(0, 2)));
    EXPECT_EQ(state.result, ModeResult::Quit);
    EXPECT_EQ(frames.size(), 1u);
    EXPECT_TRUE(state.unsaved);
    // At the result message: the file is there.
    state.result = ModeResult::Running;
    kitFlushEvents();
    typeName("q");
    kitQuit();
    EXPECT_TRUE(send(kitCellClickEvent(0, 2)));
    EXPECT_EQ(state.result, ModeResult::Quit);
    EXPECT_TRUE(frames.back() == saved);
    EXPECT_EQ(kitReadFile(dir + "/q"), kitOnDisk("; Első\n#####\n#@$.#\n#####\n\n; Második\n@ $.\n  $.\n\n"));
    EXPECT_FALSE(state.unsaved);
}

} // namespace
