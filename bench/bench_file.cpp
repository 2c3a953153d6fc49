// Speed of loading and saving a collection of 10,000 levels of 19 x 11, side by side with the floors:
// reading the same file line by line with fgets, and writing the same bytes with fputs, flush, sync, rename.
// Each runs on the plain collection (head:0) and on the same levels with a head of remark lines and a
// remark before every tenth level, as published collections have (head:1): lines that are kept.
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

struct Collection {
    std::string path; // the generated collection file
    std::vector<std::string> lines;
    size_t bytes = 0;
    Level *first = nullptr;
};

struct Fixture {
    std::string dir;
    Collection collections[2]; // without and with kept lines
    ~Fixture() {
        for (Collection &collection : collections) {
            unloadLevel(collection.first);
        }
        if (!dir.empty()) {
            for (const char *leaf : {"/palyak.txt", "/fejjel.txt", "/saved.txt", "/floor.txt"}) {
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
    // Walls round the edge, every kind of cell inside, names with accented letters.
    const char inside[] = " #@+$*. ";
    for (int head = 0; head < 2; ++head) {
        Collection &c = shared.collections[head];
        c.path = shared.dir + (head ? "/fejjel.txt" : "/palyak.txt");
        if (head) {
            c.lines.push_back("Ladorix próbagyűjtemény\n");
            for (int i = 0; i < 1000; ++i) {
                c.lines.push_back("Licenc, " + std::to_string(i + 1) + ". sor: szabadon másolható és terjeszthető.\n");
            }
            c.lines.push_back("\n");
        }
        unsigned seed = 12345;
        for (int i = 0; i < LEVEL_COUNT; ++i) {
            if (head && i % 10 == 0) {
                c.lines.push_back("Megjegyzés: a " + std::to_string(i + 1) + ". szinttől nehezebb.\n");
            }
            c.lines.push_back("; Szint " + std::to_string(i + 1) + " – próba\n");
            for (int r = 0; r < LEVEL_MAX_HEIGHT; ++r) {
                std::string row;
                for (int col = 0; col < LEVEL_MAX_WIDTH; ++col) {
                    seed = seed * 1103515245u + 12345u;
                    bool edge = r == 0 || col == 0 || r == LEVEL_MAX_HEIGHT - 1 || col == LEVEL_MAX_WIDTH - 1;
                    row += edge ? '#' : inside[(seed >> 16) % 8];
                }
                c.lines.push_back(row + "\n");
            }
            c.lines.push_back("\n");
        }
        FILE *file = fopen(c.path.c_str(), "w");
        for (const std::string &line : c.lines) {
            fputs(line.c_str(), file);
            c.bytes += line.size();
        }
        fclose(file);
        LoadResult loaded = loadLevel(c.path.c_str());
        if (loaded.status != LOAD_OK) {
            abort();
        }
        c.first = loaded.first;
    }
    return shared;
}

// The floor of the same kind and the same file, for the table.
void pairWith(benchmark::State &state, const char *floor) {
    state.SetLabel(std::string("floor=") + floor + "/head:" + std::to_string(state.range(0)));
}

void reportPeak(benchmark::State &state) {
    struct rusage usage;
    getrusage(RUSAGE_SELF, &usage);
    state.counters["peak_rss_kb"] = (double)usage.ru_maxrss;
}

void BM_ReadFloorFgets(benchmark::State &state) {
    Collection &f = fixture().collections[state.range(0)];
    for (auto _ : state) {
        FILE *file = fopen(f.path.c_str(), "r");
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
    Collection &f = fixture().collections[state.range(0)];
    pairWith(state, "BM_ReadFloorFgets");
    for (auto _ : state) {
        LoadResult loaded = loadLevel(f.path.c_str());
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
    Collection &f = fixture().collections[state.range(0)];
    std::string target = fixture().dir + "/floor.txt";
    std::string temporary = fixture().dir + "/.floor.tmp";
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
    Collection &f = fixture().collections[state.range(0)];
    pairWith(state, "BM_WriteFloorFputs");
    std::string target = fixture().dir + "/saved.txt";
    for (auto _ : state) {
        if (!saveLevel(f.first, target.c_str())) {
            state.SkipWithError("save failed");
        }
    }
    state.SetBytesProcessed((int64_t)state.iterations() * (int64_t)f.bytes);
    reportPeak(state);
}

// Each floor right before the function it bounds, so that both see the same state of the machine.
BENCHMARK(BM_ReadFloorFgets)->ArgName("head")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoadLevel)->ArgName("head")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WriteFloorFputs)->ArgName("head")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SaveLevel)->ArgName("head")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

} // namespace
