// The sample collection: it loads cleanly, every level is valid for play, and every level is solvable.
#include "kit.h"

#include "file.h"
#include "solver.h"

#include <stdio.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

namespace {

const std::string COLLECTION = std::string(LADORIX_SOURCE_DIR) + "/levels/palyak.txt";

// Fewest pushes by the level solver (leveltools/solver.*); -1 without a solution.
int solve(const Level *level) {
    solver::Result result = solver::solve(level);
    return result.outcome == solver::SOLVED ? result.pushes : -1;
}

TEST(SampleSolver, KnownFixtures) {
    struct Case {
        std::vector<std::string> rows;
        int pushes;
    } cases[] = {
        {{"#####", "#@$.#", "#####"}, 1},
        {{"######", "#@$ .#", "######"}, 2},
        {{"#####", "#@*.#", "#  $#", "#####"}, -1},        // the loose crate is stuck in its corner
        {{"####", "#@$#", "#..#", "####"}, -1},            // two targets, one crate
        {{"#####", "#+$ #", "#   #", "#####"}, 1},         // back onto the figure's own target
        {{"#######", "#@$ $.#", "#     #", "#######"}, 1}, // more crates than targets
        {{"######", "#    #", "# $$ #", "# .. #", "#@   #", "######"}, 2},
        {{"####", "#.@#", "####"}, -1}, // an empty target and no crate
    };
    for (const Case &c : cases) {
        Level *level = kitMakeLevel("", c.rows);
        EXPECT_EQ(solve(level), c.pushes) << c.rows[1];
        freeLevel(level);
    }
}

TEST(SampleCollection, LoadsAndSavesUnchanged) {
    // The collection as a text file of this system, as the game ships it.
    KitFolder folder("levels");
    ASSERT_FALSE(folder.path().empty());
    std::string source = folder.file("be.txt");
    kitWriteText(source, kitReadFile(COLLECTION));
    LoadResult loaded = loadLevel(source.c_str());
    ASSERT_EQ(loaded.status, LOAD_OK);
    int count = 0;
    for (const Level *level = loaded.first; level != nullptr; level = level->next) {
        ++count;
    }
    EXPECT_GE(count, 12);
    // The file is exactly what the game itself would write.
    std::string copy = folder.file("palyak.txt");
    EXPECT_TRUE(saveLevel(loaded.first, copy.c_str()));
    EXPECT_EQ(kitReadFile(copy), kitOnDisk(kitReadFile(COLLECTION)));
    unloadLevel(loaded.first);
}

TEST(SampleCollection, EveryLevelIsValidAndSolvable) {
    LoadResult loaded = loadLevel(COLLECTION.c_str());
    ASSERT_EQ(loaded.status, LOAD_OK);
    std::vector<std::string> names;
    int index = 0;
    int previousPushes = 0;
    for (const Level *level = loaded.first; level != nullptr; level = level->next, ++index) {
        std::string name = level->name;
        EXPECT_FALSE(name.empty()) << "level " << index;
        EXPECT_EQ(std::count(names.begin(), names.end(), name), 0) << name;
        names.push_back(name);
        int players = 0;
        int crates = 0;
        int targets = 0;
        int emptyTargets = 0;
        for (int32_t i = 0; i < level->width * level->height; ++i) {
            TileState state = level->cells[i];
            players += state == STATE_PLAYER || state == STATE_PLAYER_ON_TARGET;
            crates += state == STATE_CRATE || state == STATE_CRATE_ON_TARGET;
            targets += state == STATE_TARGET || state == STATE_PLAYER_ON_TARGET || state == STATE_CRATE_ON_TARGET;
            emptyTargets += state == STATE_TARGET || state == STATE_PLAYER_ON_TARGET;
        }
        EXPECT_EQ(players, 1) << name;
        EXPECT_GE(crates, targets) << name;
        EXPECT_GT(emptyTargets, 0) << name << " is solved already";
        int pushes = solve(level);
        printf("%2d %-28s %2dx%-2d crates %d pushes %d\n", index + 1, name.c_str(), level->width, level->height, crates,
               pushes);
        EXPECT_GT(pushes, 0) << name << " has no solution";
        if (index == 0) {
            EXPECT_LE(pushes, 3) << "the first level is a first lesson";
        }
        previousPushes = std::max(previousPushes, pushes);
    }
    // The last level is a real puzzle.
    EXPECT_GE(previousPushes, 30);
    unloadLevel(loaded.first);
}

} // namespace
