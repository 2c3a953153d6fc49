// The level generator (leveltools/generator.*): its random numbers, settings, rooms, the backward search
// against the solver, the figures and filters, carving and closing, the choice, the names and the record.
#include "kit.h"

#include "generator.h"
#include "solver.h"

#include <algorithm>
#include <set>
#include <string>
#include <vector>

namespace {

const std::string RECORD = std::string(LADORIX_SOURCE_DIR) + "/leveltools/collections.txt";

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
    ASSERT_TRUE(gen::settingsParse(&settings, "columns=3-4 rows=2 crates=3-5 pulls=1500000 pushes=28-80 slack=4-14 "
                                              "turns=8 straight=0 cluster=60 positions=10000000 floor=12 choose=5 "
                                              "starts=16 screen=20000 forgiveness=250-450 greedy=3000"));
    EXPECT_EQ(settings.minColumns, 3);
    EXPECT_EQ(settings.maxColumns, 4);
    EXPECT_EQ(settings.minRows, 2);
    EXPECT_EQ(settings.maxRows, 2);
    EXPECT_EQ(settings.cluster, 60);
    EXPECT_EQ(settings.minSlack, 4);
    EXPECT_EQ(settings.maxSlack, 14);
    EXPECT_EQ(settings.choose, 5);
    EXPECT_EQ(settings.pulls, 1500000u);
    EXPECT_EQ(settings.starts, 16);
    EXPECT_EQ(settings.screen, 20000u);
    EXPECT_EQ(settings.minForgiveness, 250);
    EXPECT_EQ(settings.maxForgiveness, 450);
    EXPECT_EQ(settings.greedy, 3000u);
    gen::Settings again;
    ASSERT_TRUE(gen::settingsParse(&again, gen::settingsText(settings)));
    EXPECT_EQ(gen::settingsText(again), gen::settingsText(settings));
    // A drawn room and the filters on how a level is drawn: written only when asked for.
    EXPECT_EQ(gen::settingsText(settings).find("room="), std::string::npos);
    ASSERT_TRUE(gen::settingsParse(&again, "room=drawn wide=5-17 high=3-9 features=0-4 padding=200 haul=12 lean=1"));
    EXPECT_TRUE(again.drawn);
    EXPECT_EQ(again.minWide, 5);
    EXPECT_EQ(again.maxWide, 17);
    EXPECT_EQ(again.minHigh, 3);
    EXPECT_EQ(again.maxHigh, 9);
    EXPECT_EQ(again.maxFeatures, 4);
    EXPECT_EQ(again.padding, 200);
    EXPECT_EQ(again.haul, 12);
    EXPECT_TRUE(again.lean);
    gen::Settings drawn;
    ASSERT_TRUE(gen::settingsParse(&drawn, gen::settingsText(again)));
    EXPECT_EQ(gen::settingsText(drawn), gen::settingsText(again));
    // Refused, and nothing changed: an unknown key, a bad range, a room past 19 x 11, no value, no choice.
    for (const char *bad :
         {"size=3",    "columns=2-",       "columns=4-2",     "columns=1-6", "rows=1-4",   "crates=0-2", "pulls=",
          "slack",     "slack=9-3",        "turns=-1",        "positions=x", "choose=0",   "width=9",    "starts=0",
          "screen=0",  "forgiveness=1001", "forgiveness=5-1", "greedy=-1",   "room=round", "wide=1-5",   "wide=5-18",
          "high=3-10", "features=0-13",    "padding=1001",    "lean=2",      "haul=1-2"}) {
        gen::Settings kept = settings;
        EXPECT_FALSE(gen::settingsParse(&kept, bad)) << bad;
        EXPECT_EQ(gen::settingsText(kept), gen::settingsText(settings)) << bad;
    }
}

TEST(Generator, RoomsAreClosedFitAndHaveNoDeadEndsOrOpenBlocks) {
    gen::Settings settings;
    ASSERT_TRUE(gen::settingsParse(&settings, "columns=2-5 rows=2-3 crates=2-3 cluster=50 pulls=50000 pushes=0-500 "
                                              "starts=8 screen=2000"));
    int32_t made = 0;
    for (uint64_t attempt = 0; attempt < 40; ++attempt) {
        gen::Candidate candidate = gen::makeCandidate(settings, gen::attemptSeed("rooms", attempt));
        if (!candidate.made) {
            continue;
        }
        ++made;
        ASSERT_LE(candidate.rows.size(), (size_t)LEVEL_MAX_HEIGHT);
        ASSERT_LE(candidate.rows[0].size(), (size_t)LEVEL_MAX_WIDTH);
        // Every cell that is no wall is the figure's to reach, and the outside is wall.
        EXPECT_TRUE(gen::isClosed(candidate.rows));
        EXPECT_FALSE(gen::hasOpenBlock(candidate.rows));
        Level *level = levelOf(candidate.rows);
        solver::Board board;
        ASSERT_TRUE(solver::makeBoard(level, &board));
        freeLevel(level);
        EXPECT_EQ(board.crates.size(), board.targets.size());
        for (int32_t cell = 0; cell < board.cells; ++cell) {
            int32_t open = 0;
            for (int32_t d = 0; d < 4; ++d) {
                open += board.next[cell][d] >= 0;
            }
            EXPECT_GE(open, 2) << "a dead end";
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
    EXPECT_GE(made, 12);
}

// A drawn room fills its rectangle: an outer wall around floor, a few straight features, no dead end, and no
// wall that touches no floor but the three of a corner a block fills.
TEST(Generator, DrawnRoomsFillTheirRectangle) {
    gen::Settings settings;
    ASSERT_TRUE(gen::settingsParse(&settings, "room=drawn wide=6-10 high=3-6 features=2-5 crates=2-3 pushes=0-500 "
                                              "pulls=50000 starts=4 screen=2000"));
    int32_t made = 0;
    for (uint64_t attempt = 0; attempt < 40; ++attempt) {
        gen::Candidate candidate = gen::makeCandidate(settings, gen::attemptSeed("drawn", attempt));
        if (!candidate.made) {
            continue;
        }
        ++made;
        const std::vector<std::string> &rows = candidate.rows;
        EXPECT_TRUE(gen::isClosed(rows));
        const int32_t width = (int32_t)rows[0].size();
        const int32_t height = (int32_t)rows.size();
        EXPECT_LE(width, settings.maxWide + 2);
        EXPECT_LE(height, settings.maxHigh + 2);
        int32_t floor = 0;
        for (int32_t y = 1; y + 1 < height; ++y) {
            for (int32_t x = 1; x + 1 < width; ++x) {
                floor += rows[y][x] != '#';
            }
        }
        EXPECT_GE(floor * 10, (width - 2) * (height - 2) * 6) << "less than six tenths floor";
        const solver::Board &board = candidate.board;
        EXPECT_LE(measure::paddingPermille(board) * width * height, 12 * 1000);
        for (int32_t cell = 0; cell < board.cells; ++cell) {
            int32_t open = 0;
            for (int32_t d = 0; d < 4; ++d) {
                open += board.next[cell][d] >= 0;
            }
            EXPECT_GE(open, 2) << "a dead end";
        }
        EXPECT_EQ(gen::makeCandidate(settings, gen::attemptSeed("drawn", attempt)).rows, rows);
    }
    EXPECT_GE(made, 12);
}

TEST(Generator, TheBackwardSearchMeasuresTheFewestPushes) {
    // Its depth is what the solver finds, on the starts it chose.
    gen::Settings settings;
    ASSERT_TRUE(gen::settingsParse(&settings, "columns=2-3 rows=2 crates=2-4 pulls=200000 pushes=0-500 starts=8"));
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
    EXPECT_GE(compared, 12);
}

TEST(Generator, BadStartsAreRefused) {
    gen::Settings settings;
    ASSERT_TRUE(gen::settingsParse(&settings, "columns=2 rows=2 crates=2 pushes=0-500"));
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
          std::string("1,2/2"), std::string("1,999/2"), std::string("1,x/2"), std::string("1,2/"), std::string("1,/2"),
          std::string(",1,2/3"), std::string("1,2/3/4")}) {
        gen::Candidate candidate = gen::makeCandidate(settings, seed, &bad);
        EXPECT_FALSE(candidate.made) << bad;
        EXPECT_EQ(candidate.reject, gen::Reject::Start) << bad;
    }
}

// A room without crates: its start is the figure alone ("/cell"), which the record keeps and reads back,
// the backward search holding it at no pushes. No start is chosen there: no push is open.
TEST(Generator, AStartWithoutCratesIsTheFigureAlone) {
    gen::Settings settings;
    settings.minCrates = settings.maxCrates = 0;
    settings.minPushes = 0;
    int32_t made = 0;
    const std::string start = "/0";
    for (uint64_t attempt = 0; attempt < 5; ++attempt) {
        const uint64_t seed = gen::attemptSeed("no crates", attempt);
        gen::Candidate chosen = gen::makeCandidate(settings, seed);
        EXPECT_FALSE(chosen.made);
        gen::Candidate candidate = gen::makeCandidate(settings, seed, &start, true);
        if (candidate.reject == gen::Reject::Room) {
            continue;
        }
        ++made;
        ASSERT_TRUE(candidate.made) << gen::rejectText(candidate.reject);
        EXPECT_EQ(candidate.start, start);
        EXPECT_EQ(candidate.depth, 0);
        std::string cells;
        for (const std::string &row : candidate.rows) {
            cells += row;
        }
        EXPECT_EQ(cells.find_first_of("$*."), std::string::npos);
        EXPECT_EQ(std::count(cells.begin(), cells.end(), '@'), 1);
        gen::Candidate quick = gen::makeCandidate(settings, seed, &candidate.start);
        EXPECT_TRUE(quick.made) << candidate.start << ": " << gen::rejectText(quick.reject);
        EXPECT_EQ(quick.rows, candidate.rows);
    }
    EXPECT_GE(made, 3);
}

// The start chosen from the backward search: within the pushes asked for and at most ten per crate, no
// crate on a target, more than one push open, some slack, the figure off the targets where it may be;
// drawing more starts never finds one a greedy player solves sooner.
TEST(Generator, TheStartIsChosenForTheGreedySearch) {
    gen::Settings settings;
    ASSERT_TRUE(gen::settingsParse(&settings, "columns=3 rows=2 crates=3 pulls=300000 pushes=8-30 slack=1-20 "
                                              "starts=1 screen=5000"));
    gen::Settings more = settings;
    more.starts = 24;
    int32_t compared = 0;
    int32_t better = 0;
    for (uint64_t attempt = 0; attempt < 60 && compared < 6; ++attempt) {
        const uint64_t seed = gen::attemptSeed("starts", attempt);
        gen::Candidate one = gen::makeCandidate(settings, seed);
        gen::Candidate best = gen::makeCandidate(more, seed);
        if (!one.made || !best.made) {
            continue;
        }
        ++compared;
        solver::Board board;
        ASSERT_TRUE(solver::makeBoardFromRows(best.rows, &board));
        EXPECT_GE(best.depth, 8);
        EXPECT_LE(best.depth, std::min(30, 10 * (int32_t)board.crates.size()));
        const int32_t slack = best.depth - solver::leastAlonePushes(board);
        EXPECT_GE(slack, 1);
        EXPECT_LE(slack, 20);
        EXPECT_GE(measure::openingPushes(board), 2);
        for (int16_t crate : board.crates) {
            EXPECT_FALSE(board.isTarget[crate]);
        }
        EXPECT_FALSE(board.isTarget[board.player]);
        solver::Board first;
        ASSERT_TRUE(solver::makeBoardFromRows(one.rows, &first));
        const uint64_t greedy = measure::greedyEffort(board, more.screen);
        const uint64_t greedyFirst = measure::greedyEffort(first, settings.screen);
        EXPECT_GE(greedy, greedyFirst);
        better += greedy > greedyFirst;
    }
    EXPECT_GE(compared, 6);
    EXPECT_GE(better, 1) << "more draws never found a longer search";
}

TEST(Generator, FiguresOfASolution) {
    // Two crates, each pushed right in one straight run: no change of direction, two sessions.
    const std::vector<std::string> simple = {"#######", "#@$  .#", "#  $ .#", "#     #", "#######"};
    EXPECT_FALSE(gen::figuresOf(simple, "L").valid);           // into the wall
    EXPECT_FALSE(gen::figuresOf(simple, "RRRdllllRRR").valid); // walks into a crate
    EXPECT_FALSE(gen::figuresOf(simple, "RRR").valid);         // leaves a target empty
    gen::Figures solved = gen::figuresOf(simple, "RRRddlluRR");
    ASSERT_TRUE(solved.valid);
    EXPECT_EQ(solved.pushes, 5);
    EXPECT_EQ(solved.moves, 10);
    EXPECT_EQ(solved.crates, 2);
    EXPECT_EQ(solved.turns, 0);
    EXPECT_EQ(solved.sessions, 2);
    EXPECT_EQ(solved.straight, 2);
    EXPECT_EQ(solved.unmoved, 0);
    EXPECT_EQ(solved.onTarget, 0);
    // One crate pushed right, down, then right again: two changes of direction, one session.
    const std::vector<std::string> turning = {"#######", "#     #", "#@$   #", "#    .#", "#######"};
    gen::Figures turned = gen::figuresOf(turning, "RRurDldR");
    ASSERT_TRUE(turned.valid);
    EXPECT_EQ(turned.pushes, 4);
    EXPECT_EQ(turned.moves, 8);
    EXPECT_EQ(turned.turns, 2);
    EXPECT_EQ(turned.sessions, 1);
    EXPECT_EQ(turned.straight, 0);
    // A crate that starts on its target, and one never pushed.
    const std::vector<std::string> resting = {"#######", "#@$ .*#", "#######"};
    gen::Figures rest = gen::figuresOf(resting, "RR");
    ASSERT_TRUE(rest.valid);
    EXPECT_EQ(rest.onTarget, 1);
    EXPECT_EQ(rest.unmoved, 1);
}

TEST(Generator, TheFiltersSayWhy) {
    gen::Settings settings;
    ASSERT_TRUE(gen::settingsParse(&settings, "pushes=5-50 turns=2 straight=0 slack=3-5 padding=200 haul=12"));
    gen::Made made;
    made.rows = {"#######", "#@$  .#", "#######"};
    made.figures.valid = true;
    made.figures.pushes = 10;
    made.figures.crates = 2;
    made.figures.turns = 2;
    made.figures.sessions = 3;
    made.measures.slack = 3;
    made.measures.floor = 20;
    made.measures.unreachable = 4;
    EXPECT_EQ(gen::judge(settings, made, false), gen::Reject::None);
    struct Case {
        gen::Reject reject;
        bool firstLessons;
        void (*change)(gen::Made *);
    } cases[] = {
        {gen::Reject::Unsolved, false, [](gen::Made *m) { m->figures.valid = false; }},
        {gen::Reject::Pushes, false, [](gen::Made *m) { m->figures.pushes = 4; }},
        {gen::Reject::Pushes, false, [](gen::Made *m) { m->figures.pushes = 51; }},
        {gen::Reject::Unmoved, false, [](gen::Made *m) { m->figures.unmoved = 1; }},
        {gen::Reject::Turns, false, [](gen::Made *m) { m->figures.turns = 1; }},
        {gen::Reject::Straight, false, [](gen::Made *m) { m->figures.straight = 1; }},
        {gen::Reject::OpenBlock, false,
         [](gen::Made *m) {
             m->rows = {"#####", "#@  #", "#   #", "#   #", "#####"};
         }},
        {gen::Reject::Slack, false, [](gen::Made *m) { m->measures.slack = 2; }},
        {gen::Reject::Slack, false, [](gen::Made *m) { m->measures.slack = 6; }},
        // The first lessons may have no slack at all.
        {gen::Reject::None, true, [](gen::Made *m) { m->measures.slack = 0; }},
        // A quarter of the floor that no crate reaches is too much; just under it is not.
        {gen::Reject::Unreachable, false, [](gen::Made *m) { m->measures.unreachable = 5; }},
        {gen::Reject::None, false, [](gen::Made *m) { m->measures.unreachable = 4; }},
        // Ten pushes per crate at most, a tenth of the floor idle at most; neither asked of the first lessons.
        {gen::Reject::Hauling, false, [](gen::Made *m) { m->figures.pushes = 21; }},
        {gen::Reject::None, false, [](gen::Made *m) { m->figures.pushes = 20; }},
        {gen::Reject::None, true, [](gen::Made *m) { m->figures.pushes = 21; }},
        {gen::Reject::Idle, false, [](gen::Made *m) { m->measures.idle = 3; }},
        {gen::Reject::None, false, [](gen::Made *m) { m->measures.idle = 2; }},
        // The tenth exactly: 3 idle cells of 29 are more than a tenth, of 30 not.
        {gen::Reject::Idle, false,
         [](gen::Made *m) {
             m->measures.idle = 3;
             m->measures.floor = 29;
         }},
        {gen::Reject::None, false,
         [](gen::Made *m) {
             m->measures.idle = 3;
             m->measures.floor = 30;
         }},
        {gen::Reject::None, true, [](gen::Made *m) { m->measures.idle = 3; }},
        // The padding and the most-pushed crate at most the collection's (here 200 and 12).
        {gen::Reject::Padding, false, [](gen::Made *m) { m->measures.padding = 201; }},
        {gen::Reject::None, false, [](gen::Made *m) { m->measures.padding = 200; }},
        {gen::Reject::None, true, [](gen::Made *m) { m->measures.padding = 201; }},
        {gen::Reject::Haul, false, [](gen::Made *m) { m->measures.mostPushed = 13; }},
        {gen::Reject::None, false, [](gen::Made *m) { m->measures.mostPushed = 12; }},
    };
    for (const Case &c : cases) {
        gen::Made changed = made;
        c.change(&changed);
        EXPECT_EQ(gen::judge(settings, changed, c.firstLessons), c.reject) << gen::rejectText(c.reject);
    }
    // A drawn room may have open floor: its pillars must each have a job instead.
    settings.drawn = true;
    gen::Made open = made;
    open.rows = {"#####", "#@  #", "#   #", "#   #", "#####"};
    EXPECT_EQ(gen::judge(settings, open, false), gen::Reject::None);
    settings.drawn = false;
    // A slack setting of 0 still asks for some detour after the first lessons.
    settings.minSlack = 0;
    made.measures.slack = 0;
    EXPECT_EQ(gen::judge(settings, made, false), gen::Reject::Slack);
}

TEST(Generator, TheDepthFiltersSayWhy) {
    gen::Settings settings;
    ASSERT_TRUE(gen::settingsParse(&settings, "forgiveness=200-500 greedy=100"));
    struct Case {
        const char *what;
        bool known;
        uint64_t solvable, reachable, greedy;
        gen::Reject reject;
    } cases[] = {
        {"at both limits", true, 500, 1000, 100, gen::Reject::None},
        {"too forgiving", true, 501, 1000, 100, gen::Reject::Forgiving},
        {"too little forgiving for the collection", true, 199, 1000, 100, gen::Reject::Forgiving},
        {"forgiveness unknown", false, 0, 0, 100, gen::Reject::Forgiving},
        {"a greedy player finds it too soon", true, 1, 3, 99, gen::Reject::Greedy},
    };
    for (const Case &c : cases) {
        measure::Measures m;
        m.forgiveness.known = c.known;
        m.forgiveness.solvable = c.solvable;
        m.forgiveness.reachable = c.reachable;
        m.greedy = c.greedy;
        EXPECT_EQ(gen::judgeDepth(settings, m), c.reject) << c.what;
    }
    // No collection may ask for more forgiveness than every generated level keeps to.
    ASSERT_TRUE(gen::settingsParse(&settings, "forgiveness=0-900 greedy=0"));
    measure::Measures m;
    m.forgiveness.known = true;
    m.forgiveness.solvable = gen::MOST_FORGIVENESS + 1;
    m.forgiveness.reachable = 1000;
    EXPECT_EQ(gen::judgeDepth(settings, m), gen::Reject::Forgiving);
    m.forgiveness.solvable = gen::MOST_FORGIVENESS;
    EXPECT_EQ(gen::judgeDepth(settings, m), gen::Reject::None);
}

TEST(Generator, CarvingTakesOnlyFloorNoCrateReachesAndNoSolutionWalks) {
    // The two cells above the corridor: no crate reaches them and the solution never walks there.
    const std::vector<std::string> rows = {"######", "#  ###", "#@$ .#", "######"};
    EXPECT_EQ(gen::carveCells(rows, "RR"), "0,1");
    std::vector<std::string> carved;
    ASSERT_TRUE(gen::applyCarve(rows, "0,1", &carved));
    EXPECT_EQ(carved, std::vector<std::string>({"######", "#@$ .#", "######"}));
    // A solution that walks over one of them keeps it.
    EXPECT_EQ(gen::carveCells(rows, "udRR"), "1");
    // Nothing to carve leaves the rows as they are; a list that does not fit is refused.
    ASSERT_TRUE(gen::applyCarve(rows, "-", &carved));
    EXPECT_EQ(carved, rows);
    for (const char *bad : {"", "1,0", "0,0", "9", "x", "2", "0,"}) {
        EXPECT_FALSE(gen::applyCarve(rows, bad, &carved)) << bad;
    }
}

TEST(Generator, CarvingKeepsTheSlack) {
    // The solution (five pushes) never uses the cell right of the figure's nook (2) nor the one at the
    // right end of the crate's row (7). The crate alone goes right and then down, three pushes, with the
    // figure in that nook for the push down: walling cell 2 would make its own way longer and the slack
    // smaller, so only cell 7 is carved.
    const std::vector<std::string> rows = {"#######", "# @# ##", "#  $  #", "#    .#", "#######"};
    const std::string solution = "ddrruLdlluurDldRRR";
    solver::Board board;
    ASSERT_TRUE(solver::makeBoardFromRows(rows, &board));
    std::vector<uint8_t> idle = measure::idleCells(board, solution);
    ASSERT_EQ(idle.size(), 13u);
    EXPECT_TRUE(idle[2] && idle[7]);
    EXPECT_EQ(std::count(idle.begin(), idle.end(), 1), 2);
    EXPECT_EQ(gen::carveCells(rows, solution), "7");
    std::vector<std::string> carved;
    ASSERT_TRUE(gen::applyCarve(rows, "7", &carved));
    solver::Board after;
    ASSERT_TRUE(solver::makeBoardFromRows(carved, &after));
    EXPECT_EQ(solver::leastAlonePushes(after), solver::leastAlonePushes(board));
}

// A drawn room keeps its walls straight: the idle floor is walled only where the new wall lies along the
// old, leaves no wall that touches no floor and no wall cell with three floor cells around it.
TEST(Generator, CarvingADrawnRoomKeepsItsWallsStraight) {
    // The crate goes right along the top row; the row below and the cell past the target stay idle, and all
    // of them are walled: the row below is cut away when the level is closed.
    const std::vector<std::string> corridor = {"#########", "#@$   . #", "#       #", "#########"};
    EXPECT_EQ(gen::carveBlocks(corridor, "RRRR"), "6,7,8,9,10,11,12,13");
    std::vector<std::string> carved;
    ASSERT_TRUE(gen::applyCarve(corridor, "6,7,8,9,10,11,12,13", &carved));
    EXPECT_EQ(carved, std::vector<std::string>({"########", "#@$   .#", "########"}));
    // The figure walks down, round and up again before it pushes: the cell under the crate is idle with
    // floor on all four sides. Plain carving walls it (a pillar for nothing); a drawn room keeps it floor,
    // and the idle corners (walled, the room's corner would touch no floor), and takes the idle right column.
    const std::vector<std::string> room = {"########", "#      #", "# @$ . #", "#      #", "#      #", "########"};
    const std::string around = "ddrruuullldrRR";
    ASSERT_TRUE(gen::figuresOf(room, around).valid);
    ASSERT_TRUE(gen::applyCarve(room, gen::carveCells(room, around), &carved));
    EXPECT_EQ(carved[3][3], '#');
    const std::string blocks = gen::carveBlocks(room, around);
    ASSERT_TRUE(gen::applyCarve(room, blocks, &carved));
    EXPECT_EQ(carved[3][3], ' ') << blocks;
    EXPECT_EQ(blocks, "5,11,17,23");
    solver::Board board;
    ASSERT_TRUE(solver::makeBoardFromRows(carved, &board));
    for (const measure::Feature &feature : measure::roomFeatures(board)) {
        EXPECT_FALSE(feature.pillar) << blocks << ": a pillar at " << feature.at;
    }
    EXPECT_EQ(measure::paddingPermille(board), 0) << blocks;
}

// The pillars and notches a level does not need are turned, and a carving keeps them after its "+": a
// tooth in the bottom wall that nothing needs becomes floor, a pillar in the crate's way stays.
TEST(Generator, PillarsAndNotchesNobodyNeedsAreTurned) {
    measure::FeatureLimits limits;
    const std::vector<std::string> tooth = {"########", "#@$  . #", "#   #  #", "########"};
    EXPECT_EQ(gen::pruneFeatures(tooth, "RRR", limits), "+20");
    std::vector<std::string> turned;
    ASSERT_TRUE(gen::applyCarve(tooth, "-+20", &turned));
    EXPECT_EQ(turned, std::vector<std::string>({"########", "#@$  . #", "#      #", "########"}));
    const std::vector<std::string> inTheWay = {"#######", "#     #", "#     #", "#@$#. #",
                                               "#     #", "#     #", "#######"};
    EXPECT_EQ(gen::pruneFeatures(inTheWay, "drUluRRurD", limits), "");
    // Turned cells that do not fit: a crate's or the figure's cell, a list out of order or past the rows.
    for (const char *bad : {"-+9", "-+10", "-+20,4", "-+99", "-+", "-+x"}) {
        EXPECT_FALSE(gen::applyCarve(tooth, bad, &turned)) << bad;
    }
}

TEST(Generator, ClosedRoomsHaveWallOutside) {
    struct Case {
        const char *what;
        std::vector<std::string> rows;
        bool closed;
        std::vector<std::string> after; // closeRows
    } cases[] = {
        {"closed", {"#####", "#@$.#", "#####"}, true, {"#####", "#@$.#", "#####"}},
        {"blanks outside", {" ####", "##@$.#", "#####"}, false, {"#####", "#@$.#", "#####"}},
        {"a short row, filled with floor", {"######", "#@$.#", "######"}, false, {"#####", "#@$.#", "#####"}},
        {"a pocket the figure cannot reach", {"#######", "#@$.# #", "#######"}, false, {"#####", "#@$.#", "#####"}},
        {"floor on the edge", {"#####", " @$.#", "#####"}, false, {"#####", " @$.#", "#####"}},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(gen::isClosed(c.rows), c.closed) << c.what;
        EXPECT_EQ(gen::closeRows(c.rows), c.after) << c.what;
    }
}

TEST(Generator, TheChoiceTakesTheBestWithoutATargetLayoutTwice) {
    // Six candidates: the best two share a layout, two of the others are blocks.
    struct Entry {
        int32_t quality;
        const char *layout;
        measure::Layout kind;
    } entries[] = {
        {50, "a", measure::Layout::Spread}, {49, "a", measure::Layout::Spread}, {40, "b", measure::Layout::Block},
        {30, "c", measure::Layout::Block},  {20, "d", measure::Layout::Spread}, {10, "e", measure::Layout::Spread},
    };
    std::vector<gen::Made> pool;
    uint64_t seed = 1;
    for (const Entry &e : entries) {
        gen::Made made;
        made.quality = e.quality;
        made.measures.layoutKey = e.layout;
        made.measures.layout = e.kind;
        made.measures.opening = 2;
        made.measures.startArea = 10;
        made.recorded.seed = seed++;
        pool.push_back(made);
    }
    // Three places: at most one block, no layout twice.
    EXPECT_EQ(gen::chooseLevels(pool, 3), std::vector<size_t>({0, 2, 4}));
    // Six places: two blocks may come; the second "a" never does.
    EXPECT_EQ(gen::chooseLevels(pool, 6), std::vector<size_t>({0, 2, 3, 4, 5}));
}

// The shares of a file: a forced first push in at most a quarter of its levels, the figure on a target in
// at most a sixth, a target in a shaft in at most a third, the figure boxed in (three cells or fewer to
// walk) in at most a sixth, and fewer than half with a padding or a most-pushed crate above the medians
// the files keep to; no opening twice. Twelve candidates of one kind, best first.
TEST(Generator, TheChoiceKeepsEachKindToItsShare) {
    struct Kind {
        const char *what;
        void (*make)(measure::Measures *);
        size_t share; // of 12 places
    } kinds[] = {
        {"forced", [](measure::Measures *m) { m->opening = 1; }, 3},
        {"figure on a target", [](measure::Measures *m) { m->figureOnTarget = true; }, 2},
        {"target in a shaft", [](measure::Measures *m) { m->shafts = 2; }, 4},
        {"boxed in", [](measure::Measures *m) { m->startArea = gen::BOXED_AREA; }, 2},
        {"padded", [](measure::Measures *m) { m->padding = gen::PADDING_MEDIAN + 1; }, 5},
        {"hauled", [](measure::Measures *m) { m->mostPushed = gen::HAUL_MEDIAN + 1; }, 5},
        {"the same opening", [](measure::Measures *m) { m->openingKey = "same"; }, 1},
    };
    for (const Kind &kind : kinds) {
        std::vector<gen::Made> pool;
        for (int32_t i = 0; i < 24; ++i) {
            gen::Made made;
            made.quality = 100 - i;
            made.measures.layoutKey = std::to_string(i);
            made.measures.openingKey = "opening " + std::to_string(i);
            made.measures.opening = 3;
            made.measures.startArea = gen::BOXED_AREA + 1;
            made.measures.padding = gen::PADDING_MEDIAN;
            made.measures.mostPushed = gen::HAUL_MEDIAN;
            if (i < 12) {
                kind.make(&made.measures);
            }
            made.recorded.seed = (uint64_t)i + 1;
            pool.push_back(made);
        }
        std::vector<size_t> chosen = gen::chooseLevels(pool, 12);
        ASSERT_EQ(chosen.size(), 12u) << kind.what;
        size_t ofKind = 0;
        for (size_t index : chosen) {
            ofKind += index < 12;
        }
        EXPECT_EQ(ofKind, kind.share) << kind.what;
    }
}

// A level made again from its record comes out the same in every mode, from a room laid out of pieces and
// from a drawn one whose unneeded pillars and notches were turned.
class MadeAgain : public ::testing::TestWithParam<const char *> {};

TEST_P(MadeAgain, ALevelMadeAgainFromItsRecordComesOutTheSame) {
    gen::Settings settings;
    ASSERT_TRUE(gen::settingsParse(&settings, GetParam()));
    gen::Made made;
    uint64_t seed = 0;
    for (uint64_t attempt = 0; attempt < 200 && (made.rows.empty() || made.reject != gen::Reject::None); ++attempt) {
        seed = gen::attemptSeed("again", attempt);
        made = gen::makeLevel(settings, seed, nullptr, gen::WRITE_FULL);
    }
    ASSERT_EQ(made.reject, gen::Reject::None);
    EXPECT_TRUE(gen::isClosed(made.rows));
    EXPECT_GT(made.measures.slack, 0);
    EXPECT_EQ(made.recorded.breadth, made.measures.breadth.positions);
    for (gen::WriteMode mode : {gen::WRITE_QUICK, gen::WRITE_SEARCH, gen::WRITE_FULL}) {
        gen::Made again = gen::makeLevel(settings, seed, &made.recorded, mode);
        EXPECT_EQ(again.error, "") << mode;
        EXPECT_EQ(again.rows, made.rows) << mode;
        EXPECT_EQ(again.difficulty, made.difficulty) << mode;
    }
    // A record that does not fit says where.
    struct Change {
        gen::WriteMode mode;
        void (*change)(gen::RecordedLevel *);
    } changes[] = {
        {gen::WRITE_SEARCH, [](gen::RecordedLevel *r) { r->start = "0,1/2"; }},
        {gen::WRITE_QUICK, [](gen::RecordedLevel *r) { r->solution += "l"; }},
        {gen::WRITE_QUICK, [](gen::RecordedLevel *r) { r->moves += 1; }},
        {gen::WRITE_FULL, [](gen::RecordedLevel *r) { r->breadth += 1; }},
        {gen::WRITE_FULL, [](gen::RecordedLevel *r) { r->carve = r->carve == "-" ? "0" : "-"; }},
        {gen::WRITE_FULL, [](gen::RecordedLevel *r) { r->greedy += 1; }},
        {gen::WRITE_FULL, [](gen::RecordedLevel *r) { r->traps += 1; }},
        {gen::WRITE_FULL, [](gen::RecordedLevel *r) { r->solvable -= 1; }},
        {gen::WRITE_FULL, [](gen::RecordedLevel *r) { r->reachable += 1; }},
        // Held to the filters from the record alone: a forgiveness above the most there is.
        {gen::WRITE_QUICK, [](gen::RecordedLevel *r) { r->solvable = r->reachable; }},
    };
    for (const Change &c : changes) {
        gen::RecordedLevel wrong = made.recorded;
        c.change(&wrong);
        gen::Made again = gen::makeLevel(settings, seed, &wrong, c.mode);
        EXPECT_NE(again.error.find("seed "), std::string::npos) << c.mode;
    }
    if (settings.lean) {
        // How the solution spreads is recorded and must come out the same.
        EXPECT_TRUE(made.recorded.spread);
        EXPECT_EQ(made.recorded.mostPushed, made.measures.mostPushed);
        EXPECT_EQ(made.recorded.runs, made.measures.fewestRuns);
        EXPECT_LE(made.measures.mostPushed, settings.haul);
        EXPECT_EQ(measure::countFeatures(made.measures.features).unneeded, 0);
        EXPECT_EQ(measure::countFeatures(made.measures.features).unknown, 0);
        for (gen::WriteMode mode : {gen::WRITE_QUICK, gen::WRITE_FULL}) {
            gen::RecordedLevel wrong = made.recorded;
            wrong.mostPushed += mode == gen::WRITE_QUICK;
            wrong.runs += mode == gen::WRITE_FULL;
            EXPECT_NE(gen::makeLevel(settings, seed, &wrong, mode).error.find("seed "), std::string::npos) << mode;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Generator, MadeAgain,
                         ::testing::Values("columns=2-3 rows=2 crates=2-3 pulls=100000 pushes=6-40 slack=1-100 turns=1 "
                                           "straight=2",
                                           "room=drawn wide=6-9 high=3-5 features=2-4 crates=2-3 pulls=100000 "
                                           "pushes=6-40 slack=1-100 turns=1 straight=2 padding=200 haul=12 lean=1"));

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
            EXPECT_EQ(level.carve.empty(), collection.handmade);
        }
    }
    // Broken records are refused with the line.
    std::string dir = kitTempDir();
    for (const char *bad :
         {"level 0123456789abcdef 1 2 3 4 5 6/7 0,1/2 - R\n", "collection a.txt\nsettings columns=99\n",
          "collection a.txt\nlevel 12 1 2 3 4 5 6/7 0,1/2 - R\n", "collection a.txt\nlevel 0123456789abcdef 1\n",
          "collection a.txt\nlevel 0123456789abcdef 1 2 3 4 5 6/7 0,1/2 R\n",
          "collection a.txt\nlevel 0123456789abcdef 1 2 3 0,1/2 - R\n",
          "collection a.txt\nlevel 0123456789abcdef 1 2 3 4 5 8/7 0,1/2 - R\n",
          "collection a.txt\nlevel 0123456789abcdef 1 2 3 4 5 67 0,1/2 - R\n", "collection a.txt\nwhat\n",
          "handmade b.txt\nlevel 0123456789abcdef 1 2 3 R Név\n", "handmade b.txt\nlevel - 1 2 3 R\n"}) {
        kitWriteFile(dir + "/bad.txt", bad);
        gen::Record read;
        EXPECT_FALSE(gen::readRecord(dir + "/bad.txt", &read, &error)) << bad;
        EXPECT_NE(error.find("bad.txt:"), std::string::npos) << error;
    }
    EXPECT_FALSE(gen::readRecord(dir + "/missing.txt", &record, &error));
    // One level line, as the pool of a search keeps them, reads back the same.
    gen::RecordedLevel level;
    const std::string line = "level 0123456789abcdef 12 40 345 678 9 10/21 3,5,8/1 2,4 rRRdLL";
    ASSERT_TRUE(gen::readLevelLine(line.substr(6), false, &level));
    EXPECT_EQ(level.greedy, 678u);
    EXPECT_EQ(level.traps, 9);
    EXPECT_EQ(level.solvable, 10u);
    EXPECT_EQ(level.reachable, 21u);
    EXPECT_EQ(gen::levelLine(level, false), line);
    EXPECT_FALSE(level.spread);
    // With how its solution spreads: the fewest runs (or "?") and the most-pushed crate.
    for (const char *spread : {"5:7", "?:7"}) {
        const std::string withSpread =
            "level 0123456789abcdef 12 40 345 678 9 10/21 " + std::string(spread) + " 3,5,8/1 2,4+7 rRRdLL";
        gen::RecordedLevel read;
        ASSERT_TRUE(gen::readLevelLine(withSpread.substr(6), false, &read)) << spread;
        EXPECT_TRUE(read.spread);
        EXPECT_EQ(read.runs, spread[0] == '?' ? -1 : 5);
        EXPECT_EQ(read.mostPushed, 7);
        EXPECT_EQ(read.start, "3,5,8/1");
        EXPECT_EQ(read.carve, "2,4+7");
        EXPECT_EQ(gen::levelLine(read, false), withSpread);
    }
    for (const char *bad : {"x:7", "5:", "5:x"}) {
        gen::RecordedLevel read;
        EXPECT_FALSE(gen::readLevelLine(
            "0123456789abcdef 12 40 345 678 9 10/21 " + std::string(bad) + " 3,5,8/1 2,4 rRRdLL", false, &read))
            << bad;
    }
}

} // namespace
