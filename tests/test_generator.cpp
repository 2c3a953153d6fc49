// The level generator (tools/generator.*): its random numbers, settings, rooms, the backward search
// against the solver, the figures and filters, the names and the record.
#include "kit.h"

#include "generator.h"
#include "solver.h"

#include <set>
#include <string>
#include <vector>

namespace {

const std::string RECORD = std::string(LADORIX_SOURCE_DIR) + "/tools/collections.txt";

Level *levelOf(const std::vector<std::string> &rows) {
    return kitMakeLevel("", rows);
}

TEST(Generator, RandomNumbersAreSplitmix64OnEveryMachine) {
    // splitmix64's published first outputs from the seed 0.
    gen::Random zero = {0};
    EXPECT_EQ(gen::randomNext(&zero), 0xe220a8397b1dcdafull);
    EXPECT_EQ(gen::randomNext(&zero), 0x6e789e6aa1b965f4ull);
    EXPECT_EQ(gen::randomNext(&zero), 0x06c45d188009454full);
    // A collection's attempts: the same seeds always.
    EXPECT_EQ(gen::attemptSeed("kezdo.txt", 0), 0x8707dc8af3564dc4ull);
    EXPECT_NE(gen::attemptSeed("kezdo.txt", 1), gen::attemptSeed("kezdo.txt", 0));
    EXPECT_NE(gen::attemptSeed("halado.txt", 0), gen::attemptSeed("kezdo.txt", 0));
    // Ranges hold their ends and nothing outside.
    gen::Random random = {7};
    std::set<int32_t> seen;
    for (int i = 0; i < 1000; ++i) {
        int32_t value = gen::randomBetween(&random, 3, 6);
        ASSERT_GE(value, 3);
        ASSERT_LE(value, 6);
        seen.insert(value);
        ASSERT_LT(gen::randomBelow(&random, 5), 5u);
    }
    EXPECT_EQ(seen.size(), 4u);
    EXPECT_EQ(gen::randomBetween(&random, 4, 4), 4);
}

TEST(Generator, SettingsAreReadAndWrittenAsWords) {
    gen::Settings settings;
    ASSERT_TRUE(gen::settingsParse(&settings,
                                   "width=9-14 height=7 crates=3-5 walls=18 pulls=1500000 pushes=28-80 turns=8 "
                                   "returns=2 straight=0 cluster=60 positions=10000000 notches=0-2 floor=12"));
    EXPECT_EQ(settings.minWidth, 9);
    EXPECT_EQ(settings.maxWidth, 14);
    EXPECT_EQ(settings.minHeight, 7);
    EXPECT_EQ(settings.maxHeight, 7);
    EXPECT_EQ(settings.cluster, 60);
    EXPECT_EQ(settings.pulls, 1500000u);
    gen::Settings again;
    ASSERT_TRUE(gen::settingsParse(&again, gen::settingsText(settings)));
    EXPECT_EQ(gen::settingsText(again), gen::settingsText(settings));
    // Refused, and nothing changed: an unknown key, a bad range, a room past 19 x 11, no value.
    for (const char *bad : {"size=3", "width=9-", "width=12-9", "width=5-20", "height=3-12", "crates=0-2",
                            "pulls=", "walls", "turns=-1", "positions=x"}) {
        gen::Settings kept = settings;
        EXPECT_FALSE(gen::settingsParse(&kept, bad)) << bad;
        EXPECT_EQ(gen::settingsText(kept), gen::settingsText(settings)) << bad;
    }
}

TEST(Generator, RoomsFitAndHaveNoDeadEndsOrOpenBlocks) {
    gen::Settings settings;
    ASSERT_TRUE(gen::settingsParse(&settings,
                                   "width=13-19 height=9-11 crates=2-4 walls=20 cluster=50 pulls=1000 pushes=0-500"));
    int32_t made = 0;
    for (uint64_t attempt = 0; attempt < 40; ++attempt) {
        gen::Candidate candidate = gen::makeCandidate(settings, gen::attemptSeed("rooms", attempt));
        if (!candidate.made) {
            continue;
        }
        ++made;
        ASSERT_LE(candidate.rows.size(), (size_t)LEVEL_MAX_HEIGHT);
        for (const std::string &row : candidate.rows) {
            ASSERT_EQ(row.size(), candidate.rows[0].size());
            ASSERT_LE(row.size(), (size_t)LEVEL_MAX_WIDTH);
        }
        EXPECT_FALSE(gen::hasOpenBlock(candidate.rows));
        Level *level = levelOf(candidate.rows);
        solver::Board board;
        ASSERT_TRUE(solver::makeBoard(level, &board));
        freeLevel(level);
        EXPECT_EQ(board.crates.size(), board.targets.size());
        // Inside the walls every floor cell has two open sides at least; outside there are only blanks.
        std::vector<uint8_t> inside(board.cells, 0);
        std::vector<int32_t> stack = {board.player};
        inside[board.player] = 1;
        while (!stack.empty()) {
            int32_t at = stack.back();
            stack.pop_back();
            for (int32_t d = 0; d < 4; ++d) {
                int32_t next = board.next[at][d];
                if (next >= 0 && !inside[next]) {
                    inside[next] = 1;
                    stack.push_back(next);
                }
            }
        }
        for (int32_t cell = 0; cell < board.cells; ++cell) {
            int32_t open = 0;
            for (int32_t d = 0; d < 4; ++d) {
                open += board.next[cell][d] >= 0;
            }
            if (inside[cell]) {
                EXPECT_GE(open, 2) << "a dead end";
            } else {
                EXPECT_FALSE(board.isTarget[cell]);
            }
        }
        // The same seed and settings make the same level.
        gen::Candidate again = gen::makeCandidate(settings, gen::attemptSeed("rooms", attempt));
        EXPECT_EQ(again.rows, candidate.rows);
        EXPECT_EQ(again.start, candidate.start);
        // And the recorded start makes it without the search.
        gen::Candidate quick = gen::makeCandidate(settings, gen::attemptSeed("rooms", attempt), &candidate.start);
        ASSERT_TRUE(quick.made);
        EXPECT_EQ(quick.rows, candidate.rows);
        EXPECT_EQ(quick.depth, -1);
    }
    EXPECT_GE(made, 20);
}

TEST(Generator, TheBackwardSearchMeasuresTheFewestPushes) {
    // Its depth is what the solver finds, on starts it picked as the farthest.
    gen::Settings settings;
    ASSERT_TRUE(gen::settingsParse(&settings, "width=8-11 height=7-9 crates=2-4 walls=15 pulls=200000 pushes=0-500"));
    int32_t compared = 0;
    for (uint64_t attempt = 0; attempt < 40; ++attempt) {
        gen::Candidate candidate = gen::makeCandidate(settings, gen::attemptSeed("depth", attempt));
        if (!candidate.made || !candidate.complete) {
            continue;
        }
        Level *level = levelOf(candidate.rows);
        solver::Result result = solver::solve(level);
        freeLevel(level);
        ASSERT_EQ(result.outcome, solver::SOLVED);
        EXPECT_EQ(result.pushes, candidate.depth);
        ++compared;
    }
    EXPECT_GE(compared, 25);
}

TEST(Generator, BadStartsAreRefused) {
    gen::Settings settings;
    ASSERT_TRUE(gen::settingsParse(&settings, "width=8 height=7 crates=2 pushes=0-500"));
    uint64_t seed = 0;
    gen::Candidate made;
    for (uint64_t attempt = 0; !made.made && attempt < 20; ++attempt) {
        seed = gen::attemptSeed("starts", attempt);
        made = gen::makeCandidate(settings, seed);
    }
    ASSERT_TRUE(made.made);
    EXPECT_TRUE(gen::makeCandidate(settings, seed, &made.start).made);
    for (const std::string &bad :
         {std::string(""), std::string("1,2"), std::string("1/2"), std::string("1,2,3/4"), std::string("1,1/2"),
          std::string("1,2/2"), std::string("1,999/2"), std::string("1,x/2"), std::string("1,2/")}) {
        gen::Candidate candidate = gen::makeCandidate(settings, seed, &bad);
        EXPECT_FALSE(candidate.made) << bad;
        EXPECT_EQ(candidate.reject, "start") << bad;
    }
}

TEST(Generator, FiguresOfASolution) {
    // Two crates, each pushed right in one straight run: no change of direction, two sessions.
    const std::vector<std::string> simple = {"#######", "#@$  .#", "#  $ .#", "#     #", "#######"};
    EXPECT_FALSE(gen::figuresOf(simple, "L", 10).valid);           // into the wall
    EXPECT_FALSE(gen::figuresOf(simple, "RRRdllllRRR", 10).valid); // walks into a crate
    EXPECT_FALSE(gen::figuresOf(simple, "RRR", 10).valid);         // leaves a target empty
    gen::Figures solved = gen::figuresOf(simple, "RRRddlluRR", 10);
    ASSERT_TRUE(solved.valid);
    EXPECT_EQ(solved.pushes, 5);
    EXPECT_EQ(solved.moves, 10);
    EXPECT_EQ(solved.crates, 2);
    EXPECT_EQ(solved.turns, 0);
    EXPECT_EQ(solved.sessions, 2);
    EXPECT_EQ(solved.straight, 2);
    EXPECT_EQ(solved.unmoved, 0);
    EXPECT_EQ(solved.onTarget, 0);
    EXPECT_EQ(solved.positions, 10u);
    EXPECT_EQ(solved.difficulty, gen::difficulty(5, 0, 10));
    // One crate pushed right, down, then right again: two changes of direction, one session.
    const std::vector<std::string> turning = {"#######", "#     #", "#@$   #", "#    .#", "#######"};
    gen::Figures turned = gen::figuresOf(turning, "RRurDldR", 3);
    ASSERT_TRUE(turned.valid);
    EXPECT_EQ(turned.pushes, 4);
    EXPECT_EQ(turned.moves, 8);
    EXPECT_EQ(turned.turns, 2);
    EXPECT_EQ(turned.sessions, 1);
    EXPECT_EQ(turned.straight, 0);
    EXPECT_EQ(turned.difficulty, 4 + 2 * 2 + gen::quarterLog2(4));
    // A crate that starts on its target, and one never pushed.
    const std::vector<std::string> resting = {"#######", "#@$ .*#", "#######"};
    gen::Figures rest = gen::figuresOf(resting, "RR", 3);
    ASSERT_TRUE(rest.valid);
    EXPECT_EQ(rest.onTarget, 1);
    EXPECT_EQ(rest.unmoved, 1);
}

TEST(Generator, TheFiltersSayWhy) {
    gen::Settings settings;
    ASSERT_TRUE(gen::settingsParse(&settings, "pushes=5-50 turns=2 returns=1 straight=0"));
    gen::Candidate candidate;
    candidate.made = true;
    candidate.depth = 10;
    candidate.rows = {"#######", "#@$  .#", "#######"};
    gen::Figures figures;
    figures.valid = true;
    figures.pushes = 10;
    figures.crates = 2;
    figures.turns = 2;
    figures.sessions = 3;
    EXPECT_EQ(gen::judge(settings, candidate, figures), "");
    struct Case {
        const char *reason;
        void (*change)(gen::Candidate *, gen::Figures *);
    } cases[] = {
        {"no solution", [](gen::Candidate *, gen::Figures *f) { f->valid = false; }},
        {"pushes differ from the backward search", [](gen::Candidate *c, gen::Figures *) { c->depth = 11; }},
        {"pushes", [](gen::Candidate *c, gen::Figures *f) { c->depth = f->pushes = 4; }},
        {"pushes", [](gen::Candidate *c, gen::Figures *f) { c->depth = f->pushes = 51; }},
        {"a crate never moves", [](gen::Candidate *, gen::Figures *f) { f->unmoved = 1; }},
        {"turns", [](gen::Candidate *, gen::Figures *f) { f->turns = 1; }},
        {"returns", [](gen::Candidate *, gen::Figures *f) { f->sessions = 2; }},
        {"straight", [](gen::Candidate *, gen::Figures *f) { f->straight = 1; }},
        {"open block",
         [](gen::Candidate *c, gen::Figures *) {
             c->rows = {"#####", "#@  #", "#   #", "#   #", "#####"};
         }},
    };
    for (const Case &c : cases) {
        gen::Candidate changed = candidate;
        gen::Figures altered = figures;
        c.change(&changed, &altered);
        EXPECT_EQ(gen::judge(settings, changed, altered), c.reason);
    }
    // A depth the search did not measure (a recorded start) is not compared.
    candidate.depth = -1;
    EXPECT_EQ(gen::judge(settings, candidate, figures), "");
}

TEST(Generator, ACrateOnItsTargetMustMove) {
    solver::Limits limits;
    limits.states = 100000;
    // The crate on the left target stands in the way of the other: it must move.
    EXPECT_TRUE(gen::cratesOnTargetsMustMove({"#######", "#     #", "#@*$ .#", "#     #", "#######"}, limits));
    // Here it may stay: the other crate goes round it.
    EXPECT_FALSE(gen::cratesOnTargetsMustMove({"#######", "#     #", "# *   #", "#@ $ .#", "#######"}, limits));
    // No crate on a target: nothing to ask.
    EXPECT_TRUE(gen::cratesOnTargetsMustMove({"#####", "#@$.#", "#####"}, limits));
}

TEST(Generator, OpenBlocksInsideTheRoomOnly) {
    EXPECT_TRUE(gen::hasOpenBlock({"#####", "#@  #", "#  $#", "# . #", "#####"}));
    EXPECT_FALSE(gen::hasOpenBlock({"#####", "#@  #", "# # #", "#$. #", "#####"}));
    // Blanks outside the walls are no floor the figure sees.
    EXPECT_FALSE(gen::hasOpenBlock({"   #####", "   #@$.#", "   #####", "        "}));
}

TEST(Generator, NamesAreHungarianPairsNoTwoAlike) {
    std::vector<uint8_t> taken;
    std::set<std::string> names;
    for (uint64_t seed = 0; seed < 500; ++seed) {
        std::string name = gen::pickName(seed * 0x9e3779b97f4a7c15ull, &taken);
        EXPECT_TRUE(names.insert(name).second) << name;
        EXPECT_NE(name.find(' '), std::string::npos) << name;
        EXPECT_LE(name.size(), (size_t)NAME_MAX_BYTES);
    }
    // The same seeds in the same order give the same names.
    std::vector<uint8_t> first;
    std::vector<uint8_t> second;
    for (uint64_t seed : {5ull, 5ull, 99ull, 12345ull}) {
        EXPECT_EQ(gen::pickName(seed, &first), gen::pickName(seed, &second));
    }
    // When every name is taken the list wraps to the first free one: all of them once.
    std::vector<uint8_t> full;
    std::set<std::string> every;
    for (int32_t i = 0; i < gen::nameCount(); ++i) {
        every.insert(gen::pickName(7, &full));
    }
    EXPECT_EQ((int32_t)every.size(), gen::nameCount());
}

TEST(Generator, TheRecordReadsAndWritesBackTheSame) {
    gen::Record record;
    std::string error;
    ASSERT_TRUE(gen::readRecord(RECORD, &record, &error)) << error;
    EXPECT_EQ(gen::recordText(record), kitReadFile(RECORD));
    ASSERT_GE(record.collections.size(), 4u);
    for (const gen::Collection &collection : record.collections) {
        for (const gen::RecordedLevel &level : collection.levels) {
            EXPECT_EQ(level.seed == 0, collection.handmade);
            EXPECT_EQ(level.name.empty(), !collection.handmade);
            EXPECT_EQ(level.start.empty(), collection.handmade);
        }
    }
    // Broken records are refused with the line.
    std::string dir = kitTempDir();
    for (const char *bad :
         {"level 0123456789abcdef 1 2 3 0,1/2 R\n", "collection a.txt\nsettings width=99\n",
          "collection a.txt\nlevel 12 1 2 3 0,1/2 R\n", "collection a.txt\nlevel 0123456789abcdef 1\n",
          "collection a.txt\nwhat\n", "handmade b.txt\nlevel 0123456789abcdef 1 2 3 R Név\n",
          "handmade b.txt\nlevel - 1 2 3 R\n"}) {
        kitWriteFile(dir + "/bad.txt", bad);
        gen::Record read;
        EXPECT_FALSE(gen::readRecord(dir + "/bad.txt", &read, &error)) << bad;
        EXPECT_NE(error.find("bad.txt:"), std::string::npos) << error;
    }
    EXPECT_FALSE(gen::readRecord(dir + "/missing.txt", &record, &error));
}

} // namespace
