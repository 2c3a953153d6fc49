// Levels in memory and level collection files: the record, the list, the reader and the writer.
#pragma once

#include <stddef.h>
#include <stdint.h>

// The value of one cell.
typedef int32_t TileState;
enum : int32_t {
    STATE_NONE = 0,
    STATE_WALL = 1,
    STATE_PLAYER = 2,
    STATE_PLAYER_ON_TARGET = 3,
    STATE_CRATE = 4,
    STATE_CRATE_ON_TARGET = 5,
    STATE_TARGET = 6,
    STATE_FLOOR = 7
};

enum : int32_t { LEVEL_MAX_WIDTH = 19, LEVEL_MAX_HEIGHT = 11, NAME_MAX_BYTES = 63 };

// One level of a collection; the collection is a doubly linked list of these.
// The record, its cells and its name are separate heap blocks from levelAlloc, released with free().
struct Level {
    int32_t width;
    int32_t height;
    TileState *cells; // width * height values, row after row
    char *name;       // zero-terminated UTF-8, never absent
    Level *prev;
    Level *next;
};

typedef int32_t LoadStatus;
enum : int32_t {
    LOAD_OK = 0,
    LOAD_CANNOT_OPEN = 1,
    LOAD_NO_MEMORY = 2,
    LOAD_BAD_CHARACTER = 3,
    LOAD_TOO_LARGE = 4
};

struct LoadResult {
    LoadStatus status;
    Level *first;
};

bool checkTile(char ch);
TileState charToTile(char ch);
char tileToChar(TileState state);
void freeLevel(Level *level);
void unloadLevel(Level *first);

LoadResult loadLevel(const char *path);
bool saveLevel(const Level *first, const char *path);

// The one allocator for level records, cells and names (of every module); released with free().
void *levelAlloc(size_t size);
// Test control: the n-th call of levelAlloc from now on fails (1 = the very next); 0 switches it off.
void levelAllocFailAt(long n);
// Number of levelAlloc calls since the program started.
long levelAllocCalls(void);
