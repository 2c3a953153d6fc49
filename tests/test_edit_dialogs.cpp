// The level editor's operations that ask through the dialogs and the text entry: add, delete, rename, save, leave.
#include <stdio.h>
#include <string.h>

#include <fstream>
#include <string>
#include <vector>

#include "edit.h"
#include "edit_cases.h"
#include "kit.h"

using namespace edit;

namespace {

// ---- Operations that ask through the dialogs and the text entry.

struct AddCase {
    // Each letter stands for one level of that name, in list order, so "abc" is a list of three
    // and "" an empty collection.
    const char *letters;
    // Index of the level that is current before the call, -1 when the collection is empty and
    // there is none.
    int current;
    bool after;
    // Names expected in the list afterwards, joined by commas; "+" marks the place of the new
    // level.
    const char *order;
    // Where the new level ends up, which is also the level that must be current. Adding in front
    // takes over the current index, adding behind gives the index plus one: in "abc" at 1 that is
    // 1 or 2. An empty collection gives 0 on either side.
    int newIndex;
};
// The rows come in pairs, in front and behind, for an empty list, a list of one, and the first,
// middle and last place of three. Between them they cover a new head, a new tail and a link made
// between two neighbours.
const AddCase ADD_CASES[] = {
    {
        "",    // letters
        -1,    // current
        false, // after
        "+",   // order
        0,     // newIndex
    },
    {
        "",   // letters
        -1,   // current
        true, // after
        "+",  // order
        0,    // newIndex
    },
    {
        "a",   // letters
        0,     // current
        false, // after
        "+,a", // order
        0,     // newIndex
    },
    {
        "a",   // letters
        0,     // current
        true,  // after
        "a,+", // order
        1,     // newIndex
    },
    {
        "abc",     // letters
        0,         // current
        false,     // after
        "+,a,b,c", // order
        0,         // newIndex
    },
    {
        "abc",     // letters
        0,         // current
        true,      // after
        "a,+,b,c", // order
        1,         // newIndex
    },
    {
        "abc",     // letters
        1,         // current
        false,     // after
        "a,+,b,c", // order
        1,         // newIndex
    },
    {
        "abc",     // letters
        1,         // current
        true,      // after
        "a,b,+,c", // order
        2,         // newIndex
    },
    {
        "abc",     // letters
        2,         // current
        false,     // after
        "a,b,+,c", // order
        2,         // newIndex
    },
    {
        "abc",     // letters
        2,         // current
        true,      // after
        "a,b,c,+", // order
        3,         // newIndex
    },
};

TEST_F(EditOps, AddBeforeAndAfterAtEveryPosition) {
    for (const AddCase &c : ADD_CASES) {
        SCOPED_TRACE(std::string(c.letters) + " at " + std::to_string(c.current) + (c.after ? " after" : " before"));
        use(c.letters, c.current);
        // Where there is a level, the cursor starts on the last cell of its 3 x 2, so the check
        // for (0, 0) below proves that adding moved it. Without a level there is no cell to stand
        // on and it stays at zero.
        state.cursorX = c.current >= 0 ? 2 : 0;
        state.cursorY = c.current >= 0 ? 1 : 0;
        // A tool other than the starting 0, to show that adding a level resets the cursor but
        // leaves the selected palette entry alone.
        state.tool = 4;
        // The answers are queued first because addLevel runs its prompt to the end before it
        // returns; nothing could be typed in between.
        kitType("4x3");
        pressReturn();
        addLevel(&state, c.after);
        // A leftover event would mean that a prompt closed early or that an expected one never
        // opened.
        EXPECT_EQ(kitPendingEvents(), 0);
        EXPECT_EQ(shown(), Screens({SIZE_PROMPT}));
        EXPECT_EQ(order(state.first), c.order);
        EXPECT_EQ(indexOf(state.first, state.current), c.newIndex);
        // Stops the test here on null, since the lines below read through the pointer.
        ASSERT_NE(state.current, nullptr);
        EXPECT_EQ(state.current->width, 4);
        EXPECT_EQ(state.current->height, 3);
        EXPECT_STREQ(state.current->name, edit::NEW_LEVEL_NAME);
        // The 4 x 3 level has 12 cells, and a new level starts with floor in all of them.
        for (int i = 0; i < 12; i++) {
            EXPECT_EQ(state.current->cells[i], STATE_FLOOR);
        }
        EXPECT_EQ(state.cursorX, 0);
        EXPECT_EQ(state.cursorY, 0);
        EXPECT_EQ(state.tool, 4);
        EXPECT_TRUE(state.unsaved);
        EXPECT_EQ(state.result, ModeResult::Running);
        EXPECT_TRUE(stateValid(state));
        unloadLevel(state.first);
        // Cleared after the release so that no pointer to freed levels is carried into the next
        // round.
        state.first = nullptr;
    }
}

TEST_F(EditOps, SizeEntriesAreAcceptedOrAskedAgain) {
    // The largest size is 19 x 11, so 20 wide or 12 high is refused, as are zero and negative
    // sizes. Blanks or a plus sign may precede a number and text may follow the second one, but
    // the x must be lower case and directly after the width. The huge numbers would look valid if
    // cut to 32 bits: 4294967301 would become 5, while 4294967297 and -4294967295 would both
    // become 1.
    struct Case {
        std::vector<std::string> entries; // the last one is accepted
        int32_t width, height;
    } cases[] = {
        {{"19x11"}, 19, 11},
        {{"1x1"}, 1, 1},
        {{" 5x 5"}, 5, 5},
        {{"5x5 abc"}, 5, 5},
        {{"+2x+3"}, 2, 3},
        {{"20x11", "2x3"}, 2, 3},
        {{"19x12", "2x3"}, 2, 3},
        {{"0x5", "2x3"}, 2, 3},
        {{"5x0", "2x3"}, 2, 3},
        {{"-3x4", "2x3"}, 2, 3},
        {{"5 x5", "2x3"}, 2, 3},
        {{"5X5", "2x3"}, 2, 3},
        {{"7", "2x3"}, 2, 3},
        {{"", "2x3"}, 2, 3},
        {{"20x5", "7", "2x3"}, 2, 3},
        {{"4294967301x5", "2x3"}, 2, 3},
        {{"5x4294967297", "2x3"}, 2, 3},
        {{"-4294967295x3", "2x3"}, 2, 3},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE("first entry \"" + c.entries[0] + "\"");
        use("", -1);
        Screens expected;
        // Queues the whole conversation and the screens it should produce. For "20x5", "7", "2x3"
        // that is prompt, alert, prompt, alert, prompt. Each entry is typed in full, so the prompt
        // has to open empty again after an alert.
        for (size_t i = 0; i < c.entries.size(); i++) {
            kitType(c.entries[i]);
            pressReturn();
            expected.push_back(SIZE_PROMPT);
            // The last entry is the accepted one, so no alert follows it and no extra Return is
            // queued.
            if (i + 1 < c.entries.size()) {
                pressReturn(); // closes "Hibás méret!"
                expected.push_back(BAD_SIZE);
            }
        }
        addLevel(&state, true);
        EXPECT_EQ(kitPendingEvents(), 0);
        EXPECT_EQ(shown(), expected);
        ASSERT_NE(state.current, nullptr);
        EXPECT_EQ(state.current->width, c.width);
        EXPECT_EQ(state.current->height, c.height);
        EXPECT_TRUE(stateValid(state));
        unloadLevel(state.first);
        state.first = nullptr;
    }
}

TEST_F(EditOps, CancelledOrClosedSizeEntryChangesNothing) {
    struct Case {
        const char *name;
        // Queues the input for one case. The lambdas capture nothing, which is what lets them
        // convert to a plain function pointer.
        void (*script)();
        // Escape just gives up the command and the editor keeps running; closing the window must
        // also reach the caller as Quit.
        ModeResult result;
        Screens screens;
    } cases[] = {
        {"cancel", [] { kitType("3x3"), pressEscape(); }, ModeResult::Running, {SIZE_PROMPT}},
        {"close", [] { kitType("3x3"), kitQuit(); }, ModeResult::Quit, {SIZE_PROMPT}},
        {"close in the alert",
         [] {
             // "3" has no height and is refused, so the alert is open when the window is closed.
             // The prompt must not come back after that, which is why the expected screens end
             // with the alert.
             kitType("3"), pressReturn();
             kitQuit();
         },
         ModeResult::Quit,
         {SIZE_PROMPT, BAD_SIZE}},
    };
    for (const Case &c : cases) {
        for (bool after : {false, true}) {
            SCOPED_TRACE(c.name);
            use("abc", 1);
            // Off the top-left cell, so that an unwanted cursor reset would show in the snapshot.
            state.cursorX = 1;
            state.cursorY = 1;
            Snapshot before = snap(state);
            c.script();
            addLevel(&state, after);
            EXPECT_EQ(kitPendingEvents(), 0);
            EXPECT_EQ(shown(), c.screens);
            // The result is the one thing allowed to differ; the rest of the snapshot must match
            // the state before the call.
            Snapshot expected = before;
            expected.result = c.result;
            EXPECT_EQ(snap(state), expected);
            EXPECT_TRUE(stateValid(state));
            unloadLevel(state.first);
            state.first = nullptr;
        }
    }
}

TEST_F(EditOps, AllocationFailureWhileMakingALevelChangesNothing) {
    // The record, its name and its cells: three blocks, each of which may be refused.
    for (long failAt = 1; failAt <= 3; failAt++) {
        // With no levels the new one would become the head of the list; with "ab" at 1 it would be
        // linked behind the last. A refused block must leave both lists as they were.
        for (const char *letters : {"", "ab"}) {
            SCOPED_TRACE("allocation " + std::to_string(failAt) + " of a new level in [" + letters + "]");
            use(letters, letters[0] != '\0' ? 1 : -1);
            if (state.current != nullptr) {
                state.cursorX = 2;
                state.cursorY = 1;
            }
            state.tool = 3;
            Snapshot before = snap(state);
            kitType("2x2");
            pressReturn();
            pressReturn(); // closes "Memóriafoglalási hiba"
            // Armed right before the call, after use has made its levels, so that failAt counts
            // the blocks addLevel itself asks for.
            levelAllocFailAt(failAt);
            addLevel(&state, true);
            // Zero disarms the failure; otherwise it could hit the levels made for the next round.
            levelAllocFailAt(0);
            EXPECT_EQ(kitPendingEvents(), 0);
            EXPECT_EQ(shown(), Screens({SIZE_PROMPT, NO_MEMORY}));
            EXPECT_EQ(snap(state), before);
            EXPECT_TRUE(stateValid(state));
            unloadLevel(state.first);
            state.first = nullptr;
        }
    }
    // Closing the window on the message ends the editor, still with nothing changed.
    use("a", 0);
    kitType("2x2");
    pressReturn();
    kitQuit();
    // With the second of the three blocks refused, one is already held when the message opens, and
    // closing the window there must still leave the list untouched.
    levelAllocFailAt(2);
    addLevel(&state, false);
    levelAllocFailAt(0);
    EXPECT_EQ(shown(), Screens({SIZE_PROMPT, NO_MEMORY}));
    EXPECT_EQ(order(state.first), "a");
    EXPECT_EQ(state.result, ModeResult::Quit);
    EXPECT_FALSE(state.unsaved);
}

TEST_F(EditOps, NewLevelTakesExactlyThreeBlocks) {
    use("", -1);
    kitType("19x11");
    pressReturn();
    // Read after use, so the difference below counts the blocks of the new level alone.
    long before = levelAllocCalls();
    addLevel(&state, false);
    // The failure test above tries allocations 1 to 3. If a level ever needs another block, this
    // number and that loop have to grow together.
    EXPECT_EQ(levelAllocCalls() - before, 3);
    ASSERT_NE(state.current, nullptr);
    // 19 x 11 = 209 cells, the largest level, still held in a single block.
    EXPECT_EQ(state.current->width * state.current->height, 209);
}

TEST_F(EditOps, DeleteAtEveryPosition) {
    // The level after the deleted one takes its index and becomes current; if the last was
    // deleted, the one before it does. In "abc", deleting at 1 leaves index 1, now c, and deleting
    // at 2 also leaves index 1, now b.
    struct Case {
        const char *letters;
        int current;
        const char *order;
        int newCurrent; // -1: empty collection
    } cases[] = {
        {
            "a", // letters
            0,   // current
            "",  // order
            -1,  // newCurrent
        },
        {
            "abc", // letters
            0,     // current
            "b,c", // order
            0,     // newCurrent
        },
        {
            "abc", // letters
            1,     // current
            "a,c", // order
            1,     // newCurrent
        },
        {
            "abc", // letters
            2,     // current
            "a,b", // order
            1,     // newCurrent
        },
        {
            "ab", // letters
            1,    // current
            "a",  // order
            0,    // newCurrent
        },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.letters) + " at " + std::to_string(c.current));
        use(c.letters, c.current);
        // Moved away from the origin so that the reset to (0, 0) after the deletion can be seen.
        state.cursorX = 2;
        state.cursorY = 1;
        // Return answers yes to the question; Escape, in the next test, answers no.
        pressReturn();
        deleteCurrent(&state);
        EXPECT_EQ(kitPendingEvents(), 0);
        EXPECT_EQ(shown(), Screens({DELETE_QUESTION}));
        EXPECT_EQ(order(state.first), c.order);
        EXPECT_EQ(indexOf(state.first, state.current), c.newCurrent);
        EXPECT_EQ(state.cursorX, 0);
        EXPECT_EQ(state.cursorY, 0);
        EXPECT_TRUE(state.unsaved);
        EXPECT_EQ(state.result, ModeResult::Running);
        EXPECT_TRUE(stateValid(state));
        unloadLevel(state.first);
        state.first = nullptr;
    }
}

TEST_F(EditOps, DeleteAnswersAndEmptyCollection) {
    // Both ways of not agreeing keep the level: Escape lets the editor run on, closing the window
    // ends it.
    for (bool close : {false, true}) {
        use("abc", 1);
        state.cursorX = 2;
        Snapshot before = snap(state);
        if (close) {
            kitQuit();
        } else {
            pressEscape();
        }
        deleteCurrent(&state);
        EXPECT_EQ(shown(), Screens({DELETE_QUESTION}));
        // The snapshot taken before the call becomes the expectation once the result is adjusted,
        // so the list, cursor and flag are checked along with it.
        before.result = close ? ModeResult::Quit : ModeResult::Running;
        EXPECT_EQ(snap(state), before);
        unloadLevel(state.first);
        state.first = nullptr;
    }
    use("", -1);
    // The count so far is kept, because the check is that deleteCurrent adds nothing to it.
    int presents = kitPresentCount();
    deleteCurrent(&state);
    EXPECT_EQ(kitPresentCount(), presents); // nothing asked
    EXPECT_TRUE(stateValid(state));
    EXPECT_FALSE(state.unsaved);
}

TEST_F(EditOps, Rename) {
    struct Case {
        const char *name;
        // Queues what is typed into the entry, which opens holding the current name "b".
        void (*script)();
        const char *newName;
        // Accepting with Return sets the flag even if the text is the same as before; cancelling
        // or closing leaves it clear.
        bool unsaved;
        ModeResult result;
    } cases[] = {
        {
            "unchanged", [] { pressReturn(); }, // script
            "b",                                // newName
            true,                               // unsaved
            ModeResult::Running,                // result
        },
        {
            "appended", [] { kitType(" Elso"), pressReturn(); }, // script
            "b Elso",                                            // newName
            true,                                                // unsaved
            ModeResult::Running,                                 // result
        },
        {
            "emptied",
            [] {
                // One Backspace removes the single letter of "b". An empty name is accepted,
                // unlike an empty size, which is asked again.
                kitKey(SDL_SCANCODE_BACKSPACE);
                pressReturn();
            },                   // script
            "",                  // newName
            true,                // unsaved
            ModeResult::Running, // result
        },
        {
            "cancelled", [] { kitType("xyz"), pressEscape(); }, // script
            "b",                                                // newName
            false,                                              // unsaved
            ModeResult::Running,                                // result
        },
        {
            "closed", [] { kitType("xyz"), kitQuit(); }, // script
            "b",                                         // newName
            false,                                       // unsaved
            ModeResult::Quit,                            // result
        },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        use("abc", 1);
        // Renaming must keep the cursor where it is, unlike adding and deleting, which send it to
        // (0, 0).
        state.cursorX = 1;
        c.script();
        renameLevel(&state);
        EXPECT_EQ(kitPendingEvents(), 0);
        EXPECT_EQ(shown(), Screens({NAME_PROMPT}));
        // Looked up through the list rather than the current pointer, so the name is known to have
        // changed on the level at index 1 itself.
        EXPECT_STREQ(nth(state.first, 1)->name, c.newName);
        EXPECT_EQ(state.unsaved, c.unsaved);
        EXPECT_EQ(state.result, c.result);
        EXPECT_EQ(state.cursorX, 1);
        EXPECT_EQ(state.current, nth(state.first, 1));
        EXPECT_TRUE(stateValid(state));
        unloadLevel(state.first);
        state.first = nullptr;
    }
    // Nothing to rename in an empty collection.
    use("", -1);
    renameLevel(&state);
    EXPECT_EQ(shown(), Screens());
}

TEST_F(EditOps, RenameOfAFullLengthName) {
    // 63 bytes fit the entry whole; a typed character beyond them is refused by the entry.
    std::string name(61, 'n');
    // The accented letter takes two bytes in UTF-8, so 61 + 2 gives the 63 bytes, with a
    // multi-byte character right at the limit.
    name += "é";
    use("a", 0);
    // The level owns its name, so the old block is released before the pointer is replaced. The
    // new one has one byte more than the text for the terminating zero.
    free(state.current->name);
    state.current->name = (char *)levelAlloc(name.size() + 1);
    strcpy(state.current->name, name.c_str());
    // There is no room for this letter, so the accepted name must come back without it and with
    // the last character still whole.
    kitType("q");
    pressReturn();
    renameLevel(&state);
    EXPECT_EQ(std::string(state.current->name), name);
    // Set although the name is the same, as in the "unchanged" case of the test above.
    EXPECT_TRUE(state.unsaved);
}

TEST_F(EditOps, RenameWithoutMemoryKeepsTheOldName) {
    use("ab", 0);
    kitType("uj");
    pressReturn();
    pressReturn(); // closes the message
    // Refuses the first block asked for from here on, which is the one for the new name; by then
    // the entry has already been accepted.
    levelAllocFailAt(1);
    renameLevel(&state);
    levelAllocFailAt(0);
    EXPECT_EQ(kitPendingEvents(), 0);
    EXPECT_EQ(shown(), Screens({NAME_PROMPT, NO_MEMORY}));
    // The old name must still be in place after the refusal, and the flag stays clear because
    // nothing changed.
    EXPECT_STREQ(state.current->name, "a");
    EXPECT_FALSE(state.unsaved);
    EXPECT_TRUE(stateValid(state));
}

struct SavingStep {
    // Queues the input for one save, before saveState is called.
    void (*answers)();
    // The prompt and then the message about the outcome; the prompt alone when it was cancelled or
    // closed.
    Screens screens;
    const char *content; // the checked file afterwards; none: there is no such file
    // Cleared by a save that succeeds; a failed, cancelled or closed one leaves it set.
    bool unsaved;
    ModeResult result;
};
struct SavingCase {
    const char *name;
    const char *letters;
    int current;
    void (*prepare)(EditState *state); // none: the levels as made
    const char *offered;               // the file name offered, in the test's folder
    const char *existing;              // that file's content before; none: no file
    const char *checked;               // the file looked at after each step, in the test's folder
    // Saves made one after the other on the same state, so a later step sees the file name and
    // flag the earlier one left.
    std::vector<SavingStep> steps;
    const char *nameAfter; // the file name buffer at the end, in the test's folder
};
// The cases cover success, an existing file replaced by an empty one, a path in a folder that does
// not exist, and giving up at the prompt. In the cancelled case "b" is typed behind the offered
// "a": nothing is written, but the next prompt offers "ab" and a plain Return saves there. Closing
// the window on the success message comes too late to stop the save, so the file exists, the flag
// is clear and the result is Quit.
const SavingCase SAVING_CASES[] = {
    {"the collection in order",
     "ab",
     1,
     [](EditState *state) {
         // Six states for the six cells of the 3 x 2 level, row by row. They come out in the file
         // as "#@+" and "$*.", one character for each state.
         const TileState painted[] = {STATE_WALL,  STATE_PLAYER,          STATE_PLAYER_ON_TARGET,
                                      STATE_CRATE, STATE_CRATE_ON_TARGET, STATE_TARGET};
         memcpy(state->first->cells, painted, sizeof painted);
         // Cell 5 is the last of the second row. An empty cell is written as a blank, just like
         // the floor around it, so both rows of b are three blanks.
         state->current->cells[5] = STATE_NONE;
     },
     "szintek.txt",
     nullptr,
     "szintek.txt",
     {{[] {
           pressReturn(); // the file name as offered
           pressReturn(); // closes "Sikeres mentés!"
       },
       {FILE_PROMPT, SAVED},
       "; a\n#@+\n$*.\n\n; b\n   \n   \n\n",
       false,
       ModeResult::Running}},
     "szintek.txt"},
    {"an empty collection writes an empty file",
     "",
     -1,
     nullptr,
     "ures.txt",
     "; regi\n#\n",
     "ures.txt",
     {{[] { pressReturn(), pressReturn(); }, {FILE_PROMPT, SAVED}, "", false, ModeResult::Running}},
     "ures.txt"},
    {"a failed save keeps the flag",
     "a",
     0,
     nullptr,
     "nincs/ilyen.txt",
     nullptr,
     "nincs/ilyen.txt",
     {{[] { pressReturn(), pressReturn(); }, {FILE_PROMPT, NOT_SAVED}, nullptr, true, ModeResult::Running}},
     "nincs/ilyen.txt"},
    {"a cancelled save keeps the edited name for the next prompt",
     "a",
     0,
     nullptr,
     "a",
     nullptr,
     "ab",
     {{[] { kitType("b"), pressEscape(); }, {FILE_PROMPT}, nullptr, true, ModeResult::Running},
      {[] { pressReturn(), pressReturn(); }, {FILE_PROMPT, SAVED}, "; a\n   \n   \n\n", false, ModeResult::Running}},
     "ab"},
    {"closing the window in the prompt writes nothing, on the message it ends after writing",
     "a",
     0,
     nullptr,
     "s.txt",
     nullptr,
     "s.txt",
     {{[] { kitQuit(); }, {FILE_PROMPT}, nullptr, true, ModeResult::Quit},
      {[] { pressReturn(), kitQuit(); }, {FILE_PROMPT, SAVED}, "; a\n   \n   \n\n", false, ModeResult::Quit}},
     "s.txt"},
};

TEST_F(EditOps, SavingTable) {
    // One save or more in a row, each with the answers queued before it, then leaving: the question comes
    // exactly when something is still unsaved.
    for (const SavingCase &c : SAVING_CASES) {
        SCOPED_TRACE(c.name);
        std::string dir = kitTempDir();
        std::string offered = dir + "/" + c.offered;
        std::string checked = dir + "/" + c.checked;
        if (c.existing != nullptr) {
            // Old content is put there first to show that saving replaces the file and does not
            // append to it.
            kitWriteFile(offered, c.existing);
        }
        // This buffer is what the file prompt offers, so it has to be filled before the first
        // save.
        snprintf(fileName, sizeof fileName, "%s", offered.c_str());
        use(c.letters, c.current);
        if (c.prepare != nullptr) {
            c.prepare(&state);
        }
        // Set by hand, since the levels were just made; without it a successful save would have
        // nothing to clear.
        state.unsaved = true;
        for (size_t i = 0; i < c.steps.size(); i++) {
            const SavingStep &step = c.steps[i];
            SCOPED_TRACE("save " + std::to_string(i + 1));
            // An earlier step may have ended with Quit, and each save is judged on its own result.
            state.result = ModeResult::Running;
            step.answers();
            saveState(&state);
            EXPECT_EQ(kitPendingEvents(), 0);
            EXPECT_EQ(shown(), step.screens);
            if (step.content != nullptr) {
                EXPECT_EQ(kitReadFile(checked), kitOnDisk(step.content));
            } else {
                // Opening for reading must fail, which shows that not even an empty file was left
                // behind.
                EXPECT_FALSE(std::ifstream(checked).good()) << "a file was written";
            }
            EXPECT_EQ(state.unsaved, step.unsaved);
            EXPECT_EQ(state.result, step.result);
        }
        // The buffer keeps what was last in the entry, also after a cancelled save.
        EXPECT_EQ(std::string(fileName), dir + "/" + c.nameAfter);
        std::string letters;
        for (const char *p = c.letters; *p != '\0'; p++) {
            // Puts commas between the letters to match what order returns: "ab" becomes "a,b", and
            // "" stays empty.
            letters += (letters.empty() ? "" : ",") + std::string(1, *p);
        }
        EXPECT_EQ(order(state.first), letters) << "saving changes no level";
        // If the last save ended with the window closed, the editor is already leaving and there
        // is no question left to test.
        if (state.result == ModeResult::Running) {
            // Declined when asked.
            if (state.unsaved) {
                pressEscape();
            }
            handleExitToMenu(&state);
            EXPECT_EQ(kitPendingEvents(), 0);
            // The flag is read after the call here, which works because declining leaves it as it
            // was: still set means asked and stayed, clear means straight to the menu.
            EXPECT_EQ(shown(), state.unsaved ? Screens({LEAVE_QUESTION}) : Screens());
            EXPECT_EQ(state.result, state.unsaved ? ModeResult::Running : ModeResult::Menu);
        }
        unloadLevel(state.first);
        state.first = nullptr;
    }
}

TEST_F(EditOps, LeavingAsksOnlyWithUnsavedChanges) {
    // Without changes the menu comes at once. With them, Return leaves, Escape or a click
    // elsewhere stays, and closing the window quits instead of going to the menu.
    struct Case {
        bool unsaved;
        void (*script)();
        ModeResult result;
        Screens screens;
    } cases[] = {
        {
            false,            // unsaved
            [] {},            // script
            ModeResult::Menu, // result
            {},               // screens
        },
        {
            true,                  // unsaved
            [] { pressReturn(); }, // script
            ModeResult::Menu,      // result
            {LEAVE_QUESTION},      // screens
        },
        {
            true,                  // unsaved
            [] { pressEscape(); }, // script
            ModeResult::Running,   // result
            {LEAVE_QUESTION},      // screens
        },
        {
            true,                    // unsaved
            [] { kitClick(12, 5); }, // script
            ModeResult::Running,     // result
            {LEAVE_QUESTION},        // screens
        },
        {
            true,              // unsaved
            [] { kitQuit(); }, // script
            ModeResult::Quit,  // result
            {LEAVE_QUESTION},  // screens
        },
    };
    for (const Case &c : cases) {
        use("ab", 0);
        // Set after use, so that the flag is the one this case asks for.
        state.unsaved = c.unsaved;
        c.script();
        handleExitToMenu(&state);
        EXPECT_EQ(kitPendingEvents(), 0);
        EXPECT_EQ(shown(), c.screens);
        EXPECT_EQ(state.result, c.result);
        EXPECT_EQ(order(state.first), "a,b");
        // Leaving does not clear the flag, even when the question was answered with yes; the
        // decision is carried by the result alone.
        EXPECT_EQ(state.unsaved, c.unsaved);
        unloadLevel(state.first);
        state.first = nullptr;
    }
}

} // namespace
