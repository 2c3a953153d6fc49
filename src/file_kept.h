// How the reader and the writer of level files see a line, and the kept entries: the lines of a file that
// no level shows, held with a level so that saving puts them back where they stood. Private to the level
// module (file.h and the file_*.cpp beside it) and to the level tools' notation (leveltools/notation.cpp),
// which keeps lines with a level as the reader would have kept them.
#pragma once

#include <stddef.h>
#include <stdint.h>
#include <string.h>

#include "file.h"

// A chain of blocks of lines kept from a level file, hanging from a level. The entries follow the
// record in the same heap block: a kind byte, a 4-byte length, then that many bytes of text.
struct KeptLines {
    KeptLines *next;
    int32_t part; // KEPT_LEAD, KEPT_BODY or KEPT_TAIL
    size_t size;  // bytes of entries after the record
};

namespace kept {

// Where the lines of a block go when the collection is written: right before the level (the lines since
// the level above, or the head of the file), in the level's own stretch, or at the end of the file, after
// every level (only the last level holds such blocks). A chain holds its lead blocks first, then its
// body, then its tail blocks.
enum : int32_t { KEPT_LEAD = 0, KEPT_BODY = 1, KEPT_TAIL = 2 };

// Kinds of kept entries. In a level's body, a row entry stands for the next row of the level (its text
// is not kept), the name entry is the line that named the level and an owned entry a row past the
// eleventh or a line after the level's rows (up to the line that ends the level): these are the level's
// own lines, which go with it when it is deleted; text entries are the other lines (the ones above and
// among its rows). Lead and tail blocks write only their text entries: a deleted level's body becomes one.
// While reading, every line is an entry: a stored row, an unstored row (too wide, or past the eleventh),
// a name line or any other line.
enum : char { ENTRY_TEXT = 'T', ENTRY_NAME = 'N', ENTRY_ROW = 'R', ENTRY_WIDE_ROW = 'X', ENTRY_OWNED = 'O' };

// What a line of a level file is, as the reader sees it (its line end removed): a row (its first byte is a
// level character), a name line (a semicolon and more than one byte after it) or any other line. A line
// of at most two bytes that is not a row is a separator: it ends the level being collected.
enum : int32_t { LINE_OTHER = 0, LINE_ROW = 1, LINE_NAME = 2 };
// An entry is a kind byte, a 4-byte length, the line end it was read with (4 bytes, LINE_END_*) and the
// text.
enum : size_t { ENTRY_HEADER = 9, NO_ENTRY = SIZE_MAX };
// The line end of a line as it was read: the carriage returns before its line feed times two, plus one
// when a line feed ended it (the last line of a file may have none); LINE_END_WRITERS for a line in the
// writer's own form, which takes the line end of the collection's lines (the system's own in a new file or
// one whose lines mix line ends).
enum : int32_t { LINE_END_WRITERS = -1, LINE_END_FEED = 1 };

// Cell value of every byte: the seven level characters map to their state, every other byte to STATE_NONE.
struct CharTable {
    TileState state[256];
};

constexpr CharTable makeCharTable() {
    CharTable table{};
    table.state[(unsigned char)' '] = STATE_FLOOR;
    table.state[(unsigned char)'#'] = STATE_WALL;
    table.state[(unsigned char)'@'] = STATE_PLAYER;
    table.state[(unsigned char)'+'] = STATE_PLAYER_ON_TARGET;
    table.state[(unsigned char)'$'] = STATE_CRATE;
    table.state[(unsigned char)'*'] = STATE_CRATE_ON_TARGET;
    table.state[(unsigned char)'.'] = STATE_TARGET;
    return table;
}

inline constexpr CharTable CHAR_TABLE = makeCharTable();

inline int32_t lineKind(const char *line, int32_t length) {
    if (length > 0 && CHAR_TABLE.state[(unsigned char)line[0]] != STATE_NONE) {
        return LINE_ROW;
    }
    return length > 2 && line[0] == ';' ? LINE_NAME : LINE_OTHER;
}

inline bool isSeparator(int32_t kind, int32_t length) {
    return kind != LINE_ROW && length <= 2;
}

// The name a name line gives, of which line holds the first held bytes: its text after the semicolon (and
// one blank), up to a zero byte, cut to a whole character within NAME_MAX_BYTES. Returns its size and
// its start in *start.
inline int32_t lineName(const char *line, int32_t length, int32_t held, int32_t *start) {
    *start = line[1] == ' ' ? 2 : 1;
    int32_t available = length - *start;
    int32_t inHand = (length < held ? length : held) - *start;
    // A name is a zero-terminated text: a zero byte ends it.
    const char *zero = (const char *)memchr(line + *start, '\0', (size_t)inHand);
    if (zero != nullptr && zero - (line + *start) < available) {
        available = (int32_t)(zero - (line + *start));
    }
    return file::keptNameBytes(line + *start, available);
}

inline char entryKind(const char *entry) {
    return entry[0];
}

inline int32_t entryLength(const char *entry) {
    int32_t length;
    memcpy(&length, entry + 1, 4);
    return length;
}

// A stored row's entry holds its length but no text.
inline size_t entrySize(const char *entry) {
    return ENTRY_HEADER + (entryKind(entry) == ENTRY_ROW ? 0 : (size_t)entryLength(entry));
}

inline int32_t entryLineEnd(const char *entry) {
    int32_t lineEnd;
    memcpy(&lineEnd, entry + 5, 4);
    return lineEnd;
}

inline void writeHeader(char *entry, char kind, int32_t length, int32_t lineEnd) {
    entry[0] = kind;
    memcpy(entry + 1, &length, 4);
    memcpy(entry + 5, &lineEnd, 4);
}

} // namespace kept
