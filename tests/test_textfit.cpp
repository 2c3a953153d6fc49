// Every fixed text of the game fits the space its screen gives it, in the game's font at the game's size,
// and the font has every letter the texts and the keyboard use.
#include "kit.h"

#include <SDL_ttf.h>
#include <stdio.h>

#include <string>
#include <vector>

#include "edit.h"
#include "input.h"
#include "menu.h"
#include "play.h"

namespace {

const char *const FONT_PATH = LADORIX_SOURCE_DIR "/assets/font.ttf";
// The SHA-256 of RobotoCondensed-Regular.ttf of Debian 12's fonts-roboto-unhinted (2:0~20170802-3), the
// file that the installed game's font.ttf links to (tests/package/test_package.sh --install compares the
// installed file itself).
const char *const DEBIAN_FONT_SHA256 = "936069d5e46da383bff37b629a73e0bfb8b8ac7bc54cfb927fb700f6a890e9aa";

// The SHA-256 of a file as sha256sum prints it; empty when it cannot be read.
std::string sha256Of(const std::string &path) {
    std::string command = "sha256sum < '" + path + "' 2>/dev/null";
    FILE *pipe = popen(command.c_str(), "r");
    if (pipe == nullptr) {
        return "";
    }
    char digest[65] = "";
    bool read = fscanf(pipe, "%64[0-9a-f]", digest) == 1;
    bool ended = pclose(pipe) == 0;
    return read && ended ? digest : "";
}

const int FONT_SIZE = 50;

// A text and the room its screen leaves it on its row: from pixel x `left` up to (not including) `right`.
// The text is drawn at the centre of cell (column, row): starting there, or centred on it.
struct Space {
    const char *text;
    int32_t column;
    int32_t row;
    bool centred;
    int32_t left;
    int32_t right;
};

// x of the left edge of a grid column.
constexpr int32_t edge(int32_t column) {
    return column * CELL_SIZE;
}

// A text left-anchored at (column, row) with the room up to the left edge of column `end`.
Space from(const char *text, int32_t column, int32_t row, int32_t end) {
    return Space{text, column, row, false, edge(column), edge(end)};
}

// A text centred on (column, row) within columns first to last.
Space within(const char *text, int32_t column, int32_t row, int32_t first, int32_t last) {
    return Space{text, column, row, true, edge(first), edge(last + 1)};
}

std::vector<Space> fixedTexts() {
    std::vector<Space> spaces;
    // Dialogs: the message starts at the centre of cell (2, 2) and stays inside the frame, whose inside is
    // cells 2 to 17 of row 2; each button's label stays on its four-cell button.
    const char *const messages[] = {
        play::MESSAGE_SOLVED,      play::MESSAGE_NO_LEVELS,  play::MESSAGE_FAULTY_LEVELS, play::QUESTION_STORE,
        edit::MESSAGE_BAD_SIZE,    edit::QUESTION_DELETE,    input::MESSAGE_SAVED,        input::MESSAGE_SAVE_FAILED,
        input::QUESTION_LEAVE,     input::MESSAGE_NO_MEMORY, input::MESSAGE_CANNOT_OPEN,  input::MESSAGE_BAD_CHARACTER,
        input::QUESTION_TOO_LARGE,
    };
    for (const char *message : messages) {
        spaces.push_back(from(message, 2, 2, 18));
    }
    spaces.push_back(from(input::LABEL_OK, 9, 5, 12));      // the message's OK button, cells 8 to 11
    spaces.push_back(from(input::LABEL_OK, 6, 5, 9));       // the question's OK button, cells 5 to 8
    spaces.push_back(from(input::LABEL_CANCEL, 11, 5, 15)); // its cancel button, cells 11 to 14

    // The text entry: the prompt on row 1 up to the OK button at column 17; the labels of the two-cell
    // backspace key, OK and cancel buttons on their cells; the shift keys' label on its key.
    const char *const prompts[] = {input::PROMPT_FILE_NAME, edit::PROMPT_SIZE, edit::PROMPT_NAME};
    for (const char *prompt : prompts) {
        spaces.push_back(from(prompt, 1, 1, 17));
    }
    spaces.push_back(from(input::LABEL_BACK, 16, 6, 18));
    spaces.push_back(from(input::LABEL_OK, 17, 1, 19));
    spaces.push_back(from(input::LABEL_BACK, 17, 3, 19));
    spaces.push_back(within(input::LABEL_SHIFT, 3, 9, 3, 3));
    spaces.push_back(within(input::LABEL_SHIFT, 16, 9, 16, 16));

    // The menu: the heading and the options on rows where nothing else is drawn run to the window's edge;
    // on rows 7 and 9 the direction pad's wall begins at column 14; the hint fills the bottom row.
    spaces.push_back(from(menu::TEXT_TITLE, 10, 1, GRID_COLUMNS));
    spaces.push_back(from(menu::TEXT_QUIT, 7, 2, GRID_COLUMNS));
    spaces.push_back(from(menu::TEXT_PLAY, 7, 4, GRID_COLUMNS));
    spaces.push_back(from(menu::TEXT_EDIT, 7, 7, 14));
    spaces.push_back(from(menu::TEXT_QUIT, 7, 9, 14));
    spaces.push_back(from(menu::TEXT_HINT, 0, 11, GRID_COLUMNS));

    // The editor's name row: the name is centred on column 10 between the add buttons at columns 1 and 18.
    spaces.push_back(within(edit::NEW_LEVEL_NAME, 10, edit::NAME_ROW, 2, 17));
    return spaces;
}

// The characters of a UTF-8 text.
std::vector<Uint32> codePoints(const char *text) {
    std::vector<Uint32> points;
    const unsigned char *p = (const unsigned char *)text;
    while (*p != 0) {
        int extra = *p >= 0xF0 ? 3 : *p >= 0xE0 ? 2 : *p >= 0xC0 ? 1 : 0;
        Uint32 point = extra == 0 ? *p : *p & (0x3F >> extra);
        p++;
        for (int i = 0; i < extra && (*p & 0xC0) == 0x80; i++, p++) {
            point = (point << 6) | (*p & 0x3F);
        }
        points.push_back(point);
    }
    return points;
}

class TextFit : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_EQ(TTF_Init(), 0) << TTF_GetError();
        font = TTF_OpenFont(FONT_PATH, FONT_SIZE);
        ASSERT_NE(font, nullptr) << FONT_PATH << ": " << TTF_GetError();
    }
    void TearDown() override {
        if (font != nullptr) {
            TTF_CloseFont(font);
        }
        TTF_Quit();
    }
    TTF_Font *font = nullptr;
};

TEST_F(TextFit, EveryFixedTextFitsItsSpace) {
    for (const Space &space : fixedTexts()) {
        int width = 0, height = 0;
        ASSERT_EQ(TTF_SizeUTF8(font, space.text, &width, &height), 0) << space.text;
        int32_t anchor = edge(space.column) + CELL_SIZE / 2;
        int32_t left = space.centred ? anchor - width / 2 : anchor;
        EXPECT_GE(left, space.left) << '"' << space.text << "\" is " << width << " px wide";
        EXPECT_LE(left + width, space.right)
            << '"' << space.text << "\" is " << width << " px wide, " << space.right - left << " px are free";
        EXPECT_LE(height, CELL_SIZE) << '"' << space.text << "\" is " << height << " px high";
    }
}

TEST_F(TextFit, EveryKeyLabelFitsItsKey) {
    for (bool shifted : {false, true}) {
        for (int32_t index = 0; index < input::KEY_COUNT; index++) {
            char label[5];
            ASSERT_TRUE(input::keyLabel(shifted, index, label));
            int width = 0, height = 0;
            ASSERT_EQ(TTF_SizeUTF8(font, label, &width, &height), 0) << label;
            // Centred on its key's cell, between the neighbouring keys.
            EXPECT_LE(width, CELL_SIZE) << '"' << label << "\" is " << width << " px wide";
        }
    }
}

TEST_F(TextFit, TheSampleLevelNamesFitTheNameRow) {
    LoadResult loaded = loadLevel(LADORIX_SOURCE_DIR "/levels/palyak.txt");
    ASSERT_EQ(loaded.status, LOAD_OK);
    int names = 0;
    for (const Level *level = loaded.first; level != nullptr; level = level->next, names++) {
        int width = 0, height = 0;
        ASSERT_EQ(TTF_SizeUTF8(font, level->name, &width, &height), 0) << level->name;
        // The narrower of the two name rows: the editor's, between its add buttons.
        EXPECT_LE(width, edge(18) - edge(2)) << '"' << level->name << "\" is " << width << " px wide";
    }
    EXPECT_GT(names, 0);
    unloadLevel(loaded.first);
}

TEST_F(TextFit, TheFontHasEveryLetterOfTheTextsAndTheKeyboard) {
    std::vector<const char *> texts;
    for (const Space &space : fixedTexts()) {
        texts.push_back(space.text);
    }
    std::vector<std::string> labels;
    for (bool shifted : {false, true}) {
        for (int32_t index = 0; index < input::KEY_COUNT; index++) {
            char label[5];
            ASSERT_TRUE(input::keyLabel(shifted, index, label));
            labels.push_back(label);
        }
    }
    for (const std::string &label : labels) {
        texts.push_back(label.c_str());
    }
    for (const char *text : texts) {
        for (Uint32 point : codePoints(text)) {
            EXPECT_TRUE(TTF_GlyphIsProvided32(font, point))
                << "U+" << std::hex << point << " of \"" << text << "\" is missing from the font";
        }
    }
}

TEST(TextFitFont, TheCheckoutFontIsTheDebianFile) {
    // The installed game uses the Debian package's file, the checkout the copy in assets/.
    EXPECT_EQ(sha256Of(FONT_PATH), DEBIAN_FONT_SHA256)
        << "assets/font.ttf is not a copy of RobotoCondensed-Regular.ttf of fonts-roboto-unhinted";
}

} // namespace
