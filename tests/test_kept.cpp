// The lines no level shows survive every change of the level list: deleting a level takes only its own
// lines (its name line, its rows and the lines after its rows up to the line that ends it), new levels go
// where a level designer expects them, a collection without levels keeps its lines, a name line is written
// as it stood, and no save writes a file the reader would refuse.
#include "kit.h"

#include "file.h"
#include "platform.h"

#include <stdio.h>
#include <string.h>

#include <random>
#include <set>
#include <string>
#include <vector>

namespace {

const std::string BIG = std::string(25, '#') + "\n#@$.                    #\n" + std::string(25, '#') + "\n";

// The three collections a level designer tried.
const std::string PROBA = "Title: Próba gyűjtemény\n; A\n#####\n#@$.#\n#####\n\n; Nagy szint\n" + BIG +
                          "\nMegjegyzés B előtt\n; B\n#####\n#.$@#\n#####\n\nVége\n";
const std::string FEJ = "; Gyűjtemény címe\n; L1\n###\n#@#\n###\n\n#####\n#@$.#\n#####\n";
const std::string NAGY = "Title: Csak nagy\n; Óriás\n" + BIG + "\nVégjegyzet\n";

// One change of the list, as the editor makes it: a new 3 x 1 level "Új" before or behind the level at
// an index (-1 into an empty list), the level at an index deleted, or renamed.
struct Change {
    char what; // 'b' before, 'a' after, 'o' into the empty list, 'd' delete, 'r' rename
    int at;
    const char *name;
};

std::string listText(const Level *first) {
    std::string out;
    for (const Level *level = first; level != nullptr; level = level->next) {
        out += "[" + std::string(level->name) + "]";
        for (const std::string &row : kitLevelRows(level)) {
            out += "|" + row;
        }
        out += "\n";
    }
    return out;
}

Level *levelAt(Level *first, int index) {
    for (int i = 0; i < index && first != nullptr; ++i) {
        first = first->next;
    }
    return first;
}

// Applies the changes to a list and its loose lines; false when a change names no level.
bool apply(Level **first, KeptLines **loose, const std::vector<Change> &changes) {
    for (const Change &change : changes) {
        Level *at = levelAt(*first, change.at);
        if (change.what == 'b' || change.what == 'a' || change.what == 'o') {
            Level *level = kitBlankLevel(3, 1, change.name != nullptr ? change.name : "Új");
            linkLevel(first, loose, change.what == 'o' ? nullptr : at, level, change.what == 'a');
        } else if (at == nullptr) {
            return false;
        } else if (change.what == 'd') {
            unlinkLevel(first, loose, at);
            freeLevel(at);
        } else {
            free(at->name);
            at->name = (char *)levelAlloc(strlen(change.name) + 1);
            memcpy(at->name, change.name, strlen(change.name) + 1);
        }
    }
    return true;
}

// A file, the changes made to it, the file saved after them and the list read back from that, which is
// the list after the changes.
struct ChangeCase {
    const char *what;
    std::string file;
    std::vector<Change> changes;
    std::string saved;
    std::string list;
};

// Reads the case's file, makes its changes, saves, and checks what was saved and what reads back from it.
void expectChanges(const std::string &dir, const ChangeCase &c) {
    SCOPED_TRACE(c.what);
    kitWriteText(dir + "/be.txt", c.file);
    LoadResult loaded = loadCollection((dir + "/be.txt").c_str());
    ASSERT_TRUE(loaded.status == LOAD_OK || loaded.status == LOAD_TOO_LARGE);
    Level *first = loaded.first;
    KeptLines *loose = loaded.loose;
    ASSERT_TRUE(apply(&first, &loose, c.changes));
    ASSERT_TRUE(saveCollection(first, loose, (dir + "/ki.txt").c_str()));
    EXPECT_EQ(kitReadFile(dir + "/ki.txt"), kitOnDisk(c.saved));
    LoadResult again = loadCollection((dir + "/ki.txt").c_str());
    EXPECT_EQ(listText(again.first), c.list);
    EXPECT_EQ(listText(again.first), listText(first));
    unloadLevel(again.first);
    freeKept(again.loose);
    unloadLevel(first);
    freeKept(loose);
}

class KeptLinesTest : public ::testing::Test {
  protected:
    void SetUp() override {
        dir = kitTempDir();
        ASSERT_FALSE(dir.empty());
    }
    std::string dir;
};

TEST_F(KeptLinesTest, EveryChangeKeepsTheLinesNoLevelShows) {
    const std::string levelA = "; A\n#####\n#@$.#\n#####\n\n", levelB = "; B\n#####\n#.$@#\n#####\n\n";
    const std::string nagy = "; Nagy szint\n" + BIG + "\n", remark = "Megjegyzés B előtt\n";
    const std::string title = "Title: Próba gyűjtemény\n", end = "Vége\n", fresh = "; Új\n   \n\n";
    const ChangeCase cases[] = {
        {"deleting the second level takes its name line and rows only",
         PROBA,
         {{'d', 1, nullptr}},
         title + levelA + nagy + remark + end,
         "[A]|#####|#@$.#|#####\n"},
        {"deleting the first level keeps the head",
         PROBA,
         {{'d', 0, nullptr}},
         title + nagy + remark + levelB + end,
         "[B]|#####|#.$@#|#####\n"},
        {"deleting both keeps every other line",
         PROBA,
         {{'d', 1, nullptr}, {'d', 0, nullptr}},
         title + nagy + remark + end,
         ""},
        {"a new first level comes after the title",
         PROBA,
         {{'b', 0, nullptr}},
         title + fresh + levelA + nagy + remark + levelB + end,
         "[Új]|   \n[A]|#####|#@$.#|#####\n[B]|#####|#.$@#|#####\n"},
        {"a new level before the second comes right before its name line",
         PROBA,
         {{'b', 1, nullptr}},
         title + levelA + nagy + remark + fresh + levelB + end,
         "[A]|#####|#@$.#|#####\n[Új]|   \n[B]|#####|#.$@#|#####\n"},
        {"a new level after the first comes right after its rows",
         PROBA,
         {{'a', 0, nullptr}},
         title + levelA + fresh + nagy + remark + levelB + end,
         "[A]|#####|#@$.#|#####\n[Új]|   \n[B]|#####|#.$@#|#####\n"},
        // The unnamed second level must stay unnamed under the head remark that now stands before it.
        {"deleting the first level renames nothing",
         FEJ,
         {{'d', 0, nullptr}},
         "; Gyűjtemény címe\n" + std::string(";\0\0\n", 4) + "#####\n#@$.#\n#####\n\n",
         "[]|#####|#@$.#|#####\n"},
        {"a file with no level to show keeps its lines under a new level",
         NAGY,
         {{'o', -1, nullptr}},
         NAGY + fresh,
         "[Új]|   \n"},
        {"so does a file of remarks only",
         "Title: Próba\nAuthor: Valaki\n",
         {{'o', -1, nullptr}},
         "Title: Próba\nAuthor: Valaki\n" + fresh,
         "[Új]|   \n"},
        // After a level too large to load, which forgets the name before it, an empty name is a plain "; ".
        {"no zero bytes where a plain line keeps the name empty",
         "; Széles\n" + BIG + "\n; B\n###\n",
         {{'r', 0, ""}},
         "; Széles\n" + BIG + "\n; \n###\n\n",
         "[]|###\n"},
        {"zero bytes where a remark would name the level",
         "; Megjegyzés\n; B\n###\n",
         {{'r', 0, ""}},
         "; Megjegyzés\n" + std::string(";\0\0\n", 4) + "###\n\n",
         "[]|###\n"},
        {"a renamed level gets a fresh name line",
         "Szerző: X\n;Bea\n###\n",
         {{'r', 0, "Béla"}},
         "Szerző: X\n; Béla\n###\n\n",
         "[Béla]|###\n"},
    };
    for (const ChangeCase &c : cases) {
        expectChanges(dir, c);
    }
}

// The shipped collections keep a remark under each level's rows, its fewest pushes and moves: it describes
// that level, so it goes when the level is deleted instead of standing above the next one.
TEST_F(KeptLinesTest, DeletingALevelTakesTheRemarkUnderItsRows) {
    const std::string head = "Kezdő: próba gyűjtemény.\n";
    const std::string pince = "; Csendes pince\n#######\n#@ $ .#\n#######\nLegkevesebb tolás: 2, lépés: 3\n\n";
    const std::string kamra = "; Poros kamra\n#####\n#@$.#\n#####\nLegkevesebb tolás: 1, lépés: 2\n\n";
    kitWriteText(dir + "/be.txt", head + pince + kamra);
    LoadResult loaded = loadCollection((dir + "/be.txt").c_str());
    ASSERT_EQ(loaded.status, LOAD_OK);
    Level *first = loaded.first;
    KeptLines *loose = loaded.loose;
    Level *deleted = first;
    unlinkLevel(&first, &loose, deleted);
    freeLevel(deleted);
    ASSERT_TRUE(saveCollection(first, loose, (dir + "/ki.txt").c_str()));
    std::string saved = kitReadFile(dir + "/ki.txt");
    EXPECT_EQ(saved.find("tolás: 2, lépés: 3"), std::string::npos) << saved;
    EXPECT_EQ(saved, kitOnDisk(head + kamra));
    LoadResult again = loadCollection((dir + "/ki.txt").c_str());
    EXPECT_EQ(listText(again.first), "[Poros kamra]|#####|#@$.#|#####\n");
    unloadLevel(again.first);
    freeKept(again.loose);
    unloadLevel(first);
    freeKept(loose);
}

// The lines after a level's rows, up to the line that ends it, are its own: they go when it is deleted and
// stay under its rows otherwise; the lines above and among its rows and the line that ends it stay.
TEST_F(KeptLinesTest, LinesAfterALevelsRowsAreItsOwn) {
    const std::string rowsA = "#####\n#@$.#\n#####\n", rowsB = "#####\n#.$@#\n#####\n";
    const std::string a = "; A\n" + rowsA, b = "; B\n" + rowsB;
    const std::string remarkA = "Legkevesebb tolás: 1, lépés: 3\n", remarkB = "Legkevesebb tolás: 1, lépés: 1\n";
    const std::string listA = "[A]|#####|#@$.#|#####\n", listB = "[B]|#####|#.$@#|#####\n";
    std::string tall = "; Magas\n";
    for (int i = 0; i < 12; ++i) {
        tall += "#\n";
    }
    const ChangeCase cases[] = {
        {"several remark lines under the rows go together",
         a + remarkA + "Megjegyzés: könnyű\n\n" + b + remarkB,
         {{'d', 0, nullptr}},
         b + remarkB + "\n",
         listB},
        {"without an empty line at the end of the file the remarks after the last rows are the last level's",
         a + remarkA + "\n" + b + remarkB + "Vége",
         {{'d', 1, nullptr}},
         a + remarkA + "\n",
         listA},
        {"the end of the file after the empty line stays",
         a + remarkA + "\n" + b + remarkB + "\nVége\n",
         {{'d', 1, nullptr}},
         a + remarkA + "\nVége\n",
         listA},
        {"a level with no lines after its rows leaves the next one its remark",
         a + "\n" + b + remarkB + "\n",
         {{'d', 0, nullptr}},
         b + remarkB + "\n",
         listB},
        {"the lines above and among the rows stay",
         "; A\nSzerző: X\n#####\nKözben\n#@$.#\n#####\n" + remarkA + "\n" + b,
         {{'d', 0, nullptr}},
         "Szerző: X\nKözben\n" + b + "\n",
         listB},
        // The reader's rule: the last semicolon line before the level ends names it, here the one after the
        // rows; the name line above the rows is then a remark.
        {"a semicolon line after the rows names the level and goes with it",
         a + "; Legkevesebb tolás: 1\n\n" + b,
         {{'d', 0, nullptr}},
         "; A\n" + b + "\n",
         listB},
        {"a lone semicolon ends the level like an empty line and stays with what follows it",
         a + remarkA + ";\nMegjegyzés B előtt\n\n" + b,
         {{'d', 0, nullptr}},
         ";\nMegjegyzés B előtt\n\n" + b + "\n",
         listB},
        // Without an empty line between them the reader makes one level of both, named by the second name
        // line: the first name line and the remark among the rows stay, the remark after the rows goes.
        {"no empty line before the next name line makes one level",
         a + remarkA + b + remarkB + "\n",
         {{'d', 0, nullptr}},
         "; A\n" + remarkA,
         ""},
        {"a tall level's rows past the eleventh and the remark after them go",
         tall + remarkA + "\n" + b,
         {{'d', 0, nullptr}},
         b + "\n",
         listB},
        {"End puts the new level below the remark, at the empty line",
         a + remarkA + "\n" + b + remarkB + "\n",
         {{'a', 0, nullptr}},
         a + remarkA + "\n; Új\n   \n\n" + b + remarkB + "\n",
         listA + "[Új]|   \n" + listB},
        {"a renamed level keeps its remark under its rows",
         a + remarkA + "\n" + b,
         {{'r', 0, "Béla"}},
         "; Béla\n" + rowsA + remarkA + "\n" + b + "\n",
         "[Béla]|#####|#@$.#|#####\n" + listB},
    };
    for (const ChangeCase &c : cases) {
        expectChanges(dir, c);
    }
}

// A level named by a line that the reader cuts keeps that line whole while it keeps its name.
TEST_F(KeptLinesTest, NameLinesAreWrittenAsTheyStood) {
    const std::string huge = "; " + std::string(20000, 'n') + "\n";
    const std::string remark77 = "; Megjegyzés, amely hosszabb hatvanhárom bájtnál, és egy szintet nevez meg.\n";
    const std::string zero = std::string("; Név\0vége\n", 13);
    for (const std::string &nameLine : {huge, remark77, zero}) {
        std::string content = "Title: X\n" + nameLine + "#####\n#@$.#\n#####\n\n";
        kitWriteText(dir + "/be.txt", content);
        LoadResult loaded = loadLevel((dir + "/be.txt").c_str());
        ASSERT_EQ(loaded.status, LOAD_OK);
        ASSERT_TRUE(saveLevel(loaded.first, (dir + "/ki.txt").c_str()));
        EXPECT_EQ(kitReadFile(dir + "/ki.txt"), kitOnDisk(content)) << nameLine.size();
        unloadLevel(loaded.first);
    }
}

// A collection whose save would pass the reader's size limit is not saved: the old file stays.
TEST_F(KeptLinesTest, NoSaveWritesAFileTheReaderRefuses) {
    // A remark of 60 MiB and levels whose one-character rows are padded to 19 columns when saved: read
    // in under 64 MiB, written in over it.
    std::string content = "Megjegyzés: " + std::string(60 << 20, 'm') + "\n";
    std::string level = std::string(19, '#') + "\n";
    for (int i = 0; i < 10; ++i) {
        level += "#\n";
    }
    for (int i = 0; i < 30000; ++i) {
        content += level + "\n";
    }
    ASSERT_LE(content.size(), (size_t)LEVEL_FILE_MAX_BYTES);
    std::string path = dir + "/nagy.txt";
    kitWriteFile(path, content);
    LoadResult loaded = loadLevel(path.c_str());
    ASSERT_EQ(loaded.status, LOAD_OK);
    EXPECT_FALSE(saveLevel(loaded.first, path.c_str()));
    EXPECT_EQ(kitReadFile(path), content);
    // Without the padding it fits again.
    for (Level *l = loaded.first; l != nullptr; l = l->next) {
        l->width = 1;
    }
    EXPECT_TRUE(saveLevel(loaded.first, path.c_str()));
    unloadLevel(loaded.first);
}

// ---- Random collections under random sequences of the editor's list changes -------------------------

// A generated file, with what each level owns (the line that names it, its rows, the rows past its
// eleventh and the lines after its rows up to the line that ends it) and the lines of the file that no
// level owns, each line marked with a number that makes it unique.
struct Generated {
    std::string content;
    std::vector<std::string> lines; // every line, in order, without line ends
    std::vector<int> owner;         // per line: the level that owns it, -1 for none
    std::vector<bool> unique;       // the line is marked
    std::vector<bool> checked;      // the line must come back as it stood (not one of a level's cells)
    std::vector<bool> naming;       // the line names its level: a rename writes another in its place
    int levels = 0;
};

void addLine(Generated *g, const std::string &line, int owner, bool unique, bool checked = true) {
    g->lines.push_back(line);
    g->owner.push_back(owner);
    g->unique.push_back(unique);
    g->checked.push_back(checked);
    g->naming.push_back(false);
}

int pick(std::mt19937 &random, int n) {
    return (int)(random() % (unsigned)n);
}

std::string randomRow(std::mt19937 &random, int width) {
    const char chars[] = "# $.@*+";
    std::string r(1, '#');
    while ((int)r.size() < width) {
        r += chars[pick(random, 7)];
    }
    return r;
}

// Now and then remarks after a level's rows, which are the level's own. A semicolon one names the level in
// the end, and a name line above or among its rows (*naming, -1 for none) is a remark then.
void addRemarksAfterRows(Generated *g, std::mt19937 &random, int *mark, int level, int *naming) {
    int rowsEnd = (int)g->lines.size();
    int remarks = pick(random, 3) == 0 ? 1 + pick(random, 3) : 0;
    for (int t = 0; t < remarks; ++t) {
        std::string n = std::to_string(++*mark);
        if (pick(random, 3) != 0) {
            addLine(g, "Legkevesebb tolás: " + n + ", lépés: " + n, level, true);
            continue;
        }
        if (*naming >= 0 && *naming < rowsEnd) {
            g->owner[(size_t)*naming] = -1;
        }
        *naming = (int)g->lines.size();
        addLine(g, "; Legkevesebb tolás " + n, level, true);
    }
}

// A level: named by its own line (now and then after a row), by a remark before it (pendingName), or not
// at all; remarks after its rows now and then; ended by an empty line, by another short line, or, when it
// is the last piece of the file, now and then by the end of the file.
void addLevelPiece(Generated *g, std::mt19937 &random, int *mark, bool tall, int pendingName, bool last) {
    int level = g->levels++;
    std::string m = std::to_string(*mark);
    int height = 1 + pick(random, tall ? 14 : 6);
    int width = 1 + pick(random, LEVEL_MAX_WIDTH);
    int nameStyle = pick(random, 4);
    int nameAt = nameStyle == 1 ? 1 : 0;
    bool ownName = nameStyle < 2 && height > nameAt;
    int naming = ownName ? -1 : pendingName; // the line that names the level, -1 for none
    for (int r = 0; r < height; ++r) {
        if (ownName && r == nameAt) {
            naming = (int)g->lines.size();
            addLine(g, "; Szint " + m, level, true);
        }
        // The first eleven rows are the level's cells, compared as the list; the rows past them are kept
        // as they stood.
        addLine(g, randomRow(random, 1 + pick(random, width)), level, false, r >= LEVEL_MAX_HEIGHT);
        if (pick(random, 8) == 0 && r + 1 < height) {
            addLine(g, "Szerző " + std::to_string(++*mark), -1, true);
        }
    }
    addRemarksAfterRows(g, random, mark, level, &naming);
    if (naming >= 0) {
        g->owner[(size_t)naming] = level;
        g->naming[(size_t)naming] = true;
    }
    int ending = pick(random, 4);
    if (ending == 0) {
        addLine(g, "--", -1, false);
    } else if (ending != 1 || !last) {
        addLine(g, "", -1, false);
    }
}

Generated generate(std::mt19937 &random) {
    Generated g;
    int mark = 0;
    int pendingName = -1; // the newest name-like remark of the stretch, which a level without a name line takes
    int pieces = 1 + pick(random, 12);
    for (int p = 0; p < pieces; ++p) {
        int kind = pick(random, 10);
        std::string m = std::to_string(++mark);
        if (kind == 0) {
            addLine(&g, "Title: Gyűjtemény " + m, -1, true);
        } else if (kind == 1) {
            addLine(&g, "Megjegyzés " + m, -1, true);
        } else if (kind == 2) {
            pendingName = (int)g.lines.size();
            addLine(&g, "; Megjegyzés, mint egy név " + m, -1, true);
        } else if (kind == 3) {
            addLine(&g, pick(random, 2) == 0 ? "" : "--", -1, false);
        } else if (kind == 4) {
            // A level too wide to load: its lines stay, and it forgets the name before it.
            addLine(&g, "; Széles " + m, -1, true);
            addLine(&g, randomRow(random, 20 + pick(random, 10)) + std::string(mark % 7, '.'), -1, false);
            addLine(&g, randomRow(random, 3), -1, false);
            addLine(&g, "", -1, false);
            pendingName = -1;
        } else {
            addLevelPiece(&g, random, &mark, kind == 5, pendingName, p + 1 == pieces);
            pendingName = -1;
        }
    }
    for (const std::string &line : g.lines) {
        g.content += line + "\n";
    }
    // Now and then no line feed after the last line, which the reader still reads as a line.
    if (!g.lines.empty() && !g.lines.back().empty() && pick(random, 3) == 0) {
        g.content.pop_back();
    }
    if (pick(random, 3) == 0) {
        g.content = kitWithCrLf(g.content);
    }
    if (pick(random, 4) == 0) {
        g.content = "\xEF\xBB\xBF" + g.content;
    }
    return g;
}

const char *const NAMES[] = {"",  "Új", " szóköz előtt", ";pontosvessző", "; mint egy név", "#$.@", "Árvíztűrő", "😀",
                             "x", "  "};

// The edits made so far and what they did to the file's levels.
struct Edits {
    std::vector<int> origin; // per level of the list: which level of the file it is, -1 for a new one
    std::set<int> gone;      // levels of the file deleted
    std::set<int> renamed;   // levels of the file renamed
    int current = 0;
};

const char *randomName(std::mt19937 &random) {
    return NAMES[random() % (sizeof NAMES / sizeof NAMES[0])];
}

void deleteLevel(Level **first, KeptLines **loose, Level *level, Edits *edits) {
    if (edits->origin[(size_t)edits->current] >= 0) {
        edits->gone.insert(edits->origin[(size_t)edits->current]);
    }
    unlinkLevel(first, loose, level);
    freeLevel(level);
    edits->origin.erase(edits->origin.begin() + edits->current);
    if (edits->current >= (int)edits->origin.size() && edits->current > 0) {
        --edits->current;
    }
}

void deleteAll(Level **first, KeptLines **loose, Edits *edits) {
    while (*first != nullptr) {
        Level *level = *first;
        unlinkLevel(first, loose, level);
        freeLevel(level);
    }
    for (int o : edits->origin) {
        if (o >= 0) {
            edits->gone.insert(o);
        }
    }
    edits->origin.clear();
    edits->current = 0;
}

// One random edit of the list: a new level before or after the current one, a delete, a rename, a painted
// cell, another current level, or every level deleted.
void randomEdit(std::mt19937 &random, Level **first, KeptLines **loose, Edits *edits) {
    int count = (int)edits->origin.size();
    int what = (int)(random() % 7);
    Level *at = levelAt(*first, edits->current);
    if (what <= 1 || count == 0) {
        Level *level = kitBlankLevel(1 + (int32_t)(random() % LEVEL_MAX_WIDTH),
                                     1 + (int32_t)(random() % LEVEL_MAX_HEIGHT), randomName(random));
        bool after = what == 1;
        linkLevel(first, loose, at, level, after);
        int index = count == 0 ? 0 : edits->current + (after ? 1 : 0);
        edits->origin.insert(edits->origin.begin() + index, -1);
        edits->current = index;
    } else if (what == 2) {
        deleteLevel(first, loose, at, edits);
    } else if (what == 3) {
        const char *name = randomName(random);
        free(at->name);
        at->name = (char *)levelAlloc(strlen(name) + 1);
        memcpy(at->name, name, strlen(name) + 1);
        if (edits->origin[(size_t)edits->current] >= 0) {
            edits->renamed.insert(edits->origin[(size_t)edits->current]);
        }
    } else if (what == 4) {
        at->cells[random() % (unsigned)(at->width * at->height)] = 1 + (TileState)(random() % 7);
    } else if (what == 5) {
        edits->current = (int)(random() % (unsigned)count);
    } else {
        deleteAll(first, loose, edits);
    }
}

// The lines of a saved file, whatever line ends the system gives them.
std::vector<std::string> savedLinesOf(const std::string &written) {
    std::string saved;
    for (size_t at = 0; at < written.size(); ++at) {
        if (!(written[at] == '\r' && at + 1 < written.size() && written[at + 1] == '\n')) {
            saved += written[at];
        }
    }
    std::vector<std::string> lines;
    size_t at = 0;
    for (size_t end; (end = saved.find('\n', at)) != std::string::npos; at = end + 1) {
        lines.push_back(saved.substr(at, end - at));
    }
    // A last line that had no line end in the file read keeps having none where lines keep their own.
    if (at < saved.size()) {
        lines.push_back(saved.substr(at));
    }
    return lines;
}

// Every line that no deleted level owned, but for the name lines of renamed levels, comes back, in order,
// a marked one exactly once; a marked line of a deleted level is gone; zero bytes stand only in the one
// name line that keeps a name empty.
void expectKeptLines(const Generated &g, const Edits &edits, const std::vector<std::string> &savedLines,
                     const std::string &written) {
    size_t next = 0;
    for (size_t i = 0; i < g.lines.size(); ++i) {
        int owner = g.owner[i];
        bool deleted = owner >= 0 && edits.gone.count(owner) != 0;
        bool expected = !deleted && !(owner >= 0 && g.naming[i] && edits.renamed.count(owner) != 0);
        int times = 0;
        for (const std::string &line : savedLines) {
            times += line == g.lines[i];
        }
        if (deleted && g.unique[i]) {
            EXPECT_EQ(times, 0) << "a deleted level's line came back: " << g.lines[i];
        }
        if (!expected || !g.checked[i] || g.lines[i].empty()) {
            continue;
        }
        while (next < savedLines.size() && savedLines[next] != g.lines[i]) {
            ++next;
        }
        ASSERT_LT(next, savedLines.size()) << "lost or out of order: " << g.lines[i] << "\n" << written;
        ++next;
        if (g.unique[i]) {
            EXPECT_EQ(times, 1) << g.lines[i];
        }
    }
    for (const std::string &line : savedLines) {
        if (line.find('\0') != std::string::npos) {
            EXPECT_EQ(line, std::string(";\0\0", 3));
        }
    }
}

TEST_F(KeptLinesTest, RandomEditsKeepEveryLineAndReadBackAsTheList) {
    int checked = 0;
    for (unsigned seed = 1; seed <= 400; ++seed) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        std::mt19937 random(seed);
        Generated g = generate(random);
        kitWriteText(dir + "/be.txt", g.content);
        LoadResult loaded = loadCollection((dir + "/be.txt").c_str());
        ASSERT_TRUE(loaded.status == LOAD_OK || loaded.status == LOAD_TOO_LARGE) << g.content;
        Level *first = loaded.first;
        KeptLines *loose = loaded.loose;
        Edits edits;
        for (Level *level = first; level != nullptr; level = level->next) {
            edits.origin.push_back((int)edits.origin.size());
        }
        ASSERT_EQ((int)edits.origin.size(), g.levels) << g.content;
        int steps = (int)(random() % 12);
        for (int s = 0; s < steps; ++s) {
            randomEdit(random, &first, &loose, &edits);
        }
        std::string out = dir + "/ki.txt";
        ASSERT_TRUE(saveCollection(first, loose, out.c_str()));
        std::string written = kitReadFile(out);
        LoadResult again = loadCollection(out.c_str());
        ASSERT_TRUE(again.status == LOAD_OK || again.status == LOAD_TOO_LARGE);
        EXPECT_EQ(listText(again.first), listText(first)) << g.content << "----\n" << written;
        expectKeptLines(g, edits, savedLinesOf(written), written);
        // What was saved is in the writer's form: saved again unchanged, it comes back byte for byte.
        ASSERT_TRUE(saveCollection(again.first, again.loose, out.c_str()));
        EXPECT_EQ(kitReadFile(out), written);
        unloadLevel(again.first);
        freeKept(again.loose);
        unloadLevel(first);
        freeKept(loose);
        ++checked;
    }
    EXPECT_EQ(checked, 400);
}

} // namespace
