// The shipped collections (levels/*.txt) against their record (tools/collections.txt): every level opens
// in play mode and is solved by replaying its recorded solution through play's own movement rules, with
// the figures its remark line states; the solver confirms the fewest pushes and moves where its search is
// small; names, remark lines, order of difficulty and the master collection's challenge.
#include "kit.h"

#include "generator.h"
#include "input.h"
#include "play.h"
#include "solver.h"

#include <stdio.h>
#include <string.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace {

const std::string LEVELS = std::string(LADORIX_SOURCE_DIR) + "/levels";
const std::string RECORD = std::string(LADORIX_SOURCE_DIR) + "/tools/collections.txt";

// The stated step: within a collection the difficulty measure may fall from one level to the next by at
// most this much. The generated collections are in the measure's order and never fall; the first lessons,
// drawn by hand, keep their order (the last, "Mestervizsga", stays last), in which it falls by up to 11.
const int32_t DIFFICULTY_STEP = 12;

// The solver runs in full on every level, with this limit on the positions its two searches store: the
// small levels (about two in three) finish within it and must give the recorded figures; the others are
// checked by replaying their recorded solutions here, and solved in full by the regeneration test
// (regenerate_collections_full, in the plain build).
const uint64_t SMALL_SEARCH_POSITIONS = 20000;

// One level of a file as its text shows it.
struct FileLevel {
    std::string name;
    std::vector<std::string> rows;
    std::vector<std::string> remarks; // the lines after the rows, before the empty line
};

// Reads the levels of a file in the writer's form: "; name", rows, remark lines, an empty line.
std::vector<FileLevel> readText(const std::string &text, std::vector<std::string> *head) {
    std::vector<FileLevel> levels;
    size_t at = 0;
    bool inLevel = false;
    while (at < text.size()) {
        size_t end = text.find('\n', at);
        if (end == std::string::npos) {
            end = text.size();
        }
        std::string line = text.substr(at, end - at);
        at = end + 1;
        if (line.rfind("; ", 0) == 0) {
            levels.push_back(FileLevel());
            levels.back().name = line.substr(2);
            inLevel = true;
        } else if (line.empty()) {
            inLevel = false;
        } else if (!inLevel) {
            head->push_back(line);
        } else if (checkTile(line[0]) && levels.back().remarks.empty()) {
            levels.back().rows.push_back(line);
        } else {
            levels.back().remarks.push_back(line);
        }
    }
    return levels;
}

std::vector<std::string> collectionFiles() {
    std::vector<std::string> files;
    for (const auto &entry : std::filesystem::directory_iterator(LEVELS)) {
        files.push_back(entry.path().filename().string());
    }
    std::sort(files.begin(), files.end());
    return files;
}

const gen::Collection *recorded(const gen::Record &record, const std::string &file) {
    for (const gen::Collection &collection : record.collections) {
        if (collection.file == file) {
            return &collection;
        }
    }
    return nullptr;
}

int32_t directionOf(char letter) {
    const char *at = strchr("lurdLURD", letter);
    return at == nullptr || letter == '\0' ? -1 : (int32_t)((at - "lurdLURD") % 4);
}

bool isCrate(TileState cell) {
    return cell == STATE_CRATE || cell == STATE_CRATE_ON_TARGET;
}

class Collections : public KitTest {};

TEST_F(Collections, EveryFileIsRecordedAndInTheWritersForm) {
    gen::Record record;
    std::string error;
    ASSERT_TRUE(gen::readRecord(RECORD, &record, &error)) << error;
    std::vector<std::string> files = collectionFiles();
    EXPECT_EQ(files.size(), record.collections.size());
    int32_t total = 0;
    for (const std::string &file : files) {
        const gen::Collection *collection = recorded(record, file);
        ASSERT_NE(collection, nullptr) << file << " is not in the record";
        std::string path = LEVELS + "/" + file;
        std::string text = kitReadFile(path);
        std::vector<std::string> head;
        std::vector<FileLevel> levels = readText(text, &head);
        ASSERT_EQ(levels.size(), collection->levels.size()) << file;
        total += (int32_t)levels.size();
        if (!collection->handmade) {
            EXPECT_EQ(head, std::vector<std::string>{collection->title}) << file;
        }
        // Loaded and saved unchanged, the file comes back byte for byte: the reader keeps the remark
        // lines and the writer puts them back (in the line ends of the system's text files).
        LoadResult loaded = loadLevel(path.c_str());
        ASSERT_EQ(loaded.status, LOAD_OK) << file;
        std::string copy = kitTempDir() + "/" + file;
        EXPECT_TRUE(saveLevel(loaded.first, copy.c_str())) << file;
        EXPECT_EQ(kitReadFile(copy), kitOnDisk(text)) << file;
        int32_t count = 0;
        for (const Level *level = loaded.first; level != nullptr; level = level->next, ++count) {
            ASSERT_LT(count, (int32_t)levels.size());
            EXPECT_EQ(std::string(level->name), levels[count].name);
            EXPECT_EQ(kitLevelRows(level), levels[count].rows) << file << " " << level->name;
            // The remark line, exactly, right after the rows.
            const gen::RecordedLevel &entry = collection->levels[count];
            EXPECT_EQ(levels[count].remarks, std::vector<std::string>{gen::remarkLine(entry.pushes, entry.moves)})
                << file << " " << level->name;
            if (collection->handmade) {
                EXPECT_EQ(entry.name, levels[count].name) << file;
            }
        }
        EXPECT_EQ(count, (int32_t)levels.size()) << file;
        unloadLevel(loaded.first);
    }
    EXPECT_GE(total, 100);
}

TEST_F(Collections, NamesAreOursAndNoTwoAlike) {
    std::set<std::string> names;
    std::set<std::vector<std::string>> seen;
    for (const std::string &file : collectionFiles()) {
        std::vector<std::string> head;
        for (const FileLevel &level : readText(kitReadFile(LEVELS + "/" + file), &head)) {
            EXPECT_TRUE(names.insert(level.name).second) << level.name << " twice";
            EXPECT_TRUE(seen.insert(level.rows).second) << level.name << ": the same level twice";
            EXPECT_LE(level.name.size(), (size_t)NAME_MAX_BYTES) << level.name;
            // A capital letter first (an accented one is two bytes), never a blank or a sign.
            const std::string &name = level.name;
            bool capital = (name[0] >= 'A' && name[0] <= 'Z');
            for (const char *accented : {"Á", "É", "Í", "Ó", "Ö", "Ő", "Ú", "Ü", "Ű"}) {
                capital = capital || name.rfind(accented, 0) == 0;
            }
            EXPECT_TRUE(capital) << name;
            EXPECT_EQ(name.find("  "), std::string::npos) << name;
            EXPECT_NE(name.back(), ' ') << name;
        }
    }
    // The generator's word list holds no two names alike.
    std::set<std::string> list;
    for (int32_t i = 0; i < gen::nameCount(); ++i) {
        EXPECT_TRUE(list.insert(gen::nameAt(i)).second) << gen::nameAt(i);
        EXPECT_LE(gen::nameAt(i).size(), (size_t)NAME_MAX_BYTES);
    }
}

// Every level opens in play mode without a refusal, and its recorded solution, played through play's
// own rules, walks where it says, pushes where it says and solves the level with its last step.
TEST_F(Collections, RecordedSolutionsSolveEveryLevelByPlaysRules) {
    gen::Record record;
    std::string error;
    ASSERT_TRUE(gen::readRecord(RECORD, &record, &error)) << error;
    int32_t played = 0;
    for (const std::string &file : collectionFiles()) {
        const gen::Collection *collection = recorded(record, file);
        ASSERT_NE(collection, nullptr) << file;
        std::string path = LEVELS + "/" + file;
        char fileName[64] = {0};
        snprintf(fileName, sizeof fileName, "%s", file.c_str());
        play::PlayState opened;
        Opening opening =
            play::openPlay(loadLevel(path.c_str()), false, kit.renderer, kit.atlas, kit.font, fileName, &opened);
        ASSERT_EQ(opening.step, OPEN_READY) << file << ": " << (opening.text != nullptr ? opening.text : "");
        Level *first = opened.first;
        play::freeState(&opened);
        int32_t index = 0;
        for (Level *level = first; level != nullptr; level = level->next, ++index) {
            ASSERT_LT(index, (int32_t)collection->levels.size()) << file;
            const gen::RecordedLevel &entry = collection->levels[index];
            const std::string what = file + " " + level->name;
            play::PlayState state;
            ASSERT_TRUE(play::beginPlay(&state, first, level, kit.renderer, kit.atlas, kit.font, fileName));
            EXPECT_FALSE(state.solved) << what;
            int32_t pushes = 0;
            int32_t moves = 0;
            for (size_t i = 0; i < entry.solution.size(); ++i) {
                const char letter = entry.solution[i];
                const int32_t direction = directionOf(letter);
                ASSERT_GE(direction, 0) << what << ": letter " << letter;
                GridPoint step;
                ASSERT_TRUE(directionStep(direction, &step));
                TileState ahead =
                    play::getTileState(state.current, state.playerX + step.column, state.playerY + step.row);
                const bool push = letter >= 'A' && letter <= 'Z';
                EXPECT_EQ(isCrate(ahead), push) << what << ": step " << i;
                const bool last = i + 1 == entry.solution.size();
                if (last) {
                    kitKey(SDL_SCANCODE_RETURN); // answers the "solved" message
                }
                const int presents = kitPresentCount();
                ASSERT_TRUE(play::processMovement(direction, &state)) << what << ": step " << i << " " << letter;
                pushes += push;
                ++moves;
                // Solved with the last step, and not before: the message shows then and only then.
                ASSERT_EQ(state.solved, last) << what << ": step " << i;
                EXPECT_EQ(kitPresentCount() > presents, last) << what << ": step " << i;
                EXPECT_EQ(state.result, MODE_RUNNING) << what;
            }
            EXPECT_EQ(pushes, entry.pushes) << what;
            EXPECT_EQ(moves, entry.moves) << what;
            kitFlushEvents();
            play::freeState(&state);
            ++played;
        }
        EXPECT_EQ(index, (int32_t)collection->levels.size()) << file;
        unloadLevel(first);
    }
    EXPECT_GE(played, 100);
}

// The recorded figures are the fewest: the solver confirms them in full where its search is small.
TEST(CollectionFigures, TheSolverConfirmsTheRecordWhereItsSearchIsSmall) {
    gen::Record record;
    std::string error;
    ASSERT_TRUE(gen::readRecord(RECORD, &record, &error)) << error;
    int32_t solved = 0;
    int32_t total = 0;
    solver::Limits limits;
    limits.states = SMALL_SEARCH_POSITIONS;
    for (const std::string &file : collectionFiles()) {
        const gen::Collection *collection = recorded(record, file);
        ASSERT_NE(collection, nullptr) << file;
        LoadResult loaded = loadLevel((LEVELS + "/" + file).c_str());
        ASSERT_EQ(loaded.status, LOAD_OK);
        int32_t index = 0;
        for (const Level *level = loaded.first; level != nullptr; level = level->next, ++index, ++total) {
            const gen::RecordedLevel &entry = collection->levels[index];
            if (entry.positions > SMALL_SEARCH_POSITIONS / 8) {
                continue; // the push search alone is past a small search
            }
            solver::Result result = solver::solve(level, limits);
            if (result.outcome == solver::STATE_LIMIT || result.moveOutcome == solver::STATE_LIMIT) {
                continue;
            }
            ASSERT_EQ(result.outcome, solver::SOLVED) << file << " " << level->name;
            EXPECT_EQ(result.moveOutcome, solver::SOLVED) << file << " " << level->name;
            EXPECT_EQ(result.pushes, entry.pushes) << file << " " << level->name;
            EXPECT_EQ(result.moves, entry.moves) << file << " " << level->name;
            EXPECT_EQ(result.pushStates, entry.positions) << file << " " << level->name;
            EXPECT_EQ(result.solution, entry.solution) << file << " " << level->name;
            ++solved;
        }
        unloadLevel(loaded.first);
    }
    printf("solved in full: %d of %d levels\n", solved, total);
    EXPECT_GE(solved, 70);
}

// Within each collection the measure never falls by more than the stated step, and the generated ones
// are in its order; the master collection holds real challenges.
TEST(CollectionFigures, OrderedByDifficulty) {
    gen::Record record;
    std::string error;
    ASSERT_TRUE(gen::readRecord(RECORD, &record, &error)) << error;
    for (const std::string &file : collectionFiles()) {
        const gen::Collection *collection = recorded(record, file);
        ASSERT_NE(collection, nullptr) << file;
        std::vector<std::string> head;
        std::vector<FileLevel> levels = readText(kitReadFile(LEVELS + "/" + file), &head);
        ASSERT_EQ(levels.size(), collection->levels.size());
        int32_t previous = -1;
        int32_t challenges = 0;
        for (size_t i = 0; i < levels.size(); ++i) {
            const gen::RecordedLevel &entry = collection->levels[i];
            gen::Figures figures = gen::figuresOf(levels[i].rows, entry.solution, entry.positions);
            ASSERT_TRUE(figures.valid) << file << " " << levels[i].name;
            EXPECT_EQ(figures.difficulty, gen::difficulty(entry.pushes, figures.turns, entry.positions));
            if (previous >= 0) {
                EXPECT_GE(figures.difficulty, previous - DIFFICULTY_STEP) << file << " " << levels[i].name;
                if (!collection->handmade) {
                    EXPECT_GE(figures.difficulty, previous) << file << " " << levels[i].name;
                }
            }
            previous = figures.difficulty;
            challenges += figures.pushes > 60 && figures.crates >= 5;
            printf("%-12s %3zu %-28s crates %d pushes %3d moves %4d turns %2d positions %8llu D %3d\n", file.c_str(),
                   i + 1, levels[i].name.c_str(), figures.crates, figures.pushes, figures.moves, figures.turns,
                   (unsigned long long)entry.positions, figures.difficulty);
        }
        if (file == "mester.txt") {
            EXPECT_GE(challenges, 5) << "levels past 60 pushes with five or more crates";
        }
    }
}

TEST(CollectionFigures, TheMeasureIsInIntegers) {
    EXPECT_EQ(gen::quarterLog2(0), 0);
    EXPECT_EQ(gen::quarterLog2(1), 0);
    EXPECT_EQ(gen::quarterLog2(2), 4);
    EXPECT_EQ(gen::quarterLog2(3), 6);
    EXPECT_EQ(gen::quarterLog2(4), 8);
    EXPECT_EQ(gen::quarterLog2(5), 9);
    EXPECT_EQ(gen::quarterLog2(7), 11);
    EXPECT_EQ(gen::quarterLog2(1024), 40);
    EXPECT_EQ(gen::quarterLog2(1ull << 63), 252);
    EXPECT_EQ(gen::difficulty(10, 3, 1023), 10 + 6 + 40);
}

} // namespace
