// Speed of the level solver (leveltools/solver.*) on the shipped collections: each collection solved whole,
// the fewest pushes and the fewest moves of every level, beside its floor, replaying the recorded
// solutions (leveltools/collections.txt) by the same board rules, the least a check of the levels can do.
// The counters give the levels and the positions the two searches expanded. The depth measures of every
// level (leveltools/depth.*) are timed the same way. The time and positions of each level are printed by
// `solve --table` (tools/run_bench.sh prints that table too).
#include "generator.h"
#include "measures.h"
#include "solver.h"

#include <benchmark/benchmark.h>

#include <stdio.h>
#include <stdlib.h>

#include <string>
#include <vector>

namespace {

struct Shipped {
    std::string file;
    std::vector<solver::Board> boards;
    std::vector<std::string> solutions;
};

std::vector<Shipped> &shipped() {
    static std::vector<Shipped> all;
    if (!all.empty()) {
        return all;
    }
    gen::Record record;
    std::string error;
    if (!gen::readRecord(LADORIX_SOURCE_DIR "/leveltools/collections.txt", &record, &error)) {
        fprintf(stderr, "bench_solver: %s\n", error.c_str());
        abort();
    }
    for (const gen::Collection &collection : record.collections) {
        Shipped one;
        one.file = collection.file;
        std::string path = std::string(LADORIX_SOURCE_DIR) + "/levels/" + collection.file;
        LoadResult loaded = loadLevel(path.c_str());
        if (loaded.status != LOAD_OK) {
            fprintf(stderr, "bench_solver: %s does not load\n", path.c_str());
            abort();
        }
        size_t index = 0;
        for (const Level *level = loaded.first; level != nullptr; level = level->next, ++index) {
            solver::Board board;
            if (!solver::makeBoard(level, &board) || index >= collection.levels.size()) {
                abort();
            }
            one.boards.push_back(board);
            one.solutions.push_back(collection.levels[index].solution);
        }
        unloadLevel(loaded.first);
        all.push_back(one);
    }
    return all;
}

void BM_SolveAll(benchmark::State &state, size_t which) {
    const Shipped &collection = shipped()[which];
    uint64_t positions = 0;
    for (auto _ : state) {
        positions = 0;
        for (const solver::Board &board : collection.boards) {
            solver::Result result = solver::solveBoard(board);
            if (result.outcome != solver::SOLVED || result.moveOutcome != solver::SOLVED) {
                state.SkipWithError("a level was not solved");
                return;
            }
            positions += result.pushStates + result.moveStates;
            benchmark::DoNotOptimize(result.moves);
        }
    }
    state.counters["levels"] = (double)collection.boards.size();
    state.counters["positions"] = (double)positions;
    state.SetLabel("floor=BM_ReplayFloor/" + collection.file);
}

void BM_ReplayFloor(benchmark::State &state, size_t which) {
    const Shipped &collection = shipped()[which];
    for (auto _ : state) {
        for (size_t i = 0; i < collection.boards.size(); ++i) {
            solver::Replay replayed = solver::replay(collection.boards[i], collection.solutions[i]);
            if (!replayed.solved) {
                state.SkipWithError("a recorded solution does not solve its level");
                return;
            }
            benchmark::DoNotOptimize(replayed.moves);
        }
    }
    state.counters["levels"] = (double)collection.boards.size();
}

// The depth measures of every level of a collection: the backward search of every position that can be
// solved, the forgiveness (every position reachable without an obvious loss), the traps along the
// recorded solution and the greedy search. The counters give the positions each of them stored.
void BM_DepthAll(benchmark::State &state, size_t which) {
    const Shipped &collection = shipped()[which];
    uint64_t reachable = 0;
    uint64_t greedy = 0;
    for (auto _ : state) {
        reachable = 0;
        greedy = 0;
        for (size_t i = 0; i < collection.boards.size(); ++i) {
            measure::Limits limits;
            limits.breadth = 0;
            measure::Measures m = measure::measureLevel(collection.boards[i], collection.solutions[i], limits);
            reachable += m.forgiveness.reachable;
            greedy += m.greedy;
            benchmark::DoNotOptimize(m.traps);
        }
    }
    state.counters["levels"] = (double)collection.boards.size();
    state.counters["reachable"] = (double)reachable;
    state.counters["greedy"] = (double)greedy;
}

// One floor, one whole solve and one depth measure per collection; a collection whose solve or measure
// takes seconds is timed once.
int registerAll() {
    for (size_t i = 0; i < shipped().size(); ++i) {
        const std::string &file = shipped()[i].file;
        benchmark::RegisterBenchmark(("BM_ReplayFloor/" + file).c_str(), BM_ReplayFloor, i)
            ->Unit(benchmark::kMicrosecond);
        auto *solve = benchmark::RegisterBenchmark(("BM_SolveAll/" + file).c_str(), BM_SolveAll, i)
                          ->Unit(benchmark::kMicrosecond);
        auto *depth = benchmark::RegisterBenchmark(("BM_DepthAll/" + file).c_str(), BM_DepthAll, i)
                          ->Unit(benchmark::kMillisecond);
        if (file == "mester.txt" || file == "halado.txt") {
            solve->Iterations(1)->Repetitions(1);
            depth->Iterations(1)->Repetitions(1);
        }
    }
    return 0;
}

const int registered = registerAll();

} // namespace
