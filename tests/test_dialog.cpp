// The message and confirmation dialogs: their picture, their answers and the events they swallow.
#include "edit.h"
#include "input.h"
#include "kit.h"

namespace {

// Each call blocks until the dialog gets an answer, so a test must queue its events first, ending
// with one that surely decides.
class Dialog : public KitTest {
  protected:
    // Sends both kinds of dialog down one path, so a test can loop over the flag. The default text
    // serves the tests in which the wording doesn't matter.
    DialogResult run(bool question, const char *text = edit::QUESTION_DELETE) {
        return question ? dialogBox(kit.renderer, kit.atlas, kit.font, text)
                        : alertBox(kit.renderer, kit.atlas, kit.font, text);
    }
};

// The sprites every cell of a dialog must show.
uint32_t expectedDialogCell(bool question, int column, int row) {
    // The mask holds one bit per sprite and the layers add up: cell (1, 1) expects the alternate
    // background, the plain background and a wall, while cell (5, 2) inside the box expects only
    // the two backgrounds.
    uint32_t mask = kitBit(TILE_BG_ALT);
    if (column >= 1 && column <= 18 && row >= 1 && row <= 3) {
        mask |= kitBit(TILE_BG);
        // The wall forms a ring around the box: all of rows 1 and 3, but only the two end columns
        // of row 2, which leaves columns 2 to 17 free for the message.
        if (row != 2 || column == 1 || column == 18) {
            mask |= kitBit(TILE_WALL);
        }
    }
    if (row == 5) {
        // A button is four cells wide: a left end, two middles and a right end. The question has
        // them at columns 5 to 8 and 11 to 14, the message at 8 to 11. A start of -100 matches no
        // column, so the same loop also serves the dialog with a single button.
        int starts[2] = {question ? 5 : 8, question ? 11 : -100};
        for (int start : starts) {
            if (column == start)
                mask |= kitBit(TILE_BUTTON_LEFT);
            if (column == start + 1 || column == start + 2)
                mask |= kitBit(TILE_BUTTON_MIDDLE);
            if (column == start + 3)
                mask |= kitBit(TILE_BUTTON_RIGHT);
        }
    }
    return mask;
}

TEST_F(Dialog, LayoutOfBothDialogs) {
    for (bool question : {false, true}) {
        SCOPED_TRACE(question ? "dialogBox" : "alertBox");
        kitResetPresents();
        // The close event is queued before the dialog opens, so it draws once and then returns
        // instead of waiting forever.
        kitQuit();
        ASSERT_EQ(run(question), DialogResult::Quit);
        ASSERT_EQ(kitPresentCount(), 1);
        const Frame &frame = kitLastFrame();
        for (int row = 0; row < GRID_ROWS; row++) {
            for (int column = 0; column < GRID_COLUMNS; column++) {
                uint32_t seen = kitSpritesIn(frame, column, row);
                // The masks must be equal, so a surplus sprite fails the test just as a missing
                // one does.
                EXPECT_EQ(seen, expectedDialogCell(question, column, row))
                    << "cell " << column << "," << row << ": " << kitMaskText(seen);
            }
        }
        // The message starts at the middle of cell (2, 2), inside the frame.
        SDL_Rect box = kitColourBox(frame, COLOR_WHITE, 0, 0, 19, 11);
        // Without any white pixel the position checks below would mean nothing, so the test stops
        // here.
        ASSERT_GT(box.w, 0);
        // Cells are 64 pixels wide, so the text should begin at x = 160. Up to 8 pixels more are
        // allowed for the blank edge of the first glyph, and vertically the text may reach 10
        // pixels beyond its row, from 118 to 202.
        EXPECT_GE(box.x, 2 * 64 + 32);
        EXPECT_LE(box.x, 2 * 64 + 32 + 8);
        EXPECT_GE(box.y, 2 * 64 - 10);
        EXPECT_LE(box.y + box.h, 3 * 64 + 10);
        // Labels: "OK" from the middle of the button's second cell, "Mégse" from the middle of its first.
        if (question) {
            // The ranges are in cells with both ends included, and each covers exactly one button,
            // so one label can't be measured as part of the other.
            SDL_Rect ok = kitColourBox(frame, COLOR_LABEL, 5, 5, 8, 5);
            SDL_Rect cancel = kitColourBox(frame, COLOR_LABEL, 11, 5, 14, 5);
            ASSERT_GT(ok.w, 0);
            ASSERT_GT(cancel.w, 0);
            EXPECT_NEAR(ok.x, 6 * 64 + 32, 8);
            EXPECT_NEAR(cancel.x, 11 * 64 + 32, 8);
            EXPECT_GT(cancel.w, ok.w); // "Mégse" is the longer label
        } else {
            SDL_Rect ok = kitColourBox(frame, COLOR_LABEL, 8, 5, 11, 5);
            ASSERT_GT(ok.w, 0);
            EXPECT_NEAR(ok.x, 9 * 64 + 32, 8);
            // The columns on both sides of the single button must hold no label colour, which
            // rules out a stray second label.
            EXPECT_EQ(kitCountColour(frame, COLOR_LABEL, 0, 0, 7, 11), 0);
            EXPECT_EQ(kitCountColour(frame, COLOR_LABEL, 12, 0, 19, 11), 0);
        }
    }
}

TEST_F(Dialog, EmptyMessageDrawsNothingInTheBox) {
    kitKey(SDL_SCANCODE_RETURN);
    EXPECT_EQ(run(false, ""), DialogResult::Ok);
    EXPECT_EQ(kitCountColour(kitLastFrame(), COLOR_WHITE, 0, 0, 19, 11), 0);
    // The label proves that the dialog was really drawn, so the missing white above comes from the
    // empty text and not from an empty picture.
    EXPECT_GT(kitCountColour(kitLastFrame(), COLOR_LABEL, 8, 5, 11, 5), 0);
}

TEST_F(Dialog, LongMessageRunsPastTheFrame) {
    kitQuit();
    run(false, "Ez egy nagyon hosszú üzenet, amely jóval szélesebb a keretnél");
    // The inside of the box ends at column 17, so white in column 18 or 19 means that the message
    // was neither wrapped nor cut off at the frame.
    EXPECT_GT(kitCountColour(kitLastFrame(), COLOR_WHITE, 18, 2, 19, 2), 0);
}

typedef KitStep Step;
const Step RETURN = {KIT_DOWN, SDL_SCANCODE_RETURN}, ESCAPE = {KIT_DOWN, SDL_SCANCODE_ESCAPE},
           KP_ENTER = {KIT_DOWN, SDL_SCANCODE_KP_ENTER}, SPACE = {KIT_DOWN, SDL_SCANCODE_SPACE},
           KEY_UP_RETURN = {KIT_UP, SDL_SCANCODE_RETURN}, QUIT = {KIT_QUIT}, EXPOSED = {KIT_EXPOSED},
           FOCUS = {KIT_FOCUS}, HELD_RETURN = {KIT_REPEAT, SDL_SCANCODE_RETURN},
           HELD_ESCAPE = {KIT_REPEAT, SDL_SCANCODE_ESCAPE};
// Steps give a click by cell column and row, unlike the pixel positions used for the button edges
// further down.
const KitStepKind CLICK = KIT_CLICK, MOTION = KIT_MOTION;

TEST_F(Dialog, AnswersToKeysAndClicks) {
    const Uint8 L = SDL_BUTTON_LEFT, R = SDL_BUTTON_RIGHT, M = SDL_BUTTON_MIDDLE;
    struct Case {
        const char *name;
        bool question;           // a question with OK and "Mégse"; otherwise a message with OK
        std::vector<Step> steps; // the deciding event comes first or after ignored ones; QUIT ends the rest
        DialogResult result;
    };
    auto alert = [](const char *name, std::vector<Step> steps, DialogResult result) {
        return Case{name, false, std::move(steps), result};
    };
    auto question = [](const char *name, std::vector<Step> steps, DialogResult result) {
        return Case{name, true, std::move(steps), result};
    };
    // Where an event should be ignored, a later one with a different answer ends the case. For
    // keypad Enter in the question, a wrong reaction would give Ok, while the Escape after it
    // gives Cancel.
    const Case cases[] = {
        alert("alert Return", {{RETURN}}, DialogResult::Ok),
        alert("alert Escape ignored", {{ESCAPE}, {QUIT}}, DialogResult::Quit),
        alert("alert keypad Enter ignored", {{KP_ENTER}, {SPACE}, {QUIT}}, DialogResult::Quit),
        alert("alert OK left end", {{CLICK, 8, 5, L}}, DialogResult::Ok),
        alert("alert OK right end, right button", {{CLICK, 11, 5, R}}, DialogResult::Ok),
        alert("alert OK middle, middle button", {{CLICK, 10, 5, M}}, DialogResult::Ok),
        alert("alert beside the button",
              {{CLICK, 7, 5, L},
               {CLICK, 12, 5, L},
               {CLICK, 9, 4, L},
               {CLICK, 9, 6, L},
               {CLICK, 5, 5, L},
               {CLICK, 9, 2, L},
               {QUIT}},
              DialogResult::Quit),
        alert("alert ignores the rest", {{KEY_UP_RETURN}, {MOTION, 9, 5}, {FOCUS}, {RETURN}}, DialogResult::Ok),
        question("question Return", {{RETURN}}, DialogResult::Ok),
        question("question Escape", {{ESCAPE}}, DialogResult::Cancel),
        question("question keypad Enter ignored", {{KP_ENTER}, {ESCAPE}}, DialogResult::Cancel),
        question("question OK left end", {{CLICK, 5, 5, L}}, DialogResult::Ok),
        question("question OK right end, right button", {{CLICK, 8, 5, R}}, DialogResult::Ok),
        question("question cancel left end", {{CLICK, 11, 5, L}}, DialogResult::Cancel),
        question("question cancel right end, middle button", {{CLICK, 14, 5, M}}, DialogResult::Cancel),
        question("question between and beside the buttons",
                 {{CLICK, 9, 5, L}, {CLICK, 10, 5, L}, {CLICK, 4, 5, L}, {CLICK, 15, 5, L}, {CLICK, 6, 4, L}, {QUIT}},
                 DialogResult::Quit),
        question("question closed", {{QUIT}, {RETURN}}, DialogResult::Quit),
        // A key held down since before the dialog opened answers nothing until it is pressed again.
        alert("alert held Return ignored", {{HELD_RETURN}, {HELD_RETURN}, {QUIT}}, DialogResult::Quit),
        alert("alert held Return pressed again", {{HELD_RETURN}, {KEY_UP_RETURN}, {RETURN}}, DialogResult::Ok),
        question("question held Return ignored", {{HELD_RETURN}, {ESCAPE}}, DialogResult::Cancel),
        question("question held Escape ignored", {{HELD_ESCAPE}, {HELD_RETURN}, {RETURN}}, DialogResult::Ok),
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // A dialog leaves whatever follows its answer in the queue. The closed question, for
        // example, leaves a Return behind, which would answer the next case if it weren't flushed.
        kitFlushEvents();
        kitResetPresents();
        for (const Step &step : c.steps)
            kitPush(step);
        EXPECT_EQ(run(c.question), c.result);
        EXPECT_EQ(kitPresentCount(), 1); // drawn once; no event makes it draw again
    }
}

TEST_F(Dialog, EdgePixelsOfTheButtons) {
    struct Case {
        bool question;       // a question with OK and "Mégse"; otherwise a message with OK
        int x, y;            // the pixel clicked
        DialogResult result; // Quit for a click that is ignored: the closed window answers then
    };
    // Each click is followed by a close event, so Quit shows that the click passed without an
    // answer.
    const DialogResult IGNORED = DialogResult::Quit;
    auto alertAt = [](int x, int y, DialogResult result) { return Case{false, x, y, result}; };
    auto questionAt = [](int x, int y, DialogResult result) { return Case{true, x, y, result}; };
    // The clickable area includes its first pixel and excludes the one after its last cell. The
    // message button spans columns 8 to 11 of row 5, so x runs from 8 * 64 = 512 to 767 and y from
    // 320 to 383. The question's buttons cover x from 320 to 575 and from 704 to 959.
    const Case cases[] = {
        alertAt(512, 320, DialogResult::Ok),
        alertAt(767, 383, DialogResult::Ok),
        alertAt(511, 350, IGNORED),
        alertAt(768, 350, IGNORED),
        alertAt(600, 319, IGNORED),
        alertAt(600, 384, IGNORED),
        questionAt(320, 320, DialogResult::Ok),
        questionAt(575, 383, DialogResult::Ok),
        questionAt(576, 350, IGNORED),
        questionAt(703, 350, IGNORED),
        questionAt(704, 320, DialogResult::Cancel),
        questionAt(959, 383, DialogResult::Cancel),
        questionAt(960, 350, IGNORED),
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << (c.question ? "question " : "alert ") << c.x << "," << c.y);
        kitFlushEvents();
        kitClickAt(c.x, c.y);
        kitQuit();
        EXPECT_EQ(run(c.question), c.result);
    }
}

TEST_F(Dialog, LaterEventsStayForTheCaller) {
    // The answer comes on the press; the release and everything after it stay in the queue.
    kitClick(6, 5);
    kitMouseUp(6 * 64 + 32, 5 * 64 + 32);
    kitKey(SDL_SCANCODE_A);
    EXPECT_EQ(run(true), DialogResult::Ok);
    // The three are the mouse release and the press and release of the A key.
    EXPECT_EQ(kitPendingEvents(), 3);
    SDL_Event event;
    ASSERT_EQ(SDL_PollEvent(&event), 1);
    EXPECT_EQ(event.type, (Uint32)SDL_MOUSEBUTTONUP);

    kitFlushEvents();
    kitKeyUp(SDL_SCANCODE_LCTRL); // swallowed: never reaches the caller
    kitKey(SDL_SCANCODE_ESCAPE);
    EXPECT_EQ(run(true), DialogResult::Cancel);
    // Of the three events queued, the Ctrl release was consumed while waiting and the Escape press
    // gave the answer, so only the release of Escape is left.
    ASSERT_EQ(SDL_PollEvent(&event), 1);
    EXPECT_EQ(event.type, (Uint32)SDL_KEYUP);
    EXPECT_EQ(event.key.keysym.scancode, SDL_SCANCODE_ESCAPE);
    EXPECT_EQ(kitPendingEvents(), 0);
}

TEST_F(Dialog, ExposureDrawsTheSameDialogAgain) {
    for (bool question : {false, true}) {
        SCOPED_TRACE(question ? "dialogBox" : "alertBox");
        kitResetPresents();
        kitQuit();
        run(question);
        // This is a copy, because the next run replaces the last frame.
        Frame first = kitLastFrame();
        kitResetPresents();
        kitExposed();
        kitExposed();
        kitMouseMotion(10, 10);
        kitQuit();
        EXPECT_EQ(run(question), DialogResult::Quit);
        // One picture on opening and one for each of the two exposures; the mouse motion and the
        // close event add none.
        EXPECT_EQ(kitPresentCount(), 3);
        EXPECT_TRUE(kitLastFrame() == first);
    }
}

TEST_F(Dialog, FailedWaitCountsAsClosedWindow) {
    // With the event queue shut down, waiting for an event fails.
    kitQuit();
    run(false); // draw once, so the picture is there before the queue goes
    int holds = 0;
    // SDL counts how often a subsystem was started, and the video subsystem holds the events one
    // too, so a single quit may not stop it. The holds released are counted so that the same
    // number can be taken back, and the limit of 8 keeps the loop from running forever.
    while (SDL_WasInit(SDL_INIT_EVENTS) != 0 && holds < 8) {
        SDL_QuitSubSystem(SDL_INIT_EVENTS);
        holds++;
    }
    ASSERT_EQ(SDL_WasInit(SDL_INIT_EVENTS), 0u);
    // The answers are only stored here and checked after the subsystem is running again, so that
    // the tests that follow find a working queue.
    DialogResult alert = alertBox(kit.renderer, kit.atlas, kit.font, "Hiba");
    DialogResult question = dialogBox(kit.renderer, kit.atlas, kit.font, "Biztos?");
    for (int hold = 0; hold < holds; hold++) {
        ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_EVENTS), 0);
    }
    EXPECT_EQ(alert, DialogResult::Quit);
    EXPECT_EQ(question, DialogResult::Quit);
}

} // namespace
