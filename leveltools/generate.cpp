// The level generator's command.
//   generate write RECORD FOLDER [--quick | --full] [--sort-record]
//       writes every generated collection of the record (leveltools/collections.txt) into FOLDER, made again
//       from the recorded seeds and settings: the room, the targets and the start from the seed, the
//       fewest pushes from the backward search, the recorded carving and solution replayed. With --full
//       the solver runs again before and after carving and every measure is taken again: they must give
//       the recorded carving, figures, solution and search size. With --quick the backward search is left
//       out and the recorded start taken instead. The record lists each collection's levels in the file's
//       order; with --sort-record it is rewritten so, otherwise a record out of that order is an error.
//   generate choose RECORD COLLECTION COUNT [--from ATTEMPT] [--pool FILE]
//       tries candidates of a collection, attempt after attempt from ATTEMPT (0 by default), until
//       COUNT x choose (the settings' number of candidates per place) passed the solver and the filters,
//       chooses the COUNT best of them (leveltools/generator.h, chooseLevels) and records them in place of the
//       collection's levels. With --pool, every candidate that passed is added to FILE as its record line
//       as soon as it is made, so that a long search stopped halfway keeps what it found.
//   generate pick RECORD COLLECTION COUNT POOL
//       chooses the COUNT best of the candidates in the pool file POOL (record lines, as choose --pool
//       writes them, of as many searches as were run) and records them in place of the collection's levels.
//   generate resolve RECORD FOLDER
//       solves the levels drawn by hand (in FOLDER) again and records their figures and solutions.
//   generate try RECORD COLLECTION ATTEMPT...
//       shows the candidates of the given attempts with their measures and what the filters say.
//   generate table RECORD FOLDER
//       prints every shipped level's measures, taken from the files in FOLDER and the recorded solutions,
//       and each file's medians, as Markdown tables.
// Exit code 0 on success, 1 when a collection does not come out as recorded, 2 for a wrong command.
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <mutex>
#include <string>
#include <vector>

#include "generator.h"
#include "measures.h"
#include "solver.h"

namespace {

int usage() {
    fprintf(stderr, "usage: generate write RECORD FOLDER [--quick | --full] [--sort-record]\n"
                    "       generate choose RECORD COLLECTION COUNT [--from ATTEMPT] [--pool FILE]\n"
                    "       generate pick RECORD COLLECTION COUNT POOL\n"
                    "       generate resolve RECORD FOLDER\n"
                    "       generate try RECORD COLLECTION ATTEMPT...\n"
                    "       generate table RECORD FOLDER\n");
    return 2;
}

bool writeFile(const std::string &path, const std::string &text) {
    FILE *file = fopen(path.c_str(), "wb");
    if (file == nullptr) {
        return false;
    }
    bool ok = fwrite(text.data(), 1, text.size(), file) == text.size();
    return fclose(file) == 0 && ok;
}

bool readRecordOrSay(const std::string &path, gen::Record *record) {
    std::string error;
    if (!gen::readRecord(path, record, &error)) {
        fprintf(stderr, "generate: %s\n", error.c_str());
        return false;
    }
    return true;
}

bool writeRecordOrSay(const std::string &path, const gen::Record &record) {
    if (!writeFile(path, gen::recordText(record))) {
        fprintf(stderr, "generate: cannot write %s\n", path.c_str());
        return false;
    }
    return true;
}

double secondsSince(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

int write(const std::string &recordPath, const std::string &folder, gen::WriteMode mode, bool sortRecord) {
    gen::Record record;
    if (!readRecordOrSay(recordPath, &record)) {
        return 1;
    }
    std::vector<uint8_t> taken;
    bool sorted = true;
    for (gen::Collection &collection : record.collections) {
        if (collection.handmade) {
            continue;
        }
        auto start = std::chrono::steady_clock::now();
        gen::Written written;
        std::string error;
        if (!gen::writeCollection(collection, mode, &taken, &written, &error)) {
            fprintf(stderr, "generate: %s\n", error.c_str());
            return 1;
        }
        std::string path = folder + "/" + collection.file;
        if (!saveCollection(written.levels.first, nullptr, path.c_str())) {
            fprintf(stderr, "generate: cannot write %s\n", path.c_str());
            return 1;
        }
        printf("%s: %zu levels, difficulty %d to %d, %.1f s\n", path.c_str(), written.names.size(),
               written.difficulties.empty() ? 0 : written.difficulties.front(),
               written.difficulties.empty() ? 0 : written.difficulties.back(), secondsSince(start));
        for (size_t i = 0; i < written.order.size(); ++i) {
            sorted = sorted && written.order[i].seed == collection.levels[i].seed;
        }
        collection.levels = written.order;
    }
    if (sortRecord) {
        return writeRecordOrSay(recordPath, record) ? 0 : 1;
    }
    if (!sorted) {
        fprintf(stderr, "generate: the record does not list the levels in the files' order; "
                        "write with --sort-record to put it in that order\n");
        return 1;
    }
    return 0;
}

gen::Collection *findCollection(gen::Record *record, const std::string &file) {
    for (gen::Collection &collection : record->collections) {
        if (collection.file == file && !collection.handmade) {
            return &collection;
        }
    }
    fprintf(stderr, "generate: no generated collection %s in the record\n", file.c_str());
    return nullptr;
}

// The record read and its generated collection of that file; none, said on the standard error, when
// either is missing.
gen::Collection *readCollectionOrSay(const std::string &recordPath, const std::string &file, gen::Record *record) {
    return readRecordOrSay(recordPath, record) ? findCollection(record, file) : nullptr;
}

void show(uint64_t attempt, const gen::Made &made, bool rows) {
    const measure::Measures &m = made.measures;
    printf("attempt %llu seed %016llx: %s", (unsigned long long)attempt, (unsigned long long)made.recorded.seed,
           gen::rejectText(made.reject));
    if (made.figures.valid) {
        printf("; crates %d pushes %d moves %d slack %d changes %d breadth %llu sequences %llu D %d Q %d; %s",
               made.figures.crates, made.figures.pushes, made.figures.moves, m.slack, m.changes,
               (unsigned long long)m.breadth.positions, (unsigned long long)m.breadth.sequences, made.difficulty,
               made.quality, measure::depthText(m, made.figures.crates).c_str());
    }
    printf("\n");
    if (rows) {
        for (const std::string &row : made.rows) {
            printf("  %s\n", row.c_str());
        }
    }
    fflush(stdout);
}

// Candidates from attempt from on, in batches on every thread, until want of them passed; each one that
// passed is added to the pool file as its record line, when there is one, as soon as its batch ends.
std::vector<gen::Made> passedCandidates(const gen::Collection &collection, size_t want, uint64_t from, FILE *pool) {
    std::vector<gen::Made> passed;
    const uint64_t batch = 64;
    for (uint64_t attempt = from; passed.size() < want; attempt += batch) {
        std::vector<gen::Made> made(batch);
        gen::forEachParallel(batch, [&](size_t i) {
            made[i] = gen::makeLevel(collection.settings, gen::attemptSeed(collection.file, attempt + i), nullptr,
                                     gen::WRITE_FULL);
        });
        for (size_t i = 0; i < batch; ++i) {
            if (made[i].reject == gen::Reject::None) {
                show(attempt + i, made[i], false);
                passed.push_back(made[i]);
                if (pool != nullptr) {
                    fprintf(pool, "%s\n", gen::levelLine(made[i].recorded, false).c_str());
                    fflush(pool);
                }
            }
        }
        const uint64_t tried = attempt + batch;
        printf("-- attempts %llu: %zu passed\n", (unsigned long long)tried, passed.size());
    }
    return passed;
}

// The count best of a pool put in the collection's place in the record, in the order of difficulty.
int recordChoice(const std::string &recordPath, gen::Record *record, gen::Collection *collection,
                 const std::vector<gen::Made> &pool, uint64_t count) {
    std::vector<size_t> chosen = gen::chooseLevels(pool, count);
    std::vector<gen::Made> levels;
    levels.reserve(chosen.size());
    for (size_t index : chosen) {
        levels.push_back(pool[index]);
    }
    std::stable_sort(levels.begin(), levels.end(), [](const gen::Made &a, const gen::Made &b) {
        return a.difficulty != b.difficulty ? a.difficulty < b.difficulty : a.recorded.seed < b.recorded.seed;
    });
    collection->levels.clear();
    for (const gen::Made &level : levels) {
        collection->levels.push_back(level.recorded);
    }
    printf("%s: %zu of %zu candidates chosen\n", collection->file.c_str(), levels.size(), pool.size());
    return writeRecordOrSay(recordPath, *record) ? 0 : 1;
}

int choose(const std::string &recordPath, const std::string &file, uint64_t count, uint64_t from,
           const std::string &poolPath) {
    gen::Record record;
    gen::Collection *collection = readCollectionOrSay(recordPath, file, &record);
    if (collection == nullptr) {
        return 1;
    }
    FILE *pool = poolPath.empty() ? nullptr : fopen(poolPath.c_str(), "a");
    if (!poolPath.empty() && pool == nullptr) {
        fprintf(stderr, "generate: cannot write %s\n", poolPath.c_str());
        return 1;
    }
    std::vector<gen::Made> passed = passedCandidates(*collection, count * collection->settings.choose, from, pool);
    if (pool != nullptr) {
        fclose(pool);
    }
    return recordChoice(recordPath, &record, collection, passed, count);
}

// The levels of a pool file (record lines of a collection's candidates), made again from their records.
bool readPool(const std::string &path, const gen::Collection &collection, std::vector<gen::Made> *pool) {
    std::ifstream in(path);
    std::string line;
    std::vector<gen::RecordedLevel> recorded;
    while (std::getline(in, line)) {
        gen::RecordedLevel level;
        if (line.compare(0, 6, "level ") != 0 || !gen::readLevelLine(line.substr(6), false, &level)) {
            fprintf(stderr, "generate: %s: not a level line: %s\n", path.c_str(), line.c_str());
            return false;
        }
        recorded.push_back(level);
    }
    std::vector<gen::Made> made(recorded.size());
    gen::forEachParallel(recorded.size(), [&](size_t i) {
        made[i] = gen::makeLevel(collection.settings, recorded[i].seed, &recorded[i], gen::WRITE_QUICK);
    });
    // A candidate the collection's filters now refuse is left out; one that does not come out as recorded
    // is an error.
    for (gen::Made &level : made) {
        if (level.reject == gen::Reject::None && !level.error.empty()) {
            fprintf(stderr, "generate: %s: %s\n", path.c_str(), level.error.c_str());
            return false;
        }
        if (level.reject == gen::Reject::None) {
            pool->push_back(std::move(level));
        }
    }
    printf("%s: %zu of %zu candidates pass the filters\n", path.c_str(), pool->size(), made.size());
    return true;
}

int pick(const std::string &recordPath, const std::string &file, uint64_t count, const std::string &poolPath) {
    gen::Record record;
    gen::Collection *collection = readCollectionOrSay(recordPath, file, &record);
    std::vector<gen::Made> pool;
    if (collection == nullptr || !readPool(poolPath, *collection, &pool)) {
        return 1;
    }
    return recordChoice(recordPath, &record, collection, pool, count);
}

int tryAttempts(const std::string &recordPath, const std::string &file, const std::vector<uint64_t> &attempts) {
    gen::Record record;
    gen::Collection *collection = readCollectionOrSay(recordPath, file, &record);
    if (collection == nullptr) {
        return 1;
    }
    for (uint64_t attempt : attempts) {
        gen::Made made =
            gen::makeLevel(collection->settings, gen::attemptSeed(file, attempt), nullptr, gen::WRITE_FULL);
        show(attempt, made, true);
    }
    return 0;
}

int resolve(const std::string &recordPath, const std::string &folder) {
    gen::Record record;
    if (!readRecordOrSay(recordPath, &record)) {
        return 1;
    }
    for (gen::Collection &collection : record.collections) {
        if (!collection.handmade) {
            continue;
        }
        LoadResult loaded = loadLevel((folder + "/" + collection.file).c_str());
        collection.levels.clear();
        for (const Level *level = loaded.first; level != nullptr; level = level->next) {
            solver::Board board;
            solver::makeBoard(level, &board);
            solver::Result result = solver::solveBoard(board);
            measure::Breadth breadth = measure::searchBreadth(board, measure::Limits().breadth);
            if (result.outcome != solver::SOLVED || result.moveOutcome != solver::SOLVED || !breadth.complete) {
                fprintf(stderr, "generate: %s, %s: %s\n", collection.file.c_str(), level->name,
                        solver::outcomeText(result.outcome));
                unloadLevel(loaded.first);
                return 1;
            }
            gen::RecordedLevel entry;
            entry.pushes = result.pushes;
            entry.moves = result.moves;
            entry.breadth = breadth.positions;
            entry.solution = result.solution;
            entry.name = level->name;
            collection.levels.push_back(entry);
            printf("%s %s: %d pushes, %d moves, %llu positions\n", collection.file.c_str(), level->name, result.pushes,
                   result.moves, (unsigned long long)breadth.positions);
        }
        unloadLevel(loaded.first);
    }
    return writeRecordOrSay(recordPath, record) ? 0 : 1;
}

// The median of values, as twice its value (so that a median between two integers stays an integer).
uint64_t twiceMedian(std::vector<uint64_t> values) {
    if (values.empty()) {
        return 0;
    }
    std::sort(values.begin(), values.end());
    size_t half = values.size() / 2;
    return values.size() % 2 == 1 ? 2 * values[half] : values[half - 1] + values[half];
}

std::string halves(uint64_t twice) {
    return std::to_string(twice / 2) + (twice % 2 ? ".5" : "");
}

struct FileSums {
    std::string file;
    std::vector<uint64_t> pushes, slack, breadth, changes, forgiveness, traps, greedy, perCrate, padding, mostPushed;
    int32_t blocks = 0, forgiving = 0, greedy10k = 0, greedy50k = 0, greedy100k = 0, forced = 0, onTarget = 0,
            shafts = 0, boxed = 0, unneeded = 0;
};

std::string orUnknown(int64_t value) {
    return value < 0 ? std::string("?") : std::to_string(value);
}

void printLevelRow(const std::string &file, int32_t number, const Level *level, const solver::Board &board,
                   const measure::Measures &m, FileSums *sums) {
    const int32_t crates = (int32_t)board.crates.size();
    const int32_t perCrate = measure::pushesPerCrateTenths(m.pushes, crates);
    const measure::FeatureCount features = measure::countFeatures(m.features);
    printf("| %s | %d | %s | %d | %d | %d | %d | %llu | %s | %s | %llu | %s | %d | %d / %d | %d | %s | %d | %s | %d | "
           "%s %% | %d / %d | %d%s | %d | %d | %s |\n",
           file.c_str(), number, level->name, m.pushes, crates, m.slack, m.changes,
           (unsigned long long)m.breadth.positions, measure::forgivenessText(m.forgiveness).c_str(),
           orUnknown(m.traps).c_str(), (unsigned long long)m.greedy, measure::tenthsText(perCrate).c_str(),
           m.longestRun, m.idle, m.floor, m.opening, m.figureOnTarget ? "yes" : "no", m.shafts,
           measure::layoutText(m.layout), gen::levelDifficulty(m), measure::tenthsText(m.padding).c_str(),
           features.pillars, features.notches, features.unneeded, features.unknown > 0 ? "?" : "", m.startArea,
           m.mostPushed, orUnknown(m.fewestRuns).c_str());
    sums->padding.push_back((uint64_t)m.padding);
    sums->mostPushed.push_back((uint64_t)m.mostPushed);
    sums->greedy100k += m.greedy >= 100000;
    sums->boxed += m.startArea <= 3;
    sums->unneeded += features.unneeded;
    sums->pushes.push_back(m.pushes);
    sums->slack.push_back(m.slack);
    sums->breadth.push_back(m.breadth.positions);
    sums->changes.push_back(m.changes);
    if (m.forgiveness.known) {
        sums->forgiveness.push_back((uint64_t)measure::forgivenessPermille(m.forgiveness));
    }
    if (m.traps >= 0) {
        sums->traps.push_back((uint64_t)m.traps);
    }
    sums->greedy.push_back(m.greedy);
    sums->perCrate.push_back((uint64_t)perCrate);
    sums->blocks += m.layout == measure::Layout::Block;
    sums->forgiving += measure::forgivenessPermille(m.forgiveness) > 600;
    sums->greedy10k += m.greedy >= 10000;
    sums->greedy50k += m.greedy >= 50000;
    sums->forced += m.opening <= 1;
    sums->onTarget += m.figureOnTarget;
    sums->shafts += m.shafts > 0;
}

// Tenths written from twice their median.
std::string tenthsHalves(uint64_t twice) {
    return measure::tenthsText((int32_t)(twice / 2)) + (twice % 2 ? "5" : "");
}

void printFileRows(const std::vector<FileSums> &files) {
    printf(
        "\n| file | levels | median pushes | median slack | median forgiveness | forgiveness > 60 %% | median pushes "
        "per crate | median greedy effort | greedy effort >= 10,000 | >= 50,000 | median traps | forced "
        "openings | figure on a target | target shafts | targets in one block |\n"
        "|---|---:|---:|---:|---:|---:|---:|---:|---:|---:|---:|---:|---:|---:|---:|\n");
    for (const FileSums &sums : files) {
        printf("| %s | %zu | %s | %s | %s %% | %d | %s | %s | %d | %d | %s | %d | %d | %d | %d |\n", sums.file.c_str(),
               sums.pushes.size(), halves(twiceMedian(sums.pushes)).c_str(), halves(twiceMedian(sums.slack)).c_str(),
               tenthsHalves(twiceMedian(sums.forgiveness)).c_str(), sums.forgiving,
               tenthsHalves(twiceMedian(sums.perCrate)).c_str(), halves(twiceMedian(sums.greedy)).c_str(),
               sums.greedy10k, sums.greedy50k, halves(twiceMedian(sums.traps)).c_str(), sums.forced, sums.onTarget,
               sums.shafts, sums.blocks);
    }
    printf("\n| file | padding median | padding max | unneeded pillars and notches | boxed starts (area <= 3) | "
           "most-pushed crate median | most-pushed crate max | median greedy effort | greedy effort >= 100,000 | "
           "median forgiveness |\n|---|---:|---:|---:|---:|---:|---:|---:|---:|---:|\n");
    for (const FileSums &sums : files) {
        const uint64_t paddingMax =
            sums.padding.empty() ? 0 : *std::max_element(sums.padding.begin(), sums.padding.end());
        const uint64_t pushedMax =
            sums.mostPushed.empty() ? 0 : *std::max_element(sums.mostPushed.begin(), sums.mostPushed.end());
        printf("| %s | %s %% | %s %% | %d | %d | %s | %llu | %s | %d | %s %% |\n", sums.file.c_str(),
               tenthsHalves(twiceMedian(sums.padding)).c_str(), measure::tenthsText((int32_t)paddingMax).c_str(),
               sums.unneeded, sums.boxed, halves(twiceMedian(sums.mostPushed)).c_str(), (unsigned long long)pushedMax,
               halves(twiceMedian(sums.greedy)).c_str(), sums.greedy100k,
               tenthsHalves(twiceMedian(sums.forgiveness)).c_str());
    }
}

int table(const std::string &recordPath, const std::string &folder) {
    gen::Record record;
    if (!readRecordOrSay(recordPath, &record)) {
        return 1;
    }
    printf("| file | # | level | pushes | crates | slack | crate changes | search | forgiveness | traps | greedy "
           "effort | pushes per crate | longest run | idle / floor | opening | figure on a target | targets in "
           "shafts | targets | D | padding | pillars / notches | unneeded | start area | most-pushed crate | fewest "
           "runs |\n");
    printf("|---|---:|---|---:|---:|---:|---:|---:|---:|---:|---:|---:|---:|---:|---:|---|---:|---|---:|---:|---:|---:|"
           "---:|---:|---:|\n");
    std::vector<FileSums> files;
    for (const gen::Collection &collection : record.collections) {
        LoadResult loaded = loadLevel((folder + "/" + collection.file).c_str());
        FileSums sums;
        sums.file = collection.file;
        int32_t number = 0;
        for (const Level *level = loaded.first; level != nullptr; level = level->next, ++number) {
            solver::Board board;
            if (number >= (int32_t)collection.levels.size() || !solver::makeBoard(level, &board)) {
                fprintf(stderr, "generate: %s does not hold the recorded levels\n", collection.file.c_str());
                unloadLevel(loaded.first);
                return 1;
            }
            measure::Limits limits;
            limits.features = measure::FEATURE_POSITIONS;
            measure::Measures m = measure::measureLevel(board, collection.levels[number].solution, limits);
            printLevelRow(collection.file, number + 1, level, board, m, &sums);
            fflush(stdout);
        }
        unloadLevel(loaded.first);
        files.push_back(sums);
    }
    printFileRows(files);
    return 0;
}

bool number(const char *text, uint64_t *value) {
    char *end = nullptr;
    *value = strtoull(text, &end, 10);
    return end != text && *end == '\0' && text[0] != '-';
}

int writeCommand(int argc, char **argv) {
    gen::WriteMode mode = gen::WRITE_SEARCH;
    bool sortRecord = false;
    for (int i = 4; i < argc; ++i) {
        if (strcmp(argv[i], "--full") == 0) {
            mode = gen::WRITE_FULL;
        } else if (strcmp(argv[i], "--quick") == 0) {
            mode = gen::WRITE_QUICK;
        } else if (strcmp(argv[i], "--sort-record") == 0) {
            sortRecord = true;
        } else {
            return usage();
        }
    }
    return write(argv[2], argv[3], mode, sortRecord);
}

int chooseCommand(int argc, char **argv) {
    uint64_t count = 0;
    uint64_t from = 0;
    std::string pool;
    if (!number(argv[4], &count)) {
        return usage();
    }
    for (int i = 5; i < argc; i += 2) {
        if (i + 1 >= argc || (strcmp(argv[i], "--from") == 0   ? !number(argv[i + 1], &from)
                              : strcmp(argv[i], "--pool") == 0 ? (pool = argv[i + 1]).empty()
                                                               : true)) {
            return usage();
        }
    }
    return choose(argv[2], argv[3], count, from, pool);
}

} // namespace

int main(int argc, char **argv) {
    if (argc < 2) {
        return usage();
    }
    std::string command = argv[1];
    if (command == "write" && argc >= 4) {
        return writeCommand(argc, argv);
    }
    if (command == "choose" && argc >= 5) {
        return chooseCommand(argc, argv);
    }
    if (command == "pick" && argc == 6) {
        uint64_t count = 0;
        return number(argv[4], &count) ? pick(argv[2], argv[3], count, argv[5]) : usage();
    }
    if (command == "resolve" && argc == 4) {
        return resolve(argv[2], argv[3]);
    }
    if (command == "table" && argc == 4) {
        return table(argv[2], argv[3]);
    }
    if (command == "try" && argc >= 5) {
        std::vector<uint64_t> attempts;
        for (int i = 4; i < argc; ++i) {
            uint64_t attempt = 0;
            if (!number(argv[i], &attempt)) {
                return usage();
            }
            attempts.push_back(attempt);
        }
        return tryAttempts(argv[2], argv[3], attempts);
    }
    return usage();
}
