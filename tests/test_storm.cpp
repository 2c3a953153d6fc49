// Storms through the text entry, the dialogs and the main menu: random events from fixed seeds, and long scripts.
#include <stdint.h>
#include <stdlib.h>
#include <string.h>

#include <string>
#include <vector>

#include "edit.h"
#include "input.h"
#include "kit.h"
#include "menu.h"
#include "storm_cases.h"

namespace {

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

} // namespace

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
