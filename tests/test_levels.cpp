// The sample collection: it loads cleanly, every level is valid for play, and every level is solvable.
#include "kit.h"

#include "file.h"

#include <stdio.h>

#include <algorithm>
#include <filesystem>
#include <queue>
#include <string>
#include <unordered_map>
#include <vector>

namespace {

const std::string COLLECTION = std::string(LADORIX_SOURCE_DIR) + "/levels/palyak.txt";

// The solver's board: the level in a grid one cell wider on every side, so every step stays inside.
struct Board {
    int32_t size;
    int32_t steps[4];
    std::vector<uint8_t> wall;
    std::vector<int32_t> targets;
    // For each target, the fewest pushes that bring a crate from each cell onto it, other crates and
    // the figure's way aside; UNREACHABLE where no pushes do.
    std::vector<std::vector<int32_t>> distance;
    std::vector<int16_t> crates;
    int32_t player;
};

const int32_t UNREACHABLE = 1 << 20;

Board makeBoard(const Level *level) {
    Board board;
    int32_t stride = level->width + 2;
    board.size = stride * (level->height + 2);
    board.steps[0] = -1;
    board.steps[1] = 1;
    board.steps[2] = -stride;
    board.steps[3] = stride;
    board.wall.assign(board.size, 1);
    board.player = -1;
    for (int32_t r = 0; r < level->height; ++r) {
        for (int32_t c = 0; c < level->width; ++c) {
            int32_t at = (c + 1) + (r + 1) * stride;
            TileState state = level->cells[c + r * level->width];
            board.wall[at] = state == STATE_WALL || state == STATE_NONE;
            if (state == STATE_TARGET || state == STATE_PLAYER_ON_TARGET || state == STATE_CRATE_ON_TARGET) {
                board.targets.push_back(at);
            }
            if (state == STATE_CRATE || state == STATE_CRATE_ON_TARGET) {
                board.crates.push_back((int16_t)at);
            }
            if (state == STATE_PLAYER || state == STATE_PLAYER_ON_TARGET) {
                board.player = at;
            }
        }
    }
    // Pulling a crate away from a target, backwards: from x the crate came from x - step when the
    // figure could stand at x - 2 * step to push it.
    for (int32_t target : board.targets) {
        std::vector<int32_t> distance(board.size, UNREACHABLE);
        std::vector<int32_t> queue = {target};
        distance[target] = 0;
        for (size_t i = 0; i < queue.size(); ++i) {
            for (int32_t step : board.steps) {
                int32_t from = queue[i] - step;
                int32_t behind = from - step;
                if (behind >= 0 && behind < board.size && distance[from] == UNREACHABLE && !board.wall[from] &&
                    !board.wall[behind]) {
                    distance[from] = distance[queue[i]] + 1;
                    queue.push_back(from);
                }
            }
        }
        board.distance.push_back(distance);
    }
    return board;
}

// Fewest pushes that cover every target: an A* search over crate positions, with the figure reduced to
// the area it can reach and each target's nearest crate as the estimate; -1 without a solution.
int solve(const Level *level, size_t stateLimit = 2000000) {
    Board board = makeBoard(level);
    if (board.player < 0 || board.crates.size() < board.targets.size()) {
        return -1;
    }
    const size_t count = board.crates.size();
    std::vector<uint8_t> crateAt(board.size, 0);
    std::vector<int32_t> reach(board.size, 0);
    std::vector<int32_t> stack(board.size);
    int32_t mark = 0;
    // Marks the cells the figure reaches; returns the smallest of them.
    auto flood = [&](int32_t start) {
        ++mark;
        int32_t top = 0;
        stack[top++] = start;
        reach[start] = mark;
        int32_t smallest = start;
        while (top > 0) {
            int32_t at = stack[--top];
            smallest = std::min(smallest, at);
            for (int32_t step : board.steps) {
                int32_t next = at + step;
                if (reach[next] != mark && !board.wall[next] && !crateAt[next]) {
                    reach[next] = mark;
                    stack[top++] = next;
                }
            }
        }
        return smallest;
    };
    // Lower bound of the pushes still needed; UNREACHABLE when a target can get no crate at all.
    auto estimate = [&](const int16_t *crates) {
        int32_t total = 0;
        for (const std::vector<int32_t> &distance : board.distance) {
            int32_t nearest = UNREACHABLE;
            for (size_t i = 0; i < count; ++i) {
                nearest = std::min(nearest, distance[crates[i]]);
            }
            if (nearest == UNREACHABLE) {
                return UNREACHABLE;
            }
            total += nearest;
        }
        return total;
    };
    // A position is its sorted crates and the first cell of the figure's area; positions are kept
    // one after another in one array, with the figure's cell after the crates.
    const size_t stride = count + 1;
    std::vector<int16_t> positions;
    std::vector<int32_t> pushes;
    std::unordered_map<std::string, int32_t> best; // key -> fewest pushes seen
    auto key = [&](const int16_t *crates, int32_t area) {
        std::string text(reinterpret_cast<const char *>(crates), count * sizeof(int16_t));
        text.append(reinterpret_cast<const char *>(&area), sizeof area);
        return text;
    };
    typedef std::pair<int32_t, int32_t> Entry; // (pushes + estimate, position index), smallest first
    std::priority_queue<Entry, std::vector<Entry>, std::greater<Entry>> open;
    std::sort(board.crates.begin(), board.crates.end());
    positions.insert(positions.end(), board.crates.begin(), board.crates.end());
    positions.push_back((int16_t)board.player);
    pushes.push_back(0);
    for (size_t i = 0; i < count; ++i) {
        crateAt[board.crates[i]] = 1;
    }
    best[key(board.crates.data(), flood(board.player))] = 0;
    open.push({estimate(board.crates.data()), 0});
    std::vector<int16_t> next(stride);
    while (!open.empty() && best.size() < stateLimit) {
        int32_t index = open.top().second;
        open.pop();
        std::vector<int16_t> current(positions.begin() + index * stride, positions.begin() + (index + 1) * stride);
        int32_t done = pushes[index];
        for (size_t i = 0; i < count; ++i) {
            crateAt[current[i]] = 1;
        }
        if (estimate(current.data()) == 0) {
            bool covered = true;
            for (int32_t target : board.targets) {
                covered = covered && crateAt[target];
            }
            if (covered) {
                return done;
            }
        }
        flood(current[count]);
        std::vector<int32_t> canStand(reach);
        int32_t standMark = mark;
        for (size_t i = 0; i < count; ++i) {
            for (int32_t step : board.steps) {
                int32_t crate = current[i];
                int32_t to = crate + step;
                if (canStand[crate - step] != standMark || board.wall[to] || crateAt[to]) {
                    continue;
                }
                next.assign(current.begin(), current.end());
                next[i] = (int16_t)to;
                int32_t guess = estimate(next.data());
                if (guess == UNREACHABLE) {
                    continue;
                }
                std::sort(next.begin(), next.begin() + count);
                crateAt[crate] = 0;
                crateAt[to] = 1;
                next[count] = (int16_t)crate;
                auto seen = best.emplace(key(next.data(), flood(crate)), done + 1);
                crateAt[to] = 0;
                crateAt[crate] = 1;
                if (!seen.second) {
                    if (seen.first->second <= done + 1) {
                        continue;
                    }
                    seen.first->second = done + 1;
                }
                open.push({done + 1 + guess, (int32_t)pushes.size()});
                positions.insert(positions.end(), next.begin(), next.end());
                pushes.push_back(done + 1);
            }
        }
        for (size_t i = 0; i < count; ++i) {
            crateAt[current[i]] = 0;
        }
    }
    return -1;
}

TEST(Solver, KnownFixtures) {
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
    LoadResult loaded = loadLevel(COLLECTION.c_str());
    ASSERT_EQ(loaded.status, LOAD_OK);
    int count = 0;
    for (const Level *level = loaded.first; level != nullptr; level = level->next) {
        ++count;
    }
    EXPECT_GE(count, 12);
    // The file is exactly what the game itself would write.
    KitFolder folder("levels");
    ASSERT_FALSE(folder.path().empty());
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
