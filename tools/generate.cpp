// The level generator's command.
//   generate write RECORD FOLDER [--quick | --full] [--sort-record]
//       writes every generated collection of the record (tools/collections.txt) into FOLDER, made again
//       from the recorded seeds and settings: the room, the targets and the start from the seed, the
//       fewest pushes from the backward search; the recorded solutions are replayed for the fewest moves.
//       With --full the solver runs again on every level and must give the recorded figures and solution;
//       with --quick the backward search is left out and the recorded start taken instead.
//       The record lists each collection's levels in the file's order; with --sort-record it is rewritten
//       so (after a search added levels), otherwise a record out of that order is an error.
//   generate search RECORD COLLECTION COUNT [--from ATTEMPT]
//       tries candidates of a collection, attempt after attempt from ATTEMPT (0 by default), until COUNT
//       more levels passed the solver and the filters, and adds them to the record as it goes.
//   generate resolve RECORD FOLDER
//       runs the solver again on every recorded level (the generated ones from their recorded starts, the
//       ones drawn by hand from FOLDER) and records its figures and solutions: after a change to the
//       solver. Then "write ... --sort-record" puts the levels in the measure's order again.
//   generate try RECORD COLLECTION ATTEMPT...
//       shows the candidates of the given attempts with their figures and what the filters say.
// Exit code 0 on success, 1 when a collection does not come out as recorded, 2 for a wrong command.
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <chrono>
#include <fstream>
#include <string>
#include <vector>

#include "generator.h"
#include "solver.h"

namespace {

int usage() {
    fprintf(stderr, "usage: generate write RECORD FOLDER [--quick | --full] [--sort-record]\n"
                    "       generate search RECORD COLLECTION COUNT [--from ATTEMPT]\n"
                    "       generate resolve RECORD FOLDER\n"
                    "       generate try RECORD COLLECTION ATTEMPT...\n");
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

int write(const std::string &recordPath, const std::string &folder, gen::WriteMode mode, bool sortRecord) {
    gen::Record record;
    std::string error;
    if (!gen::readRecord(recordPath, &record, &error)) {
        fprintf(stderr, "generate: %s\n", error.c_str());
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
        if (!gen::writeCollection(collection, mode, &taken, &written, &error)) {
            fprintf(stderr, "generate: %s\n", error.c_str());
            return 1;
        }
        std::string path = folder + "/" + collection.file;
        if (!writeFile(path, written.text)) {
            fprintf(stderr, "generate: cannot write %s\n", path.c_str());
            return 1;
        }
        double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        printf("%s: %zu levels, difficulty %d to %d, %.1f s\n", path.c_str(), written.names.size(),
               written.difficulties.empty() ? 0 : written.difficulties.front(),
               written.difficulties.empty() ? 0 : written.difficulties.back(), seconds);
        for (size_t i = 0; i < written.order.size(); ++i) {
            sorted = sorted && written.order[i].seed == collection.levels[i].seed;
        }
        collection.levels = written.order;
    }
    if (sortRecord) {
        if (!writeFile(recordPath, gen::recordText(record))) {
            fprintf(stderr, "generate: cannot write %s\n", recordPath.c_str());
            return 1;
        }
    } else if (!sorted) {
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
    return nullptr;
}

// A candidate made, solved and judged.
struct Tried {
    gen::Candidate candidate;
    solver::Result result;
    gen::Figures figures;
    std::string reason; // empty when kept
    double seconds = 0;
};

Tried tryAttempt(const gen::Collection &collection, uint64_t seed) {
    Tried tried;
    auto start = std::chrono::steady_clock::now();
    tried.candidate = gen::makeCandidate(collection.settings, seed);
    if (!tried.candidate.made) {
        tried.reason = tried.candidate.reject;
    } else {
        Level *level = gen::levelFromRows(tried.candidate.rows, "");
        solver::Limits limits;
        limits.states = collection.settings.positions;
        tried.result = solver::solve(level, limits);
        freeLevel(level);
        if (tried.result.outcome != solver::SOLVED) {
            tried.reason = std::string("solver: ") + solver::outcomeText(tried.result.outcome);
        } else if (tried.result.moveOutcome != solver::SOLVED) {
            tried.reason = std::string("solver moves: ") + solver::outcomeText(tried.result.moveOutcome);
        } else {
            tried.figures = gen::figuresOf(tried.candidate.rows, tried.result.solution, tried.result.pushStates);
            tried.reason = gen::judge(collection.settings, tried.candidate, tried.figures);
            if (tried.reason.empty() && tried.figures.onTarget > 0 &&
                !gen::cratesOnTargetsMustMove(tried.candidate.rows, limits)) {
                tried.reason = "a crate on its target need not move";
            }
        }
    }
    tried.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    return tried;
}

void show(uint64_t attempt, uint64_t seed, const Tried &tried, bool rows) {
    printf("attempt %llu seed %016llx: %s; depth %d, pulled %llu%s", (unsigned long long)attempt,
           (unsigned long long)seed, tried.reason.empty() ? "kept" : tried.reason.c_str(), tried.candidate.depth,
           (unsigned long long)tried.candidate.pulled, tried.candidate.complete ? " (all)" : "");
    if (tried.result.outcome == solver::SOLVED) {
        const gen::Figures &f = tried.figures;
        printf("; crates %d pushes %d moves %d turns %d sessions %d straight %d positions %llu+%llu D %d", f.crates,
               f.pushes, f.moves, f.turns, f.sessions, f.straight, (unsigned long long)tried.result.pushStates,
               (unsigned long long)tried.result.moveStates, f.difficulty);
    }
    printf("; %.2f s\n", tried.seconds);
    if (rows && tried.candidate.made) {
        for (const std::string &row : tried.candidate.rows) {
            printf("  %s\n", row.c_str());
        }
    }
    fflush(stdout);
}

// Reads the record and finds FILE's collection in it; says on standard error why when it cannot.
gen::Collection *readCollection(const std::string &recordPath, const std::string &file, gen::Record *record) {
    std::string error;
    if (!gen::readRecord(recordPath, record, &error)) {
        fprintf(stderr, "generate: %s\n", error.c_str());
        return nullptr;
    }
    gen::Collection *collection = findCollection(record, file);
    if (collection == nullptr) {
        fprintf(stderr, "generate: no collection %s in %s\n", file.c_str(), recordPath.c_str());
    }
    return collection;
}

int search(const std::string &recordPath, const std::string &file, uint64_t count, uint64_t from) {
    gen::Record record;
    gen::Collection *collection = readCollection(recordPath, file, &record);
    if (collection == nullptr) {
        return 1;
    }
    uint64_t kept = 0;
    for (uint64_t attempt = from; kept < count; ++attempt) {
        uint64_t seed = gen::attemptSeed(file, attempt);
        bool known = false;
        for (const gen::RecordedLevel &level : collection->levels) {
            known = known || level.seed == seed;
        }
        if (known) {
            continue;
        }
        Tried tried = tryAttempt(*collection, seed);
        show(attempt, seed, tried, tried.reason.empty());
        if (!tried.reason.empty()) {
            continue;
        }
        gen::RecordedLevel level;
        level.seed = seed;
        level.pushes = tried.result.pushes;
        level.moves = tried.result.moves;
        level.positions = tried.result.pushStates;
        level.start = tried.candidate.start;
        level.solution = tried.result.solution;
        collection->levels.push_back(level);
        ++kept;
        if (!writeFile(recordPath, gen::recordText(record))) {
            fprintf(stderr, "generate: cannot write %s\n", recordPath.c_str());
            return 1;
        }
    }
    return 0;
}

int tryAttempts(const std::string &recordPath, const std::string &file, const std::vector<uint64_t> &attempts) {
    gen::Record record;
    gen::Collection *collection = readCollection(recordPath, file, &record);
    if (collection == nullptr) {
        return 1;
    }
    for (uint64_t attempt : attempts) {
        uint64_t seed = gen::attemptSeed(file, attempt);
        show(attempt, seed, tryAttempt(*collection, seed), true);
    }
    return 0;
}

int resolve(const std::string &recordPath, const std::string &folder) {
    gen::Record record;
    std::string error;
    if (!gen::readRecord(recordPath, &record, &error)) {
        fprintf(stderr, "generate: %s\n", error.c_str());
        return 1;
    }
    for (gen::Collection &collection : record.collections) {
        std::vector<Level *> levels;
        LoadResult loaded = {LOAD_OK, nullptr, nullptr};
        if (collection.handmade) {
            loaded = loadLevel((folder + "/" + collection.file).c_str());
            for (Level *level = loaded.first; level != nullptr; level = level->next) {
                levels.push_back(level);
            }
        } else {
            for (const gen::RecordedLevel &level : collection.levels) {
                gen::Candidate candidate = gen::makeCandidate(collection.settings, level.seed, &level.start);
                levels.push_back(candidate.made ? gen::levelFromRows(candidate.rows, "") : nullptr);
            }
        }
        if (levels.size() != collection.levels.size()) {
            fprintf(stderr, "generate: %s does not hold the recorded levels\n", collection.file.c_str());
            return 1;
        }
        for (size_t i = 0; i < levels.size(); ++i) {
            gen::RecordedLevel &entry = collection.levels[i];
            solver::Limits limits;
            limits.states = collection.settings.positions;
            solver::Result result = solver::solve(levels[i], limits);
            if (result.outcome != solver::SOLVED || result.moveOutcome != solver::SOLVED ||
                result.pushes != entry.pushes) {
                fprintf(stderr, "generate: %s, level %zu: %s, %d pushes\n", collection.file.c_str(), i + 1,
                        solver::outcomeText(result.outcome), result.pushes);
                return 1;
            }
            entry.moves = result.moves;
            entry.positions = result.pushStates;
            entry.solution = result.solution;
            printf("%s %zu: %d pushes, %d moves, %llu positions\n", collection.file.c_str(), i + 1, result.pushes,
                   result.moves, (unsigned long long)result.pushStates);
            if (!collection.handmade) {
                freeLevel(levels[i]);
            }
        }
        unloadLevel(loaded.first);
    }
    if (!writeFile(recordPath, gen::recordText(record))) {
        fprintf(stderr, "generate: cannot write %s\n", recordPath.c_str());
        return 1;
    }
    return 0;
}

bool number(const char *text, uint64_t *value) {
    char *end = nullptr;
    *value = strtoull(text, &end, 10);
    return end != text && *end == '\0' && text[0] != '-';
}

} // namespace

int main(int argc, char **argv) {
    if (argc < 2) {
        return usage();
    }
    std::string command = argv[1];
    if (command == "write" && argc >= 4) {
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
    if (command == "search" && (argc == 5 || argc == 7)) {
        uint64_t count = 0;
        uint64_t from = 0;
        if (!number(argv[4], &count) || (argc == 7 && (strcmp(argv[5], "--from") != 0 || !number(argv[6], &from)))) {
            return usage();
        }
        return search(argv[2], argv[3], count, from);
    }
    if (command == "resolve" && argc == 4) {
        return resolve(argv[2], argv[3]);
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
