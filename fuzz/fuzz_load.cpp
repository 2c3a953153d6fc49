// Fuzzes the level reader: any bytes as a level file; a list read back must hold the list invariants and
// come back from a save and a load exactly, with the lines no level shows, so that a second save writes
// the same bytes as the first; a failed allocation while reading must leave nothing behind. Then the
// editor's list changes, chosen by the input's bytes, are made to the collection, and it must read back
// as the list they left, loose lines and all.
#include "file.h"

#include <fcntl.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include <string>

namespace {

std::string g_input;
std::string g_saved;

void fail(const char *why) {
    fprintf(stderr, "fuzz_load: %s\n", why);
    abort();
}

// Scratch files in a folder in memory where there is one, so that the save's sync costs nothing.
void makeScratch() {
    const char *bases[] = {"/dev/shm", getenv("TMPDIR"), "/tmp"};
    for (const char *base : bases) {
        if (base == nullptr) {
            continue;
        }
        std::string pattern = std::string(base) + "/ladorix-fuzz-XXXXXX";
        if (mkdtemp(&pattern[0]) != nullptr) {
            g_input = pattern + "/input.txt";
            g_saved = pattern + "/saved.txt";
            return;
        }
    }
    fail("no scratch folder");
}

bool writeFile(const std::string &path, const uint8_t *data, size_t size) {
    FILE *file = fopen(path.c_str(), "wb");
    if (file == nullptr) {
        return false;
    }
    bool ok = fwrite(data, 1, size, file) == size;
    return fclose(file) == 0 && ok;
}

std::string readFile(const std::string &path) {
    std::string content;
    FILE *file = fopen(path.c_str(), "rb");
    if (file == nullptr) {
        fail("saved file missing");
    }
    char chunk[4096];
    size_t got;
    while ((got = fread(chunk, 1, sizeof chunk, file)) > 0) {
        content.append(chunk, got);
    }
    fclose(file);
    return content;
}

long checkList(const Level *first) {
    long count = 0;
    const Level *previous = nullptr;
    for (const Level *level = first; level != nullptr; level = level->next, ++count) {
        if (level->prev != previous) {
            fail("broken link");
        }
        if (level->width < 1 || level->width > LEVEL_MAX_WIDTH || level->height < 1 ||
            level->height > LEVEL_MAX_HEIGHT) {
            fail("size out of limits");
        }
        if (level->name == nullptr || strlen(level->name) > (size_t)NAME_MAX_BYTES) {
            fail("bad name");
        }
        for (int32_t i = 0; i < level->width * level->height; ++i) {
            if (level->cells[i] < STATE_WALL || level->cells[i] > STATE_FLOOR) {
                fail("bad cell");
            }
        }
        previous = level;
    }
    return count;
}

bool sameLists(const Level *a, const Level *b) {
    for (; a != nullptr && b != nullptr; a = a->next, b = b->next) {
        if (a->width != b->width || a->height != b->height || strcmp(a->name, b->name) != 0 ||
            memcmp(a->cells, b->cells, sizeof(TileState) * (size_t)(a->width * a->height)) != 0) {
            return false;
        }
    }
    return a == nullptr && b == nullptr;
}

// Makes the editor's list changes that the input's first bytes name: a new level before or after the
// current one, deleting it, renaming it (to nothing now and then), painting a cell, moving on.
void changeList(const uint8_t *data, size_t size, Level **first, KeptLines **loose) {
    static const char *const names[] = {"", "Új", "; mint egy név", " ", "Árvíztűrő tükörfúrógép"};
    Level *current = *first;
    for (size_t i = 0; i + 1 < size && i < 32; i += 2) {
        uint8_t what = data[i] % 6;
        uint8_t with = data[i + 1];
        if (what <= 1 || current == nullptr) {
            Level *level = makeBlankLevel(1 + with % LEVEL_MAX_WIDTH, 1 + with % LEVEL_MAX_HEIGHT, names[with % 5]);
            if (level == nullptr) {
                fail("no memory for a new level");
            }
            linkLevel(first, loose, current, level, what == 1);
            current = level;
        } else if (what == 2) {
            Level *next = current->next != nullptr ? current->next : current->prev;
            unlinkLevel(first, loose, current);
            freeLevel(current);
            current = next;
        } else if (what == 3) {
            const char *name = names[with % 5];
            char *copy = (char *)levelAlloc(strlen(name) + 1);
            if (copy == nullptr) {
                fail("no memory for a name");
            }
            memcpy(copy, name, strlen(name) + 1);
            free(current->name);
            current->name = copy;
        } else if (what == 4) {
            current->cells[with % (current->width * current->height)] = 1 + with % 7;
        } else {
            current = current->next != nullptr ? current->next : *first;
        }
    }
}

// The input read as a file: what it gives, an allocation failing on the way, and a save and a second read
// that give the same levels and the same bytes. False when the reader refuses the file.
bool checkLoadAndSave(const uint8_t *data, size_t size) {
    long before = levelAllocCalls();
    LoadResult loaded = loadLevel(g_input.c_str());
    long calls = levelAllocCalls() - before;
    if (loaded.status < LOAD_OK || loaded.status > LOAD_TOO_LARGE || loaded.status == LOAD_CANNOT_OPEN ||
        loaded.status == LOAD_NO_MEMORY) {
        fail("unexpected status");
    }
    if (loaded.status == LOAD_BAD_CHARACTER) {
        if (loaded.first != nullptr) {
            fail("a refused file came with levels");
        }
        return false;
    }
    long count = checkList(loaded.first);
    // A record, cells and a name per level, plus the blocks of lines that no level shows.
    if (calls < 3 * count) {
        fail("fewer than three allocations per level");
    }
    // One allocation, chosen by the input, fails: nothing may be kept (the leak check sees the rest).
    if (calls > 0) {
        uint32_t hash = 2166136261u;
        for (size_t i = 0; i < size; ++i) {
            hash = (hash ^ data[i]) * 16777619u;
        }
        levelAllocFailAt(1 + (long)(hash % (uint32_t)calls));
        LoadResult failed = loadLevel(g_input.c_str());
        levelAllocFailAt(0);
        if (failed.status != LOAD_NO_MEMORY || failed.first != nullptr) {
            fail("a failed allocation was not reported");
        }
    }
    if (!saveLevel(loaded.first, g_saved.c_str(), loaded.lineEnd)) {
        fail("save failed");
    }
    std::string written = readFile(g_saved);
    LoadResult again = loadLevel(g_saved.c_str());
    // The kept lines of levels too large to load are saved again, so the file reads as it did; a file
    // without any level keeps nothing, as there is no level to hold its lines.
    if (loaded.first != nullptr && again.status != loaded.status) {
        fail("a saved file does not read back with the same status");
    }
    if (!sameLists(loaded.first, again.first)) {
        fail("the round trip changed the levels");
    }
    if (!saveLevel(again.first, g_saved.c_str(), again.lineEnd) || readFile(g_saved) != written) {
        fail("saving what was read back wrote other bytes");
    }
    unloadLevel(again.first);
    unloadLevel(loaded.first);
    return true;
}

// The input read as a collection and changed by the list's edits the input chooses: the changed list is
// saved, read back as the same list and saved again to the same bytes.
void checkChangedList(const uint8_t *data, size_t size) {
    LoadResult collection = loadCollection(g_input.c_str());
    Level *first = collection.first;
    KeptLines *loose = collection.loose;
    changeList(data, size, &first, &loose);
    checkList(first);
    if (first != nullptr && loose != nullptr) {
        fail("loose lines beside a level");
    }
    if (!saveCollection(first, loose, g_saved.c_str(), collection.lineEnd)) {
        fail("saving the changed list failed");
    }
    const std::string written = readFile(g_saved);
    LoadResult changed = loadCollection(g_saved.c_str());
    if (changed.status != LOAD_OK && changed.status != LOAD_TOO_LARGE) {
        fail("the changed list does not read back");
    }
    if (!sameLists(first, changed.first)) {
        fail("the changed list read back as another list");
    }
    if (!saveCollection(changed.first, changed.loose, g_saved.c_str(), changed.lineEnd) ||
        readFile(g_saved) != written) {
        fail("saving the changed list read back wrote other bytes");
    }
    unloadLevel(changed.first);
    freeKept(changed.loose);
    unloadLevel(first);
    freeKept(loose);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    if (g_input.empty()) {
        makeScratch();
    }
    if (!writeFile(g_input, data, size)) {
        fail("cannot write the input");
    }
    if (checkLoadAndSave(data, size)) {
        checkChangedList(data, size);
    }
    return 0;
}
