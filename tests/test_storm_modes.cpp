// Storms through play mode and the editor: random events from fixed seeds through their handlers, and long scripts.
#include <stdint.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <filesystem>
#include <string>
#include <vector>

#include "edit.h"
#include "file.h"
#include "kit.h"
#include "menu.h"
#include "play.h"
#include "storm_cases.h"

namespace {

// ---- Play mode.

// Several levels: closed rooms, a level without walls whose edges are the level's own, a figure on a target,
// crates on targets, more crates than targets, the smallest and the largest size.
const char *const PLAY_COLLECTION = "; Első terem\n"
                                    "#######\n"
                                    "#.  $ #\n"
                                    "# @$ .#\n"
                                    "#  *  #\n"
                                    "#######\n"
                                    "\n"
                                    "; Fal nélkül\n"
                                    " $. \n"
                                    "@$ .\n"
                                    " *$ \n"
                                    "\n"
                                    "; Egyetlen\n"
                                    "@\n"
                                    "\n"
                                    "; Célon áll\n"
                                    "#####\n"
                                    "#+$ #\n"
                                    "# $.#\n"
                                    "#####\n"
                                    "\n"
                                    "; Nagy terem\n"
                                    "###################\n"
                                    "#.       $       .#\n"
                                    "#  $   #   #   $  #\n"
                                    "#      #   #      #\n"
                                    "#   *  #####  *   #\n"
                                    "#        @        #\n"
                                    "#   $         $   #\n"
                                    "#      #####      #\n"
                                    "#  .   #   #   .  #\n"
                                    "#.     $   $     .#\n"
                                    "###################\n"
                                    "\n"
                                    "; Egy sor\n"
                                    "@$.\n";

// Snapshot of what the play screen shows, to prove that a handler reporting no change changed nothing seen.
struct PlayView {
    const Level *current;
    int32_t playerX;
    int32_t playerY;
    bool solved;
    std::vector<TileState> cells;
};

PlayView playView(const play::PlayState &state) {
    PlayView view = {state.current, state.playerX, state.playerY, state.solved, {}};
    if (state.current != nullptr) {
        view.cells.assign(state.current->cells, state.current->cells + state.current->width * state.current->height);
    }
    return view;
}

bool operator==(const PlayView &a, const PlayView &b) {
    return a.current == b.current && a.playerX == b.playerX && a.playerY == b.playerY && a.solved == b.solved &&
           a.cells == b.cells;
}

::testing::AssertionResult playValid(const play::PlayState &state) {
    if (state.result != ModeResult::Running && state.result != ModeResult::Quit && state.result != ModeResult::Menu) {
        return ::testing::AssertionFailure() << "result " << at(state.result);
    }
    int32_t count = 0;
    ::testing::AssertionResult list = kitListValid(state.first, &count);
    if (!list) {
        return list;
    }
    if (state.first == nullptr || state.first->prev != nullptr) {
        return ::testing::AssertionFailure() << "the collection lost its head";
    }
    for (const Level *level = state.first; level != nullptr; level = level->next) {
        Census counts = census(level);
        if (counts.figures != 1 || counts.crates < counts.targets) {
            return ::testing::AssertionFailure() << "a level of the collection holds " << counts.figures << " figures, "
                                                 << counts.crates << " crates and " << counts.targets << " targets";
        }
    }
    const Level *copy = state.current;
    const Level *source = state.source;
    if (copy == nullptr || !inList(state.first, source) || inList(state.first, copy)) {
        return ::testing::AssertionFailure() << "the working copy or its source is lost";
    }
    if (copy->width != source->width || copy->height != source->height || copy->name != source->name ||
        copy->prev != source->prev || copy->next != source->next || copy->cells == source->cells) {
        return ::testing::AssertionFailure() << "the working copy does not match its source";
    }
    for (int32_t i = 0; i < copy->width * copy->height; i++) {
        TileState cell = copy->cells[i];
        if (cell < STATE_WALL || cell > STATE_FLOOR || cell == STATE_PLAYER || cell == STATE_PLAYER_ON_TARGET) {
            return ::testing::AssertionFailure() << "the working copy holds the cell value " << cell << " at " << i;
        }
    }
    if (state.playerX < 0 || state.playerY < 0 || state.playerX >= copy->width || state.playerY >= copy->height) {
        return ::testing::AssertionFailure()
               << "the figure (" << state.playerX << "," << state.playerY << ") is outside the level";
    }
    TileState under = copy->cells[state.playerX + state.playerY * copy->width];
    if (under != STATE_FLOOR && under != STATE_TARGET) {
        return ::testing::AssertionFailure() << "the figure stands on the cell value " << under;
    }
    Census copyCounts = census(copy);
    Census sourceCounts = census(source);
    if (copyCounts.crates != sourceCounts.crates || copyCounts.targets != sourceCounts.targets ||
        copyCounts.walls != sourceCounts.walls) {
        return ::testing::AssertionFailure() << "crates, targets or walls were made or lost";
    }
    bool finished = true;
    for (int32_t i = 0; i < copy->width * copy->height; i++) {
        finished = finished && copy->cells[i] != STATE_TARGET;
    }
    if (finished && !state.solved) {
        return ::testing::AssertionFailure() << "no target is left empty, yet the level is not solved";
    }
    // Without unstored moves, the working copy with the figure put back is its source exactly.
    if (!state.modified) {
        for (int32_t i = 0; i < copy->width * copy->height; i++) {
            TileState cell = copy->cells[i];
            if (i == state.playerX + state.playerY * copy->width) {
                cell = cell == STATE_TARGET ? STATE_PLAYER_ON_TARGET : STATE_PLAYER;
            }
            if (cell != source->cells[i]) {
                return ::testing::AssertionFailure()
                       << "moves are not marked as unstored: cell " << i << " is " << copy->cells[i] << " in the copy, "
                       << source->cells[i] << " in the collection";
            }
        }
    }
    return fileNameValid(state.fileName);
}

// Opens the collection as playLevel does, declining the question about levels too large to load; false
// when it cannot be played.
bool playStart(const Kit &kit, char *fileName, Rng *, play::PlayState *state) {
    snprintf(fileName, 64, "%s", "storm.txt");
    LoadResult loaded = loadLevel(fileName);
    Opening opening = play::openPlay(loaded, false, kit.renderer, kit.atlas, kit.font, fileName, state);
    if (opening.step != OpenStep::Ready) {
        unloadLevel(loaded.first); // the list stays the caller's unless the state took it
    }
    return opening.step == OpenStep::Ready;
}

void playRender(play::PlayState *state) {
    play::render(state);
}

// While Ctrl is held, only Ctrl+S, Ctrl+Down and Ctrl+R act among the keys.
const SDL_Scancode PLAY_CTRL_KEYS[] = {SDL_SCANCODE_S, SDL_SCANCODE_DOWN, SDL_SCANCODE_R};

// ---- The editor.

std::string longName() {
    std::string name;
    for (int i = 0; i < 31; i++) {
        name += "Á";
    }
    return name + "x"; // 63 bytes
}

std::string editCollection() {
    return "; Kicsi\n"
           "@\n"
           "\n"
           "; " +
           longName() +
           "\n"
           "#####\n"
           "#@$.#\n"
           "#####\n"
           "\n"
           "; Nagy\n"
           "###################\n"
           "#                 #\n"
           "#                 #\n"
           "#                 #\n"
           "#                 #\n"
           "#        @        #\n"
           "#                 #\n"
           "#                 #\n"
           "#                 #\n"
           "#                 #\n"
           "###################\n"
           "\n"
           ";\n"
           "*+\n"
           " .\n";
}

// Snapshot of what the editor screen shows.
struct EditView {
    const Level *current;
    int32_t cursorX;
    int32_t cursorY;
    int32_t tool;
    std::string name;
    std::vector<TileState> cells;
};

EditView editView(const edit::EditState &state) {
    EditView view = {state.current, state.cursorX, state.cursorY, state.tool, "", {}};
    if (state.current != nullptr) {
        view.name = state.current->name;
        view.cells.assign(state.current->cells, state.current->cells + state.current->width * state.current->height);
    }
    return view;
}

bool operator==(const EditView &a, const EditView &b) {
    return a.current == b.current && a.cursorX == b.cursorX && a.cursorY == b.cursorY && a.tool == b.tool &&
           a.name == b.name && a.cells == b.cells;
}

::testing::AssertionResult editValid(const edit::EditState &state) {
    if (state.result != ModeResult::Running && state.result != ModeResult::Quit && state.result != ModeResult::Menu) {
        return ::testing::AssertionFailure() << "result " << at(state.result);
    }
    if ((state.first == nullptr) != (state.current == nullptr)) {
        return ::testing::AssertionFailure() << "current is none while the collection is not empty, or the reverse";
    }
    int32_t count = 0;
    ::testing::AssertionResult list = kitListValid(state.first, &count);
    if (!list) {
        return list;
    }
    if (state.current != nullptr && !inList(state.first, state.current)) {
        return ::testing::AssertionFailure() << "current is not a level of the collection";
    }
    if (state.current != nullptr && (state.cursorX < 0 || state.cursorY < 0 || state.cursorX >= state.current->width ||
                                     state.cursorY >= state.current->height)) {
        return ::testing::AssertionFailure()
               << "cursor (" << state.cursorX << "," << state.cursorY << ") outside the current level";
    }
    if (state.tool < 0 || state.tool >= edit::PALETTE_SIZE) {
        return ::testing::AssertionFailure() << "tool " << state.tool;
    }
    return fileNameValid(state.fileName);
}

// Opens the collection as editLevel does (a missing file gives an empty collection), declining the
// question about levels too large to load; false when it does not open.
bool editStart(const Kit &kit, char *fileName, Rng *rng, edit::EditState *state) {
    snprintf(fileName, 64, "%s", rngPerMille(rng, 250) ? "uj.txt" : "szerk.txt");
    LoadResult loaded = loadLevel(fileName);
    Opening opening = edit::openEditor(loaded, false, kit.renderer, kit.atlas, kit.font, fileName, state);
    if (opening.step != OpenStep::Ready) {
        unloadLevel(loaded.first); // the list stays the caller's unless the state took it
    }
    return opening.step == OpenStep::Ready;
}

void editRender(edit::EditState *state) {
    edit::render(state);
}

void editEnd(edit::EditState *state) {
    kitCloseEditor(state);
}

// While Ctrl is held, only Ctrl+S and Ctrl+Down act among the keys.
const SDL_Scancode EDIT_CTRL_KEYS[] = {SDL_SCANCODE_S, SDL_SCANCODE_DOWN};

// ---- One driver for the storms through the play and editor handlers.

struct StormTally {
    int32_t sessions;
    int32_t results[3]; // by ModeResult 0 and 1, or MenuChoice 0-2
    int32_t mostLevels; // the longest collection seen
};

// What the driver needs of a mode: how to open it (on which file is its own choice), hand it an event,
// draw it, check it, see what it shows and close it; the events it is given, and the keys that act while
// Ctrl is held. State has the fields first, result, unsaved and ctrlHeld of both modes' states.
template <typename State, typename View> struct StormHooks {
    bool (*start)(const Kit &kit, char *fileName, Rng *rng, State *state);
    bool (*handle)(const SDL_Event *event, State *state);
    void (*render)(State *state);
    ::testing::AssertionResult (*valid)(const State &state);
    View (*view)(const State &state);
    void (*end)(State *state);
    const StormMix *mix;
    const SDL_Scancode *ctrlKeys;
    int32_t ctrlKeyCount;
};

// A storm of events through a mode's handler, one at a time, checking after each what must always hold:
// the state is valid, a collection not marked unsaved is what was opened or saved, the screen changes only
// with a redraw, ignored events do nothing, and while Ctrl is held only its own keys act. A session that
// ends is opened again.
template <typename State, typename View>
::testing::AssertionResult modeStorm(const Kit &kit, const StormHooks<State, View> &hooks, uint64_t seed,
                                     int32_t events, StormTally *tally) {
    Rng rng = {seed};
    Trail trail;
    char *fileName = newFileName("");
    State state;
    if (!hooks.start(kit, fileName, &rng, &state)) {
        free(fileName);
        return ::testing::AssertionFailure() << "the storm's collection does not open";
    }
    tally->sessions++;
    hooks.render(&state);
    std::string saved = listText(state.first);
    ::testing::AssertionResult verdict = ::testing::AssertionSuccess();
    for (int32_t i = 0; i < events; i++) {
        SDL_Event event = stormEvent(&rng, *hooks.mix);
        trailAdd(&trail, i, event);
        pushReplies(&rng, true);
        View before = hooks.view(state);
        bool unsavedBefore = state.unsaved;
        bool ctrlBefore = state.ctrlHeld;
        // Now and then memory runs out during the event.
        if (rngPerMille(&rng, 30)) {
            levelAllocFailAt(1 + rngBelow(&rng, 3));
        }
        bool changed = hooks.handle(&event, &state);
        levelAllocFailAt(0);
        kitFlushEvents();
        verdict = hooks.valid(state);
        if (verdict) {
            verdict = unsavedHonest(unsavedBefore, state.unsaved, state.first, &saved);
        }
        bool kept = before == hooks.view(state);
        bool running = state.result == ModeResult::Running;
        if (verdict && !changed && running && !kept) {
            verdict = ::testing::AssertionFailure() << "the screen changed without a redraw";
        }
        if (verdict) {
            verdict = quietRules(event, changed, kept, running, false);
        }
        bool ctrlKey = false;
        for (int32_t k = 0; k < hooks.ctrlKeyCount; k++) {
            ctrlKey = ctrlKey || isKeyDown(event, hooks.ctrlKeys[k]);
        }
        if (verdict && ctrlBefore && event.type == SDL_KEYDOWN && !ctrlKey && (changed || !kept || !running)) {
            verdict = ::testing::AssertionFailure() << "a plain key acted while Ctrl was held";
        }
        if (!verdict) {
            break;
        }
        int32_t count = 0;
        kitListValid(state.first, &count);
        tally->mostLevels = count > tally->mostLevels ? count : tally->mostLevels;
        if (state.result != ModeResult::Running) {
            tally->results[at(state.result)]++;
            hooks.end(&state);
            // The next session opens the collection again; a save may have written it with changes.
            if (!hooks.start(kit, fileName, &rng, &state)) {
                free(fileName);
                return ::testing::AssertionFailure()
                       << "the saved collection does not open again\nseed " << seed << "\n"
                       << trailText(trail);
            }
            tally->sessions++;
            hooks.render(&state);
            saved = listText(state.first);
        } else if (changed && i % DRAW_EVERY == 0) {
            hooks.render(&state);
        }
    }
    hooks.end(&state);
    free(fileName);
    if (!verdict) {
        verdict << "\nseed " << seed << "\n" << trailText(trail);
    }
    return verdict;
}

const StormHooks<play::PlayState, PlayView> PLAY_HOOKS = {
    playStart, play::handleEvent, playRender,
    playValid, playView,          kitClosePlay,
    &MIX_PLAY, PLAY_CTRL_KEYS,    (int32_t)SDL_arraysize(PLAY_CTRL_KEYS)};
const StormHooks<edit::EditState, EditView> EDIT_HOOKS = {
    editStart, edit::handleEvent, editRender,
    editValid, editView,          editEnd,
    &MIX_EDIT, EDIT_CTRL_KEYS,    (int32_t)SDL_arraysize(EDIT_CTRL_KEYS)};

// ---- The entry functions under long scripts.

// Every file the storm left in its folder opens and keeps to the level limits; with playable, every level
// also has one figure and no fewer crates than targets. A file saved from one with a level too large to
// load keeps that level's lines, so it may ask about it again.
// Fixture files whose content is still what the test wrote are skipped.
struct Fixture {
    const char *name;
    std::string content;
};

::testing::AssertionResult savedFilesValid(const Workdir &dir, bool playable, const std::vector<Fixture> &fixtures,
                                           int32_t *files) {
    std::vector<std::string> names;
    for (const auto &entry : std::filesystem::directory_iterator(dir.path)) {
        if (entry.is_regular_file()) {
            names.push_back(entry.path().filename().string());
        }
    }
    *files = (int32_t)names.size();
    for (const std::string &name : names) {
        bool untouched = false;
        for (const Fixture &fixture : fixtures) {
            untouched = untouched || (name == fixture.name && kitReadFile(name) == fixture.content);
        }
        if (untouched) {
            continue;
        }
        LoadResult loaded = loadLevel(name.c_str());
        int32_t count = 0;
        ::testing::AssertionResult list = kitListValid(loaded.first, &count);
        bool opens = loaded.status == LOAD_OK || loaded.status == LOAD_TOO_LARGE;
        bool ok = opens && list && (!playable || play::checkLevels(loaded.first));
        unloadLevel(loaded.first);
        if (!ok) {
            return ::testing::AssertionFailure() << "the saved file \"" << name << "\" does not read back well";
        }
    }
    return ::testing::AssertionSuccess();
}

// Files that a mode may be started on: the collection itself, one it may have saved, and the refusals.
const char *const START_NAMES[] = {"storm.txt",   "storm.txt", "storm.txt", "hibas.txt", "ures.txt",
                                   "ketalak.txt", "nagy.txt",  "nincs.txt", "mappa"};

// Writes them into the working folder; returns the refusals, which need not read back well.
std::vector<Fixture> writeStartFiles(const std::string &collection) {
    std::vector<Fixture> refusals = {{"hibas.txt", "; Hibás\n#@x$.#\n"},
                                     {"ketalak.txt", "; Két alak\n#@@$..#\n"},
                                     {"nagy.txt", "; Túl széles\n#@$.                  #\n\n; Jó\n#@$.#\n"}};
    for (const Fixture &fixture : refusals) {
        kitWriteFile(fixture.name, fixture.content);
    }
    kitWriteFile("storm.txt", collection);
    kitWriteFile("ures.txt", "; Csak egy név\n\n\n");
    mkdir("mappa", 0755);
    return refusals;
}

// Runs play mode or the editor again and again on long scripts, each ending with a window close: the
// collection, a file the mode saved, or one of the refusals. Every result is 0 or 1, the file name stays
// sound, and every file the storm saved reads back within the limits (and playable, for play mode).
void modeScriptStorm(const Kit &kit, ModeResult (*mode)(SDL_Renderer *, SDL_Texture *, TTF_Font *, char *),
                     const std::string &collection, uint64_t seed, int32_t rounds, int32_t events, const StormMix &mix,
                     int32_t *results) {
    Workdir dir = enterTempDir();
    std::vector<Fixture> refusals = writeStartFiles(collection);
    Rng rng = {seed};
    char *fileName = newFileName("storm.txt");
    bool sound = true;
    for (int32_t round = 0; round < rounds && sound; round++) {
        pushScript(&rng, events, mix);
        while (sound && kitPendingEvents() > 0) {
            // Mostly a name of the list, else whatever name the last save left in the buffer.
            if (rngPerMille(&rng, 700)) {
                snprintf(fileName, 64, "%s", START_NAMES[rngBelow(&rng, (int32_t)SDL_arraysize(START_NAMES))]);
            }
            ModeResult result = mode(kit.renderer, kit.atlas, kit.font, fileName);
            sound = result == ModeResult::Quit || result == ModeResult::Menu;
            EXPECT_TRUE(sound) << "result " << at(result) << ", seed " << seed << ", round " << round;
            sound = sound && fileNameValid(fileName);
            EXPECT_TRUE(fileNameValid(fileName));
            results[sound ? at(result) : 0]++;
        }
    }
    free(fileName);
    int32_t files = 0;
    EXPECT_TRUE(savedFilesValid(dir, mode == playLevel, refusals, &files));
    leaveTempDir(dir);
}

} // namespace

// ---- Storms through the handlers, one event at a time.

TEST_F(StormTest, PlayKeepsTheWorkingCopyAndTheCollectionSound) {
    Workdir dir = enterTempDir();
    kitWriteFile("storm.txt", PLAY_COLLECTION);
    StormTally tally = {0, {0, 0, 0}, 0};
    for (uint64_t seed : {301u, 302u, 303u, 304u}) {
        EXPECT_TRUE(modeStorm(kit, PLAY_HOOKS, seed, 3000, &tally));
    }
    int32_t files = 0;
    EXPECT_TRUE(savedFilesValid(dir, true, {}, &files));
    leaveTempDir(dir);
    EXPECT_GT(tally.results[at(ModeResult::Quit)], 0);
    EXPECT_GT(tally.results[at(ModeResult::Menu)], 0);
    EXPECT_GT(files, 1) << "no save under a typed name";
}

TEST_F(StormTest, EditorKeepsTheCollectionTheCursorAndTheNamesSound) {
    Workdir dir = enterTempDir();
    kitWriteFile("szerk.txt", editCollection());
    StormTally tally = {0, {0, 0, 0}, 0};
    for (uint64_t seed : {401u, 402u, 403u, 404u}) {
        EXPECT_TRUE(modeStorm(kit, EDIT_HOOKS, seed, 1500, &tally));
    }
    int32_t files = 0;
    EXPECT_TRUE(savedFilesValid(dir, false, {}, &files));
    leaveTempDir(dir);
    EXPECT_GT(tally.results[at(ModeResult::Quit)], 0);
    EXPECT_GT(tally.results[at(ModeResult::Menu)], 0);
    EXPECT_GT(tally.mostLevels, 4) << "the storms never added levels";
    EXPECT_GT(files, 1) << "no save under a typed name";
}

// ---- The entry functions under long scripts that end with a window close.

TEST_F(StormTest, PlayLevelUnderLongScripts) {
    int32_t results[2] = {0, 0};
    modeScriptStorm(kit, playLevel, PLAY_COLLECTION, 801, 3, 3000, MIX_PLAY_SCRIPT, results);
    EXPECT_GE(results[at(ModeResult::Quit)], 3);
    EXPECT_GT(results[at(ModeResult::Menu)], 0);
}

TEST_F(StormTest, EditLevelUnderLongScripts) {
    int32_t results[2] = {0, 0};
    modeScriptStorm(kit, editLevel, editCollection(), 901, 2, 2500, MIX_EDIT_SCRIPT, results);
    EXPECT_GE(results[at(ModeResult::Quit)], 2);
    EXPECT_GT(results[at(ModeResult::Menu)], 0);
}
