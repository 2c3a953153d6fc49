// Round trips of level files: whatever the editor can make comes back exactly, and a file opened and
// saved keeps every line that no level shows, in its place, in both modes.
#include "kit.h"

#include "edit.h"
#include "file.h"
#include "platform.h"
#include "play.h"

#include <stdio.h>
#include <string.h>

#include <filesystem>
#include <functional>
#include <random>
#include <string>
#include <vector>

namespace {

class RoundTrip : public ::testing::Test {
  protected:
    void SetUp() override { ASSERT_FALSE(dir.empty()); }
    KitFolder folder{"trip"};
    const std::string dir = folder.path();
};

// Pieces of names: ASCII that includes the file's own special characters, and UTF-8 of 2, 3 and 4 bytes.
const char *const NAME_PIECES[] = {"a", "Z", "7", " ", ";", "#", "@", ".", "*",  "$", "+", "-",
                                   "_", "!", "é", "ő", "Ű", "ß", "€", "…", "日", "😀", "𝄞"};

std::string randomName(std::mt19937 &random, size_t maxBytes) {
    std::uniform_int_distribution<size_t> lengthPick(0, maxBytes);
    std::uniform_int_distribution<size_t> piecePick(0, sizeof NAME_PIECES / sizeof NAME_PIECES[0] - 1);
    size_t wanted = lengthPick(random);
    std::string name;
    for (int tries = 0; tries < 200 && name.size() < wanted; ++tries) {
        const char *piece = NAME_PIECES[piecePick(random)];
        if (name.size() + strlen(piece) <= maxBytes) {
            name += piece;
        }
    }
    return name;
}

// A collection as the editor could leave it: any size within the limits, any cell value 0 to 7
// (STATE_NONE included), names of up to maxNameBytes.
Level *randomCollection(std::mt19937 &random, int maxLevels, size_t maxNameBytes) {
    std::uniform_int_distribution<int> countPick(0, maxLevels);
    std::uniform_int_distribution<int32_t> widthPick(1, LEVEL_MAX_WIDTH);
    std::uniform_int_distribution<int32_t> heightPick(1, LEVEL_MAX_HEIGHT);
    std::uniform_int_distribution<int> cellPick(0, 7);
    std::uniform_int_distribution<int> edgePick(0, 5);
    std::vector<Level *> levels;
    int count = countPick(random);
    for (int i = 0; i < count; ++i) {
        // Narrow, flat and full-size levels come up often.
        int32_t width = edgePick(random) == 0 ? 1 + edgePick(random) % 2 : widthPick(random);
        int32_t height = edgePick(random) == 0 ? LEVEL_MAX_HEIGHT : heightPick(random);
        if (edgePick(random) == 0) {
            width = LEVEL_MAX_WIDTH;
        }
        Level *level = kitBlankLevel(width, height, randomName(random, maxNameBytes).c_str());
        for (int32_t c = 0; c < width * height; ++c) {
            level->cells[c] = cellPick(random);
        }
        levels.push_back(level);
    }
    return kitLinkLevels(levels);
}

// Everything of a list that must survive, with STATE_NONE shown as the floor it turns into.
std::string summary(const Level *first) {
    std::string out;
    const Level *previous = nullptr;
    for (const Level *level = first; level != nullptr; level = level->next) {
        if (level->prev != previous) {
            out += "<broken link>";
        }
        out += "[" + std::string(level->name) + "] " + std::to_string(level->width) + "x" +
               std::to_string(level->height) + " ";
        for (int32_t c = 0; c < level->width * level->height; ++c) {
            TileState state = level->cells[c] == STATE_NONE ? STATE_FLOOR : level->cells[c];
            out += (char)('0' + state);
        }
        out += "\n";
        previous = level;
    }
    return out;
}

TEST_F(RoundTrip, GeneratedCollectionsComeBackExactly) {
    std::string file = dir + "/gyujtemeny.txt";
    int levels = 0;
    for (unsigned seed = 1; seed <= 300; ++seed) {
        std::mt19937 random(seed);
        Level *original = randomCollection(random, seed % 10 == 0 ? 400 : 12, NAME_MAX_BYTES);
        ASSERT_TRUE(saveLevel(original, file.c_str())) << "seed " << seed;
        std::string written = kitReadFile(file);
        LoadResult loaded = loadLevel(file.c_str());
        EXPECT_EQ(loaded.status, LOAD_OK) << "seed " << seed;
        EXPECT_EQ(summary(loaded.first), summary(original)) << "seed " << seed;
        // Saving what was read writes the very same bytes.
        ASSERT_TRUE(saveLevel(loaded.first, file.c_str())) << "seed " << seed;
        EXPECT_EQ(kitReadFile(file), written) << "seed " << seed;
        for (const Level *level = original; level != nullptr; level = level->next) {
            ++levels;
        }
        unloadLevel(loaded.first);
        unloadLevel(original);
    }
    EXPECT_GT(levels, 3000);
}

TEST_F(RoundTrip, LongerNamesComeBackCutAtWholeCharacters) {
    std::string file = dir + "/hosszu.txt";
    for (unsigned seed = 1; seed <= 200; ++seed) {
        std::mt19937 random(seed);
        Level *original = randomCollection(random, 8, 120);
        ASSERT_TRUE(saveLevel(original, file.c_str()));
        LoadResult loaded = loadLevel(file.c_str());
        ASSERT_EQ(loaded.status, LOAD_OK);
        const Level *back = loaded.first;
        for (const Level *level = original; level != nullptr; level = level->next, back = back->next) {
            ASSERT_NE(back, nullptr);
            std::string name = level->name;
            // The longest start of the name of at most 63 bytes that ends between two characters.
            size_t cut = name.size();
            while (cut > (size_t)NAME_MAX_BYTES || (cut < name.size() && (name[cut] & 0xC0) == 0x80)) {
                --cut;
            }
            EXPECT_EQ(std::string(back->name), name.substr(0, cut)) << "seed " << seed;
        }
        EXPECT_EQ(back, nullptr);
        unloadLevel(loaded.first);
        unloadLevel(original);
    }
}

// ---- Lines that no level shows ---------------------------------------------------------------------

std::string saveOf(const std::string &dir, const std::string &content) {
    std::string in = dir + "/be.txt";
    std::string out = dir + "/ki.txt";
    kitWriteText(in, content);
    LoadResult loaded = loadLevel(in.c_str());
    EXPECT_TRUE(loaded.status == LOAD_OK || loaded.status == LOAD_TOO_LARGE);
    EXPECT_TRUE(saveLevel(loaded.first, out.c_str(), loaded.lineEnd));
    unloadLevel(loaded.first);
    return kitReadFile(out);
}

// A collection as people publish them: a title, an author and a licence at the head, remarks between
// the levels and at the end. It is in the writer's own form.
const char *const PUBLISHED = "Ladorix gyűjtemény: Próba\n"
                              "Szerző: Kovács Anna\n"
                              "Licenc: CC BY 4.0, szabadon terjeszthető\n"
                              "\n"
                              "; Első\n"
                              "#####\n"
                              "#@$.#\n"
                              "#####\n"
                              "\n"
                              "Megjegyzés: a második nehezebb.\n"
                              "; Második\n"
                              "######\n"
                              "#@ $.#\n"
                              "######\n"
                              "\n"
                              "\n"
                              "Vége a gyűjteménynek.\n";

struct KeptCase {
    const char *what;
    std::string content;
    std::string saved; // what saving it unchanged writes
};

std::vector<KeptCase> keptCases() {
    const std::string wide = std::string(21, '#');
    const std::string longName = std::string(60, 'h') + "ősz vége"; // read as its first 63 bytes
    std::string tall = "; Magas\n";
    std::string tallSaved = "; Magas\n";
    for (int i = 0; i < 11; ++i) {
        tall += "#\n";
        tallSaved += "#    \n";
    }
    tall += "#####\n# .@\n\n";
    tallSaved += "#####\n# .@\n\n";
    return {
        {"a published collection comes back byte for byte", PUBLISHED, PUBLISHED},
        {"semicolon remarks at the head", "; Gyűjtemény\n; Szerző: X\n\n; Első\n###\n#@#\n\n",
         "; Gyűjtemény\n; Szerző: X\n\n; Első\n###\n#@#\n\n"},
        {"a byte-order mark is the writer's", "\xEF\xBB\xBF" + std::string(PUBLISHED), PUBLISHED},
        {"a level too wide stays in its place", "; A\n###\n#@#\n\n; Széles\n" + wide + "\n#@$.#\n\n; B\n#.#",
         "; A\n###\n#@#\n\n; Széles\n" + wide + "\n#@$.#\n\n; B\n#.#\n\n"},
        {"a dropped level at the end stays at the end", "; A\n###\n\n; Széles\n" + wide + "\n",
         "; A\n###\n\n; Széles\n" + wide + "\n"},
        {"a tall level keeps its extra rows", tall, tallSaved},
        {"rows are padded, name lines kept as they stood", ";Tömör\n####\n#.\n\n; " + longName + "\n#$#\n",
         ";Tömör\n####\n#.  \n\n; " + longName + "\n#$#\n\n"},
        {"a level without a name line gets none", "###\n#@#\n\n; Utána\n#.#\n\n", "###\n#@#\n\n; Utána\n#.#\n\n"},
        {"remarks among the rows and a name after them", "; A\n###\nSzerző: valaki\n#@#\n\n###\n; Később\n#.#\n\n",
         "; A\n###\nSzerző: valaki\n#@#\n\n###\n; Később\n#.#\n\n"},
        {"a kept first line that starts like a byte-order mark keeps it", "\xEF\xBB\xBF\xEF\xBB\xBF Cím\n; A\n###\n\n",
         "\xEF\xBB\xBF\xEF\xBB\xBF Cím\n; A\n###\n\n"},
        {"other separators stay, the level gets its empty line", "; A\n###\n--\n; B\n#.#\n;\n",
         "; A\n###\n\n--\n; B\n#.#\n\n;\n"},
    };
}

TEST_F(RoundTrip, SavingUnchangedKeepsEveryLineInItsPlace) {
    for (const KeptCase &c : keptCases()) {
        std::string saved = saveOf(dir, c.content);
        EXPECT_EQ(saved, kitOnDisk(c.saved)) << c.what;
        // What the writer wrote is in its own form: it comes back byte for byte.
        EXPECT_EQ(saveOf(dir, saved), saved) << c.what;
    }
    std::string sample = kitReadFile(LADORIX_SOURCE_DIR "/levels/palyak.txt");
    ASSERT_FALSE(sample.empty());
    EXPECT_EQ(saveOf(dir, sample), kitOnDisk(sample));
}

// The lines the writer makes (names, rows, the empty line after a level) take the line end that the file's
// lines use, so that a file of line feeds or of carriage returns and line feeds keeps it throughout, saved
// unchanged or with a level added; a file whose lines mix line ends, or have none, and a new collection take
// the system's own. The lines the writer keeps end as they were read where the system gives them back so
// (Windows), in the collection's line end elsewhere; a level's name line that the writer's form would write
// the same is the writer's own.
TEST_F(RoundTrip, TheWritersLinesTakeTheFilesLineEnd) {
    const std::string own = platformLineEnd();
    const bool keeps = platformKeepsLineEnds();
    struct Case {
        const char *what;
        std::string content; // the file's bytes
        LineEnd lineEnd;     // the line end the reader notes
        std::string unchanged;
        std::string added; // with a level "Új" of one row added behind the last
    } cases[] = {
        {"line feeds", "Cím\n; A\n###\n#@#\n\nVége\n", LineEnd::Feed, "Cím\n; A\n###\n#@#\n\nVége\n",
         "Cím\n; A\n###\n#@#\n\n; Új\n#.#\n\nVége\n"},
        {"carriage returns and line feeds", "Cím\r\n; A\r\n###\r\n#@#\r\n\r\nVége\r\n", LineEnd::ReturnFeed,
         "Cím\r\n; A\r\n###\r\n#@#\r\n\r\nVége\r\n", "Cím\r\n; A\r\n###\r\n#@#\r\n\r\n; Új\r\n#.#\r\n\r\nVége\r\n"},
        {"the writer's own form, no last line end", "; A\r\n###\r\n#@#", LineEnd::ReturnFeed,
         "; A\r\n###\r\n#@#\r\n\r\n", "; A\r\n###\r\n#@#\r\n\r\n; Új\r\n#.#\r\n\r\n"},
        {"a byte-order mark, which the writer leaves out", "\xEF\xBB\xBF; A\n###\n\n", LineEnd::Feed, "; A\n###\n\n",
         "; A\n###\n\n; Új\n#.#\n\n"},
        {"mixed", "Cím\r\n; A\n###\n#@#\n\nVége\r\n", LineEnd::System,
         keeps ? "Cím\r\n; A" + own + "###" + own + "#@#" + own + own + "Vége\r\n" : "Cím\n; A\n###\n#@#\n\nVége\n",
         keeps ? "Cím\r\n; A" + own + "###" + own + "#@#" + own + own + "; Új" + own + "#.#" + own + own + "Vége\r\n"
               : "Cím\n; A\n###\n#@#\n\n; Új\n#.#\n\nVége\n"},
        {"runs of carriage returns", "; A\r\r\n###\r\r\n", LineEnd::System,
         keeps ? "; A" + own + "###" + own + own : "; A\n###\n\n",
         keeps ? "; A" + own + "###" + own + own + "; Új" + own + "#.#" + own + own : "; A\n###\n\n; Új\n#.#\n\n"},
        {"carriage returns alone: one line without a line end", "Cím\rVége\r", LineEnd::System,
         keeps ? "Cím\rVége\r" : "Cím\rVége\n",
         keeps ? "Cím\rVége\r" + own + "; Új" + own + "#.#" + own + own : "Cím\rVége\n; Új\n#.#\n\n"},
    };
    std::string file = dir + "/palyak.txt";
    for (const Case &c : cases) {
        for (bool add : {false, true}) {
            kitWriteFile(file, c.content);
            LoadResult loaded = loadCollection(file.c_str());
            ASSERT_EQ(loaded.status, LOAD_OK) << c.what;
            EXPECT_EQ(loaded.lineEnd, c.lineEnd) << c.what;
            Level *last = loaded.first;
            while (last != nullptr && last->next != nullptr) {
                last = last->next;
            }
            if (add) {
                linkLevel(&loaded.first, &loaded.loose, last, kitMakeLevel("Új", {"#.#"}), true);
            }
            EXPECT_TRUE(saveCollection(loaded.first, loaded.loose, file.c_str(), loaded.lineEnd)) << c.what;
            unloadLevel(loaded.first);
            freeKept(loaded.loose);
            EXPECT_EQ(kitReadFile(file), add ? c.added : c.unchanged) << c.what << (add ? ", a level added" : "");
        }
    }
    // A new collection.
    Level *made = kitLinkLevels({kitMakeLevel("Új", {"#.#"})});
    EXPECT_TRUE(saveCollection(made, nullptr, file.c_str()));
    unloadLevel(made);
    EXPECT_EQ(kitReadFile(file), "; Új" + own + "#.#" + own + own);
}

// A piece of a generated file: a remark, an empty line, or a level (too wide or too tall now and then).
std::string randomPiece(std::mt19937 &random, bool *levelOpen) {
    const char *const remarks[] = {"Szerző: Kovács Anna",
                                   "Title: Próba",
                                   "Licenc: szabad",
                                   "Megjegyzés",
                                   "---- 1 ----",
                                   "Comment: nehéz",
                                   "--",
                                   ";",
                                   "x"};
    int kind = (int)(random() % 10);
    if (kind <= 2) {
        std::string line = remarks[random() % 9];
        *levelOpen = *levelOpen && line.size() > 2;
        return line + "\n";
    }
    if (kind == 3) {
        *levelOpen = false;
        return "\n";
    }
    int32_t width = 3 + (int32_t)(random() % (LEVEL_MAX_WIDTH - 2));
    int32_t height = kind == 8 ? LEVEL_MAX_HEIGHT + 1 + (int32_t)(random() % 2) : 1 + (int32_t)(random() % 6);
    // A level needs a separator before it when one is still open.
    std::string text = *levelOpen ? "\n" : "";
    text += (random() % 4 == 0 ? ";" : "; ") + randomName(random, 40) + "\n";
    for (int32_t r = 0; r < height; ++r) {
        int32_t length = r == 0 ? width : 1 + (int32_t)(random() % (uint32_t)width);
        std::string row(1, '#');
        for (int32_t c = 1; c < length; ++c) {
            row += "#@+$*. "[random() % 7];
        }
        if (kind == 9 && r == height / 2) {
            row = std::string(LEVEL_MAX_WIDTH + 1 + random() % 5, '#');
        }
        text += row + "\n";
    }
    *levelOpen = true;
    return text;
}

TEST_F(RoundTrip, GeneratedFilesKeepEveryLine) {
    std::string file = dir + "/generalt.txt";
    int checked = 0;
    for (unsigned seed = 1; seed <= 300; ++seed) {
        std::mt19937 random(seed);
        std::string content = seed % 3 == 0 ? "\xEF\xBB\xBF" : "";
        bool levelOpen = false;
        int pieces = 1 + (int)(random() % 30);
        for (int i = 0; i < pieces; ++i) {
            content += randomPiece(random, &levelOpen);
        }
        if (seed % 2 == 0) {
            content = kitWithCrLf(content);
        }
        kitWriteText(file, content);
        LoadResult loaded = loadLevel(file.c_str());
        ASSERT_TRUE(loaded.status == LOAD_OK || loaded.status == LOAD_TOO_LARGE) << "seed " << seed;
        if (loaded.first == nullptr) {
            // Without any level there is nothing to hold the lines: that file keeps nothing.
            continue;
        }
        ASSERT_TRUE(saveLevel(loaded.first, file.c_str(), loaded.lineEnd));
        std::string saved = kitReadFile(file);
        LoadResult again = loadLevel(file.c_str());
        EXPECT_EQ(again.status, loaded.status) << "seed " << seed;
        EXPECT_EQ(summary(again.first), summary(loaded.first)) << "seed " << seed;
        unloadLevel(again.first);
        unloadLevel(loaded.first);
        // What the writer wrote is in its own form: it comes back byte for byte.
        EXPECT_EQ(saveOf(dir, saved), saved) << "seed " << seed;
        // Every line of the file that is neither a row nor a name line is there, in the same order.
        size_t from = 0;
        size_t at = content.compare(0, 3, "\xEF\xBB\xBF") == 0 ? 3 : 0;
        for (size_t end; (end = content.find('\n', at)) != std::string::npos; at = end + 1) {
            std::string line = content.substr(at, end - at);
            while (!line.empty() && line.back() == '\r') {
                line.pop_back();
            }
            if (line.size() <= 2 || strchr("#@+$*. ;", line[0]) != nullptr) {
                continue;
            }
            // Each with the file's line end.
            std::string onDisk = line + (seed % 2 == 0 ? "\r\n" : kitOnDisk("\n"));
            size_t found = saved.find(onDisk, from);
            ASSERT_NE(found, std::string::npos) << "seed " << seed << ": lost \"" << line << "\"";
            from = found + onDisk.size();
        }
        ++checked;
    }
    EXPECT_GT(checked, 220);
}

TEST_F(RoundTrip, ListChangesKeepTheHeadAndTheEnd) {
    // Deleting a level takes its own lines only: the head, the remark before the second level and the end
    // of the file stay; a new first level comes after the head.
    struct Case {
        const char *what;
        int deleted;   // index of the level deleted, -1 for none
        bool addFirst; // a new level before the first
        const char *saved;
    } cases[] = {
        {"first deleted", 0, false,
         "Cím\n\nMegjegyzés: a második nehezebb.\n; Második\n######\n#@ $.#\n######\n\n\nVége.\n"},
        {"last deleted", 1, false, "Cím\n\n; Első\n#####\n#@$.#\n#####\n\nMegjegyzés: a második nehezebb.\n\nVége.\n"},
        {"a new level before the first", -1, true,
         "Cím\n\n; Új\n   \n\n; Első\n#####\n#@$.#\n#####\n\nMegjegyzés: a második nehezebb.\n; Második\n"
         "######\n#@ $.#\n######\n\n\nVége.\n"},
    };
    const std::string content = "Cím\n\n; Első\n#####\n#@$.#\n#####\n\nMegjegyzés: a második nehezebb.\n"
                                "; Második\n######\n#@ $.#\n######\n\n\nVége.\n";
    for (const Case &c : cases) {
        kitWriteText(dir + "/be.txt", content);
        LoadResult loaded = loadLevel((dir + "/be.txt").c_str());
        ASSERT_EQ(loaded.status, LOAD_OK);
        Level *first = loaded.first;
        if (c.deleted >= 0) {
            Level *level = c.deleted == 0 ? first : first->next;
            unlinkLevel(&first, nullptr, level);
            freeLevel(level);
        }
        if (c.addFirst) {
            Level *level = makeBlankLevel(3, 1, "Új");
            ASSERT_NE(level, nullptr);
            linkLevel(&first, nullptr, first, level, false);
        }
        ASSERT_TRUE(saveLevel(first, (dir + "/ki.txt").c_str()));
        EXPECT_EQ(kitReadFile(dir + "/ki.txt"), kitOnDisk(c.saved)) << c.what;
        unloadLevel(first);
    }
    // A level read without a name line and then named gets one, before its rows.
    kitWriteText(dir + "/be.txt", "Cím\n###\n#@#\n");
    LoadResult loaded = loadLevel((dir + "/be.txt").c_str());
    ASSERT_NE(loaded.first, nullptr);
    free(loaded.first->name);
    loaded.first->name = (char *)levelAlloc(4);
    memcpy(loaded.first->name, "Új", 4);
    ASSERT_TRUE(saveLevel(loaded.first, (dir + "/ki.txt").c_str()));
    EXPECT_EQ(kitReadFile(dir + "/ki.txt"), kitOnDisk("Cím\n; Új\n###\n#@#\n\n"));
    unloadLevel(loaded.first);
    // A level renamed to nothing must not take the name of a remark before it when it is read again.
    for (const char *content : {"; Megjegyzés\n; Szint\n###\n", "; Szint\n###\n; Később\n#@#\n"}) {
        kitWriteText(dir + "/be.txt", content);
        loaded = loadLevel((dir + "/be.txt").c_str());
        ASSERT_NE(loaded.first, nullptr);
        loaded.first->name[0] = '\0';
        ASSERT_TRUE(saveLevel(loaded.first, (dir + "/ki.txt").c_str()));
        unloadLevel(loaded.first);
        LoadResult again = loadLevel((dir + "/ki.txt").c_str());
        ASSERT_NE(again.first, nullptr) << content;
        EXPECT_STREQ(again.first->name, "") << content;
        EXPECT_EQ(again.first->next, nullptr) << content;
        unloadLevel(again.first);
    }
}

// Opening the file (its bytes as given) in a mode and saving it at once, under the same name, as a player
// would.
class ModeRoundTrip : public KitTest {
  protected:
    // edits: the keys pressed before saving.
    std::string openAndSave(ModeResult (*mode)(SDL_Renderer *, SDL_Texture *, TTF_Font *, char *),
                            const std::string &content, bool asksFirst, const std::function<void()> &edits = nullptr) {
        std::string folder = kitTempDir();
        std::string file = folder + "/p.txt";
        kitWriteFile(file, content);
        char fileName[64];
        snprintf(fileName, sizeof fileName, "%s", file.c_str());
        kitFlushEvents();
        if (asksFirst) {
            kitKey(SDL_SCANCODE_RETURN); // "Néhány szint túl nagy. Biztosan megnyitod?"
        }
        if (edits) {
            edits();
        }
        kitKeyDown(SDL_SCANCODE_LCTRL);
        kitKeyDown(SDL_SCANCODE_S);
        kitKey(SDL_SCANCODE_RETURN); // the file name as it stands
        kitKey(SDL_SCANCODE_RETURN); // "Sikeres mentés!"
        kitQuit();
        EXPECT_EQ(mode(kit.renderer, kit.atlas, kit.font, fileName), ModeResult::Quit);
        return kitReadFile(file);
    }
};

// Both modes give back every byte of a file with line feeds or with carriage returns and line feeds, on every
// system.
TEST_F(ModeRoundTrip, PlayAndEditorSaveEveryLineWithItsLineEnd) {
    const std::string wide = std::string(21, '#');
    const std::string tooLarge = std::string(PUBLISHED) + "; Széles\n" + wide + "\n#@$.#\n\nUtolsó sor\n";
    struct Case {
        const char *what;
        std::string content;
        std::string saved;
        bool asksFirst; // "Néhány szint túl nagy. Biztosan megnyitod?"
    } cases[] = {
        {"line feeds", PUBLISHED, PUBLISHED, false},
        {"carriage returns and line feeds", kitWithCrLf(PUBLISHED), kitWithCrLf(PUBLISHED), false},
        {"a byte-order mark, which the writer leaves out", "\xEF\xBB\xBF" + kitWithCrLf(PUBLISHED),
         kitWithCrLf(PUBLISHED), false},
        {"a level too large, line feeds", tooLarge, tooLarge, true},
        {"a level too large, carriage returns and line feeds", kitWithCrLf(tooLarge), kitWithCrLf(tooLarge), true},
    };
    for (auto mode : {playLevel, editLevel}) {
        for (const Case &c : cases) {
            EXPECT_EQ(openAndSave(mode, c.content, c.asksFirst), c.saved)
                << c.what << (mode == playLevel ? ", play" : ", editor");
        }
    }
}

// Through the editor's screen: a collection with no level to show (after the question) takes a new level
// and keeps its lines; deleting the second level of a collection with a level too large to load between
// its two keeps every other line. Each file keeps its line end throughout, on every system.
TEST_F(ModeRoundTrip, TheEditorKeepsWhatItDoesNotShow) {
    const std::string big = std::string(25, '#') + "\n#@$.                    #\n" + std::string(25, '#') + "\n";
    const std::string onlyBig = "Title: Csak nagy\n; Óriás\n" + big + "\nVégjegyzet\n";
    const std::string head =
        "Title: Próba gyűjtemény\n; A\n#####\n#@$.#\n#####\n\n; Nagy szint\n" + big + "\nMegjegyzés B előtt\n";
    for (bool returns : {false, true}) {
        auto form = [returns](const std::string &text) { return returns ? kitWithCrLf(text) : text; };
        EXPECT_EQ(openAndSave(editLevel, form(onlyBig), true,
                              [] {
                                  kitKey(SDL_SCANCODE_END);
                                  kitType("3x3");
                                  kitKey(SDL_SCANCODE_RETURN);
                              }),
                  form(onlyBig + "; Névtelen szint\n   \n   \n   \n\n"))
            << returns;
        EXPECT_EQ(openAndSave(editLevel, form(head + "; B\n#####\n#.$@#\n#####\n\nVége\n"), true,
                              [] {
                                  kitKey(SDL_SCANCODE_PAGEUP);
                                  kitKey(SDL_SCANCODE_DELETE);
                                  kitKey(SDL_SCANCODE_RETURN); // "Biztosan törlöd a szintet?"
                              }),
                  form(head + "Vége\n"))
            << returns;
    }
}

} // namespace
