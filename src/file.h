// Levels in memory and level collection files: the record, the list, the reader and the writer.
// file.cpp holds the record and the cell characters, file_read.cpp the reader, file_write.cpp the writer,
// file_list.cpp the list edits and file_notation.cpp the level tools' notation; file_kept.h, private to
// them, says how a line is seen and how the lines a level keeps are held.
#pragma once

#include <stddef.h>
#include <stdint.h>

#include <string>
#include <vector>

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

// A step on a board or of a cursor; file::COLUMN_STEP and file::ROW_STEP give each one's change of cell.
enum Direction : int32_t { DIR_LEFT = 0, DIR_UP = 1, DIR_RIGHT = 2, DIR_DOWN = 3 };

// Lines of a level file that no level shows (a title, remarks, levels too large to load, rows past the
// eleventh), kept with a level so that saving puts them back where they stood; only the file module
// looks inside.
struct KeptLines;

// One level of a collection; the collection is a doubly linked list of these.
// The record, its cells, its name and its kept lines are separate heap blocks from levelAlloc, released
// with free() (freeLevel).
struct Level {
    int32_t width;
    int32_t height;
    TileState *cells; // width * height values, row after row
    char *name;       // zero-terminated UTF-8, never absent
    Level *prev;
    Level *next;
    KeptLines *kept; // none for a level that was never read from a file or was read in the writer's form
};

typedef int32_t LoadStatus;
enum : int32_t { LOAD_OK = 0, LOAD_CANNOT_OPEN = 1, LOAD_NO_MEMORY = 2, LOAD_BAD_CHARACTER = 3, LOAD_TOO_LARGE = 4 };

// The line end that the lines of a collection's file use: line feeds, or carriage returns and line feeds;
// System for a new collection and for a file whose lines mix them (or have none), which a save gives the
// system's own line end (platformLineEnd).
enum class LineEnd : int32_t { System, Feed, ReturnFeed };

struct LoadResult {
    LoadStatus status;
    Level *first;
    KeptLines *loose; // the lines of a file in which no level was read (loadCollection only), else none
    LineEnd lineEnd = LineEnd::System; // the line end of the file's lines
};

bool checkTile(char ch);
TileState charToTile(char ch);
char tileToChar(TileState state);
void freeLevel(Level *level);
void unloadLevel(Level *first);

// Reads a collection; the lines of a file without any level are not kept (loose is none).
LoadResult loadLevel(const char *path);
// Reads a collection like loadLevel; a file without any level gives its lines in loose, for the editor,
// which keeps them until a level can hold them (freeKept releases them).
LoadResult loadCollection(const char *path);
// The lines the writer makes itself (names, rows, the empty line after a level) end in the collection's line
// end, as do the lines it keeps where the system does not give those back as they were read (POSIX).
bool saveLevel(const Level *first, const char *path, LineEnd lineEnd = LineEnd::System);
// Writes the levels with every line they keep, then the loose lines; false, with the file untouched,
// when it cannot be written or would be larger than the reader opens (LEVEL_FILE_MAX_BYTES).
bool saveCollection(const Level *first, const KeptLines *loose, const char *path, LineEnd lineEnd = LineEnd::System);
void freeKept(KeptLines *lines);

// Makes an unlinked level of the given size, every cell floor, with a copy of name; every block from
// levelAlloc. None when memory ran out, with nothing left allocated.
Level *makeBlankLevel(int32_t width, int32_t height, const char *name);
// Links an unlinked level into a list: in front of the level at (after false) or behind it (after true),
// or as the only level of an empty list (at none); *first follows when the level comes first. No kept
// line moves in the file: a level added in front of another goes right before that level's own lines
// (after the lines that stood before it), one added behind goes right after the other's own lines (the
// lines that follow its rows included), at the empty line that ends it, and the only level of an empty
// list goes after the lines of *loose, which it takes over.
void linkLevel(Level **first, KeptLines **loose, Level *at, Level *level, bool after);
// Takes a level out of its list (*first follows when it was the first level) without freeing it. The
// level keeps only its own lines: its name line, its rows (a tall level's rows past the eleventh
// included) and the lines after its rows up to the line that ends it; every other line it held passes to
// a neighbour in its place, or to *loose when it was the only level (with loose none, they stay with the
// level and go when it is freed).
void unlinkLevel(Level **first, KeptLines **loose, Level *level);

// The one allocator for level records, cells and names (of every module); released with free().
void *levelAlloc(size_t size);
// Test control: the n-th call of levelAlloc from now on fails (1 = the very next); 0 switches it off.
void levelAllocFailAt(long n);
// Number of levelAlloc calls since the program started.
long levelAllocCalls(void);

namespace file {

// Bytes of a name text of the given length that a name line keeps: all of it up to NAME_MAX_BYTES,
// otherwise NAME_MAX_BYTES cut back to a whole UTF-8 character; in both cases without carriage returns at
// its end.
int32_t keptNameBytes(const char *text, int32_t length);

// The one table of the four directions, by Direction: a step's change of column and of row. The
// opposite of a direction is opposite(direction).
extern const int32_t COLUMN_STEP[4];
extern const int32_t ROW_STEP[4];
inline int32_t opposite(int32_t direction) {
    return direction ^ 2;
}

// One row of level characters as the reader takes it: each character's cell value (charToTile), then
// floor up to width. False when a character is no level character (its cell is STATE_NONE): the reader
// refuses a file with such a row.
bool rowToCells(const char *text, int32_t length, int32_t width, TileState *cells);

// What a flood fill reached: how many cells, and the smallest.
struct FloodReach {
    int32_t count;
    int32_t smallest;
};
// Flood fill from start, depth first: next(cell, direction) is the cell beside a cell or -1 for none;
// enter(cell) says whether a cell is open and not yet reached, and marks it reached when it is. stack
// holds a place for every cell. Start is entered first; nothing is reached when it is not open.
template <typename Cell, typename Next, typename Enter>
FloodReach floodFill(int32_t start, Cell *stack, Next next, Enter enter) {
    FloodReach reach = {0, start};
    if (!enter(start)) {
        return reach;
    }
    int32_t top = 0;
    stack[top++] = (Cell)start;
    while (top > 0) {
        const int32_t at = stack[--top];
        ++reach.count;
        reach.smallest = at < reach.smallest ? at : reach.smallest;
        for (int32_t d = 0; d < 4; ++d) {
            const int32_t to = next(at, d);
            if (to >= 0 && enter(to)) {
                stack[top++] = (Cell)to;
            }
        }
    }
    return reach;
}

} // namespace file
