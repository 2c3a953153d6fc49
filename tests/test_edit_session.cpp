// The whole level editor, from opening the file to leaving: opening, sessions, closing, saving every size.
#include <stdio.h>
#include <string.h>
#include <sys/stat.h>

#include <fstream>
#include <string>
#include <vector>

#include "edit.h"
#include "edit_cases.h"
#include "kit.h"

using namespace edit;

namespace {

// ---- The whole editor, from opening the file to leaving.

class EditScreen : public EditOps {
  protected:
    ModeResult run() { return editLevel(kit.renderer, kit.atlas, kit.font, fileName); }
    std::string at(const char *name) {
        if (dir.empty()) {
            dir = kitTempDir();
        }
        std::string path = dir + "/" + name;
        snprintf(fileName, sizeof fileName, "%s", path.c_str());
        return path;
    }
    std::string dir;
};

void pressCtrlS() {
    kitKeyDown(SDL_SCANCODE_LCTRL);
    kitKeyDown(SDL_SCANCODE_S);
    pressReturn(); // the file name as offered
    pressReturn(); // closes "Sikeres mentés!"
    kitKeyUp(SDL_SCANCODE_S);
    kitKeyUp(SDL_SCANCODE_LCTRL);
}

struct OpeningCase {
    const char *name;
    const char *content; // none: the file does not exist; "/": a folder
    void (*script)();
    ModeResult result;
    Screens screens;
};
const OpeningCase OPENING_CASES[] = {
    {
        "missing file",
        nullptr,               // content
        [] { pressEscape(); }, // script
        ModeResult::Menu,      // result
        {"E"},                 // screens
    },
    {
        "missing file, closed",
        nullptr,           // content
        [] { kitQuit(); }, // script
        ModeResult::Quit,  // result
        {"E"},             // screens
    },
    {
        "empty file",
        "",                    // content
        [] { pressEscape(); }, // script
        ModeResult::Menu,      // result
        {"E"},                 // screens
    },
    {
        "unreadable",
        "/",                   // content
        [] { pressReturn(); }, // script
        ModeResult::Menu,      // result
        {CANNOT_OPEN},         // screens
    },
    {
        "unreadable, closed",
        "/",               // content
        [] { kitQuit(); }, // script
        ModeResult::Quit,  // result
        {CANNOT_OPEN},     // screens
    },
    {
        "bad character",
        "; a\n#x#\n",          // content
        [] { pressReturn(); }, // script
        ModeResult::Menu,      // result
        {BAD_CHARACTERS},      // screens
    },
    {
        "bad character, closed",
        "; a\n#x#\n",      // content
        [] { kitQuit(); }, // script
        ModeResult::Quit,  // result
        {BAD_CHARACTERS},  // screens
    },
    {
        "too large, declined",
        "; a\n#####################\n", // content
        [] { pressEscape(); },          // script
        ModeResult::Menu,               // result
        {TOO_LARGE},                    // screens
    },
    {
        "too large, closed",
        "; a\n#####################\n", // content
        [] { kitQuit(); },              // script
        ModeResult::Quit,               // result
        {TOO_LARGE},                    // screens
    },
    {
        "too large, opened",
        "; a\n#####################\n", // content
        [] {
            pressReturn();
            pressEscape();
        },                // script
        ModeResult::Menu, // result
        {TOO_LARGE, "E"}, // screens
    },
};

TEST_F(EditScreen, OpeningTable) {
    for (const OpeningCase &c : OPENING_CASES) {
        SCOPED_TRACE(c.name);
        std::string path = at(c.name);
        if (c.content != nullptr && strcmp(c.content, "/") == 0) {
            ASSERT_EQ(mkdir(path.c_str(), 0700), 0);
        } else if (c.content != nullptr) {
            kitWriteFile(path, c.content);
        }
        c.script();
        EXPECT_EQ(run(), c.result);
        EXPECT_EQ(kitPendingEvents(), 0);
        EXPECT_EQ(shown(), c.screens);
        if (c.content == nullptr) {
            EXPECT_FALSE(std::ifstream(path).good()) << "opening creates no file";
        } else if (strcmp(c.content, "/") != 0) {
            EXPECT_EQ(kitReadFile(path), c.content) << "opening changes no file";
        }
    }
}

TEST_F(EditScreen, TooLargeCollectionOpensWithTheLevelsKept) {
    std::string path = at("nagy.txt");
    kitWriteText(path, "; szeles\n#####################\n\n; jo\n#.#\n\n; magas\n#\n#\n#\n#\n#\n#\n#\n#\n#\n#\n#\n#\n");
    pressReturn(); // opens it all the same
    pressCtrlS();
    pressEscape();
    EXPECT_EQ(run(), ModeResult::Menu);
    EXPECT_EQ(shown(), Screens({TOO_LARGE, "E", FILE_PROMPT, SAVED, "E"}));
    // The level too wide to open and the tall level's twelfth row are kept where they stood.
    EXPECT_EQ(
        kitReadFile(path),
        kitOnDisk("; szeles\n#####################\n\n; jo\n#.#\n\n; magas\n#\n#\n#\n#\n#\n#\n#\n#\n#\n#\n#\n#\n\n"));
}

TEST_F(EditScreen, NoMemoryWhileOpening) {
    std::string path = at("ket.txt");
    kitWriteFile(path, "; a\n###\n\n; b\n#@#\n");
    for (long failAt = 1; failAt <= 6; failAt++) {
        SCOPED_TRACE("allocation " + std::to_string(failAt));
        pressReturn();
        levelAllocFailAt(failAt);
        EXPECT_EQ(run(), ModeResult::Menu);
        levelAllocFailAt(0);
        EXPECT_EQ(shown(), Screens({NO_MEMORY}));
    }
}

TEST_F(EditScreen, SessionPaintsRenamesAndSavesByteForByte) {
    std::string path = at("uj.txt");
    // A new file: the first level, 3 x 2, made with End.
    kitKey(SDL_SCANCODE_END);
    kitType("3x2");
    pressReturn();
    kitKey(SDL_SCANCODE_2); // figure
    kitKey(SDL_SCANCODE_RETURN);
    kitKey(SDL_SCANCODE_D);
    kitKey(SDL_SCANCODE_1); // wall
    kitKey(SDL_SCANCODE_SPACE);
    kitClick(0, 7);                   // target, from the palette
    kitClick(11, 5);                  // level cell (2, 1)
    kitClick(0, 4, SDL_BUTTON_RIGHT); // figure on target
    kitClick(9, 5);                   // level cell (0, 1)
    // A 1 x 1 level in front of it, renamed.
    kitKey(SDL_SCANCODE_HOME);
    kitType("1x1");
    pressReturn();
    kitKeyUp(SDL_SCANCODE_RETURN);
    kitKey(SDL_SCANCODE_R);
    kitType(" A");
    pressReturn();
    kitKeyUp(SDL_SCANCODE_RETURN);
    kitKey(SDL_SCANCODE_5); // crate on target
    kitKey(SDL_SCANCODE_SPACE);
    pressCtrlS();
    kitKey(SDL_SCANCODE_PAGEUP);
    kitKeyDown(SDL_SCANCODE_ESCAPE); // saved: leaves without a question
    EXPECT_EQ(run(), ModeResult::Menu);
    EXPECT_EQ(kitPendingEvents(), 0);
    EXPECT_EQ(kitReadFile(path), kitOnDisk("; Névtelen szint A\n*\n\n; Névtelen szint\n@# \n+ .\n\n"));
    EXPECT_EQ(shown(), Screens({"E", SIZE_PROMPT, "E", SIZE_PROMPT, "E", NAME_PROMPT, "E", FILE_PROMPT, SAVED, "E"}));
}

TEST_F(EditScreen, BackspaceTakesALongCharacterOfALoadedNameWhole) {
    // Names read from a file may hold characters that the keyboard cannot type, of three or four bytes.
    std::string path = at("hosszu.txt");
    kitWriteFile(path, "; Ár €\n#@$.#\n\n; Kulcs 𝄞\n#+#\n\n");
    for (int level = 0; level < 2; level++) {
        kitKey(SDL_SCANCODE_R);
        if (level == 0) {
            kitKey(SDL_SCANCODE_BACKSPACE);
        } else {
            kitClick(16, 6); // the on-screen backspace
        }
        pressReturn();
        kitKeyUp(SDL_SCANCODE_RETURN);
        kitKey(SDL_SCANCODE_PAGEUP);
    }
    pressCtrlS();
    pressEscape();
    EXPECT_EQ(run(), ModeResult::Menu);
    EXPECT_EQ(kitPendingEvents(), 0);
    // Written with the line feeds of the file it was read from.
    EXPECT_EQ(kitReadFile(path), "; Ár \n#@$.#\n\n; Kulcs \n#+#\n\n");
}

TEST_F(EditScreen, LastFrameShowsTheEditedLevel) {
    std::string path = at("kep.txt");
    kitWriteFile(path, "; egy\n#####\n#@$.#\n#####\n\n; ketto\n#+*#\n");
    kitKey(SDL_SCANCODE_D);
    kitKey(SDL_SCANCODE_S);
    kitKey(SDL_SCANCODE_6);
    std::vector<Frame> frames;
    kitOnPresent([&frames] { frames.push_back(kitLastFrame()); });
    kitQuit();
    EXPECT_EQ(run(), ModeResult::Quit);
    ASSERT_EQ(frames.size(), 4u);
    LoadResult loaded = loadLevel(fileName);
    ASSERT_EQ(loaded.status, LOAD_OK);
    EditState seen = makeState(loaded.first, 0, &kit, fileName);
    seen.cursorX = 1;
    seen.cursorY = 1;
    seen.tool = 5;
    expectScreen(frames.back(), seen, GridPoint{8, 4});
    unloadLevel(loaded.first);
}

TEST_F(EditScreen, NoRedrawWithoutAChangeAndExposureRedrawsTheSame) {
    std::string path = at("ket.txt");
    kitWriteFile(path, "; a\n#@\n");
    std::vector<Frame> frames;
    kitKey(SDL_SCANCODE_LEFT); // at the border
    kitKey(SDL_SCANCODE_W);
    kitKey(SDL_SCANCODE_S);
    kitKey(SDL_SCANCODE_Q);
    kitKeyDown(SDL_SCANCODE_LCTRL);
    kitKey(SDL_SCANCODE_D); // Ctrl held
    kitKeyUp(SDL_SCANCODE_LCTRL);
    kitClick(19, 0);
    kitMouseUp(10 * 64, 5 * 64);
    kitMouseMotion(300, 300);
    kitExposed();
    kitKey(SDL_SCANCODE_D); // one redraw
    kitKey(SDL_SCANCODE_D); // at the border again
    kitKey(SDL_SCANCODE_ESCAPE);
    kitOnPresent([&frames] { frames.push_back(kitLastFrame()); });
    EXPECT_EQ(run(), ModeResult::Menu);
    ASSERT_EQ(frames.size(), 3u);
    EXPECT_TRUE(frames[0] == frames[1]) << "the exposed window shows the same picture";
    EXPECT_FALSE(frames[1] == frames[2]);
}

struct ClosingCase {
    const char *name;
    const char *content; // none: a new file
    long failAt;
    void (*script)();
};
const ClosingCase CLOSING_CASES[] = {
    {
        "editor",
        "; a\n#@#\n", // content
        0,            // failAt
        [] {},        // script
    },
    {
        "editor with unsaved changes",
        "; a\n#@#\n",                       // content
        0,                                  // failAt
        [] { kitKey(SDL_SCANCODE_SPACE); }, // script
    },
    {
        "size entry",
        nullptr,                                        // content
        0,                                              // failAt
        [] { kitKey(SDL_SCANCODE_END), kitType("2"); }, // script
    },
    {
        "size message",
        nullptr,                                                          // content
        0,                                                                // failAt
        [] { kitKey(SDL_SCANCODE_HOME), kitType("0x0"), pressReturn(); }, // script
    },
    {
        "memory message",
        nullptr,                                                          // content
        2,                                                                // failAt
        [] { kitKey(SDL_SCANCODE_HOME), kitType("2x2"), pressReturn(); }, // script
    },
    {
        "delete question",
        "; a\n#@#\n",                        // content
        0,                                   // failAt
        [] { kitKey(SDL_SCANCODE_DELETE); }, // script
    },
    {
        "name entry",
        "; a\n#@#\n",                   // content
        0,                              // failAt
        [] { kitKey(SDL_SCANCODE_R); }, // script
    },
    // Opening takes three blocks; the fourth is the copy of the new name.
    {
        "rename memory message",
        "; a\n#@#\n",                                  // content
        4,                                             // failAt
        [] { kitKey(SDL_SCANCODE_R), pressReturn(); }, // script
    },
    {
        "file name entry",
        "; a\n#@#\n",           // content
        0,                      // failAt
        [] { kitClick(0, 1); }, // script
    },
    {
        "save message",
        "; a\n#@#\n",                          // content
        0,                                     // failAt
        [] { kitClick(0, 1), pressReturn(); }, // script
    },
    {
        "leave question",
        "; a\n#@#\n",                                                    // content
        0,                                                               // failAt
        [] { kitKey(SDL_SCANCODE_SPACE), kitKey(SDL_SCANCODE_ESCAPE); }, // script
    },
    {
        "opening message",
        "; a\n#x#\n", // content
        0,            // failAt
        [] {},        // script
    },
    {
        "opening question",
        "; a\n#####################\n", // content
        0,                              // failAt
        [] {},                          // script
    },
};

TEST_F(EditScreen, ClosingTheWindowAtAnyDepthEndsWithZero) {
    for (const ClosingCase &c : CLOSING_CASES) {
        SCOPED_TRACE(c.name);
        std::string path = at(c.name);
        if (c.content != nullptr) {
            kitWriteFile(path, c.content);
        }
        c.script();
        kitQuit();
        kitKey(SDL_SCANCODE_ESCAPE); // must stay unread: the editor ended at the close
        if (c.failAt > 0) {
            levelAllocFailAt(c.failAt);
        }
        EXPECT_EQ(run(), ModeResult::Quit);
        levelAllocFailAt(0);
        EXPECT_EQ(kitPendingEvents(), 2);
        kitFlushEvents();
        if (c.content != nullptr && strcmp(c.name, "save message") != 0) {
            EXPECT_EQ(kitReadFile(path), c.content) << "nothing saved by itself";
        }
    }
}

// Names of many lengths, up to the 63 bytes a name may hold, with two-byte characters.
std::string roundTripName(int index) {
    static const char *const parts[] = {"Szint", " ", "é", "ő", "Ű", "x", "#", ";", "  "};
    size_t length = (size_t)(index % 64);
    std::string name;
    for (int i = 0; name.size() < length; i++) {
        name += parts[(index + i * 5) % 9];
    }
    while (name.size() > length) {
        // Drop the last character, all of its bytes.
        size_t end = name.size() - 1;
        while (end > 0 && ((unsigned char)name[end] & 0xC0) == 0x80) {
            end--;
        }
        name.resize(end);
    }
    return name;
}

TEST_F(EditScreen, EverySizeComesBackFromSaveExactly) {
    std::string path = at("minden.txt");
    // One level of every size from 1 x 1 to 19 x 11, painted with every palette entry.
    std::vector<Level *> levels;
    int index = 0;
    for (int32_t height = 1; height <= 11; height++) {
        for (int32_t width = 1; width <= 19; width++, index++) {
            std::string name = roundTripName(index);
            Level *level = kitBlankLevel(width, height, name.c_str());
            for (int i = 0; i < width * height; i++) {
                level->cells[i] = PALETTE[(i * 3 + index) % PALETTE_SIZE];
            }
            levels.push_back(level);
        }
    }
    Level *first = kitLinkLevels(levels);
    state = makeState(first, 0, &kit, fileName);
    pressReturn();
    pressReturn();
    saveState(&state);
    ASSERT_EQ(shown(), Screens({FILE_PROMPT, SAVED}));

    LoadResult loaded = loadLevel(path.c_str());
    ASSERT_EQ(loaded.status, LOAD_OK);
    const Level *back = loaded.first;
    for (const Level *level = first; level != nullptr; level = level->next) {
        ASSERT_NE(back, nullptr);
        SCOPED_TRACE(std::to_string(level->width) + "x" + std::to_string(level->height));
        EXPECT_EQ(back->width, level->width);
        ASSERT_EQ(back->height, level->height);
        EXPECT_STREQ(back->name, level->name);
        EXPECT_EQ(memcmp(back->cells, level->cells, sizeof(TileState) * (size_t)(level->width * level->height)), 0);
        back = back->next;
    }
    EXPECT_EQ(back, nullptr);
    unloadLevel(loaded.first);

    // The editor opens it and saves it again to the same bytes.
    std::string saved = kitReadFile(path);
    kitKeyDown(SDL_SCANCODE_LCTRL);
    kitKeyDown(SDL_SCANCODE_DOWN);
    kitType("2");
    pressReturn();
    pressReturn();
    kitKeyUp(SDL_SCANCODE_LCTRL);
    kitKey(SDL_SCANCODE_ESCAPE);
    EXPECT_EQ(run(), ModeResult::Menu);
    EXPECT_EQ(kitReadFile(path + "2"), saved);
    EXPECT_EQ(kitReadFile(path), saved);
}

} // namespace
