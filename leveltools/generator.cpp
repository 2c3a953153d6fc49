// The level generator: see generator.h.
#include "generator.h"

#include "notation.h"
#include "rooms.h"
#include "start.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <algorithm>
#include <atomic>
#include <set>
#include <thread>

namespace gen {

namespace {

using file::COLUMN_STEP;
using file::ROW_STEP;

} // namespace

const char *rejectText(Reject reject) {
    switch (reject) {
    case Reject::None:
        return "kept";
    case Reject::Room:
        return "room";
    case Reject::Board:
        return "board";
    case Reject::Start:
        return "start";
    case Reject::Shallow:
        return "shallow";
    case Reject::Unsolved:
        return "no solution";
    case Reject::Differs:
        return "pushes differ from the backward search";
    case Reject::Pushes:
        return "pushes";
    case Reject::Unmoved:
        return "a crate never moves";
    case Reject::Resting:
        return "a crate on its target need not move";
    case Reject::Turns:
        return "turns";
    case Reject::Straight:
        return "straight";
    case Reject::OpenBlock:
        return "open block";
    case Reject::Slack:
        return "slack";
    case Reject::Unreachable:
        return "floor no crate reaches";
    case Reject::Unmeasured:
        return "backward search too large";
    case Reject::Hauling:
        return "pushes per crate";
    case Reject::Idle:
        return "idle floor";
    case Reject::Forgiving:
        return "forgiveness";
    case Reject::Greedy:
        return "greedy effort";
    case Reject::Padding:
        return "padding";
    case Reject::Haul:
        return "a crate pushed too often";
    case Reject::Unneeded:
        return "a pillar or notch not needed";
    }
    return "?";
}

// ---- Candidates ----

namespace {

// A floor cell of the board written in decimal, or -1.
int32_t readCell(const std::string &digits, const solver::Board &board) {
    if (digits.empty() || digits.size() > 3 || digits.find_first_not_of("0123456789") != std::string::npos) {
        return -1;
    }
    const int32_t cell = atoi(digits.c_str());
    return cell < board.cells ? cell : -1;
}

// Reads a start "crate,crate,.../figure" of floor cells of the board (no crate before the slash for a
// level without crates); false when it does not fit.
bool readStart(const std::string &text, const solver::Board &board, int32_t crates, std::vector<uint8_t> *crateAt,
               int32_t *player) {
    crateAt->assign(board.cells, 0);
    const size_t slash = text.find('/');
    if (slash == std::string::npos) {
        return false;
    }
    int32_t placed = 0;
    for (size_t at = 0; at < slash;) {
        const size_t end = std::min(text.find(',', at), slash);
        const int32_t cell = readCell(text.substr(at, end - at), board);
        if (cell < 0 || (*crateAt)[cell] || ++placed > crates) {
            return false;
        }
        (*crateAt)[cell] = 1;
        at = end == slash ? slash : end + 1;
        if (end != slash && at == slash) {
            return false; // a comma right before the slash
        }
    }
    *player = readCell(text.substr(slash + 1), board);
    return placed == crates && *player >= 0 && !(*crateAt)[*player];
}

} // namespace

namespace {

// The targets: distinct floor cells, drawn one by one; with clustering, a target is drawn next to one
// already drawn that often (per hundred). Drawn targets come first in floor.
void placeTargets(const Settings &settings, int32_t crates, Random *random, std::vector<int32_t> *floor, Grid *level) {
    const int32_t width = (int32_t)(*level)[0].size();
    for (int32_t n = 0; n < crates; ++n) {
        std::vector<int32_t> beside;
        if (n > 0 && settings.cluster > 0 && (int32_t)randomBelow(random, 100) < settings.cluster) {
            for (int32_t i = n; i < (int32_t)floor->size(); ++i) {
                int32_t x = (*floor)[i] % width;
                int32_t y = (*floor)[i] / width;
                bool near = false;
                for (int32_t d = 0; d < 4; ++d) {
                    near = near || (*level)[y + ROW_STEP[d]][x + COLUMN_STEP[d]] == '*';
                }
                if (near) {
                    beside.push_back(i);
                }
            }
        }
        int32_t pick = beside.empty() ? n + (int32_t)randomBelow(random, (uint32_t)(floor->size() - n))
                                      : beside[randomBelow(random, (uint32_t)beside.size())];
        std::swap((*floor)[n], (*floor)[pick]);
        (*level)[(*floor)[n] / width][(*floor)[n] % width] = '*';
    }
}

// The start as text ("crate,crate,.../figure"), and the rows and their board with the crates and the
// figure in place: the room is already closed, so the board's cells stay as they are.
void writeStart(const std::vector<uint8_t> &crateAt, int32_t player, Grid *level, Candidate *candidate) {
    solver::Board &board = candidate->board;
    const int32_t width = (int32_t)(*level)[0].size();
    std::string crates;
    board.crates.clear();
    for (int32_t cell = 0; cell < board.cells; ++cell) {
        if (crateAt[cell]) {
            crates += (crates.empty() ? "" : ",") + std::to_string(cell);
            board.crates.push_back((int16_t)cell);
        }
    }
    board.player = (int16_t)player;
    candidate->start = crates + "/" + std::to_string(player);
    for (int32_t cell = 0; cell < board.cells; ++cell) {
        const int32_t at = board.levelIndex[cell];
        char c = board.isTarget[cell] ? '.' : ' ';
        if (crateAt[cell]) {
            c = board.isTarget[cell] ? '*' : '$';
        } else if (cell == player) {
            c = board.isTarget[cell] ? '+' : '@';
        }
        (*level)[at / width][at % width] = c;
    }
    candidate->rows = *level;
}

// The start: the recorded one (its fewest pushes checked by the backward search when verify), or without
// one the start chosen from the complete backward search.
Reject findStart(const Settings &settings, const solver::Board &board, const std::string *start, bool verify,
                 Random *random, Candidate *candidate, std::vector<uint8_t> *crateAt, int32_t *player) {
    const int32_t crates = (int32_t)board.targets.size();
    if (start != nullptr && !readStart(*start, board, crates, crateAt, player)) {
        return Reject::Start;
    }
    candidate->depth = -1;
    if (start != nullptr && !verify) {
        return Reject::None;
    }
    measure::Backward backward;
    measure::searchBackward(board, settings.pulls, &backward);
    candidate->pulled = backward.table.count;
    candidate->complete = backward.complete;
    if (!backward.complete) {
        return Reject::Unmeasured;
    }
    if (start != nullptr) {
        candidate->depth = startDepth(board, backward, *crateAt, *player);
        return candidate->depth < 0 ? Reject::Start : Reject::None;
    }
    Start chosen = chooseStart(settings, board, backward, random);
    if (!chosen.found) {
        return Reject::Shallow;
    }
    *crateAt = chosen.crateAt;
    *player = chosen.player;
    candidate->depth = chosen.depth;
    return Reject::None;
}

} // namespace

Candidate makeCandidate(const Settings &settings, uint64_t seed, const std::string *start, bool verify) {
    Candidate candidate;
    Random random = {seed};
    Grid level = makeRoom(settings, &random);
    candidate.reject = Reject::Room;
    if (level.empty()) {
        return candidate;
    }
    const int32_t width = (int32_t)level[0].size();
    std::vector<int32_t> floor;
    for (int32_t at = 0; at < width * (int32_t)level.size(); ++at) {
        if (level[at / width][at % width] != '#') {
            floor.push_back(at);
        }
    }
    const int32_t crates = randomBetween(&random, settings.minCrates, settings.maxCrates);
    if ((int32_t)floor.size() < crates + 4) {
        return candidate;
    }
    placeTargets(settings, crates, &random, &floor, &level);
    // A figure on the first free floor cell, for the board; the start places it later.
    const int32_t figure = floor[crates];
    level[figure / width][figure % width] = '@';
    candidate.reject = Reject::Board;
    if (!solver::makeBoardFromRows(level, &candidate.board)) {
        return candidate;
    }
    std::vector<uint8_t> crateAt;
    int32_t player = -1;
    candidate.reject = findStart(settings, candidate.board, start, verify, &random, &candidate, &crateAt, &player);
    if (candidate.reject != Reject::None) {
        return candidate;
    }
    writeStart(crateAt, player, &level, &candidate);
    candidate.reject = Reject::None;
    candidate.made = true;
    return candidate;
}

// ---- Figures and filters ----

Figures figuresOf(const std::vector<std::string> &rows, const std::string &solution) {
    solver::Board board;
    return solver::makeBoardFromRows(rows, &board) ? figuresOf(board, solution) : Figures();
}

Figures figuresOf(const solver::Board &board, const std::string &solution) {
    Figures figures;
    solver::Replay replayed = solver::replay(board, solution);
    figures.valid = replayed.valid && replayed.solved;
    figures.pushes = replayed.pushes;
    figures.moves = replayed.moves;
    figures.crates = (int32_t)board.crates.size();
    std::vector<int32_t> lastDirection(board.crates.size(), -1);
    std::vector<int32_t> sessions(board.crates.size(), 0);
    std::vector<uint8_t> directions(board.crates.size(), 0);
    int32_t previous = -1;
    for (const auto &push : replayed.pushList) {
        int32_t crate = push.first;
        int32_t d = push.second;
        if (lastDirection[crate] >= 0 && lastDirection[crate] != d) {
            ++figures.turns;
        }
        lastDirection[crate] = d;
        directions[crate] |= (uint8_t)(1 << d);
        if (crate != previous) {
            ++figures.sessions;
            ++sessions[crate];
        }
        previous = crate;
    }
    for (size_t i = 0; i < board.crates.size(); ++i) {
        figures.unmoved += sessions[i] == 0;
        figures.straight += sessions[i] == 1 && (directions[i] & (directions[i] - 1)) == 0;
        figures.onTarget += board.isTarget[board.crates[i]];
    }
    return figures;
}

bool cratesOnTargetsMustMove(const std::vector<std::string> &rows, const solver::Limits &limits) {
    for (size_t y = 0; y < rows.size(); ++y) {
        for (size_t x = 0; x < rows[y].size(); ++x) {
            if (rows[y][x] != '*') {
                continue;
            }
            std::vector<std::string> walled = rows;
            walled[y][x] = '#';
            solver::Board board;
            if (!solver::makeBoardFromRows(walled, &board)) {
                return false;
            }
            solver::Result result = solver::solveBoard(board, limits);
            if (result.outcome != solver::UNSOLVABLE) {
                return false;
            }
        }
    }
    return true;
}

Reject judgeFigures(const Settings &settings, const Figures &figures) {
    if (!figures.valid) {
        return Reject::Unsolved;
    }
    if (figures.pushes < settings.minPushes || figures.pushes > settings.maxPushes) {
        return Reject::Pushes;
    }
    if (figures.unmoved > 0) {
        return Reject::Unmoved;
    }
    if (figures.turns < settings.turns) {
        return Reject::Turns;
    }
    if (figures.straight > settings.straight) {
        return Reject::Straight;
    }
    return Reject::None;
}

Reject judge(const Settings &settings, const Made &made, bool firstLessons) {
    Reject figures = judgeFigures(settings, made.figures);
    if (figures != Reject::None) {
        return figures;
    }
    if (!settings.drawn && hasOpenBlock(made.rows)) {
        return Reject::OpenBlock;
    }
    if (!firstLessons &&
        (made.measures.slack < std::max(1, settings.minSlack) || made.measures.slack > settings.maxSlack)) {
        return Reject::Slack;
    }
    if (made.measures.unreachable * 4 >= made.measures.floor) {
        return Reject::Unreachable;
    }
    if (!firstLessons && made.figures.pushes > 10 * made.figures.crates) {
        return Reject::Hauling;
    }
    if (!firstLessons && made.measures.idle * 10 > made.measures.floor) {
        return Reject::Idle;
    }
    if (!firstLessons && made.measures.padding > settings.padding) {
        return Reject::Padding;
    }
    if (!firstLessons && made.measures.mostPushed > settings.haul) {
        return Reject::Haul;
    }
    return Reject::None;
}

Reject judgeDepth(const Settings &settings, const measure::Measures &measures) {
    const int32_t forgiveness = measure::forgivenessPermille(measures.forgiveness);
    if (forgiveness < settings.minForgiveness || forgiveness > std::min(MOST_FORGIVENESS, settings.maxForgiveness)) {
        return Reject::Forgiving;
    }
    if (measures.greedy < settings.greedy) {
        return Reject::Greedy;
    }
    return Reject::None;
}

int32_t quality(const measure::Measures &measures) {
    const int32_t forgiveness = std::max(0, measure::forgivenessPermille(measures.forgiveness));
    return 2 * measure::quarterLog2(measures.greedy + 1) + 2 * std::min(std::max(measures.traps, 0), 25) +
           (MOST_FORGIVENESS - forgiveness) / 10 + 2 * std::min(std::max(measures.fewestRuns, 0), 20) + measures.slack -
           measures.pushes / 4;
}

int32_t levelDifficulty(const measure::Measures &measures) {
    const int32_t forgiveness = measure::forgivenessPermille(measures.forgiveness);
    return measure::quarterLog2(measures.greedy + 1) + std::max(measures.traps, 0) +
           (1000 - (forgiveness < 0 ? 1000 : forgiveness)) / 20 + measures.slack;
}

namespace {

// What a file holds of the kinds it may hold only some of.
struct Kinds {
    size_t blocks = 0, forced = 0, onTarget = 0, shafts = 0, boxed = 0, padded = 0, hauled = 0;
};

// Whether one more level of these kinds keeps a file of count levels within its shares: at most a third
// with every target in one block, a quarter with a forced first push, a sixth with the figure on a
// target, a third with a target in a shaft.
bool withinShares(const measure::Measures &m, const Kinds &kinds, size_t count) {
    const bool block = m.layout == measure::Layout::Block;
    return (!block || (kinds.blocks + 1) * 3 <= count) && (m.opening > 1 || (kinds.forced + 1) * 4 <= count) &&
           (!m.figureOnTarget || (kinds.onTarget + 1) * 6 <= count) &&
           (m.shafts == 0 || (kinds.shafts + 1) * 3 <= count) &&
           (m.startArea > BOXED_AREA || (kinds.boxed + 1) * 6 <= count) &&
           (m.padding <= PADDING_MEDIAN || (kinds.padded + 1) * 2 < count) &&
           (m.mostPushed <= HAUL_MEDIAN || (kinds.hauled + 1) * 2 < count);
}

} // namespace

std::vector<size_t> chooseLevels(const std::vector<Made> &pool, size_t count) {
    std::vector<size_t> order(pool.size());
    for (size_t i = 0; i < order.size(); ++i) {
        order[i] = i;
    }
    std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) {
        return pool[a].quality != pool[b].quality ? pool[a].quality > pool[b].quality
                                                  : pool[a].recorded.seed < pool[b].recorded.seed;
    });
    std::vector<size_t> chosen;
    std::set<std::string> layouts;
    std::set<std::string> openings;
    Kinds kinds;
    for (size_t index : order) {
        const measure::Measures &m = pool[index].measures;
        if (chosen.size() >= count || layouts.count(m.layoutKey) > 0 ||
            (!m.openingKey.empty() && openings.count(m.openingKey) > 0) || !withinShares(m, kinds, count)) {
            continue;
        }
        layouts.insert(m.layoutKey);
        openings.insert(m.openingKey);
        kinds.boxed += m.startArea <= BOXED_AREA;
        kinds.padded += m.padding > PADDING_MEDIAN;
        kinds.hauled += m.mostPushed > HAUL_MEDIAN;
        kinds.blocks += m.layout == measure::Layout::Block;
        kinds.forced += m.opening <= 1;
        kinds.onTarget += m.figureOnTarget;
        kinds.shafts += m.shafts > 0;
        chosen.push_back(index);
    }
    return chosen;
}

std::string remarkLine(int32_t pushes, int32_t moves) {
    return "Legkevesebb tolás: " + std::to_string(pushes) + ", lépés: " + std::to_string(moves);
}

// ---- Making a level from its seed ----

namespace {

std::string seedText(uint64_t seed) {
    char text[17];
    snprintf(text, sizeof text, "%016llx", (unsigned long long)seed);
    return text;
}

// A level on its way through the steps, one board carried from step to step: its rows and their board,
// made again only when a step changes a wall, and the solution as far as it is known.
struct Draft {
    Grid rows;
    solver::Board board;
    std::string solution;
};

// The draft's rows changed: its board made from them.
Reject redraw(Draft *draft, Grid rows) {
    draft->rows = std::move(rows);
    return solver::makeBoardFromRows(draft->rows, &draft->board) ? Reject::None : Reject::Board;
}

// The draft solved within the collection's limit: the fewest pushes alone, or with moves the fewest
// moves among them too.
Reject solveDraft(const Settings &settings, bool moves, Draft *draft) {
    solver::Limits limits;
    limits.states = settings.positions;
    const solver::Result result =
        moves ? solver::solveBoard(draft->board, limits) : solver::solvePushes(draft->board, limits);
    if (result.outcome != solver::SOLVED || (moves && result.moveOutcome != solver::SOLVED)) {
        return Reject::Unsolved;
    }
    draft->solution = result.solution;
    return Reject::None;
}

// Step: solve. The solver's fewest pushes must be the backward search's, and its solution must pass the
// filters of its figures already.
Reject solveStep(const Settings &settings, const Candidate &candidate, Draft *draft) {
    const Reject reject = solveDraft(settings, false, draft);
    if (reject != Reject::None) {
        return reject;
    }
    const Figures figures = figuresOf(draft->board, draft->solution);
    if (candidate.depth >= 0 && figures.pushes != candidate.depth) {
        return Reject::Differs;
    }
    return judgeFigures(settings, figures);
}

// Step: carve. The floor the solution never uses (whole edge lines in a drawn room), then in a lean
// collection the pillars and notches the level does not need; or the recorded carving.
Reject carveStep(const Settings &settings, const RecordedLevel *recorded, WriteMode mode, Draft *draft,
                 std::string *carve) {
    if (mode != WRITE_FULL) {
        *carve = recorded->carve;
    } else {
        *carve = settings.drawn ? carveBlocks(draft->rows, draft->solution) : carveCells(draft->rows, draft->solution);
    }
    Grid carved;
    if (mode == WRITE_FULL && settings.lean) {
        if (!applyCarve(draft->rows, *carve, &carved)) {
            return Reject::Start;
        }
        measure::FeatureLimits limits;
        limits.solver = settings.positions;
        limits.backward = settings.pulls;
        *carve += pruneFeatures(carved, draft->solution, limits);
    }
    if (!applyCarve(draft->rows, *carve, &carved)) {
        return Reject::Start;
    }
    return redraw(draft, carved);
}

// Step: measure what needs no search (the searches' figures are the recorded ones outside FULL), the
// difficulty and the filters; outside FULL the recorded depth is held to its filters too.
Reject measureStep(const Settings &settings, const RecordedLevel *recorded, WriteMode mode, const Draft &draft,
                   Made *made) {
    measure::Limits none;
    none.breadth = 0;
    none.backward = 0;
    none.forgiveness = 0;
    none.greedy = 0;
    made->measures = measure::measureLevel(draft.board, made->recorded.solution, none);
    made->recorded.mostPushed = made->measures.mostPushed;
    if (mode != WRITE_FULL) {
        RecordedLevel &r = made->recorded;
        r.breadth = recorded->breadth;
        r.greedy = recorded->greedy;
        r.traps = recorded->traps;
        r.solvable = recorded->solvable;
        r.reachable = recorded->reachable;
        r.spread = recorded->spread;
        r.runs = recorded->runs;
        made->measures.breadth.positions = recorded->breadth;
        made->measures.greedy = recorded->greedy;
        made->measures.traps = recorded->traps;
        made->measures.fewestRuns = recorded->runs;
        made->measures.forgiveness.known = true;
        made->measures.forgiveness.solvable = recorded->solvable;
        made->measures.forgiveness.reachable = recorded->reachable;
    }
    made->difficulty = levelDifficulty(made->measures);
    made->quality = quality(made->measures);
    const Reject reject = judge(settings, *made, false);
    return reject != Reject::None || mode == WRITE_FULL ? reject : judgeDepth(settings, made->measures);
}

// Step: judge, with every search (FULL): the forgiveness, the traps, the greedy effort and the fewest runs,
// then the breadth-first search, which must find the same fewest pushes; in a lean collection every
// pillar and notch needed; a crate on its target that must move.
Reject judgeStep(const Settings &settings, const Draft &draft, Made *made) {
    measure::Limits limits;
    limits.breadth = 0;
    limits.backward = settings.pulls;
    limits.features = settings.lean ? settings.positions : 0;
    made->measures = measure::measureLevel(draft.board, made->recorded.solution, limits);
    made->recorded.spread = settings.drawn || settings.lean;
    made->recorded.runs = made->measures.fewestRuns;
    made->recorded.mostPushed = made->measures.mostPushed;
    // The breadth-first search, the longest, only for a level deep enough.
    const Reject deep = judgeDepth(settings, made->measures);
    if (deep != Reject::None) {
        return deep;
    }
    const measure::FeatureCount count = measure::countFeatures(made->measures.features);
    if (settings.lean && (count.unneeded > 0 || count.unknown > 0)) {
        return Reject::Unneeded;
    }
    made->measures.breadth = measure::searchBreadth(draft.board, settings.positions);
    made->recorded.breadth = made->measures.breadth.positions;
    made->recorded.greedy = made->measures.greedy;
    made->recorded.traps = made->measures.traps;
    made->recorded.solvable = made->measures.forgiveness.solvable;
    made->recorded.reachable = made->measures.forgiveness.reachable;
    made->difficulty = levelDifficulty(made->measures);
    made->quality = quality(made->measures);
    if (!made->measures.breadth.complete || made->measures.breadth.pushes != made->figures.pushes) {
        return Reject::Differs;
    }
    solver::Limits solverLimits;
    solverLimits.states = settings.positions;
    if (made->figures.onTarget > 0 && !cratesOnTargetsMustMove(draft.rows, solverLimits)) {
        return Reject::Resting;
    }
    return Reject::None;
}

// What a level made again from its record must show: its start, carving, figures and search size.
std::string differences(const Made &made, const Candidate &candidate, const RecordedLevel &recorded, WriteMode mode) {
    if (candidate.start != recorded.start || (mode != WRITE_QUICK && candidate.depth != recorded.pushes)) {
        return "the backward search found the start " + candidate.start + " at " + std::to_string(candidate.depth) +
               " pushes, not as recorded";
    }
    if (made.recorded.carve != recorded.carve) {
        return "carving takes " + made.recorded.carve + ", not as recorded";
    }
    if (!made.figures.valid || made.figures.pushes != recorded.pushes || made.figures.moves != recorded.moves) {
        return "the solution does not solve the level with its recorded figures";
    }
    if (made.recorded.solution != recorded.solution || made.recorded.breadth != recorded.breadth) {
        return "the solver found the solution " + made.recorded.solution + " and " +
               std::to_string(made.recorded.breadth) + " positions, not as recorded";
    }
    const RecordedLevel &m = made.recorded;
    if (m.greedy != recorded.greedy || m.traps != recorded.traps || m.solvable != recorded.solvable ||
        m.reachable != recorded.reachable) {
        return "the greedy effort " + std::to_string(m.greedy) + ", traps " + std::to_string(m.traps) +
               " and forgiveness " + std::to_string(m.solvable) + "/" + std::to_string(m.reachable) +
               " are not as recorded";
    }
    if (m.spread != recorded.spread || (m.spread && (m.runs != recorded.runs || m.mostPushed != recorded.mostPushed))) {
        return "the fewest runs " + std::to_string(m.runs) + " and most-pushed crate " + std::to_string(m.mostPushed) +
               " are not as recorded";
    }
    return std::string();
}

} // namespace

// The steps a level goes through: the room, the targets and the start (makeCandidate), solve, carve,
// solve again for the fewest moves, measure and judge; outside FULL the recorded carving and solution
// stand for the searches.
Made makeLevel(const Settings &settings, uint64_t seed, const RecordedLevel *recorded, WriteMode mode) {
    Made made;
    if (recorded == nullptr) {
        mode = WRITE_FULL;
    }
    made.recorded.seed = seed;
    Candidate candidate =
        makeCandidate(settings, seed, recorded != nullptr ? &recorded->start : nullptr, mode != WRITE_QUICK);
    made.reject = candidate.reject;
    Draft draft;
    draft.rows = candidate.rows;
    draft.board = candidate.board;
    if (made.reject == Reject::None) {
        made.recorded.start = candidate.start;
        made.reject = mode == WRITE_FULL ? solveStep(settings, candidate, &draft) : Reject::None;
    }
    if (made.reject == Reject::None) {
        made.reject = carveStep(settings, recorded, mode, &draft, &made.recorded.carve);
    }
    if (made.reject == Reject::None) {
        made.rows = draft.rows;
        made.reject = mode == WRITE_FULL ? solveDraft(settings, true, &draft) : Reject::None;
        made.recorded.solution = mode == WRITE_FULL ? draft.solution : recorded->solution;
    }
    if (made.reject == Reject::None) {
        made.figures = figuresOf(draft.board, made.recorded.solution);
        made.recorded.pushes = made.figures.pushes;
        made.recorded.moves = made.figures.moves;
        made.reject = measureStep(settings, recorded, mode, draft, &made);
    }
    if (made.reject == Reject::None && mode == WRITE_FULL) {
        made.reject = judgeStep(settings, draft, &made);
    }
    if (recorded != nullptr) {
        std::string where = "seed " + seedText(seed) + ": ";
        std::string error = made.reject != Reject::None ? std::string("no level (") + rejectText(made.reject) + ")"
                                                        : differences(made, candidate, *recorded, mode);
        made.error = error.empty() ? error : where + error;
    }
    return made;
}

void forEachParallel(size_t count, const std::function<void(size_t)> &work) {
    std::atomic<size_t> next(0);
    auto run = [&]() {
        for (size_t i = next++; i < count; i = next++) {
            work(i);
        }
    };
    size_t threads = std::max(1u, std::thread::hardware_concurrency());
    threads = std::min(threads, std::max((size_t)1, count));
    std::vector<std::thread> pool;
    for (size_t t = 1; t < threads; ++t) {
        pool.emplace_back(run);
    }
    run();
    for (std::thread &thread : pool) {
        thread.join();
    }
}

LevelList &LevelList::operator=(LevelList &&other) noexcept {
    if (this != &other) {
        unloadLevel(first);
        first = other.first;
        other.first = nullptr;
    }
    return *this;
}

namespace {

// A level of a collection as the writer takes it: its rows and name, its remark line after its rows and
// the title, when there is one, before it. None when memory ran out.
Level *collectionLevel(const Made &made, const std::string &name, const std::string &title) {
    Level *level = notation::levelFromRows(made.rows, name.c_str());
    const std::string remark = remarkLine(made.figures.pushes, made.figures.moves);
    if (level != nullptr &&
        (!notation::keepLine(level, notation::KeptPlace::AfterRows, remark.c_str()) ||
         (!title.empty() && !notation::keepLine(level, notation::KeptPlace::BeforeLevel, title.c_str())))) {
        freeLevel(level);
        return nullptr;
    }
    return level;
}

} // namespace

bool writeCollection(const Collection &collection, WriteMode mode, std::vector<uint8_t> *taken, Written *written,
                     std::string *error) {
    // Each level is made on its own, on as many threads as the machine has; the order comes after.
    std::vector<Made> made(collection.levels.size());
    forEachParallel(made.size(), [&](size_t i) {
        made[i] = makeLevel(collection.settings, collection.levels[i].seed, &collection.levels[i], mode);
    });
    for (const Made &level : made) {
        if (!level.error.empty()) {
            *error = collection.file + ", " + level.error;
            return false;
        }
    }
    std::stable_sort(made.begin(), made.end(), [](const Made &a, const Made &b) {
        return a.difficulty != b.difficulty ? a.difficulty < b.difficulty : a.recorded.seed < b.recorded.seed;
    });
    written->levels = LevelList();
    written->difficulties.clear();
    written->names.clear();
    written->order.clear();
    Level *last = nullptr;
    KeptLines *loose = nullptr; // a collection made here keeps no lines beside its levels
    for (const Made &level : made) {
        std::string name = pickName(level.recorded.seed, taken);
        Level *added = collectionLevel(level, name, last == nullptr ? collection.title : std::string());
        if (added == nullptr) {
            *error = collection.file + ": no memory for its levels";
            return false;
        }
        linkLevel(&written->levels.first, &loose, last, added, true);
        last = added;
        written->difficulties.push_back(level.difficulty);
        written->names.push_back(name);
        written->order.push_back(level.recorded);
    }
    return true;
}

} // namespace gen
