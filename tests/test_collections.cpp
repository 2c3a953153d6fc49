// The shipped collections (levels/*.txt) against their record (leveltools/collections.txt): every level opens
// in play mode and is solved by replaying its recorded solution through play's own movement rules, with
// the figures its remark line states; the solver confirms the fewest pushes and moves where its search is
// small; names and remark lines; every level's measures against the filters, and the rise from file to
// file.
#include "kit.h"

#include "generator.h"
#include "input.h"
#include "measures.h"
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
const std::string RECORD = std::string(LADORIX_SOURCE_DIR) + "/leveltools/collections.txt";

// The stated step: within a collection the difficulty may fall from one level to the next by at most this
// much. The generated collections are in its order and never fall; the first lessons, drawn by hand, keep
// the order they teach in, in which it falls by up to 38 (after "Labirintus", "Pajta" and "Csűr", each
// deeper than the lesson that follows it).
const int32_t DIFFICULTY_STEP = 40;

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
        std::string folder = kitTempDir();
        std::string source = folder + "/be-" + file;
        kitWriteText(source, text); // as a text file of this system
        LoadResult loaded = loadLevel(source.c_str());
        ASSERT_EQ(loaded.status, LOAD_OK) << file;
        std::string copy = folder + "/" + file;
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
        ASSERT_EQ(opening.step, OpenStep::Ready) << file << ": " << (opening.text != nullptr ? opening.text : "");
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
                const play::Moved moved = play::processMovement(direction, &state);
                ASSERT_NE(moved, play::Moved::Nothing) << what << ": step " << i << " " << letter;
                pushes += push;
                ++moves;
                // Solved with the last step, and not before: the rule says so then and only then.
                ASSERT_EQ(state.solved, last) << what << ": step " << i;
                EXPECT_EQ(moved == play::Moved::Solved, last) << what << ": step " << i;
                EXPECT_EQ(state.result, ModeResult::Running) << what;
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
            ASSERT_LT((size_t)index, collection->levels.size()) << file << ": more levels than the record holds";
            const gen::RecordedLevel &entry = collection->levels[index];
            if (entry.breadth > SMALL_SEARCH_POSITIONS / 4) {
                continue; // past a small search
            }
            solver::Result result = solver::solve(level, limits);
            if (result.outcome == solver::STATE_LIMIT || result.moveOutcome == solver::STATE_LIMIT) {
                continue;
            }
            ASSERT_EQ(result.outcome, solver::SOLVED) << file << " " << level->name;
            EXPECT_EQ(result.moveOutcome, solver::SOLVED) << file << " " << level->name;
            EXPECT_EQ(result.pushes, entry.pushes) << file << " " << level->name;
            EXPECT_EQ(result.moves, entry.moves) << file << " " << level->name;
            EXPECT_EQ(result.solution, entry.solution) << file << " " << level->name;
            ++solved;
        }
        unloadLevel(loaded.first);
    }
    printf("solved in full: %d of %d levels\n", solved, total);
    EXPECT_GE(solved, total / 3);
}

// One file's levels as the measures see them.
struct FileMeasures {
    std::string file;
    const gen::Collection *collection = nullptr;
    std::vector<FileLevel> levels;
    std::vector<measure::Measures> measures;
    std::vector<uint8_t> searched; // per level: its breadth-first search taken again here
    std::vector<uint8_t> deep;     // per level: its forgiveness, traps and greedy effort taken again here
};

// Twice the median (a median between two integers stays an integer).
uint64_t twiceMedian(std::vector<uint64_t> values) {
    std::sort(values.begin(), values.end());
    size_t half = values.size() / 2;
    return values.empty() ? 0 : values.size() % 2 == 1 ? 2 * values[half] : values[half - 1] + values[half];
}

// The searches taken again here: every one in the plain build, the small ones elsewhere (the sanitizers
// make them many times slower); the others keep the recorded figures, which the full regeneration checks.
#if defined(LADORIX_EVERY_SEARCH)
const uint64_t SEARCH_AGAIN_UP_TO = UINT64_MAX;
#else
const uint64_t SEARCH_AGAIN_UP_TO = 50000;
#endif

// The depth measures of a level, from its file where its searches are small enough, else from the record.
void measureDepth(const solver::Board &board, const gen::RecordedLevel &entry, bool handmade, measure::Measures *m,
                  uint8_t *deep) {
    const bool small = entry.reachable <= SEARCH_AGAIN_UP_TO && entry.greedy <= SEARCH_AGAIN_UP_TO;
    *deep = handmade || small;
    if (*deep) {
        measure::Limits limits;
        limits.breadth = 0;
        const measure::Measures again = measure::measureLevel(board, entry.solution, limits);
        m->forgiveness = again.forgiveness;
        m->traps = again.traps;
        m->greedy = again.greedy;
        return;
    }
    m->forgiveness.known = true;
    m->forgiveness.solvable = entry.solvable;
    m->forgiveness.reachable = entry.reachable;
    m->traps = entry.traps;
    m->greedy = entry.greedy;
}

// Every level's measures, from the shipped file and its recorded solution, taken once for the tests that
// follow; the losing pushes, which need every position that can be solved, are left to the tools.
const std::vector<FileMeasures> &shippedMeasures() {
    static std::vector<FileMeasures> files;
    static gen::Record record;
    if (!files.empty()) {
        return files;
    }
    std::string error;
    EXPECT_TRUE(gen::readRecord(RECORD, &record, &error)) << error;
    // Every collection of the record, in the record's order: the first lessons, then the generated files
    // from the easiest to the hardest.
    for (const gen::Collection &collection : record.collections) {
        FileMeasures entry;
        entry.file = collection.file;
        entry.collection = &collection;
        std::vector<std::string> head;
        entry.levels = readText(kitReadFile(LEVELS + "/" + collection.file), &head);
        if (collection.levels.size() != entry.levels.size()) {
            ADD_FAILURE() << collection.file << " is not recorded level for level";
            continue;
        }
        entry.measures.resize(entry.levels.size());
        entry.searched.resize(entry.levels.size());
        entry.deep.resize(entry.levels.size());
        gen::forEachParallel(entry.levels.size(), [&](size_t i) {
            solver::Board board;
            solver::makeBoardFromRows(entry.levels[i].rows, &board);
            measure::Limits cheap;
            cheap.breadth = 0;
            cheap.backward = 0;
            cheap.greedy = 0;
            const gen::RecordedLevel &recordedLevel = entry.collection->levels[i];
            entry.measures[i] = measure::measureLevel(board, recordedLevel.solution, cheap);
            entry.searched[i] = recordedLevel.breadth <= SEARCH_AGAIN_UP_TO;
            if (entry.searched[i]) {
                entry.measures[i].breadth = measure::searchBreadth(board, measure::Limits().breadth);
            } else {
                entry.measures[i].breadth.positions = recordedLevel.breadth;
            }
            measureDepth(board, recordedLevel, entry.collection->handmade, &entry.measures[i], &entry.deep[i]);
        });
        files.push_back(entry);
    }
    return files;
}

// What a file holds of the kinds it may hold only some of.
struct Shares {
    size_t blocks = 0, forced = 0, onTarget = 0, shafts = 0;
};

// A generated level: the filters, its depth as recorded, and its kinds counted.
void expectGenerated(const FileMeasures &file, size_t i, std::set<std::string> *layouts, Shares *shares) {
    const measure::Measures &m = file.measures[i];
    const gen::RecordedLevel &entry = file.collection->levels[i];
    const std::string what = file.file + " " + file.levels[i].name;
    gen::Made made;
    made.rows = file.levels[i].rows;
    made.figures = gen::figuresOf(made.rows, entry.solution);
    made.measures = m;
    EXPECT_EQ(gen::judge(file.collection->settings, made, false), gen::Reject::None) << what;
    EXPECT_EQ(gen::judgeDepth(file.collection->settings, m), gen::Reject::None) << what;
    EXPECT_GT(m.slack, 0) << what;
    EXPECT_LT(m.unreachable * 4, m.floor) << what;
    EXPECT_LE(m.pushes, 10 * made.figures.crates) << what << ": more than ten pushes per crate";
    EXPECT_LE(m.idle * 10, m.floor) << what << ": more than a tenth of the floor idle";
    EXPECT_LE(measure::forgivenessPermille(m.forgiveness), gen::MOST_FORGIVENESS) << what;
    if (file.deep[i]) {
        EXPECT_EQ(m.forgiveness.solvable, entry.solvable) << what;
        EXPECT_EQ(m.forgiveness.reachable, entry.reachable) << what;
        EXPECT_EQ(m.traps, entry.traps) << what;
        EXPECT_EQ(m.greedy, entry.greedy) << what;
    }
    EXPECT_TRUE(layouts->insert(m.layoutKey).second) << what << ": a target layout the file already has";
    shares->blocks += m.layout == measure::Layout::Block;
    shares->forced += m.opening <= 1;
    shares->onTarget += m.figureOnTarget;
    shares->shafts += m.shafts > 0;
}

// Every level looks built and holds the recorded figures, and every generated one passes the filters;
// a generated file keeps to its shares: a target layout of its own for each level, and at most a third
// with every target in one block, a quarter with a forced first push, a sixth with the figure on a target
// and a third with a target in a shaft.
void expectFilters(const FileMeasures &file, int32_t *total, int32_t *searched, int32_t *deep) {
    std::set<std::string> layouts;
    Shares shares;
    for (size_t i = 0; i < file.levels.size(); ++i, ++*total) {
        const measure::Measures &m = file.measures[i];
        const gen::RecordedLevel &entry = file.collection->levels[i];
        const std::string what = file.file + " " + file.levels[i].name;
        EXPECT_TRUE(gen::isClosed(file.levels[i].rows)) << what << ": floor outside its walls";
        ASSERT_TRUE(m.valid) << what;
        if (file.searched[i]) {
            EXPECT_TRUE(m.breadth.complete) << what;
            EXPECT_EQ(m.breadth.pushes, entry.pushes) << what;
            EXPECT_EQ(m.breadth.positions, entry.breadth) << what;
            ++*searched;
        }
        *deep += file.deep[i];
        if (!file.collection->handmade) {
            expectGenerated(file, i, &layouts, &shares);
        }
    }
    const size_t count = file.levels.size();
    if (!file.collection->handmade) {
        EXPECT_LE(shares.blocks * 3, count) << file.file << ": targets all in one block";
        EXPECT_LE(shares.forced * 4, count) << file.file << ": forced first pushes";
        EXPECT_LE(shares.onTarget * 6, count) << file.file << ": the figure on a target";
        EXPECT_LE(shares.shafts * 3, count) << file.file << ": targets in shafts";
    }
}

// A file's medians, twice each: forgiveness (per thousand), greedy effort and traps.
struct Medians {
    uint64_t forgiveness = 0, greedy = 0, traps = 0;
};

// Within a file the difficulty never falls by more than the stated step, and the generated files are in
// its order.
Medians expectOrder(const FileMeasures &file) {
    std::vector<uint64_t> forgiveness, greedy, traps;
    int32_t previous = -1;
    for (size_t i = 0; i < file.levels.size(); ++i) {
        const measure::Measures &m = file.measures[i];
        const int32_t permille = measure::forgivenessPermille(m.forgiveness);
        if (permille >= 0) {
            forgiveness.push_back((uint64_t)permille);
            traps.push_back((uint64_t)m.traps);
        }
        greedy.push_back(m.greedy);
        const int32_t d = gen::levelDifficulty(m);
        if (previous >= 0) {
            EXPECT_GE(d, previous - DIFFICULTY_STEP) << file.file << " " << file.levels[i].name;
            if (!file.collection->handmade) {
                EXPECT_GE(d, previous) << file.file << " " << file.levels[i].name;
            }
        }
        previous = d;
    }
    Medians medians;
    medians.forgiveness = twiceMedian(forgiveness);
    medians.greedy = twiceMedian(greedy);
    medians.traps = twiceMedian(traps);
    return medians;
}

// What each generated file must reach: its median forgiveness at most (per thousand), its median greedy
// effort at least, and how many of its levels a greedy player searches 50,000 positions or more for.
struct FileGoal {
    const char *file;
    uint64_t forgiveness, greedy;
    size_t veryGreedy;
};
const FileGoal GOALS[] = {
    {"kezdo.txt", 500, 0, 0},
    {"halado.txt", 450, 1000, 0},
    {"mester.txt", 450, 10000, 10},
};

void expectGoal(const FileMeasures &file, const Medians &medians, std::set<std::string> *reached) {
    for (const FileGoal &goal : GOALS) {
        if (file.file != goal.file) {
            continue;
        }
        reached->insert(goal.file);
        EXPECT_LE(medians.forgiveness, 2 * goal.forgiveness) << file.file << ": median forgiveness";
        EXPECT_GE(medians.greedy, 2 * goal.greedy) << file.file << ": median greedy effort";
        size_t veryGreedy = 0;
        for (const measure::Measures &m : file.measures) {
            veryGreedy += m.greedy >= 50000;
        }
        EXPECT_GE(veryGreedy, goal.veryGreedy) << file.file << ": levels of greedy effort 50,000 or more";
    }
}

// Every shipped level measured from its file: the filters and shares, the order within each file, and
// the files rising from the first lessons to mester: each one's median forgiveness below the one before,
// its median greedy effort and traps above, and each generated file at its goal.
TEST(CollectionFigures, EveryLevelPassesTheFiltersAndTheFilesRise) {
    int32_t total = 0;
    int32_t searched = 0;
    int32_t deep = 0;
    Medians before;
    before.forgiveness = 2001;
    std::set<std::string> goals;
    size_t generated = 0;
    for (const FileMeasures &file : shippedMeasures()) {
        generated += !file.collection->handmade;
        expectFilters(file, &total, &searched, &deep);
        const Medians medians = expectOrder(file);
        EXPECT_LT(medians.forgiveness, before.forgiveness) << file.file << ": the median forgiveness does not fall";
        EXPECT_GT(medians.greedy, before.greedy) << file.file << ": the median greedy effort does not rise";
        EXPECT_GT(medians.traps, before.traps) << file.file << ": the median traps do not rise";
        expectGoal(file, medians, &goals);
        printf("%-11s %2zu levels, medians: forgiveness %5.1f %%, greedy effort %9.1f, traps %5.1f\n",
               file.file.c_str(), file.levels.size(), medians.forgiveness / 20.0, medians.greedy / 2.0,
               medians.traps / 2.0);
        before = medians;
    }
    EXPECT_EQ(goals.size(), sizeof GOALS / sizeof GOALS[0]) << "a goal names a file the record does not hold";
    EXPECT_GE(generated, goals.size());
    EXPECT_GE(total, 120);
    EXPECT_GE(searched, total * 2 / 3) << "too few searches taken again";
    EXPECT_GE(deep, total * 2 / 3) << "too few depth measures taken again";
    printf("breadth-first searches taken again: %d of %d; depth measures: %d\n", searched, total, deep);
}

} // namespace
