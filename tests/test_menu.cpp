// The main menu: its board and pad, walking and pushing, the file name prompt and the three choices.
#include <stdio.h>
#include <string.h>

#include <string>
#include <vector>

#include "input.h"
#include "kit.h"
#include "menu.h"
#include "play.h"

namespace {

using menu::MenuState;

// The sprites of every cell of the menu with the crate and the figure at the given cells.
uint32_t expectedMenuCell(int column, int row, SDL_Point crate, SDL_Point player) {
    uint32_t mask = kitBit(TILE_BG);
    if (column >= 1 && column <= 6 && row >= 1 && row <= 10) {
        mask |= kitBit(TILE_FLOOR);
        if (column == 1 || column == 6 || row == 1 || row == 10)
            mask |= kitBit(TILE_WALL);
    }
    if (column == crate.x && row == crate.y)
        mask |= kitBit(TILE_CRATE);
    bool target = (column == 4 && (row == 4 || row == 7)) || ((column == 2 || column == 5) && (row == 2 || row == 9));
    if (target)
        mask |= kitBit(TILE_TARGET);
    if (column == player.x && row == player.y)
        mask |= kitBit(TILE_PLAYER);
    if (column >= 14 && column <= 18 && row >= 5 && row <= 9) {
        mask |= kitBit(TILE_BG_ALT);
        if (column == 14 || column == 18 || row == 5 || row == 9)
            mask |= kitBit(TILE_WALL);
    }
    if (column == 16 && row == 6)
        mask |= kitBit(TILE_ARROW_UP);
    if (column == 16 && row == 8)
        mask |= kitBit(TILE_ARROW_DOWN);
    if (column == 15 && row == 7)
        mask |= kitBit(TILE_ARROW_LEFT);
    if (column == 17 && row == 7)
        mask |= kitBit(TILE_ARROW_RIGHT);
    return mask;
}

void expectBoard(const Frame &frame, SDL_Point crate, SDL_Point player) {
    for (int row = 0; row < GRID_ROWS; row++) {
        for (int column = 0; column < GRID_COLUMNS; column++) {
            uint32_t seen = kitSpritesIn(frame, column, row);
            EXPECT_EQ(seen, expectedMenuCell(column, row, crate, player))
                << "cell " << column << "," << row << ": " << kitMaskText(seen);
        }
    }
}

class Menu : public KitTest {
  protected:
    char fileName[64] = "";
    MenuChoice run() { return mainMenu(kit.renderer, kit.atlas, kit.font, fileName); }
    MenuState at(SDL_Point crate, SDL_Point player) {
        MenuState state = menu::startState(kit.renderer, kit.atlas, kit.font, fileName);
        state.crateX = crate.x;
        state.crateY = crate.y;
        state.playerX = player.x;
        state.playerY = player.y;
        return state;
    }
};

TEST_F(Menu, StartPositionBoardPadAndTexts) {
    kitQuit();
    EXPECT_EQ(run(), MenuChoice::Quit);
    ASSERT_EQ(kitPresentCount(), 1);
    const Frame &frame = kitLastFrame();
    expectBoard(frame, {4, 6}, {3, 4});
    // Every text starts at the middle of its cell and is centred on its row.
    struct Text {
        const char *text;
        int column, row;
    } texts[] = {
        {menu::TEXT_TITLE, 10, 1}, {menu::TEXT_QUIT, 7, 2}, {menu::TEXT_PLAY, 7, 4},
        {menu::TEXT_EDIT, 7, 7},   {menu::TEXT_QUIT, 7, 9}, {menu::TEXT_HINT, 0, 11},
    };
    for (const Text &t : texts) {
        int width = 0, height = 0;
        ASSERT_EQ(TTF_SizeUTF8(kit.font, t.text, &width, &height), 0);
        SDL_Rect box = kitColourBox(frame, COLOR_WHITE, t.column, t.row, 19, t.row);
        ASSERT_GT(box.w, 0) << t.text;
        EXPECT_GE(box.x, t.column * 64 + 32) << t.text;
        EXPECT_LE(box.x, t.column * 64 + 40) << t.text;
        EXPECT_LE(box.x + box.w, t.column * 64 + 32 + width) << t.text;
        EXPECT_GT(box.x + box.w, t.column * 64 + 32 + width - 12) << t.text;
        EXPECT_EQ(kitCountColour(frame, COLOR_WHITE, 0, t.row, t.column, t.row) -
                      kitCountColour(frame, COLOR_WHITE, t.column, t.row, t.column, t.row),
                  0)
            << t.text << ": nothing white left of it";
    }
    // No text on the rows between.
    for (int row : {0, 3, 5, 6, 8, 10}) {
        EXPECT_EQ(kitCountColour(frame, COLOR_WHITE, 0, row, 19, row), 0) << "row " << row;
    }
    EXPECT_EQ(kitCountColour(frame, COLOR_LABEL, 0, 0, 19, 11), 0);
}

// Where the crate and the figure stand.
struct Board {
    SDL_Point crate;
    SDL_Point player;
};

// A step of the menu's rule: where it starts, which way, what it comes to and where the crate and the
// figure stand after it.
struct MoveCase {
    const char *name;
    Board before;
    Direction direction;
    menu::MenuStep step;
    Board after;
};
// The figure walks or pushes the crate on to after.
MoveCase moves(const char *name, Board before, Direction direction, Board after) {
    return MoveCase{name, before, direction, {true, MenuChoice::Running}, after};
}
// A wall stops the figure or the crate: nothing changes.
MoveCase stopped(const char *name, Board before, Direction direction) {
    return MoveCase{name, before, direction, {false, MenuChoice::Running}, before};
}
// The crate is pushed onto an option's target: the option is chosen, the crate and the figure stay.
MoveCase chooses(const char *name, Board before, Direction direction, MenuChoice choice) {
    return MoveCase{name, before, direction, {true, choice}, before};
}

// The rule alone: no window is drawn and no answer waits in the queue, not even for a push that chooses.
TEST_F(Menu, ProcessMovementWalksPushesAndChooses) {
    const MoveCase cases[] = {
        moves("walk up", {{4, 6}, {3, 4}}, DIR_UP, {{4, 6}, {3, 3}}),
        moves("walk onto the play target", {{4, 6}, {3, 4}}, DIR_RIGHT, {{4, 6}, {4, 4}}),
        moves("walk onto the edit target", {{4, 6}, {3, 7}}, DIR_RIGHT, {{4, 6}, {4, 7}}),
        moves("walk onto a quit target", {{4, 6}, {2, 3}}, DIR_UP, {{4, 6}, {2, 2}}),
        moves("walk left from a target", {{4, 6}, {4, 7}}, DIR_LEFT, {{4, 6}, {3, 7}}),
        stopped("walk into the left wall", {{4, 6}, {2, 5}}, DIR_LEFT),
        stopped("walk into the top wall", {{4, 6}, {3, 2}}, DIR_UP),
        stopped("walk into the right wall", {{4, 6}, {5, 8}}, DIR_RIGHT),
        stopped("walk into the bottom wall", {{4, 6}, {3, 9}}, DIR_DOWN),
        moves("push up", {{4, 6}, {4, 7}}, DIR_UP, {{4, 5}, {4, 6}}),
        moves("push right", {{4, 6}, {3, 6}}, DIR_RIGHT, {{5, 6}, {4, 6}}),
        moves("push left", {{4, 6}, {5, 6}}, DIR_LEFT, {{3, 6}, {4, 6}}),
        moves("push down", {{3, 3}, {3, 2}}, DIR_DOWN, {{3, 4}, {3, 3}}),
        stopped("push against the right wall", {{5, 6}, {4, 6}}, DIR_RIGHT),
        stopped("push against the top wall", {{3, 2}, {3, 3}}, DIR_UP),
        stopped("push against the bottom wall", {{3, 9}, {3, 8}}, DIR_DOWN),
        chooses("push along the wall into a corner", {{3, 2}, {4, 2}}, DIR_LEFT, MenuChoice::Quit),
        chooses("push along the left wall into a corner", {{2, 8}, {2, 7}}, DIR_DOWN, MenuChoice::Quit),
        chooses("push into the top right corner", {{5, 3}, {5, 4}}, DIR_UP, MenuChoice::Quit),
        chooses("push into the bottom right corner", {{4, 9}, {3, 9}}, DIR_RIGHT, MenuChoice::Quit),
        chooses("push up onto the play target", {{4, 5}, {4, 6}}, DIR_UP, MenuChoice::Play),
        chooses("push down onto the play target", {{4, 3}, {4, 2}}, DIR_DOWN, MenuChoice::Play),
        chooses("push down onto the edit target", {{4, 6}, {4, 5}}, DIR_DOWN, MenuChoice::Edit),
        chooses("push up onto the edit target", {{4, 8}, {4, 9}}, DIR_UP, MenuChoice::Edit),
        stopped("not a direction", {{4, 6}, {3, 4}}, (Direction)7),
    };
    kitFlushEvents();
    for (const MoveCase &c : cases) {
        SCOPED_TRACE(c.name);
        MenuState state = at(c.before.crate, c.before.player);
        menu::MenuStep step = menu::processMovement(c.direction, &state);
        EXPECT_EQ(step.changed, c.step.changed);
        EXPECT_EQ(step.chosen, c.step.chosen);
        EXPECT_EQ(state.crateX, c.after.crate.x);
        EXPECT_EQ(state.crateY, c.after.crate.y);
        EXPECT_EQ(state.playerX, c.after.player.x);
        EXPECT_EQ(state.playerY, c.after.player.y);
        EXPECT_EQ(state.result, MenuChoice::Running); // the rule chooses; the screen leaves
    }
    EXPECT_EQ(kitPresentCount(), 0); // no text entry was opened
    EXPECT_EQ(kitPendingEvents(), 0);
}

TEST_F(Menu, CratePositionNamesTheOptionOfItsTarget) {
    for (int row = 0; row <= 11; row++) {
        for (int column = 0; column <= 7; column++) {
            bool corner = (column == 2 || column == 5) && (row == 2 || row == 9);
            MenuChoice expected = corner ? MenuChoice::Quit : MenuChoice::Running;
            if (column == 4 && row == 4)
                expected = MenuChoice::Play;
            if (column == 4 && row == 7)
                expected = MenuChoice::Edit;
            MenuState state = at({4, 6}, {3, 4});
            EXPECT_EQ(menu::processCratePosition(&state, column, row), expected) << column << "," << row;
            EXPECT_EQ(state.result, MenuChoice::Running) << column << "," << row;
        }
    }
    EXPECT_EQ(kitPresentCount(), 0);
}

TEST_F(Menu, PushOntoAnOptionAsksForTheFileName) {
    struct Case {
        int row;             // the option's target: 4 play, 7 the editor
        SDL_Scancode answer; // how the text entry is left; SDL_SCANCODE_UNKNOWN: the window is closed
        MenuChoice result;   // the menu's result after the push
    };
    auto answered = [](int row, SDL_Scancode answer, MenuChoice result) { return Case{row, answer, result}; };
    const Case cases[] = {
        answered(4, SDL_SCANCODE_RETURN, MenuChoice::Play),  answered(4, SDL_SCANCODE_ESCAPE, MenuChoice::Running),
        answered(7, SDL_SCANCODE_RETURN, MenuChoice::Edit),  answered(7, SDL_SCANCODE_ESCAPE, MenuChoice::Running),
        answered(4, SDL_SCANCODE_UNKNOWN, MenuChoice::Quit), answered(7, SDL_SCANCODE_UNKNOWN, MenuChoice::Quit),
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << "row " << c.row << ", answer " << (int)c.answer);
        strcpy(fileName, "ab");
        kitFlushEvents();
        kitResetPresents();
        kitKeyDown(SDL_SCANCODE_C);
        if (c.answer == SDL_SCANCODE_UNKNOWN) {
            kitQuit();
        } else {
            kitKeyDown(c.answer);
        }
        // The crate right beside the target, the figure behind it.
        bool up = c.row == 4;
        MenuState state = at({4, up ? 5 : 6}, {4, up ? 6 : 5});
        SDL_Event push = kitKeyDownEvent(up ? SDL_SCANCODE_UP : SDL_SCANCODE_DOWN);
        EXPECT_TRUE(menu::handleEvent(&push, &state)); // drawn again over the closed text entry
        EXPECT_EQ(state.result, c.result);
        EXPECT_EQ(state.crateY, up ? 5 : 6) << "the crate stays off the target";
        EXPECT_STREQ(fileName, "abc");
        EXPECT_EQ(kitPresentCount(), 2);
        // The prompt of the text entry is the file name prompt: the same picture as a text entry asked directly.
        Frame prompt = kitLastFrame();
        kitKeyDown(SDL_SCANCODE_RETURN);
        textInput(kit.renderer, kit.atlas, kit.font, input::PROMPT_FILE_NAME, fileName, 63);
        EXPECT_EQ(kitLastFrame(), prompt);
    }
}

// One scripted event.
typedef KitStep Act;
const KitStepKind KEY = KIT_DOWN, KEY_UP = KIT_UP, CLICK = KIT_CLICK, RELEASE = KIT_RELEASE, MOTION = KIT_MOTION,
                  TYPE_QUIT = KIT_QUIT, EXPOSED = KIT_EXPOSED, FOCUS = KIT_FOCUS;

// The menu sessions: the position before, the events pushed, and how the menu ends.
struct SessionCase {
    const char *name;
    const char *before;
    std::vector<Act> script;
    MenuChoice result; // Running: the menu is still open after the script
    const char *after;
    int presents; // menu and text entry together
};

const Act UP = kitKeyStep(SDL_SCANCODE_UP), DOWN = kitKeyStep(SDL_SCANCODE_DOWN), LEFT = kitKeyStep(SDL_SCANCODE_LEFT),
          RIGHT = kitKeyStep(SDL_SCANCODE_RIGHT), RETURN = kitKeyStep(SDL_SCANCODE_RETURN),
          ESCAPE = kitKeyStep(SDL_SCANCODE_ESCAPE), QUIT = Act{TYPE_QUIT};
const SessionCase SESSION_CASES[] = {
    {
        "walk below the crate, push up twice, confirm",
        "",                                                                    // before
        {DOWN, DOWN, DOWN, RIGHT, UP, UP, kitKeyStep(SDL_SCANCODE_A), RETURN}, // script
        MenuChoice::Play,                                                      // result
        "a",                                                                   // after
        8,                                                                     // presents
    },
    {
        "the same with W, A, S, D",
        "x", // before
        {kitKeyStep(SDL_SCANCODE_S), kitKeyStep(SDL_SCANCODE_S), kitKeyStep(SDL_SCANCODE_S), kitKeyStep(SDL_SCANCODE_D),
         kitKeyStep(SDL_SCANCODE_W), kitKeyStep(SDL_SCANCODE_W), RETURN}, // script
        MenuChoice::Play,                                                 // result
        "x",                                                              // after
        7,                                                                // presents
    },
    {
        "W held for the last push types nothing into the name",
        "", // before
        {kitKeyStep(SDL_SCANCODE_S), kitKeyStep(SDL_SCANCODE_S), kitKeyStep(SDL_SCANCODE_S), kitKeyStep(SDL_SCANCODE_D),
         kitKeyStep(SDL_SCANCODE_W), Act{KIT_REPEAT, SDL_SCANCODE_W}, Act{KIT_REPEAT, SDL_SCANCODE_W},
         Act{KIT_REPEAT, SDL_SCANCODE_W}, Act{KEY_UP, SDL_SCANCODE_W}, kitKeyStep(SDL_SCANCODE_A), RETURN}, // script
        MenuChoice::Play,                                                                                   // result
        "a",                                                                                                // after
        8,                                                                                                  // presents
    },
    {
        "push down once for the editor, empty name",
        "",                          // before
        {DOWN, RIGHT, DOWN, RETURN}, // script
        MenuChoice::Edit,            // result
        "",                          // after
        4,                           // presents
    },
    {
        "the same on the pad, any button",
        "", // before
        {kitClickStep(16, 8), kitClickStep(17, 7, SDL_BUTTON_RIGHT), kitClickStep(16, 8, SDL_BUTTON_MIDDLE),
         kitClickStep(17, 1)}, // script
        MenuChoice::Edit,      // result
        "",                    // after
        4,                     // presents
    },
    {
        "pad up and left",
        "",                                               // before
        {kitClickStep(16, 6), kitClickStep(15, 7), QUIT}, // script
        MenuChoice::Quit,                                 // result
        "",                                               // after
        3,                                                // presents
    },
    {
        "cancel, then push again and confirm the name typed before",
        "",                                                                    // before
        {DOWN, RIGHT, DOWN, kitKeyStep(SDL_SCANCODE_X), ESCAPE, DOWN, RETURN}, // script
        MenuChoice::Edit,                                                      // result
        "x",                                                                   // after
        7,                                                                     // presents
    },
    {
        "close the window in the text entry",
        "ab",                                                  // before
        {DOWN, RIGHT, DOWN, kitKeyStep(SDL_SCANCODE_C), QUIT}, // script
        MenuChoice::Quit,                                      // result
        "abc",                                                 // after
        5,                                                     // presents
    },
    {
        "push the crate into a corner",
        "",                                                                 // before
        {RIGHT, RIGHT, DOWN, DOWN, LEFT, LEFT, DOWN, LEFT, UP, UP, UP, UP}, // script
        MenuChoice::Quit,                                                   // result
        "",                                                                 // after
        12,                                                                 // presents
    },
    {
        "walk into the wall: no redraw",
        "",                     // before
        {UP, UP, UP, UP, QUIT}, // script
        MenuChoice::Quit,       // result
        "",                     // after
        3,                      // presents
    },
    {
        "push against the wall: no redraw",
        "",                                                                // before
        {RIGHT, RIGHT, DOWN, DOWN, LEFT, LEFT, RIGHT, RIGHT, RIGHT, QUIT}, // script
        MenuChoice::Quit,                                                  // result
        "",                                                                // after
        9,                                                                 // presents
    },
    {
        "keys and presses that do nothing",
        "", // before
        {ESCAPE, RETURN, kitKeyStep(SDL_SCANCODE_SPACE), kitKeyStep(SDL_SCANCODE_KP_8), kitKeyStep(SDL_SCANCODE_Q),
         kitKeyStep(SDL_SCANCODE_E), kitKeyStep(SDL_SCANCODE_LSHIFT), kitClickStep(16, 7), kitClickStep(15, 6),
         kitClickStep(17, 6), kitClickStep(15, 8), kitClickStep(17, 8), kitClickStep(14, 7), kitClickStep(18, 7),
         kitClickStep(16, 5), kitClickStep(3, 4), kitClickStep(4, 6), kitClickStep(0, 0)}, // script
        MenuChoice::Running,                                                               // result
        "",                                                                                // after
        1,                                                                                 // presents
    },
    {
        "other events do nothing",
        "",                                                                                  // before
        {Act{KEY_UP, SDL_SCANCODE_UP}, Act{MOTION, 16, 6}, Act{RELEASE, 16, 6}, Act{FOCUS}}, // script
        MenuChoice::Running,                                                                 // result
        "",                                                                                  // after
        1,                                                                                   // presents
    },
    {
        "exposure redraws",
        "",                                 // before
        {Act{EXPOSED}, Act{EXPOSED}, QUIT}, // script
        MenuChoice::Quit,                   // result
        "",                                 // after
        3,                                  // presents
    },
};

TEST_F(Menu, ScriptedSessions) {
    for (const SessionCase &c : SESSION_CASES) {
        SCOPED_TRACE(c.name);
        kitFlushEvents();
        kitResetPresents();
        strcpy(fileName, c.before);
        for (const Act &act : c.script)
            kitPush(act);
        if (c.result == MenuChoice::Running)
            kitQuit(); // the menu is still open: close the window
        EXPECT_EQ(run(), c.result == MenuChoice::Running ? MenuChoice::Quit : c.result);
        EXPECT_STREQ(fileName, c.after);
        EXPECT_EQ(kitPresentCount(), c.presents);
        EXPECT_EQ(kitPendingEvents(), 0);
    }
}

TEST_F(Menu, HeldKeysCarryIntoNoFollowingScreen) {
    // As the program runs it: the menu, then play mode with the name typed. W is held for the push that opens
    // the prompt, Return for the name, and the file cannot be opened: its message stays until Return is
    // pressed again.
    const Frame message = kitDialogFrame(kit, false, input::MESSAGE_CANNOT_OPEN);
    std::string dir = kitTempDir();
    snprintf(fileName, sizeof fileName, "%s/", dir.c_str());
    const SDL_Scancode walk[] = {SDL_SCANCODE_S, SDL_SCANCODE_S, SDL_SCANCODE_S, SDL_SCANCODE_D};
    for (SDL_Scancode scancode : walk)
        kitKey(scancode);
    kitKeyDown(SDL_SCANCODE_W);
    for (int i = 0; i < 4; i++)
        kitKeyDown(SDL_SCANCODE_W, true);
    kitKeyUp(SDL_SCANCODE_W);
    kitType("nincs.txt");
    kitKeyDown(SDL_SCANCODE_RETURN);
    for (int i = 0; i < 4; i++)
        kitKeyDown(SDL_SCANCODE_RETURN, true);
    kitKeyUp(SDL_SCANCODE_RETURN);
    kitKeyDown(SDL_SCANCODE_RETURN);
    ASSERT_EQ(run(), MenuChoice::Play);
    EXPECT_EQ(std::string(fileName), dir + "/nincs.txt");
    kitResetPresents();
    EXPECT_EQ(playLevel(kit.renderer, kit.atlas, kit.font, fileName), ModeResult::Menu);
    EXPECT_EQ(kitPendingEvents(), 0) << "the message took the repeats and the second press";
    EXPECT_EQ(kitPresentCount(), 1);
    EXPECT_TRUE(kitLastFrame() == message);
}

TEST_F(Menu, FramesFollowTheBoard) {
    std::vector<Frame> frames;
    kitOnPresent([&] { frames.push_back(kitLastFrame()); });
    kitKeyDown(SDL_SCANCODE_DOWN);  // figure (3, 5)
    kitKeyDown(SDL_SCANCODE_RIGHT); // figure (4, 5), on top of the crate's column
    kitKeyDown(SDL_SCANCODE_DOWN);  // the push opens the file name prompt
    kitKeyDown(SDL_SCANCODE_ESCAPE);
    kitExposed();
    kitClick(16, 8); // opens it again
    kitQuit();
    EXPECT_EQ(run(), MenuChoice::Quit);
    kitOnPresent(nullptr);
    ASSERT_EQ(frames.size(), 7u);
    {
        SCOPED_TRACE("after the first step");
        expectBoard(frames[1], {4, 6}, {3, 5});
    }
    {
        SCOPED_TRACE("after the second step");
        expectBoard(frames[2], {4, 6}, {4, 5});
    }
    // frames[3]: the text entry, with its keyboard
    EXPECT_EQ(kitSpritesIn(frames[3], 4, 6), kitBit(TILE_BG_ALT) | kitBit(TILE_KEY));
    {
        SCOPED_TRACE("cancelled: the menu again, nothing moved");
        EXPECT_EQ(frames[4], frames[2]);
    }
    EXPECT_EQ(frames[5], frames[2]); // exposure
    EXPECT_EQ(frames[6], frames[3]); // the text entry again
}

TEST_F(Menu, EveryCallStartsFromTheStartPosition) {
    kitKeyDown(SDL_SCANCODE_UP);
    kitKeyDown(SDL_SCANCODE_RIGHT);
    kitQuit();
    run();
    kitResetPresents();
    kitQuit();
    run();
    ASSERT_EQ(kitPresentCount(), 1);
    expectBoard(kitLastFrame(), {4, 6}, {3, 4});
}

TEST_F(Menu, FailedWaitLeavesTheProgram) {
    int holds = 0;
    while (SDL_WasInit(SDL_INIT_EVENTS) != 0 && holds < 8) {
        SDL_QuitSubSystem(SDL_INIT_EVENTS);
        holds++;
    }
    ASSERT_EQ(SDL_WasInit(SDL_INIT_EVENTS), 0u);
    MenuChoice result = run();
    for (int hold = 0; hold < holds; hold++) {
        ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_EVENTS), 0);
    }
    EXPECT_EQ(result, MenuChoice::Quit);
    EXPECT_EQ(kitPresentCount(), 1);
}

} // namespace
