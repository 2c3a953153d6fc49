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
enum : int32_t { LOAD_OK = 0, LOAD_CANNOT_OPEN = 1, LOAD_NO_MEMORY = 2, LOAD_BAD_CHARACTER = 3, LOAD_TOO_LARGE = 4 };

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

// Internals, open to the tests and benchmarks.
namespace file {

// Bytes of a physical line that the reader keeps: enough for ';', a blank and a name of NAME_MAX_BYTES,
// and for any row line; the rest of a longer line is read, counted and dropped.
enum : int32_t { LINE_KEEP_BYTES = 2 + NAME_MAX_BYTES };

// The reader's working record for the level being collected.
struct ParseBuffer {
    char line[LINE_KEEP_BYTES + 1]; // the first bytes of a line that came in several reads, zero-terminated
    int32_t lineLength;             // its full length without trailing CR/LF, saturated at INT32_MAX
    char pendingName[NAME_MAX_BYTES + 1];
    TileState cells[LEVEL_MAX_WIDTH * LEVEL_MAX_HEIGHT]; // row stride LEVEL_MAX_WIDTH
    int32_t rowCount;
    int32_t widestRow;
};

// Puts a buffer's cells into their reset state: element 0 STATE_NONE (no row yet), the rest floor.
void emptyLevel(TileState *cells);
// Resets the buffer after a level: the first cell back to STATE_NONE (no row yet), the pending name, the
// row count and the widest row. Each stored row is written to its full stride, floor after its end, so
// the cells beyond the stored rows are never read; a fresh buffer gets emptyLevel first.
void resetBuffer(ParseBuffer *buffer);
// Bytes of a name text of the given length that a name line keeps: all of it up to NAME_MAX_BYTES,
// otherwise NAME_MAX_BYTES cut back to a whole UTF-8 character; in both cases without carriage returns at
// its end.
int32_t keptNameBytes(const char *text, int32_t length);
// Handles one line of the given length (without its line end; saturated for a very long line), of which
// line holds the first min(length, LINE_KEEP_BYTES) bytes. Returns LOAD_OK (a row too large is noted
// as LOAD_TOO_LARGE in *status and reading goes on), or LOAD_NO_MEMORY or LOAD_BAD_CHARACTER, after
// which the list is freed and reading stops.
LoadStatus parseLine(ParseBuffer *buffer, const char *line, int32_t length, Level **first, Level **last,
                     LoadStatus *status);
// Appends the collected level to the list (or drops a too wide one) and resets the buffer; 0 on
// success, 2 when an allocation failed, after which the whole list is freed and both ends are none.
int addLevel(ParseBuffer *buffer, Level **first, Level **last);

// Ends the level being collected (at a separator line or the end of the file): appends it when it has
// a row; a level whose rows were all too long is forgotten with its name. LOAD_OK or LOAD_NO_MEMORY.
LoadStatus endLevel(ParseBuffer *buffer, Level **first, Level **last);

} // namespace file
