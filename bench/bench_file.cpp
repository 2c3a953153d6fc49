// Speed of loading and saving a collection of 10,000 levels of 19 x 11, side by side with the floors:
// reading the same file line by line with fgets, and writing the same bytes with fputs, flush, sync, rename.
#include "file.h"

#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/resource.h>
#include <unistd.h>

#include <string>
#include <vector>

namespace {

const int LEVEL_COUNT = 10000;

struct Fixture {
    std::string dir;
    std::string collection; // the generated collection file
    std::vector<std::string> lines;
    size_t bytes = 0;
    Level *first = nullptr;
    ~Fixture() {
        unloadLevel(first);
        if (!dir.empty()) {
            for (const char *leaf : {"/palyak.txt", "/saved.txt", "/floor.txt"}) {
                unlink((dir + leaf).c_str());
            }
            rmdir(dir.c_str());
        }
    }
};

Fixture &fixture() {
    static Fixture shared;
    if (!shared.dir.empty()) {
        return shared;
    }
    char pattern[] = "/tmp/ladorix-bench-XXXXXX";
    if (mkdtemp(pattern) == nullptr) {
        abort();
    }
    shared.dir = pattern;
    shared.collection = shared.dir + "/palyak.txt";
    // Walls round the edge, every kind of cell inside, names with accented letters.
    const char inside[] = " #@+$*. ";
    unsigned seed = 12345;
    for (int i = 0; i < LEVEL_COUNT; ++i) {
        shared.lines.push_back("; Szint " + std::to_string(i + 1) + " – próba\n");
        for (int r = 0; r < LEVEL_MAX_HEIGHT; ++r) {
            std::string row;
            for (int c = 0; c < LEVEL_MAX_WIDTH; ++c) {
                seed = seed * 1103515245u + 12345u;
                bool edge = r == 0 || c == 0 || r == LEVEL_MAX_HEIGHT - 1 || c == LEVEL_MAX_WIDTH - 1;
                row += edge ? '#' : inside[(seed >> 16) % 8];
            }
            shared.lines.push_back(row + "\n");
        }
        shared.lines.push_back("\n");
    }
    FILE *file = fopen(shared.collection.c_str(), "w");
    for (const std::string &line : shared.lines) {
        fputs(line.c_str(), file);
        shared.bytes += line.size();
    }
    fclose(file);
    LoadResult loaded = loadLevel(shared.collection.c_str());
    if (loaded.status != LOAD_OK) {
        abort();
    }
    shared.first = loaded.first;
    return shared;
}

void reportPeak(benchmark::State &state) {
    struct rusage usage;
    getrusage(RUSAGE_SELF, &usage);
    state.counters["peak_rss_kb"] = (double)usage.ru_maxrss;
}

void BM_ReadFloorFgets(benchmark::State &state) {
    Fixture &f = fixture();
    for (auto _ : state) {
        FILE *file = fopen(f.collection.c_str(), "r");
        char line[64];
        long count = 0;
        while (fgets(line, sizeof line, file) != nullptr) {
            ++count;
        }
        fclose(file);
        benchmark::DoNotOptimize(count);
    }
    state.SetBytesProcessed((int64_t)state.iterations() * (int64_t)f.bytes);
    reportPeak(state);
}

void BM_LoadLevel(benchmark::State &state) {
    Fixture &f = fixture();
    for (auto _ : state) {
        LoadResult loaded = loadLevel(f.collection.c_str());
        state.PauseTiming();
        if (loaded.status != LOAD_OK) {
            state.SkipWithError("load failed");
        }
        unloadLevel(loaded.first);
        state.ResumeTiming();
    }
    state.SetBytesProcessed((int64_t)state.iterations() * (int64_t)f.bytes);
    reportPeak(state);
}

void BM_WriteFloorFputs(benchmark::State &state) {
    Fixture &f = fixture();
    std::string target = f.dir + "/floor.txt";
    std::string temporary = f.dir + "/.floor.tmp";
    for (auto _ : state) {
        int fd = open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        FILE *file = fdopen(fd, "w");
        for (const std::string &line : f.lines) {
            fputs(line.c_str(), file);
        }
        fflush(file);
        fsync(fd);
        fclose(file);
        rename(temporary.c_str(), target.c_str());
    }
    state.SetBytesProcessed((int64_t)state.iterations() * (int64_t)f.bytes);
    reportPeak(state);
}

void BM_SaveLevel(benchmark::State &state) {
    Fixture &f = fixture();
    std::string target = f.dir + "/saved.txt";
    for (auto _ : state) {
        if (!saveLevel(f.first, target.c_str())) {
            state.SkipWithError("save failed");
        }
    }
    state.SetBytesProcessed((int64_t)state.iterations() * (int64_t)f.bytes);
    reportPeak(state);
}

// Each floor right before the function it bounds, so that both see the same state of the machine.
BENCHMARK(BM_ReadFloorFgets)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoadLevel)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WriteFloorFputs)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SaveLevel)->Unit(benchmark::kMillisecond);

} // namespace
