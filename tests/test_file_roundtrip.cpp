// Whatever the editor can make comes back from a save and a load exactly: many generated collections.
#include "kit.h"

#include "file.h"

#include <string.h>

#include <filesystem>
#include <random>
#include <string>
#include <vector>

namespace {

class RoundTrip : public ::testing::Test {
  protected:
    void SetUp() override {
        char pattern[] = "/tmp/ladorix-trip-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        dir = pattern;
    }
    void TearDown() override {
        std::error_code ignored;
        std::filesystem::remove_all(dir, ignored);
    }
    std::string dir;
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

Level *makeLevel(int32_t width, int32_t height, const std::string &name) {
    Level *level = (Level *)levelAlloc(sizeof(Level));
    level->width = width;
    level->height = height;
    level->cells = (TileState *)levelAlloc(sizeof(TileState) * width * height);
    level->name = (char *)levelAlloc(name.size() + 1);
    memcpy(level->name, name.c_str(), name.size() + 1);
    level->prev = level->next = nullptr;
    level->kept = nullptr;
    return level;
}

// A collection as the editor could leave it: any size within the limits, any cell value 0 to 7
// (STATE_NONE included), names of up to maxNameBytes.
Level *randomCollection(std::mt19937 &random, int maxLevels, size_t maxNameBytes) {
    std::uniform_int_distribution<int> countPick(0, maxLevels);
    std::uniform_int_distribution<int32_t> widthPick(1, LEVEL_MAX_WIDTH);
    std::uniform_int_distribution<int32_t> heightPick(1, LEVEL_MAX_HEIGHT);
    std::uniform_int_distribution<int> cellPick(0, 7);
    std::uniform_int_distribution<int> edgePick(0, 5);
    Level *first = nullptr;
    Level *last = nullptr;
    int count = countPick(random);
    for (int i = 0; i < count; ++i) {
        // Narrow, flat and full-size levels come up often.
        int32_t width = edgePick(random) == 0 ? 1 + edgePick(random) % 2 : widthPick(random);
        int32_t height = edgePick(random) == 0 ? LEVEL_MAX_HEIGHT : heightPick(random);
        if (edgePick(random) == 0) {
            width = LEVEL_MAX_WIDTH;
        }
        Level *level = makeLevel(width, height, randomName(random, maxNameBytes));
        for (int32_t c = 0; c < width * height; ++c) {
            level->cells[c] = cellPick(random);
        }
        level->prev = last;
        (last != nullptr ? last->next : first) = level;
        last = level;
    }
    return first;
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

} // namespace
