// Play mode as a whole: opening a collection file, every refusal, playing, saving and leaving.
#include <stdio.h>
#include <string.h>

#include <functional>
#include <string>
#include <vector>

#include "input.h"
#include "kit.h"
#include "play.h"

namespace {

const char *const TWO_LEVELS = "; Első\n"
                               "#####\n"
                               "#@$.#\n"
                               "#####\n"
                               "\n"
                               "; Második\n"
                               "#######\n"
                               "#@ $ .#\n"
                               "#######\n";

class PlayMode : public KitTest {
  protected:
    void SetUp() override {
        KitTest::SetUp();
        dir = kitTempDir();
        path = dir + "/a";
    }
    void TearDown() override {
        levelAllocFailAt(0);
        kitOnPresent(nullptr);
        KitTest::TearDown();
    }

    Frame dialogFrame(bool question, const char *text) { return kitDialogFrame(kit, question, text); }

    // Runs play mode on the file at path with the events already queued; keeps every frame presented.
    ModeResult run() {
        snprintf(fileName, sizeof fileName, "%s", path.c_str());
        frames.clear();
        kitOnPresent([this]() { frames.push_back(kitLastFrame()); });
        ModeResult result = playLevel(kit.renderer, kit.atlas, kit.font, fileName);
        kitOnPresent(nullptr);
        return result;
    }

    std::string dir;
    std::string path;
    char fileName[64] = {0};
    std::vector<Frame> frames;
};

// ---- Refusals ----------------------------------------------------------------------------------------

// A file play refuses: what it holds (none: no file, and a level too large when a question comes), the
// message or question, the answer given and what the mode returns.
struct RefusalCase {
    const char *what;
    const char *content; // none: no file
    bool question;
    const char *message;
    std::function<void()> answer;
    ModeResult expected;
};
const RefusalCase REFUSAL_CASES[] = {
    {
        "no file, OK",
        nullptr,                                 // content
        false,                                   // question
        input::MESSAGE_CANNOT_OPEN,              // message
        [] { kitKeyDown(SDL_SCANCODE_RETURN); }, // answer
        ModeResult::Menu,                        // expected
    },
    {
        "no file, closed",
        nullptr,                    // content
        false,                      // question
        input::MESSAGE_CANNOT_OPEN, // message
        [] { kitQuit(); },          // answer
        ModeResult::Quit,           // expected
    },
    {
        "bad character",
        "; a\n#@$.#\n#  x#\n",        // content
        false,                        // question
        input::MESSAGE_BAD_CHARACTER, // message
        [] { kitClick(9, 5); },       // answer
        ModeResult::Menu,             // expected
    },
    {
        "bad character, closed",
        "#@$.#\n# - #\n",             // content
        false,                        // question
        input::MESSAGE_BAD_CHARACTER, // message
        [] { kitQuit(); },            // answer
        ModeResult::Quit,             // expected
    },
    {
        "empty file",
        "",                                      // content
        false,                                   // question
        play::MESSAGE_NO_LEVELS,                 // message
        [] { kitKeyDown(SDL_SCANCODE_RETURN); }, // answer
        ModeResult::Menu,                        // expected
    },
    {
        "names only",
        "; a\n\n; b\n",          // content
        false,                   // question
        play::MESSAGE_NO_LEVELS, // message
        [] { kitQuit(); },       // answer
        ModeResult::Quit,        // expected
    },
    {
        "no figure",
        "; a\n#$.#\n",                           // content
        false,                                   // question
        play::MESSAGE_FAULTY_LEVELS,             // message
        [] { kitKeyDown(SDL_SCANCODE_RETURN); }, // answer
        ModeResult::Menu,                        // expected
    },
    {
        "second level with two figures",
        "; a\n#@$.#\n\n; b\n#@@$.#\n", // content
        false,                         // question
        play::MESSAGE_FAULTY_LEVELS,   // message
        [] { kitQuit(); },             // answer
        ModeResult::Quit,              // expected
    },
    {
        "fewer crates than targets",
        "@$..\n",                                // content
        false,                                   // question
        play::MESSAGE_FAULTY_LEVELS,             // message
        [] { kitKeyDown(SDL_SCANCODE_RETURN); }, // answer
        ModeResult::Menu,                        // expected
    },
    {
        "too large, Mégse",
        nullptr,                                 // content
        true,                                    // question
        input::QUESTION_TOO_LARGE,               // message
        [] { kitKeyDown(SDL_SCANCODE_ESCAPE); }, // answer
        ModeResult::Menu,                        // expected
    },
    {
        "too large, Mégse clicked",
        nullptr,                                   // content
        true,                                      // question
        input::QUESTION_TOO_LARGE,                 // message
        [] { kitClick(13, 5, SDL_BUTTON_RIGHT); }, // answer
        ModeResult::Menu,                          // expected
    },
    {
        "too large, closed",
        nullptr,                   // content
        true,                      // question
        input::QUESTION_TOO_LARGE, // message
        [] { kitQuit(); },         // answer
        ModeResult::Quit,          // expected
    },
};

TEST_F(PlayMode, EveryRefusalShowsItsMessageAndReturnsTheAnswer) {
    const std::string tooWide = std::string(25, '#') + "\n";
    for (const RefusalCase &c : REFUSAL_CASES) {
        Frame expected = dialogFrame(c.question, c.message);
        std::string content = c.content != nullptr ? c.content : "";
        if (c.question) {
            content = "; a\n#@$.#\n\n; b\n" + tooWide;
        }
        remove(path.c_str());
        if (c.content != nullptr || c.question) {
            kitWriteFile(path, content);
        }
        c.answer();
        EXPECT_EQ(run(), c.expected) << c.what;
        ASSERT_EQ(frames.size(), 1u) << c.what;
        EXPECT_TRUE(frames[0] == expected) << c.what;
        EXPECT_EQ(kitPendingEvents(), 0) << c.what;
        EXPECT_EQ(std::string(fileName), path);
        if (c.content != nullptr || c.question) {
            EXPECT_EQ(kitReadFile(path), content) << c.what;
        }
        kitFlushEvents();
    }
}

TEST_F(PlayMode, TooLargeLevelsAcceptedPlayWhatIsLeft) {
    const Frame question = dialogFrame(true, input::QUESTION_TOO_LARGE);
    const Frame empty = dialogFrame(false, play::MESSAGE_NO_LEVELS);
    const std::string tooWide = "; nagy\n" + std::string(20, '#') + "\n";

    // Only too large levels: nothing is left to play.
    kitWriteFile(path, tooWide + "\n" + tooWide);
    kitKeyDown(SDL_SCANCODE_RETURN);
    kitKeyDown(SDL_SCANCODE_RETURN);
    EXPECT_EQ(run(), ModeResult::Menu);
    ASSERT_EQ(frames.size(), 2u);
    EXPECT_TRUE(frames[0] == question);
    EXPECT_TRUE(frames[1] == empty);

    // The levels that fit are played; the too-large one is gone.
    kitWriteFile(path, tooWide + "\n; kicsi\n#@$.#\n");
    kitClick(6, 5);
    kitKeyDown(SDL_SCANCODE_PAGEUP);
    kitKeyDown(SDL_SCANCODE_ESCAPE);
    EXPECT_EQ(run(), ModeResult::Menu);
    ASSERT_EQ(frames.size(), 3u);
    EXPECT_TRUE(frames[0] == question);
    EXPECT_EQ(kitScreenOf(frames[1]), KIT_SCREEN_PLAY);
    EXPECT_TRUE(kitHasSprite(frames[1], 9, 5, TILE_PLAYER));
    EXPECT_FALSE(kitHasSprite(frames[1], 19, 11, TILE_ARROW_RIGHT));
    EXPECT_TRUE(frames[2] == frames[1]); // Page Up: no next level, the same board again
}

TEST_F(PlayMode, OutOfMemory) {
    const Frame noMemory = dialogFrame(false, input::MESSAGE_NO_MEMORY);
    kitWriteFile(path, TWO_LEVELS);
    long before = levelAllocCalls();
    LoadResult loaded = loadLevel(path.c_str());
    long reading = levelAllocCalls() - before;
    ASSERT_EQ(loaded.status, LOAD_OK);
    unloadLevel(loaded.first);

    // While reading, and for the working copy's record or cells.
    for (long failAt : {1L, reading, reading + 1, reading + 2}) {
        for (bool closed : {false, true}) {
            if (closed) {
                kitQuit();
            } else {
                kitKeyDown(SDL_SCANCODE_RETURN);
            }
            levelAllocFailAt(failAt);
            EXPECT_EQ(run(), closed ? ModeResult::Quit : ModeResult::Menu) << failAt;
            levelAllocFailAt(0);
            ASSERT_EQ(frames.size(), 1u) << failAt;
            EXPECT_TRUE(frames[0] == noMemory) << failAt;
            EXPECT_EQ(kitPendingEvents(), 0);
        }
    }
    EXPECT_EQ(kitReadFile(path), TWO_LEVELS);
}

// ---- Playing -----------------------------------------------------------------------------------------

TEST_F(PlayMode, SolveSaveUnderANewNameAndLeave) {
    const Frame solvedMessage = dialogFrame(false, play::MESSAGE_SOLVED);
    const Frame savedMessage = dialogFrame(false, input::MESSAGE_SAVED);
    kitWriteFile(path, TWO_LEVELS);

    kitExposed();                    // the board again, unchanged
    kitKey(SDL_SCANCODE_LEFT);       // a wall: no redraw
    kitKeyDown(SDL_SCANCODE_Q);      // ignored
    kitMouseMotion(100, 100);        // ignored
    kitKeyDown(SDL_SCANCODE_LCTRL);  // no redraw
    kitKeyUp(SDL_SCANCODE_LCTRL);    // no redraw
    kitKey(SDL_SCANCODE_RIGHT);      // the winning push: message, then the solved board
    kitKeyDown(SDL_SCANCODE_RETURN); // dismisses the message
    kitKeyDown(SDL_SCANCODE_LCTRL);  // save
    kitKeyDown(SDL_SCANCODE_S);      //
    kitKey(SDL_SCANCODE_BACKSPACE);  // "…/a" becomes "…/"
    kitType("b.txt");                //
    kitKeyDown(SDL_SCANCODE_RETURN); // the name is confirmed
    kitKeyDown(SDL_SCANCODE_RETURN); // the success message is dismissed
    kitKey(SDL_SCANCODE_LEFT);       // Ctrl counts as released: a step
    kitKeyDown(SDL_SCANCODE_PAGEUP); // solved: the next level without a question
    kitKeyDown(SDL_SCANCODE_ESCAPE); // a move since the save: the question
    kitKeyDown(SDL_SCANCODE_RETURN); // leave
    EXPECT_EQ(run(), ModeResult::Menu);

    ASSERT_EQ(frames.size(), 16u);
    size_t f = 0;
    EXPECT_EQ(kitScreenOf(frames[f]), KIT_SCREEN_PLAY);
    EXPECT_TRUE(kitHasSprite(frames[f], 9, 5, TILE_PLAYER));
    EXPECT_TRUE(kitHasSprite(frames[f], 10, 5, TILE_CRATE));
    EXPECT_TRUE(kitHasSprite(frames[f], 11, 5, TILE_TARGET));
    EXPECT_TRUE(kitHasSprite(frames[f], 19, 11, TILE_ARROW_RIGHT));
    EXPECT_FALSE(kitHasSprite(frames[f], 0, 11, TILE_ARROW_LEFT));
    f++;
    EXPECT_TRUE(frames[f] == frames[0]); // exposure
    f++;
    EXPECT_TRUE(frames[f] == solvedMessage);
    f++;
    EXPECT_EQ(kitScreenOf(frames[f]), KIT_SCREEN_PLAY_SOLVED);
    EXPECT_TRUE(kitHasSprite(frames[f], 10, 5, TILE_PLAYER));
    EXPECT_TRUE(kitHasSprite(frames[f], 11, 5, TILE_CRATE_ON_TARGET));
    f++;
    // The file name prompt, drawn again for each key, then the result.
    while (f < frames.size() && kitScreenOf(frames[f]) == KIT_SCREEN_TEXT_ENTRY) {
        f++;
    }
    ASSERT_EQ(f, 4u + 7u); // the prompt, the backspace and five characters
    EXPECT_TRUE(frames[f] == savedMessage);
    f++;
    EXPECT_EQ(kitScreenOf(frames[f]), KIT_SCREEN_PLAY_SOLVED);
    f++;
    EXPECT_TRUE(kitHasSprite(frames[f], 9, 5, TILE_PLAYER)); // the step left
    f++;
    EXPECT_EQ(kitScreenOf(frames[f]), KIT_SCREEN_PLAY);
    EXPECT_TRUE(kitHasSprite(frames[f], 0, 11, TILE_ARROW_LEFT));
    EXPECT_TRUE(kitHasSprite(frames[f], 8, 5, TILE_PLAYER)); // the second level, 7 wide
    f++;
    EXPECT_EQ(kitScreenOf(frames[f]), KIT_SCREEN_QUESTION);
    f++;
    EXPECT_EQ(f, frames.size()); // leaving draws nothing more

    EXPECT_EQ(std::string(fileName), dir + "/b.txt");
    // Written with the line feeds of the file it was read from.
    EXPECT_EQ(kitReadFile(dir + "/b.txt"), "; Első\n"
                                           "#####\n"
                                           "# @*#\n"
                                           "#####\n"
                                           "\n"
                                           "; Második\n"
                                           "#######\n"
                                           "#@ $ .#\n"
                                           "#######\n"
                                           "\n");
    EXPECT_EQ(kitReadFile(path), TWO_LEVELS);
    EXPECT_EQ(kitPendingEvents(), 0);
}

TEST_F(PlayMode, StoredProgressOfSeveralLevelsIsSaved) {
    kitWriteFile(path, TWO_LEVELS);
    kitKeyDown(SDL_SCANCODE_PAGEUP);   // first level untouched: no question
    kitKeyDown(SDL_SCANCODE_RIGHT);    // second level: a step
    kitKeyDown(SDL_SCANCODE_PAGEDOWN); // the store question
    kitKeyDown(SDL_SCANCODE_RETURN);   // store
    kitKeyDown(SDL_SCANCODE_DOWN);     // a wall on the first level
    kitKeyDown(SDL_SCANCODE_PAGEUP);   // the store question again
    kitKeyDown(SDL_SCANCODE_ESCAPE);   // not stored
    kitKeyDown(SDL_SCANCODE_RIGHT);    // the stored step is there: a push
    kitClick(0, 2);                    // save: stores the push too
    kitKey(SDL_SCANCODE_RETURN);       // under the same name
    kitKeyDown(SDL_SCANCODE_RETURN);   // the success message
    kitKeyDown(SDL_SCANCODE_ESCAPE);   // saved: leaves at once
    EXPECT_EQ(run(), ModeResult::Menu);
    EXPECT_EQ(kitReadFile(path), "; Első\n"
                                 "#####\n"
                                 "#@$.#\n"
                                 "#####\n"
                                 "\n"
                                 "; Második\n"
                                 "#######\n"
                                 "#  @$.#\n"
                                 "#######\n"
                                 "\n");
}

TEST_F(PlayMode, FirstLevelSolvedFromTheStart) {
    kitWriteFile(path, "; kész\n#@*#\n\n; b\n@$.\n");
    kitKeyDown(SDL_SCANCODE_LEFT); // blocked, but a move
    kitKeyDown(SDL_SCANCODE_PAGEUP);
    kitQuit();
    EXPECT_EQ(run(), ModeResult::Quit);
    ASSERT_EQ(frames.size(), 2u); // no store question for a solved level
    EXPECT_EQ(kitScreenOf(frames[0]), KIT_SCREEN_PLAY_SOLVED);
    EXPECT_EQ(kitScreenOf(frames[1]), KIT_SCREEN_PLAY);
}

TEST_F(PlayMode, ClosingTheWindowAtAnyDepthEndsTheProgram) {
    const Frame store = dialogFrame(true, play::QUESTION_STORE);
    const Frame leave = dialogFrame(true, input::QUESTION_LEAVE);
    const Frame solvedMessage = dialogFrame(false, play::MESSAGE_SOLVED);
    const Frame savedMessage = dialogFrame(false, input::MESSAGE_SAVED);
    auto isPlay = [](const Frame &frame) { return kitScreenOf(frame) == KIT_SCREEN_PLAY; };
    auto isTextEntry = [](const Frame &frame) { return kitScreenOf(frame) == KIT_SCREEN_TEXT_ENTRY; };
    struct Case {
        const char *what;
        std::function<void()> script;
        std::function<bool(const Frame &)> last; // the screen the window was closed on
    } cases[] = {
        {"play screen", [] {}, isPlay},
        {"play screen with unsaved moves",
         [] {
             kitKey(SDL_SCANCODE_PAGEUP);
             kitKey(SDL_SCANCODE_RIGHT);
         },
         isPlay},
        {"store question",
         [] {
             kitKey(SDL_SCANCODE_PAGEUP);
             kitKey(SDL_SCANCODE_RIGHT);
             kitKey(SDL_SCANCODE_PAGEUP);
         },
         [&](const Frame &frame) { return frame == store; }},
        {"unsaved-changes question",
         [] {
             kitKey(SDL_SCANCODE_DOWN);
             kitKey(SDL_SCANCODE_ESCAPE);
         },
         [&](const Frame &frame) { return frame == leave; }},
        {"file name prompt",
         [] {
             kitKeyDown(SDL_SCANCODE_RCTRL);
             kitKeyDown(SDL_SCANCODE_DOWN);
             kitKey(SDL_SCANCODE_C);
         },
         isTextEntry},
        {"success message", [] { kitKey(SDL_SCANCODE_D); }, [&](const Frame &frame) { return frame == solvedMessage; }},
        {"save result",
         [] {
             kitClick(0, 2);
             kitKey(SDL_SCANCODE_RETURN);
         },
         [&](const Frame &frame) { return frame == savedMessage; }},
    };
    for (const Case &c : cases) {
        kitWriteFile(path, TWO_LEVELS);
        c.script();
        kitQuit();
        EXPECT_EQ(run(), ModeResult::Quit) << c.what;
        ASSERT_FALSE(frames.empty()) << c.what;
        EXPECT_TRUE(c.last(frames.back())) << c.what;
        EXPECT_EQ(kitPendingEvents(), 0) << c.what;
        kitFlushEvents();
    }
}

} // namespace
