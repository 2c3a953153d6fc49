// Solves the levels of a collection: the fewest pushes and, among those, the fewest moves.
//   solve [--states N] [--time SECONDS] [--memory MIB] [--no-dead-squares] [--no-frozen] [--table]
//         [--measures] FILE [LEVEL...]
// LEVEL numbers count from 1; without them every level is solved. For each level it prints its number,
// name, the outcome with the figures and the search's size, and on the next line the solution in the
// usual letters (lurd walks, LURD pushes). With --table it prints one Markdown row per level instead.
// With --measures it also prints each solved level's measures (leveltools/measures.h): the slack, the crate
// changes and lines of the solution, the breadth-first search's positions, the optimal push sequences,
// the losing pushes, the floor no crate reaches and the targets' layout; and on a second line how deep it
// is: the forgiveness, the traps along the solution, the greedy effort, the pushes per crate and the
// longest run of one crate, the idle floor, the opening and the targets in shafts (leveltools/depth.h).
// Exit code: 0 when every level was solved, 1 when some level has no solution, 2 when a limit stopped a
// search, 3 for a wrong command or a file that does not load.
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <algorithm>
#include <string>
#include <vector>

#include "file.h"
#include "measures.h"
#include "solver.h"

namespace {

int usage() {
    fprintf(stderr, "usage: solve [--states N] [--time SECONDS] [--memory MIB] [--no-dead-squares] [--no-frozen]"
                    " [--table] [--measures] FILE [LEVEL...]\n");
    return 3;
}

void printMeasures(const solver::Board &board, const std::string &solution) {
    measure::Limits limits;
    limits.features = measure::FEATURE_POSITIONS;
    measure::Measures m = measure::measureLevel(board, solution, limits);
    std::string fatalStart = m.fatal.atStart < 0 ? "?" : std::to_string(m.fatal.atStart);
    std::string fatalAlong = m.fatal.along < 0 ? "?" : std::to_string(m.fatal.along);
    printf("  slack %d (alone %d), crate changes %d, lines %d, breadth %llu%s, optimal sequences %llu%s, losing"
           " pushes %s at the start and %s along, floor %d of which no crate reaches %d, targets %s, D %d\n",
           m.slack, m.alone, m.changes, m.lines, (unsigned long long)m.breadth.positions,
           m.breadth.complete ? "" : "+ (limit)", (unsigned long long)m.breadth.sequences,
           m.breadth.sequences >= measure::SEQUENCE_CAP ? "+" : "", fatalStart.c_str(), fatalAlong.c_str(), m.floor,
           m.unreachable, measure::layoutText(m.layout), measure::difficulty(m.pushes, m.slack, m.breadth.positions));
    printf("  %s\n", measure::depthText(m, (int32_t)board.crates.size()).c_str());
    printf("  %s\n", measure::shapeText(m).c_str());
}

bool number(const char *text, unsigned long long *value) {
    char *end = nullptr;
    *value = strtoull(text, &end, 10);
    return end != text && *end == '\0' && text[0] != '-';
}

// What the command line asks for.
struct Options {
    solver::Limits limits;
    solver::Pruning pruning;
    bool table = false;
    bool measures = false;
    const char *path = nullptr;
    std::vector<unsigned long long> wanted; // level numbers from 1; none for every level
};

// False for a wrong command line.
bool readOptions(int argc, char **argv, Options *options) {
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        unsigned long long value = 0;
        if ((arg == "--states" || arg == "--time" || arg == "--memory") && i + 1 < argc) {
            if (!number(argv[++i], &value)) {
                return false;
            }
            if (arg == "--states") {
                options->limits.states = value;
            } else if (arg == "--time") {
                options->limits.milliseconds = value * 1000;
            } else {
                options->limits.bytes = value << 20;
            }
        } else if (arg == "--no-dead-squares" || arg == "--no-frozen") {
            (arg == "--no-frozen" ? options->pruning.frozenCrates : options->pruning.deadSquares) = false;
        } else if (arg == "--table" || arg == "--measures") {
            (arg == "--table" ? options->table : options->measures) = true;
        } else if (options->path == nullptr && arg.size() > 0 && arg[0] != '-') {
            options->path = argv[i];
        } else if (options->path != nullptr && number(argv[i], &value) && value > 0) {
            options->wanted.push_back(value);
        } else {
            return false;
        }
    }
    return options->path != nullptr;
}

bool wanted(const Options &options, unsigned long long number) {
    bool chosen = options.wanted.empty();
    for (unsigned long long w : options.wanted) {
        chosen = chosen || w == number;
    }
    return chosen;
}

// Solves one level and prints it; its exit code: 0 solved, 1 no solution, 2 a limit stopped a search.
int solveOne(const Options &options, const char *file, unsigned long long number, const Level *level) {
    solver::Board board;
    bool puzzle = solver::makeBoard(level, &board);
    solver::Result result = solver::solve(level, options.limits, options.pruning);
    if (options.table) {
        printf("| %s | %llu | %s | %d | %d | %d | %llu | %llu | %.1f |\n", file, number, level->name,
               puzzle ? (int)board.crates.size() : 0, result.pushes, result.moves,
               (unsigned long long)result.pushStates, (unsigned long long)result.moveStates, result.seconds * 1000.0);
    } else {
        printf("%llu %s: %s", number, level->name, solver::outcomeText(result.outcome));
        if (result.outcome == solver::SOLVED) {
            printf(", %d pushes, %d moves%s", result.pushes, result.moves,
                   result.moveOutcome == solver::SOLVED ? "" : " (not the fewest: the move search stopped)");
        }
        printf(", %llu + %llu positions, %.3f s, %.1f MiB\n", (unsigned long long)result.pushStates,
               (unsigned long long)result.moveStates, result.seconds, (double)result.peakBytes / (1 << 20));
        if (result.outcome == solver::SOLVED) {
            printf("%s\n", result.solution.c_str());
        }
        if (options.measures && result.outcome == solver::SOLVED) {
            printMeasures(board, result.solution);
        }
    }
    fflush(stdout);
    if (result.outcome == solver::UNSOLVABLE || result.outcome == solver::NOT_A_PUZZLE) {
        return 1;
    }
    return result.outcome != solver::SOLVED || result.moveOutcome != solver::SOLVED ? 2 : 0;
}

} // namespace

int main(int argc, char **argv) {
    Options options;
    if (!readOptions(argc, argv, &options)) {
        return usage();
    }
    LoadResult loaded = loadLevel(options.path);
    if (loaded.status != LOAD_OK && loaded.status != LOAD_TOO_LARGE) {
        fprintf(stderr, "solve: %s does not load (status %d)\n", options.path, (int)loaded.status);
        return 3;
    }
    const char *file = strrchr(options.path, '/') != nullptr ? strrchr(options.path, '/') + 1 : options.path;
    int code = 0;
    unsigned long long number = 0;
    for (const Level *level = loaded.first; level != nullptr; level = level->next) {
        ++number;
        if (wanted(options, number)) {
            code = std::max(code, solveOne(options, file, number, level));
        }
    }
    unloadLevel(loaded.first);
    return code;
}
