// Level files: cell characters, freeing, every rule of the reader, the writer's exact output, memory failures.
#include "kit.h"

#include "file.h"
#include "platform.h"

#include <fcntl.h>
#include <malloc.h>
#include <signal.h>
#include <stdio.h>
#include <string.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

namespace {

// A scratch folder per test; the allocator's failure switch is always off again afterwards.
class FileTest : public ::testing::Test {
  protected:
    void SetUp() override {
        levelAllocFailAt(0);
        ASSERT_FALSE(dir.empty());
    }
    void TearDown() override { levelAllocFailAt(0); }
    std::string path(const char *leaf) const { return folder.file(leaf); }
    KitFolder folder{"file"};
    const std::string dir = folder.path();
};

// One line per level: name|WxH|row|row..., the rows as the kit writes them.
std::string describe(const Level *first) {
    std::string out;
    for (const Level *level = first; level != nullptr; level = level->next) {
        out += level->name;
        out += "|" + std::to_string(level->width) + "x" + std::to_string(level->height);
        for (const std::string &row : kitLevelRows(level)) {
            out += "|" + row;
        }
        out += "\n";
    }
    return out;
}

struct Loaded {
    LoadStatus status;
    std::string levels;
};

Loaded loadText(const std::string &file, const std::string &content) {
    kitWriteFile(file, content);
    LoadResult result = loadLevel(file.c_str());
    Loaded loaded = {result.status, describe(result.first)};
    EXPECT_TRUE(kitListValid(result.first));
    unloadLevel(result.first);
    return loaded;
}

// A text literal with its zero bytes, without the terminating one.
template <size_t N> std::string withZeros(const char (&text)[N]) {
    return std::string(text, N - 1);
}

std::string repeat(char ch, size_t count) {
    return std::string(count, ch);
}

// Bytes in use on the heap, where the C library can tell (not under the sanitizers, whose leak check
// at exit covers the same ground).
long heapInUse() {
#if defined(__SANITIZE_ADDRESS__)
    return 0;
#else
    return (long)mallinfo2().uordblks;
#endif
}

TEST(Characters, MappingBothWays) {
    const char levelChars[] = " #@+$*.";
    const TileState states[] = {STATE_FLOOR,           STATE_WALL,  STATE_PLAYER, STATE_PLAYER_ON_TARGET, STATE_CRATE,
                                STATE_CRATE_ON_TARGET, STATE_TARGET};
    for (int i = 0; i < 7; ++i) {
        EXPECT_TRUE(checkTile(levelChars[i])) << levelChars[i];
        EXPECT_EQ(charToTile(levelChars[i]), states[i]) << levelChars[i];
        EXPECT_EQ(tileToChar(states[i]), levelChars[i]);
    }
    int levelCount = 0;
    for (int byte = 0; byte < 256; ++byte) {
        char ch = (char)byte;
        bool isLevelChar = byte != 0 && strchr(levelChars, byte) != nullptr;
        EXPECT_EQ(checkTile(ch), isLevelChar) << "byte " << byte;
        if (!isLevelChar) {
            EXPECT_EQ(charToTile(ch), STATE_NONE) << "byte " << byte;
        }
        levelCount += checkTile(ch) ? 1 : 0;
    }
    EXPECT_EQ(levelCount, 7);
    for (TileState outside :
         std::vector<TileState>{STATE_NONE, (TileState)8, (TileState)-1, (TileState)INT32_MIN, (TileState)INT32_MAX}) {
        EXPECT_EQ(tileToChar(outside), ' ') << outside;
    }
}

// Frees levels of every shape; run again and again, so that a leak outgrows the few freed blocks that the
// C library keeps aside for reuse (and counts as in use).
void freeSomeLevels() {
    freeLevel(nullptr);
    unloadLevel(nullptr);
    unloadLevel(kitLinkLevels({kitMakeLevel("egy", {"#"})}));
    unloadLevel(kitLinkLevels({kitMakeLevel("a", {"#@"}), kitMakeLevel("b", {"."}), kitMakeLevel("c", {"$ *"})}));
    Level *single = kitMakeLevel("egyedül", {"#"});
    freeLevel(single);
}

TEST(Freeing, NoneAndWholeLists) {
    freeSomeLevels();
    long heap = heapInUse();
    for (int round = 0; round < 20; ++round) {
        freeSomeLevels();
    }
    // Every block of every level is back (the sanitizer build's leak check sees the same at exit).
    EXPECT_EQ(heapInUse(), heap);
}

TEST(Allocator, FailsExactlyTheNthCallOnce) {
    long before = levelAllocCalls();
    levelAllocFailAt(3);
    void *a = levelAlloc(8);
    void *b = levelAlloc(8);
    void *c = levelAlloc(8);
    void *d = levelAlloc(8);
    EXPECT_NE(a, nullptr);
    EXPECT_NE(b, nullptr);
    EXPECT_EQ(c, nullptr);
    EXPECT_NE(d, nullptr);
    EXPECT_EQ(levelAllocCalls() - before, 4);
    levelAllocFailAt(0);
    void *e = levelAlloc(0); // a zero-byte request is still a block of its own
    EXPECT_NE(e, nullptr);
    free(a);
    free(b);
    free(d);
    free(e);
}

struct ReadCase {
    const char *title;
    std::string content;
    LoadStatus status;
    std::string levels;
};

std::vector<ReadCase> readCases() {
    const std::string name63 = repeat('n', 63);
    return {
        {"empty file", "", LOAD_OK, ""},
        {"names and empty lines only", "; Egy\n\n;Kettő\n\n\n", LOAD_OK, ""},
        {"one level", "; Első\n#####\n#@$.#\n#####\n\n", LOAD_OK, "Első|5x3|#####|#@$.#|#####\n"},
        {"all seven characters", "; Minden\n #@+$*.\n", LOAD_OK, "Minden|7x1| #@+$*.\n"},
        {"last level needs no empty line nor final line feed", "; Első\n###\n#@#", LOAD_OK, "Első|3x2|###|#@#\n"},
        {"runs of carriage returns", "; Első\r\r\n###\r\r\n\r\r\n#@#\r", LOAD_OK, "Első|3x1|###\n|3x1|#@#\n"},
        {"name right after the semicolon", ";Név\n###\n", LOAD_OK, "Név|3x1|###\n"},
        {"only one blank is dropped", ";  Név\n###\n", LOAD_OK, " Név|3x1|###\n"},
        {"a blank as the whole name", ";  \n###\n", LOAD_OK, " |3x1|###\n"},
        {"short semicolon lines name nothing and separate", ";\n###\n; \n#.#\n;x\n#$#\n;;\n#*#\n", LOAD_OK,
         "|3x1|###\n|3x1|#.#\n|3x1|#$#\n|3x1|#*#\n"},
        {"the last name line wins, even after rows", "; A\n; B\n###\n; C\n#@#\n\n", LOAD_OK, "C|3x2|###|#@#\n"},
        {"a comment at the head names the first level", "; Gyűjtemény\n\n###\n#@#\n\n; Második\n#.#\n", LOAD_OK,
         "Gyűjtemény|3x2|###|#@#\nMásodik|3x1|#.#\n"},
        {"a name does not pass to the next level", "; A\n###\n\n#@#\n", LOAD_OK, "A|3x1|###\n|3x1|#@#\n"},
        {"lines starting with a letter are ignored", "Title: Próba\n; A\n###\nAuthor: valaki\n#@#\n", LOAD_OK,
         "A|3x2|###|#@#\n"},
        {"a short foreign line separates", "###\nxx\n#@#\n\t\n#.#\n", LOAD_OK, "|3x1|###\n|3x1|#@#\n|3x1|#.#\n"},
        {"a three-byte foreign line does not separate", "###\nxxx\n#@#\n", LOAD_OK, "|3x2|###|#@#\n"},
        {"rows are padded with floor", "#\n###\n##\n", LOAD_OK, "|3x3|#  |###|## \n"},
        {"padding owes nothing to an earlier level", "; A\n#####\n#####\n\n; B\n###\n#\n", LOAD_OK,
         "A|5x2|#####|#####\nB|3x2|###|#  \n"},
        {"two levels without a separator are one", "; A\n###\n; B\n#@#\n", LOAD_OK, "B|3x2|###|#@#\n"},
        {"a blank after a row is a bad character", "; A\n###\n\n Szia\n", LOAD_BAD_CHARACTER, ""},
        {"tab inside a row", "; A\n#\t#\n", LOAD_BAD_CHARACTER, ""},
        {"minus inside a row", "#-#\n", LOAD_BAD_CHARACTER, ""},
        {"zero byte inside a row", withZeros("#\0#\n"), LOAD_BAD_CHARACTER, ""},
        {"UTF-8 inside a row", "; A\n###\n\n#é#\n", LOAD_BAD_CHARACTER, ""},
        {"a bad character after a wide level", "; A\n###\n\n" + repeat('#', 20) + "\n\n#x#\n", LOAD_BAD_CHARACTER, ""},
        {"a too wide row drops its level only", "; A\n###\n\n; B\n" + repeat('#', 25) + "\n#@#\n\n; C\n#.#\n",
         LOAD_TOO_LARGE, "A|3x1|###\nC|3x1|#.#\n"},
        {"rows that are not stored are not checked", "; B\n#" + repeat('x', 24) + "\n\n; C\n#.#\n", LOAD_TOO_LARGE,
         "C|3x1|#.#\n"},
        {"19 columns is not too wide", repeat('#', 19) + "\n", LOAD_OK, "|19x1|" + repeat('#', 19) + "\n"},
        {"13 rows keep 11, as wide as the twelfth",
         "; Magas\n#\n#\n#\n#\n#\n#\n#\n#\n#\n#\n#\n#####\n#\n\n; Utána\n#@#\n", LOAD_TOO_LARGE,
         "Magas|5x11|#    |#    |#    |#    |#    |#    |#    |#    |#    |#    |#    \nUtána|3x1|#@#\n"},
        {"a byte-order mark at the start is skipped", "\xEF\xBB\xBF; A\n###\n", LOAD_OK, "A|3x1|###\n"},
        {"a byte-order mark before a row", "\xEF\xBB\xBF###\n#@#\n", LOAD_OK, "|3x2|###|#@#\n"},
        {"a byte-order mark further on is an ignored line", "; A\n###\n\n\xEF\xBB\xBF; B\n#@#\n", LOAD_OK,
         "A|3x1|###\n|3x1|#@#\n"},
        // The reader treats a physical line as one line, however long.
        {"a name of 63 bytes comes back whole", "; " + name63 + "\n###\n", LOAD_OK, name63 + "|3x1|###\n"},
        {"a longer name keeps 63 bytes", "; " + name63 + "tail\n###\n", LOAD_OK, name63 + "|3x1|###\n"},
        {"a cut keeps whole characters", "; " + repeat('a', 62) + "éb\n###\n", LOAD_OK, repeat('a', 62) + "|3x1|###\n"},
        {"a cut name loses carriage returns at its end", "; " + repeat('r', 61) + "\r\r\r.\n###\n", LOAD_OK,
         repeat('r', 61) + "|3x1|###\n"},
        {"a zero byte ends a name", withZeros("; Név\0vége\n###\n"), LOAD_OK, "Név|3x1|###\n"},
        {"a zero byte after a carriage return", withZeros(";x[\r\0\0[[\n###\n"), LOAD_OK, "x[|3x1|###\n"},
        {"a long comment is one name line", "; " + repeat('x', 61) + "#####  .  @@@\n###\n", LOAD_OK,
         repeat('x', 61) + "##|3x1|###\n"},
        {"a long ignored line stays ignored", "Szerző: " + repeat('y', 54) + "# $ .\n###\n", LOAD_OK, "|3x1|###\n"},
        {"a very long row is too wide", "; A\n" + repeat('#', 100000) + "\n\n; B\n#@#\n", LOAD_TOO_LARGE,
         "B|3x1|#@#\n"},
        {"carriage returns after a full row", repeat('#', 19) + repeat('\r', 5000) + "\n#@#\n", LOAD_OK,
         "|19x2|" + repeat('#', 19) + "|#@#" + repeat(' ', 16) + "\n"},
        // A row line never ends a level, so narrow levels stay whole.
        {"one column", "; Keskeny\n#\n@\n.\n\n; Más\n###\n", LOAD_OK, "Keskeny|1x3|#|@|.\nMás|3x1|###\n"},
        {"two columns", "; Kettes\n##\n@.\n##\n", LOAD_OK, "Kettes|2x3|##|@.|##\n"},
        {"one cell", "; Pont\n@\n", LOAD_OK, "Pont|1x1|@\n"},
        {"blank lines between levels are floor rows", "; A\n###\n \n; B\n#@#\n  \n", LOAD_OK,
         "B|3x4|###|   |#@#|   \n"},
        // A level whose rows were all too long is forgotten with its name and width.
        {"nothing passes on from a dropped level", "; Széles\n" + repeat('#', 25) + "\n\n###\n", LOAD_TOO_LARGE,
         "|3x1|###\n"},
        {"a dropped level at the end of the file", "; A\n###\n\n; Széles\n" + repeat('#', 25), LOAD_TOO_LARGE,
         "A|3x1|###\n"},
    };
}

TEST_F(FileTest, ReaderRules) {
    for (const ReadCase &c : readCases()) {
        Loaded loaded = loadText(path("case.txt"), c.content);
        EXPECT_EQ(loaded.status, c.status) << c.title;
        EXPECT_EQ(loaded.levels, c.levels) << c.title;
    }
}

TEST_F(FileTest, CrLfReadsLikeLf) {
    int checked = 0;
    for (const ReadCase &c : readCases()) {
        if (c.content.find('\r') != std::string::npos) {
            continue;
        }
        Loaded loaded = loadText(path("crlf.txt"), kitWithCrLf(c.content));
        EXPECT_EQ(loaded.status, c.status) << c.title;
        EXPECT_EQ(loaded.levels, c.levels) << c.title;
        ++checked;
    }
    EXPECT_GT(checked, 30);
}

TEST_F(FileTest, LinesAcrossReadChunks) {
    // Levels far into a large file, and a level whose lines straddle the reader's chunk edges.
    std::string content;
    std::string expected;
    for (int i = 0; i < 2000; ++i) {
        std::string name = "Szint " + std::to_string(i);
        std::string row(1 + i % 19, "#@$.*+ "[i % 7]);
        row[0] = '#';
        content += "; " + name + "\n" + row + "\n" + row + "\n\n";
        expected += name + "|" + std::to_string(row.size()) + "x2|" + row + "|" + row + "\n";
    }
    Loaded loaded = loadText(path("big.txt"), content);
    EXPECT_EQ(loaded.status, LOAD_OK);
    EXPECT_EQ(loaded.levels, expected);
}

TEST(NameCut, WholeUtf8Characters) {
    struct Case {
        std::string text;
        int32_t kept;
    } cases[] = {
        {repeat('a', 10), 10},
        {repeat('a', 63), 63},
        {repeat('a', 64), 63},
        {repeat('a', 61) + "é", 63},            // ends exactly at the limit
        {repeat('a', 62) + "é", 62},            // two-byte character across the cut
        {repeat('a', 61) + "€", 61},            // three bytes, one kept
        {repeat('a', 62) + "€", 62},            // three bytes, the lead byte last
        {repeat('a', 60) + "😀", 60},            // four bytes, three kept
        {repeat('a', 59) + "😀b", 63},           // four bytes that fit
        {repeat('a', 61) + "\x80\x80\x80", 63}, // stray continuation bytes are cut nowhere
        {repeat('\x80', 70), 63},
        {repeat('a', 60) + "\r\r\rb", 60}, // carriage returns do not end a cut name
        {repeat('a', 61) + "\r\r", 61},    // nor does a name that fits
        {"\r", 0},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(file::keptNameBytes(c.text.data(), (int32_t)c.text.size()), c.kept) << c.text;
    }
}

TEST_F(FileTest, MissingFileCannotOpen) {
    LoadResult missing = loadLevel(path("nincs.txt").c_str());
    EXPECT_EQ(missing.status, LOAD_CANNOT_OPEN);
    EXPECT_EQ(missing.first, nullptr);
    EXPECT_FALSE(std::filesystem::exists(path("nincs.txt")));
}

// Makes the file at a path one byte larger than the reader opens, before the second read.
struct Grower {
    std::string file;
    int reads;
};
void growPastTheLimit(void *context) {
    Grower *grower = (Grower *)context;
    if (++grower->reads == 2) {
        EXPECT_EQ(truncate(grower->file.c_str(), LEVEL_FILE_MAX_BYTES + 1), 0);
    }
}

// A read that fails at the start, midway or at the very end, and a file that grows past the size limit
// while it is read: nothing of what was read is offered, and nothing of it is left on the heap.
TEST_F(FileTest, AFailedReadAndAFileGrowingPastTheLimitCannotOpen) {
    std::string content;
    for (int i = 0; content.size() < 40000; ++i) {
        content += "; Szint " + std::to_string(i) + "\n#####\n#@$.#\n#####\n\nMegjegyzés\n";
    }
    kitWriteFile(path("olvas.txt"), content);
    // The reader takes 16 KiB at a time: three reads with bytes, and a fourth that finds the end.
    for (long n = 1; n <= 4; ++n) {
        platformFailReadAt(n);
        unloadLevel(loadLevel(path("olvas.txt").c_str()).first); // the allocator's caches settle
        platformFailReadAt(n);
        long heap = heapInUse();
        LoadResult failed = loadLevel(path("olvas.txt").c_str());
        EXPECT_EQ(failed.status, LOAD_CANNOT_OPEN) << "failing read " << n;
        EXPECT_EQ(failed.first, nullptr) << "failing read " << n;
        EXPECT_EQ(heapInUse(), heap) << "failing read " << n;
    }
    platformFailReadAt(5);
    LoadResult whole = loadLevel(path("olvas.txt").c_str());
    platformFailReadAt(0);
    EXPECT_EQ(whole.status, LOAD_OK);
    EXPECT_NE(whole.first, nullptr);
    unloadLevel(whole.first);

    kitWriteFile(path("no.txt"), "; A\n###\n");
    Grower grower = {path("no.txt"), 0};
    platformBeforeRead(growPastTheLimit, &grower);
    LoadResult grown = loadLevel(path("no.txt").c_str());
    platformBeforeRead(nullptr, nullptr);
    EXPECT_GE(grower.reads, 2);
    EXPECT_EQ(grown.status, LOAD_CANNOT_OPEN);
    EXPECT_EQ(grown.first, nullptr);
}

TEST_F(FileTest, EveryAllocationFailureIsNoMemoryWithNothingLeft) {
    std::string content =
        "; Első\n#####\n#@$.#\n#####\n\n; Széles\n" + repeat('#', 30) + "\n\n;Harmadik\n###\n#+#\n\n#\n";
    kitWriteFile(path("levels.txt"), content);
    long before = levelAllocCalls();
    LoadResult plain = loadLevel(path("levels.txt").c_str());
    long calls = levelAllocCalls() - before;
    ASSERT_EQ(plain.status, LOAD_TOO_LARGE);
    ASSERT_EQ(describe(plain.first), "Első|5x3|#####|#@$.#|#####\nHarmadik|3x2|###|#+#\n|1x1|#\n");
    unloadLevel(plain.first);
    // A record, cells and a name for each level kept; the block of lines read since the last level; the
    // kept lines of the two levels that are not in the writer's form: the dropped level before the third
    // and the third's own stretch (its name line has no blank), and the last one, without a name line.
    EXPECT_EQ(calls, 13);
    for (long n = 1; n <= calls; ++n) {
        // Once before measuring, so that the allocator's caches of freed blocks hold the same as after.
        levelAllocFailAt(n);
        unloadLevel(loadLevel(path("levels.txt").c_str()).first);
        long heap = heapInUse();
        levelAllocFailAt(n);
        LoadResult failed = loadLevel(path("levels.txt").c_str());
        levelAllocFailAt(0);
        EXPECT_EQ(failed.status, LOAD_NO_MEMORY) << "failing call " << n;
        EXPECT_EQ(failed.first, nullptr) << "failing call " << n;
        EXPECT_EQ(heapInUse(), heap) << "failing call " << n;
    }
    levelAllocFailAt(calls + 1);
    LoadResult untouched = loadLevel(path("levels.txt").c_str());
    levelAllocFailAt(0);
    EXPECT_EQ(untouched.status, LOAD_TOO_LARGE);
    unloadLevel(untouched.first);
}

// The whole file is put together in memory before it is written: without that memory the save fails and
// the old file stays as it was.
TEST_F(FileTest, NoMemoryForTheWrittenFileIsAFailedSave) {
    kitWriteFile(path("regi.txt"), "; Régi\n###\n\n");
    Level *first = kitLinkLevels({kitMakeLevel("Új", {"#####", "#@$.#", "#####"})});
    levelAllocFailAt(1);
    EXPECT_FALSE(saveLevel(first, path("regi.txt").c_str()));
    levelAllocFailAt(0);
    EXPECT_EQ(kitReadFile(path("regi.txt")), "; Régi\n###\n\n");
    EXPECT_TRUE(saveLevel(first, path("regi.txt").c_str()));
    EXPECT_EQ(kitReadFile(path("regi.txt")), kitOnDisk("; Új\n#####\n#@$.#\n#####\n\n"));
    unloadLevel(first);
}

TEST_F(FileTest, WriterOutputExactly) {
    Level *first = kitLinkLevels({kitMakeLevel("Első", {"#####", "#@$.#", "#####"}), kitMakeLevel("", {"#~", "~+"}),
                                  kitMakeLevel("Csillag*", {" .*$"}), kitMakeLevel("Egy", {"#", "@"})});
    first->next->cells[1] = 8; // no state: written as floor
    first->next->cells[2] = -3;
    ASSERT_TRUE(saveLevel(first, path("out.txt").c_str()));
    EXPECT_EQ(kitReadFile(path("out.txt")),
              kitOnDisk("; Első\n#####\n#@$.#\n#####\n\n; \n# \n +\n\n; Csillag*\n .*$\n\n; Egy\n#\n@\n\n"));
    unloadLevel(first);
}

TEST_F(FileTest, EmptyCollection) {
    kitWriteFile(path("empty.txt"), "; Régi\n###\n");
    ASSERT_TRUE(saveLevel(nullptr, path("empty.txt").c_str()));
    EXPECT_EQ(kitReadFile(path("empty.txt")), "");
    LoadResult loaded = loadLevel(path("empty.txt").c_str());
    EXPECT_EQ(loaded.status, LOAD_OK);
    EXPECT_EQ(loaded.first, nullptr);
}

TEST_F(FileTest, SavedFileReadsBackWithNamesOf62And63Bytes) {
    std::string name62 = repeat('x', 60) + "é";
    std::string name63 = repeat('y', 61) + "ő";
    Level *first = kitLinkLevels({kitMakeLevel(name62.c_str(), {"#@#"}), kitMakeLevel(name63.c_str(), {"#", ".", "$"}),
                                  kitMakeLevel("", {"@."})});
    ASSERT_TRUE(saveLevel(first, path("names.txt").c_str()));
    LoadResult loaded = loadLevel(path("names.txt").c_str());
    EXPECT_EQ(loaded.status, LOAD_OK);
    EXPECT_EQ(describe(loaded.first), describe(first));
    unloadLevel(loaded.first);
    unloadLevel(first);
}

// Writes a file of one line of the given length that starts with first, then a level.
void writeLongLine(const std::string &file, char first, size_t length, char fill) {
    FILE *out = fopen(file.c_str(), "wb");
    ASSERT_NE(out, nullptr);
    std::string block(1 << 20, fill);
    block[0] = first;
    for (size_t left = length; left > 0;) {
        size_t size = left < block.size() ? left : block.size();
        ASSERT_EQ(fwrite(block.data(), 1, size, out), size);
        block[0] = fill;
        left -= size;
    }
    // Its line ends as this system writes them.
    std::string tail = kitOnDisk("\n\n; Utolsó\n#@#\n\n");
    ASSERT_EQ(fwrite(tail.data(), 1, tail.size(), out), tail.size());
    ASSERT_EQ(fclose(out), 0);
}

long peakKilobytes() {
    struct rusage usage;
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

TEST_F(FileTest, LongLinesUpToTheSizeLimit) {
    // One line of nearly the largest file that opens: a row too wide, or a remark, is kept whole.
    size_t length = (size_t)LEVEL_FILE_MAX_BYTES - 64;
    long peak = peakKilobytes();
    for (char first : {'#', ';', 'x'}) {
        writeLongLine(path("long.txt"), first, length, first == '#' ? '#' : 'y');
        LoadResult result = loadLevel(path("long.txt").c_str());
        EXPECT_EQ(result.status, first == '#' ? LOAD_TOO_LARGE : LOAD_OK) << first;
        EXPECT_EQ(describe(result.first), "Utolsó|3x1|#@#\n") << first;
        ASSERT_TRUE(saveLevel(result.first, path("saved.txt").c_str()));
        unloadLevel(result.first);
        // The same bytes, line ends included.
        EXPECT_EQ(std::filesystem::file_size(path("saved.txt")), std::filesystem::file_size(path("long.txt"))) << first;
    }
    // The kept line and its copies, never a growth without bound (the sanitizers keep freed memory for
    // a while, so there the bound says nothing).
#if !defined(__SANITIZE_ADDRESS__)
    EXPECT_LT(peakKilobytes() - peak, 4 * (long)(LEVEL_FILE_MAX_BYTES / 1024));
#else
    (void)peak;
#endif
}

TEST_F(FileTest, TrailingReturnsOfAHugeLineAreNoPartOfIt) {
    // A row of one wall followed by millions of carriage returns is still a row of one.
    std::string content = "; Fal\n#" + std::string(50u << 20, '\r') + "\n";
    kitWriteFile(path("returns.txt"), content);
    LoadResult result = loadLevel(path("returns.txt").c_str());
    EXPECT_EQ(result.status, LOAD_OK);
    EXPECT_EQ(describe(result.first), "Fal|1x1|#\n");
    unloadLevel(result.first);
}

// A reader that blocks or spins must fail the test, not hang it, and a busy machine must not fail a reader
// that does neither. So each load runs in a child of its own, all at once: a child that spins is ended by
// its CPU time (which other programs do not use up), one that blocks by a wall-clock bound far beyond what
// any load makes of the slowest case (reading 64 MiB takes about two seconds alone, half a minute beside
// thirty-two busy programs).
const unsigned LOAD_CPU_SECONDS = 60;
const unsigned LOAD_WALL_SECONDS = 300;

// The outcome of a load in words: "status N", or why it did not end.
std::string loadOutcome(int status) {
    if (WIFEXITED(status)) {
        return "status " + std::to_string(WEXITSTATUS(status));
    }
    if (WIFSIGNALED(status) && WTERMSIG(status) == SIGALRM) {
        return "did not finish within " + std::to_string(LOAD_WALL_SECONDS) + " s (the reader blocked)";
    }
    if (WIFSIGNALED(status) && WTERMSIG(status) == SIGXCPU) {
        return "used " + std::to_string(LOAD_CPU_SECONDS) + " s of CPU time without finishing (the reader spun)";
    }
    return WIFSIGNALED(status) ? "killed by signal " + std::to_string(WTERMSIG(status)) : "ended oddly";
}

// Loads every file in a child of its own, side by side; the outcome of each in words.
std::vector<std::string> loadOutcomes(const std::vector<std::string> &files) {
    fflush(nullptr);
    std::vector<pid_t> children;
    for (const std::string &file : files) {
        pid_t child = fork();
        if (child == 0) {
            const struct rlimit cpu = {LOAD_CPU_SECONDS, LOAD_CPU_SECONDS + 5};
            setrlimit(RLIMIT_CPU, &cpu);
            alarm(LOAD_WALL_SECONDS);
            LoadResult result = loadLevel(file.c_str());
            unloadLevel(result.first);
            _exit(result.status);
        }
        children.push_back(child);
    }
    std::vector<std::string> outcomes;
    for (pid_t child : children) {
        int status = 0;
        outcomes.push_back(child > 0 && waitpid(child, &status, 0) == child ? loadOutcome(status) : "no child");
    }
    return outcomes;
}

TEST_F(FileTest, OnlyRegularFilesUpToTheLimitOpen) {
    ASSERT_EQ(mkfifo(path("cso").c_str(), 0600), 0);
    // A pipe that a writer holds open but never writes to.
    ASSERT_EQ(mkfifo(path("nyitott-cso").c_str(), 0600), 0);
    int reader = open(path("nyitott-cso").c_str(), O_RDONLY | O_NONBLOCK);
    int writer = open(path("nyitott-cso").c_str(), O_WRONLY);
    ASSERT_GE(writer, 0);
    int sock = socket(AF_UNIX, SOCK_STREAM, 0);
    struct sockaddr_un address = {};
    address.sun_family = AF_UNIX;
    snprintf(address.sun_path, sizeof address.sun_path, "%s", path("foglalat").c_str());
    ASSERT_EQ(bind(sock, (struct sockaddr *)&address, sizeof address), 0);
    // Sparse files of exactly the limit and one byte more, the first with a level at its end.
    kitWriteFile(path("hatar.txt"), "");
    ASSERT_EQ(truncate(path("hatar.txt").c_str(), LEVEL_FILE_MAX_BYTES - 9), 0);
    {
        FILE *out = fopen(path("hatar.txt").c_str(), "ab");
        ASSERT_NE(out, nullptr);
        fputs("\n; A\n###\n", out);
        fclose(out);
    }
    ASSERT_EQ(std::filesystem::file_size(path("hatar.txt")), (uintmax_t)LEVEL_FILE_MAX_BYTES);
    kitWriteFile(path("nagy.txt"), "; A\n###\n");
    ASSERT_EQ(truncate(path("nagy.txt").c_str(), LEVEL_FILE_MAX_BYTES + 1), 0);
    struct Case {
        std::string file;
        int status;
    } cases[] = {
        {path("cso"), LOAD_CANNOT_OPEN}, {path("nyitott-cso"), LOAD_CANNOT_OPEN}, {path("foglalat"), LOAD_CANNOT_OPEN},
        {dir, LOAD_CANNOT_OPEN},         {"/dev/zero", LOAD_CANNOT_OPEN},         {"/dev/full", LOAD_CANNOT_OPEN},
        {"/dev/null", LOAD_CANNOT_OPEN}, {"/dev/tty", LOAD_CANNOT_OPEN},          {path("nagy.txt"), LOAD_CANNOT_OPEN},
        {path("hatar.txt"), LOAD_OK},
    };
    std::vector<std::string> files;
    for (const Case &c : cases) {
        files.push_back(c.file);
    }
    const std::vector<std::string> outcomes = loadOutcomes(files);
    for (size_t i = 0; i < files.size(); ++i) {
        EXPECT_EQ(outcomes[i], "status " + std::to_string(cases[i].status)) << files[i];
    }
    LoadResult limit = loadLevel(path("hatar.txt").c_str());
    EXPECT_EQ(describe(limit.first), "A|3x1|###\n");
    unloadLevel(limit.first);
    close(sock);
    close(writer);
    close(reader);
}

} // namespace
