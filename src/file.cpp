// Levels in memory: the cell characters, the four directions, freeing levels, the blank level and the one
// allocator.
#include "file.h"

#include <stdlib.h>
#include <string.h>

#include "file_kept.h"

namespace {

// Characters of the states 0 to 7.
const char STATE_CHARS[8] = {' ', '#', '@', '+', '$', '*', '.', ' '};

long g_allocCalls = 0;
// Calls left until the one that fails; 0 means no failure is pending.
long g_allocFailCountdown = 0;

} // namespace

namespace file {

// Indexed by Direction: left (0) is column -1, row 0, and opposite gives 0 ^ 2 = 2, right, column
// +1.
const int32_t COLUMN_STEP[4] = {-1, 0, 1, 0};
const int32_t ROW_STEP[4] = {0, -1, 0, 1};

} // namespace file

bool checkTile(char ch) {
    // The cast keeps bytes from 0x80 up from becoming negative indexes where char is signed.
    return kept::CHAR_TABLE.state[(unsigned char)ch] != STATE_NONE;
}

TileState charToTile(char ch) {
    return kept::CHAR_TABLE.state[(unsigned char)ch];
}

char tileToChar(TileState state) {
    // STATE_NONE also gives a blank, which charToTile reads back as STATE_FLOOR, so 0 does not
    // survive a round trip.
    if (state < 0 || state > 7) {
        return ' ';
    }
    return STATE_CHARS[state];
}

// Leaves the neighbours' prev and next alone, so a level still in a list must be unlinked first.
void freeLevel(Level *level) {
    if (level == nullptr) {
        return;
    }
    free(level->cells);
    free(level->name);
    freeKept(level->kept);
    free(level);
}

void unloadLevel(Level *first) {
    Level *level = first;
    while (level != nullptr) {
        // Read before the record is freed, since the link lives in it.
        Level *next = level->next;
        freeLevel(level);
        level = next;
    }
}

Level *makeBlankLevel(int32_t width, int32_t height, const char *name) {
    Level *level = (Level *)levelAlloc(sizeof(Level));
    if (level == nullptr) {
        return nullptr;
    }
    size_t nameSize = strlen(name) + 1;
    size_t count = (size_t)width * (size_t)height;
    level->width = width;
    level->height = height;
    level->prev = nullptr;
    level->next = nullptr;
    // Cleared before the next allocation, because freeLevel releases these pointers when one
    // fails.
    level->kept = nullptr;
    level->cells = nullptr;
    level->name = (char *)levelAlloc(nameSize);
    if (level->name != nullptr) {
        level->cells = (TileState *)levelAlloc(count * sizeof(TileState));
    }
    if (level->name == nullptr || level->cells == nullptr) {
        freeLevel(level);
        return nullptr;
    }
    memcpy(level->name, name, nameSize);
    for (size_t i = 0; i < count; ++i) {
        level->cells[i] = STATE_FLOOR;
    }
    return level;
}

void *levelAlloc(size_t size) {
    ++g_allocCalls;
    if (g_allocFailCountdown > 0) {
        --g_allocFailCountdown;
        // Fails once: a countdown of 2 lets one call through, fails the second at 0 and then stays
        // off.
        if (g_allocFailCountdown == 0) {
            return nullptr;
        }
    }
    // malloc(0) may return null, which callers would take for exhausted memory.
    return malloc(size == 0 ? 1 : size);
}

void levelAllocFailAt(long n) {
    g_allocFailCountdown = n > 0 ? n : 0;
}

long levelAllocCalls(void) {
    return g_allocCalls;
}

void freeKept(KeptLines *lines) {
    while (lines != nullptr) {
        KeptLines *next = lines->next;
        free(lines);
        lines = next;
    }
}
