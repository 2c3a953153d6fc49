// The text entry screen: its keyboard picture in both layers, the Hungarian key map, editing and its limits.
#include <string.h>

#include <string>
#include <vector>

#include "input.h"
#include "kit.h"

namespace {

using input::InputState;

// The keyboard as the player sees it: 4 rows of 12 keys, plain and shifted.
const char *const PLAIN_KEYS[4][12] = {
    {"0", "1", "2", "3", "4", "5", "6", "7", "8", "9", "ö", "ü"},
    {"q", "w", "e", "r", "t", "z", "u", "i", "o", "p", "ő", "ú"},
    {"a", "s", "d", "f", "g", "h", "j", "k", "l", "é", "á", "ű"},
    {"í", "y", "x", "c", "v", "b", "n", "m", ",", ".", "-", "ó"},
};
// Both tables list the keys in the same order, so one row and key index names the same key in
// either layer. Row 0, key 11 is "ü" in the plain table and "Ü" here, and both belong to cell (15,
// 6).
const char *const SHIFTED_KEYS[4][12] = {
    {"§", "'", "\"", "+", "!", "%", "/", "=", "(", ")", "Ö", "Ü"},
    {"Q", "W", "E", "R", "T", "Z", "U", "I", "O", "P", "Ő", "Ú"},
    {"A", "S", "D", "F", "G", "H", "J", "K", "L", "É", "Á", "Ű"},
    {"Í", "Y", "X", "C", "V", "B", "N", "M", "?", ":", "_", "Ó"},
};

// Builds the set of sprites wanted in one grid cell by adding bits, since sprites lie on top of
// each other. The alternative background is under every cell, and the later conditions add to it.
// Cell (1, 2) ends with both backgrounds and the wall, cell (5, 3) with the two backgrounds alone,
// and a cell such as (0, 0) keeps just the first bit.
uint32_t expectedInputCell(int column, int row) {
    uint32_t mask = kitBit(TILE_BG_ALT);
    // The twelve columns and four rows of the label tables: the key at [row][key] sits in cell (4
    // + key, 6 + row). The label checks below rely on the same offsets.
    if (column >= 4 && column <= 15 && row >= 6 && row <= 9)
        mask |= kitBit(TILE_KEY);
    // The two shift keys, one at either side of the last letter row. They use the ordinary key
    // sprite but have no entry in the label tables.
    if ((column == 3 || column == 16) && row == 9)
        mask |= kitBit(TILE_KEY);
    // The space bar is one button of eight cells on row 10: a left end at column 6, six middle
    // pieces and a right end at column 13.
    if (row == 10 && column == 6)
        mask |= kitBit(TILE_BUTTON_LEFT);
    if (row == 10 && column >= 7 && column <= 12)
        mask |= kitBit(TILE_BUTTON_MIDDLE);
    if (row == 10 && column == 13)
        mask |= kitBit(TILE_BUTTON_RIGHT);
    // The two-cell buttons have no middle piece: backspace starts at (16, 6), OK at (17, 1) and
    // cancel at (17, 3). The right halves follow one column further on.
    if ((row == 6 && column == 16) || ((row == 1 || row == 3) && column == 17))
        mask |= kitBit(TILE_BUTTON_LEFT);
    if ((row == 6 && column == 17) || ((row == 1 || row == 3) && column == 18))
        mask |= kitBit(TILE_BUTTON_RIGHT);
    // The text field is a box 15 cells wide and 3 high. Its own background is drawn over the
    // alternative one, so both bits are expected here.
    if (column >= 1 && column <= 15 && row >= 2 && row <= 4) {
        mask |= kitBit(TILE_BG);
        // The wall forms a closed ring, which leaves cells 2 to 14 of row 3 open for the text.
        if (row != 3 || column == 1 || column == 15)
            mask |= kitBit(TILE_WALL);
    }
    // The caller compares this mask for equality, so a sprite too many in a cell fails just as a
    // missing one does.
    return mask;
}

// Offers two ways into the text entry. run() goes through the whole screen with its event loop and
// drawing, while state() prepares the bare state for tests that call a single input function.
class TextInput : public KitTest {
  protected:
    // Runs the entry until something ends it, so a test queues its events beforehand and makes
    // sure that one of them confirms, cancels or closes the window. The default limit of 63 bytes
    // leaves room for the terminating zero in the 64-byte buffers used here.
    DialogResult run(char *buffer, int32_t maxLength = 63, const char *prompt = input::PROMPT_FILE_NAME) {
        return textInput(kit.renderer, kit.atlas, kit.font, prompt, buffer, maxLength);
    }
    // The members are filled by position, so this list has to follow the order in which InputState
    // declares them. The state works on the caller's buffer itself, which is why tests read the
    // result from their own array and why that array must outlive the state.
    InputState state(char *buffer, int32_t maxLength = 63) {
        return InputState{input::PROMPT_FILE_NAME, buffer,       maxLength, false,
                          input::INPUT_RUNNING,    kit.renderer, kit.atlas, kit.font};
    }
    // The label pixels of every key cell when the given labels are drawn alone, centred on their keys.
    std::vector<int> referenceLabels(const char *const keys[4][12]) {
        // Starting from a cleared picture means that the label pixels counted below come from the
        // glyphs drawn here and from nothing else.
        SDL_RenderClear(kit.renderer);
        for (int row = 0; row < 4; row++)
            for (int key = 0; key < 12; key++)
                renderFont(kit.renderer, kit.font, COLOR_LABEL, keys[row][key], 4 + key, 6 + row, true, true);
        // The picture is read from the renderer directly, because these reference labels are drawn
        // but not presented.
        Frame frame = kitReadFrame(kit.renderer);
        std::vector<int> counts;
        // Counts go in row by row, so the key at [row][key] is found at row * 12 + key. Key 9 of
        // row 2, "é", is therefore entry 33.
        for (int row = 0; row < 4; row++)
            for (int key = 0; key < 12; key++)
                counts.push_back(kitCountColour(frame, COLOR_LABEL, 4 + key, 6 + row, 4 + key, 6 + row));
        // Drawing and counting with the same font and colour as the screen avoids fixed pixel
        // numbers in the test, which would change with the font.
        return counts;
    }
};

// Takes one picture of each layer from a single run and checks both, first the sprites of all
// cells, then the labels, the prompt and the text.
TEST_F(TextInput, LayoutAndLabelsOfBothLayers) {
    char buffer[64] = "abc";
    kitKeyDown(SDL_SCANCODE_LSHIFT); // second frame: shifted layer
    // Closing the window ends the entry without another picture, so exactly two are presented: the
    // opening one and the one after Shift.
    kitQuit();
    std::vector<Frame> frames;
    // Copies each picture as it is presented. Reading the last frame after the run would give the
    // shifted layer alone.
    kitOnPresent([&] { frames.push_back(kitLastFrame()); });
    ASSERT_EQ(run(buffer), DialogResult::Quit);
    // The hook refers to the local vector by reference, so it must not stay installed once this
    // function is left.
    kitOnPresent(nullptr);
    // This has to stop the test on failure, because the loop below indexes frames[0] and
    // frames[1].
    ASSERT_EQ(frames.size(), 2u);
    // The references are drawn with the same renderer as the screen. That does not disturb the
    // check, since the vector already holds its own copies of both pictures.
    std::vector<int> plain = referenceLabels(PLAIN_KEYS);
    std::vector<int> shifted = referenceLabels(SHIFTED_KEYS);
    for (int layer = 0; layer < 2; layer++) {
        SCOPED_TRACE(layer == 0 ? "plain layer" : "shifted layer");
        const Frame &frame = frames[layer];
        for (int row = 0; row < GRID_ROWS; row++) {
            for (int column = 0; column < GRID_COLUMNS; column++) {
                // Looks at the whole grid, not just the cells with something on them, so a stray
                // sprite on the plain background is noticed too.
                uint32_t seen = kitSpritesIn(frame, column, row);
                EXPECT_EQ(seen, expectedInputCell(column, row))
                    << "cell " << column << "," << row << ": " << kitMaskText(seen);
            }
        }
        // Picks the counts that belong to this frame: frame 0 was taken before Shift went down,
        // frame 1 after it.
        const std::vector<int> &want = layer == 0 ? plain : shifted;
        for (int row = 0; row < 4; row++) {
            for (int key = 0; key < 12; key++) {
                const char *label = (layer == 0 ? PLAIN_KEYS : SHIFTED_KEYS)[row][key];
                // An equal number of label pixels shows that the key has the label of its layer,
                // drawn completely and not covered by something else. For "ő", key 10 of row 1,
                // the wanted count is entry 22.
                EXPECT_EQ(kitCountColour(frame, COLOR_LABEL, 4 + key, 6 + row, 4 + key, 6 + row), want[row * 12 + key])
                    << "key " << label;
            }
        }
        // Shift keys "^" centred; "<-" and "OK" start at the middle of their first cells.
        for (int column : {3, 16}) {
            // Measures the box around the label pixels of a single cell. The width is asserted
            // first, since an empty box has no position worth comparing.
            SDL_Rect caret = kitColourBox(frame, COLOR_LABEL, column, 9, column, 9);
            ASSERT_GT(caret.w, 0);
            // Cells are 64 pixels wide, so the middle of column 3 is at x = 3 * 64 + 32 = 224 and
            // that of column 16 at 1056. The 4 pixels of tolerance allow for rounding and the
            // shape of the glyph.
            EXPECT_NEAR(caret.x + caret.w / 2, column * 64 + 32, 4);
        }
        // The first cells of the backspace, OK and cancel buttons, in this order.
        for (SDL_Point at : {SDL_Point{16, 6}, SDL_Point{17, 1}, SDL_Point{17, 3}}) {
            // The box covers two cells because the label starts in the middle of the first one and
            // may run on into the second.
            SDL_Rect box = kitColourBox(frame, COLOR_LABEL, at.x, at.y, at.x + 1, at.y);
            ASSERT_GT(box.w, 0) << at.x << "," << at.y;
            // Here the left edge is compared, not the centre, as these labels are anchored at
            // their start. For the button at column 17 that is 17 * 64 + 32 = 1120. The tolerance
            // takes in the empty space a glyph may have on its left.
            EXPECT_NEAR(box.x, at.x * 64 + 32, 8) << at.x << "," << at.y;
        }
        // Nothing else carries a label.
        EXPECT_EQ(kitCountColour(frame, COLOR_LABEL, 0, 0, 16, 5), 0);
        // The bottom row holds no key or button, so it is searched over its full width.
        EXPECT_EQ(kitCountColour(frame, COLOR_LABEL, 0, 11, 19, 11), 0);
        // The prompt from the middle of (1, 1), the text from the middle of (2, 3).
        SDL_Rect prompt = kitColourBox(frame, COLOR_WHITE, 0, 0, 16, 1);
        // Prompt and text are both white and are told apart by their rows alone: the prompt is
        // looked for in rows 0 and 1, the text in row 3.
        SDL_Rect text = kitColourBox(frame, COLOR_WHITE, 0, 3, 19, 3);
        ASSERT_GT(prompt.w, 0);
        ASSERT_GT(text.w, 0);
        // The middle of column 1: 64 + 32 = 96.
        EXPECT_NEAR(prompt.x, 96, 8);
        // The middle of column 2: 2 * 64 + 32 = 160, one cell inside the wall at column 1.
        EXPECT_NEAR(text.x, 160, 8);
        EXPECT_GT(prompt.w, 3 * text.w / 2); // "File neve" against "abc"
    }
    // The two layers differ only in the labels.
    EXPECT_NE(frames[0], frames[1]);
}

// Shows that the text is not clipped at the right wall of its field.
TEST_F(TextInput, LongTextRunsPastTheField) {
    char buffer[64] = "WWWWWWWWWWWWWWWWWWWWWWWWWWWWWW";
    kitQuit();
    run(buffer);
    // The field ends at column 15, so white pixels from column 16 on can come only from the text.
    // The cancel button's label on the same row does not count, because it has the label colour.
    EXPECT_GT(kitCountColour(kitLastFrame(), COLOR_WHITE, 16, 3, 19, 3), 0);
}

// Passes single key events straight to the handler, without queue or drawing, and tries each key
// of the table in both layers.
TEST_F(TextInput, PhysicalKeysFollowTheHungarianLayout) {
    for (const KitTypedKey &c : KIT_HUNGARIAN_KEYS) {
        for (bool shift : {false, true}) {
            // The buffer starts with a letter so that the comparison shows the new character being
            // appended, not replacing what was there.
            char buffer[64] = "a";
            // A new state for every press keeps the layer and any memory of pressed keys from
            // leaking into the next combination.
            InputState s = state(buffer);
            s.shift = shift;
            SDL_Event event;
            // Clearing the event also sets its repeat field to zero, which makes this a fresh
            // press. A repeat of a key not pressed in this entry would type nothing.
            SDL_zero(event);
            event.type = SDL_KEYDOWN;
            event.key.keysym.scancode = c.scancode;
            // Modifiers in the event are never consulted: the layer comes from the state alone.
            event.key.keysym.mod = (Uint16)(shift ? KMOD_NONE : KMOD_LSHIFT | KMOD_CAPS);
            EXPECT_TRUE(input::handleEvent(&event, &s));
            EXPECT_EQ(std::string(buffer), std::string("a") + (shift ? c.shifted : c.plain))
                << SDL_GetScancodeName(c.scancode) << (shift ? " shifted" : " plain");
            // A key that types must not end the entry as well.
            EXPECT_EQ(s.result, input::INPUT_RUNNING);
        }
    }
}

// One scripted event.
typedef KitStep Act;
const KitStepKind DOWN = KIT_DOWN, REPEAT = KIT_REPEAT, UP = KIT_UP, CLICK = KIT_CLICK, RELEASE = KIT_RELEASE,
                  MOTION = KIT_MOTION, QUIT = KIT_QUIT, EXPOSED = KIT_EXPOSED, FOCUS = KIT_FOCUS;

// Plays whole sessions from the event queue and checks three things after each: how the entry
// ended, which text it left and how many pictures it presented. The last one shows which events
// cause a redraw, something the text alone cannot tell.
TEST_F(TextInput, ScriptedSessions) {
    const Act RETURN = kitKeyStep(SDL_SCANCODE_RETURN), ESCAPE = kitKeyStep(SDL_SCANCODE_ESCAPE);
    // Press and release of Shift are separate steps, so a script can hold the key while others are
    // typed, or leave it held to the end.
    const Act LSHIFT = kitKeyStep(SDL_SCANCODE_LSHIFT), LSHIFT_UP = kitKeyUpStep(SDL_SCANCODE_LSHIFT);
    // Each script has to contain an event that ends the entry, as the run would otherwise go on
    // waiting. Steps after that event are not handled: in the closed window case the Return behind
    // it must have no effect on the result.
    struct Case {
        const char *name;
        const char *before;
        std::vector<Act> script;
        DialogResult result;
        // The text is expected to keep its edits however the entry ends. Typing "c" after "ab"
        // gives "abc" with OK, with cancel and with a closed window.
        const char *after;
        // One picture for the opening plus one for each event that redraws; the event that ends
        // the entry adds none. Three letters and Escape give 1 + 3 = 4. Ignored keys and repeats
        // add nothing, whereas a press on the background does, so seven of them and Escape give 8.
        // Backspace on an empty text redraws too.
        int presents;
    } cases[] = {
        {
            "Return with no text",
            "",               // before
            {RETURN},         // script
            DialogResult::Ok, // result
            "",               // after
            1,                // presents
        },
        {
            "three letters then Escape keeps them",
            "ab", // before
            {kitKeyStep(SDL_SCANCODE_A), kitKeyUpStep(SDL_SCANCODE_A), kitKeyStep(SDL_SCANCODE_S),
             kitKeyStep(SDL_SCANCODE_D), ESCAPE}, // script
            DialogResult::Cancel,                 // result
            "abasd",                              // after
            4,                                    // presents
        },
        {
            "Y types z, Z types y, the key left of 1 types 0 and with Shift a section sign",
            "", // before
            {kitKeyStep(SDL_SCANCODE_Y), kitKeyStep(SDL_SCANCODE_Z), kitKeyStep(SDL_SCANCODE_GRAVE), LSHIFT,
             kitKeyStep(SDL_SCANCODE_GRAVE), RETURN}, // script
            DialogResult::Ok,                         // result
            "zy0§",                                   // after
            6,                                        // presents
        },
        {
            "auto-repeat of a key pressed here types again",
            "",                                                                                             // before
            {kitKeyStep(SDL_SCANCODE_K), Act{REPEAT, SDL_SCANCODE_K}, Act{REPEAT, SDL_SCANCODE_K}, RETURN}, // script
            DialogResult::Ok,                                                                               // result
            "kkk",                                                                                          // after
            4,                                                                                              // presents
        },
        {
            "repeats of a key held since before the entry opened type nothing",
            "a",                                                                                              // before
            {Act{REPEAT, SDL_SCANCODE_W}, Act{REPEAT, SDL_SCANCODE_W}, kitKeyUpStep(SDL_SCANCODE_W), RETURN}, // script
            DialogResult::Ok,                                                                                 // result
            "a",                                                                                              // after
            1, // presents
        },
        {
            "a held key pressed afresh repeats again",
            "", // before
            {Act{REPEAT, SDL_SCANCODE_W}, kitKeyUpStep(SDL_SCANCODE_W), kitKeyStep(SDL_SCANCODE_W),
             Act{REPEAT, SDL_SCANCODE_W}, RETURN}, // script
            DialogResult::Ok,                      // result
            "ww",                                  // after
            3,                                     // presents
        },
        {
            "a held Return or Escape neither confirms nor cancels",
            "", // before
            {Act{REPEAT, SDL_SCANCODE_RETURN}, Act{REPEAT, SDL_SCANCODE_ESCAPE}, kitKeyStep(SDL_SCANCODE_A),
             ESCAPE},             // script
            DialogResult::Cancel, // result
            "a",                  // after
            2,                    // presents
        },
        {
            "holding backspace deletes on",
            "abcd", // before
            {kitKeyStep(SDL_SCANCODE_BACKSPACE), Act{REPEAT, SDL_SCANCODE_BACKSPACE},
             Act{REPEAT, SDL_SCANCODE_BACKSPACE}, RETURN}, // script
            DialogResult::Ok,                              // result
            "a",                                           // after
            4,                                             // presents
        },
        {
            "a backspace held from before deletes nothing",
            "ab",                                                                               // before
            {Act{REPEAT, SDL_SCANCODE_BACKSPACE}, Act{REPEAT, SDL_SCANCODE_BACKSPACE}, RETURN}, // script
            DialogResult::Ok,                                                                   // result
            "ab",                                                                               // after
            1,                                                                                  // presents
        },
        {
            "backspace key: a two-byte letter whole",
            "aé",                                         // before
            {kitKeyStep(SDL_SCANCODE_BACKSPACE), RETURN}, // script
            DialogResult::Ok,                             // result
            "a",                                          // after
            2,                                            // presents
        },
        {
            "backspace key: a three-byte character whole",
            "Ár €",                                       // before
            {kitKeyStep(SDL_SCANCODE_BACKSPACE), RETURN}, // script
            DialogResult::Ok,                             // result
            "Ár ",                                        // after
            2,                                            // presents
        },
        {
            "on-screen backspace: a four-byte character whole",
            "a𝄞",                          // before
            {kitClickStep(16, 6), RETURN}, // script
            DialogResult::Ok,              // result
            "a",                           // after
            2,                             // presents
        },
        {
            "backspace key: one byte, then nothing left",
            "x",                                                                              // before
            {kitKeyStep(SDL_SCANCODE_BACKSPACE), kitKeyStep(SDL_SCANCODE_BACKSPACE), RETURN}, // script
            DialogResult::Ok,                                                                 // result
            "",                                                                               // after
            3,                                                                                // presents
        },
        {
            "space key",
            "a",                                      // before
            {kitKeyStep(SDL_SCANCODE_SPACE), RETURN}, // script
            DialogResult::Ok,                         // result
            "a ",                                     // after
            2,                                        // presents
        },
        {
            "both Shift keys held, one released",
            "", // before
            {LSHIFT, kitKeyStep(SDL_SCANCODE_RSHIFT), kitKeyStep(SDL_SCANCODE_A), kitKeyUpStep(SDL_SCANCODE_RSHIFT),
             kitKeyStep(SDL_SCANCODE_A), RETURN}, // script
            DialogResult::Ok,                     // result
            "Aa",                                 // after
            6,                                    // presents
        },
        {
            "on-screen shift stays until a physical Shift is released",
            "", // before
            {kitClickStep(3, 9), kitClickStep(4, 7), kitClickStep(5, 7), kitClickStep(15, 6), LSHIFT, LSHIFT_UP,
             kitClickStep(4, 7), RETURN}, // script
            DialogResult::Ok,             // result
            "QWÜq",                       // after
            8,                            // presents
        },
        {
            "right shift key twice",
            "",                                                                     // before
            {kitClickStep(16, 9), kitClickStep(16, 9), kitClickStep(4, 8), RETURN}, // script
            DialogResult::Ok,                                                       // result
            "a",                                                                    // after
            4,                                                                      // presents
        },
        {
            "on-screen shift toggles a held Shift off",
            "",                                                               // before
            {LSHIFT, kitClickStep(3, 9), kitKeyStep(SDL_SCANCODE_A), RETURN}, // script
            DialogResult::Ok,                                                 // result
            "a",                                                              // after
            4,                                                                // presents
        },
        {
            "other buttons type too",
            "",                                                                                    // before
            {kitClickStep(9, 8, SDL_BUTTON_RIGHT), kitClickStep(4, 9, SDL_BUTTON_MIDDLE), RETURN}, // script
            DialogResult::Ok,                                                                      // result
            "hí",                                                                                  // after
            3,                                                                                     // presents
        },
        {
            "corners of the keyboard",
            "",                                                                                         // before
            {kitClickStep(4, 6), kitClickStep(15, 6), kitClickStep(4, 9), kitClickStep(15, 9), RETURN}, // script
            DialogResult::Ok,                                                                           // result
            "0üíó",                                                                                     // after
            5,                                                                                          // presents
        },
        {
            "space bar, both ends",
            "a",                                                                      // before
            {kitClickStep(6, 10), kitClickStep(13, 10), kitClickStep(9, 10), RETURN}, // script
            DialogResult::Ok,                                                         // result
            "a   ",                                                                   // after
            4,                                                                        // presents
        },
        {
            "on-screen backspace, both cells",
            "abé",                                                                // before
            {kitClickStep(16, 6), kitClickStep(17, 6, SDL_BUTTON_RIGHT), RETURN}, // script
            DialogResult::Ok,                                                     // result
            "a",                                                                  // after
            3,                                                                    // presents
        },
        {
            "presses on the background only redraw",
            "abc", // before
            {kitClickStep(0, 0), kitClickStep(2, 5), kitClickStep(18, 9), kitClickStep(19, 11), kitClickStep(3, 10),
             kitClickStep(14, 10), kitClickStep(16, 3), ESCAPE}, // script
            DialogResult::Cancel,                                // result
            "abc",                                               // after
            8,                                                   // presents
        },
        {
            "OK button",
            "ab",                                              // before
            {kitKeyStep(SDL_SCANCODE_C), kitClickStep(17, 1)}, // script
            DialogResult::Ok,                                  // result
            "abc",                                             // after
            2,                                                 // presents
        },
        {
            "OK button right cell",
            "",                                      // before
            {kitClickStep(18, 1, SDL_BUTTON_RIGHT)}, // script
            DialogResult::Ok,                        // result
            "",                                      // after
            1,                                       // presents
        },
        {
            "cancel button",
            "ab",                                              // before
            {kitKeyStep(SDL_SCANCODE_C), kitClickStep(17, 3)}, // script
            DialogResult::Cancel,                              // result
            "abc",                                             // after
            2,                                                 // presents
        },
        {
            "cancel button right cell",
            "",                    // before
            {kitClickStep(18, 3)}, // script
            DialogResult::Cancel,  // result
            "",                    // after
            1,                     // presents
        },
        {
            "window closed keeps the text",
            "ab",                                            // before
            {kitKeyStep(SDL_SCANCODE_C), Act{QUIT}, RETURN}, // script
            DialogResult::Quit,                              // result
            "abc",                                           // after
            2,                                               // presents
        },
        {
            "keys that type nothing",
            "ab", // before
            {kitKeyStep(SDL_SCANCODE_CAPSLOCK), kitKeyStep(SDL_SCANCODE_TAB), kitKeyStep(SDL_SCANCODE_LEFT),
             kitKeyStep(SDL_SCANCODE_RIGHT), kitKeyStep(SDL_SCANCODE_UP), kitKeyStep(SDL_SCANCODE_DOWN),
             kitKeyStep(SDL_SCANCODE_DELETE), kitKeyStep(SDL_SCANCODE_KP_ENTER), kitKeyStep(SDL_SCANCODE_KP_1),
             kitKeyStep(SDL_SCANCODE_KP_MINUS), kitKeyStep(SDL_SCANCODE_KP_PERIOD), kitKeyStep(SDL_SCANCODE_F1),
             kitKeyStep(SDL_SCANCODE_LCTRL), kitKeyStep(SDL_SCANCODE_RALT), kitKeyStep(SDL_SCANCODE_INTERNATIONAL1),
             ESCAPE},             // script
            DialogResult::Cancel, // result
            "ab",                 // after
            1,                    // presents
        },
        {
            "releases, motion and other window events do nothing",
            "ab", // before
            {kitKeyUpStep(SDL_SCANCODE_A), kitKeyUpStep(SDL_SCANCODE_RETURN), kitKeyUpStep(SDL_SCANCODE_CAPSLOCK),
             Act{MOTION, 5, 7}, Act{RELEASE, 5, 7}, Act{FOCUS}, RETURN}, // script
            DialogResult::Ok,                                            // result
            "ab",                                                        // after
            1,                                                           // presents
        },
        {
            "exposure redraws as it stands",
            "ab",                                 // before
            {Act{EXPOSED}, Act{EXPOSED}, RETURN}, // script
            DialogResult::Ok,                     // result
            "ab",                                 // after
            3,                                    // presents
        },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // A case may leave events behind, such as the Return after the closed window, and these
        // would otherwise be read by the next one.
        kitFlushEvents();
        // The count runs on across calls, so it has to start from zero for every case to be
        // compared with its own number.
        kitResetPresents();
        char buffer[64];
        strcpy(buffer, c.before);
        // The complete script is queued before the entry opens, because run() does not come back
        // until the entry has ended.
        for (const Act &act : c.script)
            kitPush(act);
        EXPECT_EQ(run(buffer), c.result);
        EXPECT_STREQ(buffer, c.after);
        // An exact comparison finds both a missing redraw and a needless one.
        EXPECT_EQ(kitPresentCount(), c.presents);
    }
}

// Switching to the shifted layer first matters: an exposure that fell back to the plain layer
// would go unnoticed if the plain one were showing anyway.
TEST_F(TextInput, ExposureRedrawsTheSamePicture) {
    char buffer[64] = "Ládák";
    std::vector<Frame> frames;
    kitOnPresent([&] { frames.push_back(kitLastFrame()); });
    kitClick(3, 9); // shifted layer
    kitExposed();
    kitQuit();
    run(buffer);
    kitOnPresent(nullptr);
    // One picture each for the opening, the click on the shift key and the exposure; closing the
    // window draws none.
    ASSERT_EQ(frames.size(), 3u);
    // Proves that the click changed the picture, without which the equality below would say little
    // about the layer being kept.
    EXPECT_NE(frames[0], frames[1]);
    EXPECT_EQ(frames[1], frames[2]);
}

// The first entry is closed while Shift is still down, with no release in the queue. If the layer
// were carried over, the second entry would type "A" instead of "a".
TEST_F(TextInput, EveryCallStartsWithThePlainLayer) {
    char buffer[64] = "";
    kitKeyDown(SDL_SCANCODE_LSHIFT);
    kitQuit();
    run(buffer);
    kitKey(SDL_SCANCODE_A);
    kitKey(SDL_SCANCODE_RETURN);
    // Uses the same buffer again, which the first call left empty, so the text checked next comes
    // from this call alone.
    EXPECT_EQ(run(buffer), DialogResult::Ok);
    EXPECT_STREQ(buffer, "a");
}

// The two entries share one buffer, so the second goes on from the "a" typed in the first.
TEST_F(TextInput, EveryCallForgetsTheKeysPressedBefore) {
    // The key that ended one entry is still held when the next one opens: its repeats type nothing there.
    char buffer[64] = "";
    kitKey(SDL_SCANCODE_A);
    kitKeyDown(SDL_SCANCODE_RETURN);
    // If this entry did not end at Return, the events queued below would have no second entry to
    // go to, so a failure stops the test.
    ASSERT_EQ(run(buffer), DialogResult::Ok);
    // The second argument marks the press as an auto-repeat. Were the keys of the first entry
    // remembered, this would add another "a" and the repeated Return would end the entry before
    // "b" is typed, leaving "aa".
    kitKeyDown(SDL_SCANCODE_A, true);
    kitKeyDown(SDL_SCANCODE_RETURN, true);
    kitKey(SDL_SCANCODE_B);
    kitKeyDown(SDL_SCANCODE_RETURN);
    EXPECT_EQ(run(buffer), DialogResult::Ok);
    EXPECT_STREQ(buffer, "ab");
    // An empty queue shows that the entry ended at the final, fresh Return and not at an earlier
    // event.
    EXPECT_EQ(kitPendingEvents(), 0);
}

// The limit counts bytes, not characters, and leaves out the terminating zero. Physical keys,
// screen keys and both forms of the space bar are tried just below and at the limit.
TEST_F(TextInput, ByteLimit) {
    // A letter goes in whole or not at all. "é" takes two bytes in UTF-8, so with a limit of 63 it
    // is refused after 62 bytes and accepted after 61, while the one-byte "b" still fits after 62.
    // A limit of 0 takes nothing, and a limit of 1 has no room for "é" even in an empty text.
    struct Case {
        int32_t maxLength;
        int filled; // bytes of 'a' already in the text
        Act act;
        int addedBytes;
    } cases[] = {
        {
            63,                         // maxLength
            63,                         // filled
            kitKeyStep(SDL_SCANCODE_B), // act
            0,                          // addedBytes
        },
        {
            63,                         // maxLength
            62,                         // filled
            kitKeyStep(SDL_SCANCODE_B), // act
            1,                          // addedBytes
        },
        {
            63,                                 // maxLength
            62,                                 // filled
            kitKeyStep(SDL_SCANCODE_SEMICOLON), // act
            0,                                  // addedBytes
        },
        {
            63,                                 // maxLength
            61,                                 // filled
            kitKeyStep(SDL_SCANCODE_SEMICOLON), // act
            2,                                  // addedBytes
        },
        {
            63,                             // maxLength
            63,                             // filled
            kitKeyStep(SDL_SCANCODE_SPACE), // act
            0,                              // addedBytes
        },
        {
            63,                             // maxLength
            62,                             // filled
            kitKeyStep(SDL_SCANCODE_SPACE), // act
            1,                              // addedBytes
        },
        {
            63,                  // maxLength
            63,                  // filled
            kitClickStep(9, 10), // act
            0,                   // addedBytes
        },
        {
            63,                 // maxLength
            63,                 // filled
            kitClickStep(4, 6), // act
            0,                  // addedBytes
        },
        {
            63,                  // maxLength
            62,                  // filled
            kitClickStep(14, 6), // act
            0,                   // addedBytes
        },
        {
            63,                  // maxLength
            61,                  // filled
            kitClickStep(14, 6), // act
            2,                   // addedBytes
        },
        {
            3,                                   // maxLength
            2,                                   // filled
            kitKeyStep(SDL_SCANCODE_APOSTROPHE), // act
            0,                                   // addedBytes
        },
        {
            3,                                   // maxLength
            1,                                   // filled
            kitKeyStep(SDL_SCANCODE_APOSTROPHE), // act
            2,                                   // addedBytes
        },
        {
            0,                          // maxLength
            0,                          // filled
            kitKeyStep(SDL_SCANCODE_A), // act
            0,                          // addedBytes
        },
        {
            1,                                  // maxLength
            0,                                  // filled
            kitKeyStep(SDL_SCANCODE_SEMICOLON), // act
            0,                                  // addedBytes
        },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << "limit " << c.maxLength << ", " << c.filled << " bytes");
        // Exactly maxLength + 1 bytes, so that a write past the end is caught.
        std::vector<char> heap((size_t)c.maxLength + 1, 'a');
        // Cuts the text to the wanted length; with a full text this is the last byte of the
        // buffer. The bytes behind it stay 'a', so an insertion that forgot to write a new
        // terminator would show up as a wrong length.
        heap[(size_t)c.filled] = '\0';
        kitFlushEvents();
        kitResetPresents();
        kitPush(c.act);
        // The same ending for every case, so the result does not depend on whether the letter was
        // accepted.
        kitQuit();
        EXPECT_EQ(run(heap.data(), c.maxLength), DialogResult::Quit);
        // With 61 bytes filled, "é" goes to positions 61 and 62 and the terminator to 63, which
        // gives a length of 63. When the letter is refused, the length stays as it was.
        EXPECT_EQ((int)strlen(heap.data()), c.filled + c.addedBytes);
        // The opening picture and one after the step. A refused letter still redraws, and closing
        // the window does not.
        EXPECT_EQ(kitPresentCount(), 2); // the rest of the screen works as usual
    }
}

// Calls the deletion directly, because several of these byte sequences could not be typed with the
// keyboard.
TEST_F(TextInput, DeleteCharByteRule) {
    // A three- or four-byte character goes whole only when its first byte announces exactly that
    // length and stands right before its continuation bytes. Otherwise at most two bytes go. In
    // "a\xC3\x82\xAC" the byte C3 announces two bytes, not three, so just the last two are removed
    // and C3 stays. A plain letter at the end goes alone, even after a longer character: "éa"
    // becomes "é".
    struct Case {
        const char *before;
        const char *after;
    } cases[] = {
        {"", ""},
        {"a", ""},
        {"ab", "a"},
        {"é", ""},
        {"aé", "a"},
        {"éa", "é"},
        {"Ő", ""},
        {"§", ""},
        {"\xE2\x82\xAC", ""}, // a three-byte character whole
        {"Ár €", "Ár "},
        {"é€", "é"},
        {"€é", "€"},
        {"a\xF0\x9F\x98\x80", "a"}, // a four-byte character whole
        {"é\xF0\x9D\x84\x9E", "é"},
        // Broken sequences go by the two-byte rule.
        {"\xE2", ""},
        {"a\xE2\x82", "a"},                 // a three-byte character cut after two bytes
        {"a\xF0\x9F\x98", "a\xF0"},         // a four-byte character cut after three bytes
        {"a\x82\x82\xAC", "a\x82"},         // continuation bytes without their first byte
        {"a\xC3\x82\xAC", "a\xC3"},         // a two-byte first byte cannot start three bytes
        {"a\xE2\x82\x82\xAC", "a\xE2\x82"}, // nor may a three-byte character have three more
        {"a\x01\x02", "a"},                 // control bytes count as two-byte parts
        {"a\x7F", "a"},
        {"\x1F", ""},
    };
    for (const Case &c : cases) {
        char buffer[64];
        strcpy(buffer, c.before);
        InputState s = state(buffer);
        input::deleteChar(&s);
        // PrintToString writes bytes that are not printable as escapes, which keeps the broken
        // sequences readable in a failure message.
        EXPECT_STREQ(buffer, c.after) << "before: " << testing::PrintToString(std::string(c.before));
    }
}

// Takes the event subsystem away so that waiting for an event fails at once, then checks that the
// entry gives up as if the window had been closed and does not loop on the error.
TEST_F(TextInput, FailedWaitCountsAsClosedWindow) {
    char buffer[64] = "ab";
    int holds = 0;
    // SDL counts how often a subsystem was started and stops it only when the count reaches zero,
    // so it may take several calls. The number is kept for the way back, and the bound of 8
    // prevents an endless loop.
    while (SDL_WasInit(SDL_INIT_EVENTS) != 0 && holds < 8) {
        SDL_QuitSubSystem(SDL_INIT_EVENTS);
        holds++;
    }
    // With the subsystem still running, the entry would wait for an event that nobody has queued,
    // so the test must not go on.
    ASSERT_EQ(SDL_WasInit(SDL_INIT_EVENTS), 0u);
    // The result is stored and checked later, so that the subsystem is started again before
    // anything is compared.
    DialogResult result = run(buffer);
    // Starts the subsystem as often as it was stopped, which leaves SDL's count as the kit and the
    // following tests expect it.
    for (int hold = 0; hold < holds; hold++) {
        ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_EVENTS), 0);
    }
    EXPECT_EQ(result, DialogResult::Quit);
    EXPECT_STREQ(buffer, "ab");
    // The opening picture is presented before the first wait, and the failed wait adds no other.
    EXPECT_EQ(kitPresentCount(), 1);
}

} // namespace
