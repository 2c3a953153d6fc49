// The level list's changes without any screen: linking a new level in and taking one out, with the lines a
// file keeps at its head, between its levels and at its end checked through what saving writes.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "file.h"
#include "kit.h"

namespace {

// A collection with a head, a remark before its last level and an end; three levels A, B and C.
const char THREE_LEVELS[] = "Gyűjtemény: próba\n"
                            "; A\n"
                            "#@#\n"
                            "\n"
                            "; B\n"
                            "#.#\n"
                            "\n"
                            "Megjegyzés C előtt\n"
                            "; C\n"
                            "#$#\n"
                            "\n"
                            "vége\n";

const char ONE_LEVEL[] = "fej\n"
                         "; A\n"
                         "#@#\n"
                         "\n"
                         "vég\n";

// Lines but no level: the list is empty and the lines are loose until a level comes.
const char NO_LEVEL[] = "csak szöveg\n";

// How the parts are written back: the writer's form of each level, the kept lines as they were.
const char HEAD[] = "Gyűjtemény: próba\n";
const char LEVEL_A[] = "; A\n#@#\n\n";
const char LEVEL_B[] = "; B\n#.#\n\n";
const char GAP[] = "Megjegyzés C előtt\n"; // between B and C: no level's own line
const char LEVEL_C[] = "; C\n#$#\n\n";
const char TAIL[] = "vége\n";
const char NEW_LEVEL[] = "; Új\n   \n\n"; // the new level: 3 x 1, all floor

// One change: link a new level in front of or behind the level at index `at` (-1: none, into an empty
// list), or unlink the level at index `at` and free it.
struct Change {
    bool link;
    int at;
    bool after;
};
Change linkBefore(int at) {
    return {true, at, false};
}
Change linkAfter(int at) {
    return {true, at, true};
}
Change linkOnly() {
    return {true, -1, false};
}
Change unlink(int at) {
    return {false, at, false};
}

struct ListCase {
    const char *what;
    const char *file;
    std::vector<Change> changes;
    std::string saved; // the whole file that saving the list writes
};

Level *levelAt(Level *first, int index) {
    Level *level = first;
    for (int i = 0; i < index && level != nullptr; i++) {
        level = level->next;
    }
    return level;
}

// Every link agrees with its neighbour's: forwards and backwards the list has the same levels.
::testing::AssertionResult linksAgree(const Level *first) {
    std::vector<const Level *> forwards;
    if (first != nullptr && first->prev != nullptr) {
        return ::testing::AssertionFailure() << "the first level has a previous one";
    }
    for (const Level *level = first; level != nullptr; level = level->next) {
        if (forwards.size() > 64) {
            return ::testing::AssertionFailure() << "the list does not end";
        }
        forwards.push_back(level);
    }
    size_t index = forwards.size();
    for (const Level *level = forwards.empty() ? nullptr : forwards.back(); level != nullptr; level = level->prev) {
        if (index == 0 || forwards[--index] != level) {
            return ::testing::AssertionFailure() << "the previous links do not go back along the next links";
        }
    }
    if (index != 0) {
        return ::testing::AssertionFailure() << "the previous links stop before the first level";
    }
    return ::testing::AssertionSuccess();
}

class ListChanges : public KitTest {};

// The cases: a file, the changes made to its list in turn, and the whole file that saving the list writes.
std::vector<ListCase> linkAndUnlinkCases() {
    const std::string head(HEAD), a(LEVEL_A), b(LEVEL_B), gap(GAP), c(LEVEL_C), tail(TAIL), n(NEW_LEVEL);
    const std::string oneHead = "fej\n", oneTail = "vég\n";
    return {
        {"a new level before the first comes after the head",
         THREE_LEVELS,
         {linkBefore(0)},
         head + n + a + b + gap + c + tail},
        {"a new level after the last comes before the end",
         THREE_LEVELS,
         {linkAfter(2)},
         head + a + b + gap + c + n + tail},
        {"after the first is right after its rows", THREE_LEVELS, {linkAfter(0)}, head + a + n + b + gap + c + tail},
        {"after the second is before the remark between it and the third",
         THREE_LEVELS,
         {linkAfter(1)},
         head + a + b + n + gap + c + tail},
        {"before the last is right before its name line, after the remark",
         THREE_LEVELS,
         {linkBefore(2)},
         head + a + b + gap + n + c + tail},
        {"into an empty list, after its lines", NO_LEVEL, {linkOnly()}, NO_LEVEL + n},
        {"before the only level", ONE_LEVEL, {linkBefore(0)}, oneHead + n + a + oneTail},
        {"after the only level", ONE_LEVEL, {linkAfter(0)}, oneHead + a + n + oneTail},
        {"deleting the first keeps the head", THREE_LEVELS, {unlink(0)}, head + b + gap + c + tail},
        {"deleting the middle one", THREE_LEVELS, {unlink(1)}, head + a + gap + c + tail},
        {"deleting the last keeps the remark before it and the end",
         THREE_LEVELS,
         {unlink(2)},
         head + a + b + gap + tail},
        {"deleting every level keeps every other line",
         THREE_LEVELS,
         {unlink(0), unlink(0), unlink(0)},
         head + gap + tail},
        {"deleting from the end keeps them in the same order",
         THREE_LEVELS,
         {unlink(2), unlink(1), unlink(0)},
         head + gap + tail},
        {"deleting the only level keeps its head and end", ONE_LEVEL, {unlink(0)}, oneHead + oneTail},
        {"a new first level, then the old first deleted",
         THREE_LEVELS,
         {linkBefore(0), unlink(1)},
         head + n + b + gap + c + tail},
        {"the new first level deleted again", THREE_LEVELS, {linkBefore(0), unlink(0)}, head + a + b + gap + c + tail},
        {"a new last level, then the old last deleted",
         THREE_LEVELS,
         {linkAfter(2), unlink(2)},
         head + a + b + gap + n + tail},
        {"a new level before the last, then the last deleted",
         THREE_LEVELS,
         {linkBefore(2), unlink(3)},
         head + a + b + gap + n + tail},
        {"every old level deleted after a new one came first",
         THREE_LEVELS,
         {linkBefore(0), unlink(1), unlink(1), unlink(1)},
         head + n + gap + tail},
        {"a level into the list that deleting emptied comes after its lines",
         ONE_LEVEL,
         {unlink(0), linkOnly()},
         oneHead + oneTail + n},
    };
}

// Makes one change to the list: a new level linked at its place, or a level unlinked and freed.
void applyChange(Level **first, KeptLines **loose, const Change &change) {
    Level *at = levelAt(*first, change.at);
    if (change.link) {
        ASSERT_EQ(at == nullptr, *first == nullptr) << "the case names a level the list does not have";
        Level *level = makeBlankLevel(3, 1, "Új");
        ASSERT_NE(level, nullptr);
        linkLevel(first, loose, at, level, change.after);
        EXPECT_EQ(level, levelAt(*first, at == nullptr ? 0 : change.at + (change.after ? 1 : 0)))
            << "the new level is not where it was put";
    } else {
        ASSERT_NE(at, nullptr) << "the case names a level the list does not have";
        unlinkLevel(first, loose, at);
        EXPECT_EQ(at->prev, nullptr);
        EXPECT_EQ(at->next, nullptr);
        freeLevel(at);
    }
}

TEST_F(ListChanges, LinkAndUnlinkKeepTheFilesLinesInPlace) {
    std::string dir = kitTempDir();
    ASSERT_FALSE(dir.empty());
    for (const ListCase &c : linkAndUnlinkCases()) {
        SCOPED_TRACE(c.what);
        std::string path = dir + "/lista.txt";
        kitWriteText(path, c.file);
        LoadResult loaded = loadCollection(path.c_str());
        ASSERT_EQ(loaded.status, LOAD_OK);
        Level *first = loaded.first;
        KeptLines *loose = loaded.loose;
        for (const Change &change : c.changes) {
            ASSERT_NO_FATAL_FAILURE(applyChange(&first, &loose, change));
            EXPECT_TRUE(linksAgree(first));
        }
        std::string out = dir + "/mentve.txt";
        EXPECT_TRUE(saveCollection(first, loose, out.c_str()));
        EXPECT_EQ(kitReadFile(out), kitOnDisk(c.saved));
        if (first != nullptr) {
            EXPECT_EQ(loose, nullptr) << "loose lines beside a level";
        }
        unloadLevel(first);
        freeKept(loose);
    }
}

} // namespace
