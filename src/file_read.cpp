// The level file reader: a collection's levels from the lines of its file, with every line that no level
// shows kept where it stood.
#include "file.h"

#include <limits.h>
#include <stdlib.h>
#include <string.h>

#include "file_kept.h"
#include "platform.h"

namespace {

using namespace kept;

// Bytes read from a level file at a time (set by the build); the reader's working memory does not depend
// on the file.
enum : int32_t { READ_CHUNK_BYTES = LADORIX_READ_CHUNK_BYTES };

// Bytes of a line that the parser looks at: enough for ';', a blank and a name of NAME_MAX_BYTES, and for
// any row line; the whole line goes to the kept entries.
enum : int32_t { LINE_KEEP_BYTES = 2 + NAME_MAX_BYTES };

// The reader's working record for the level being collected.
struct ParseBuffer {
    char line[LINE_KEEP_BYTES + 1]; // the first bytes of a line that came in several reads, zero-terminated
    char pendingName[NAME_MAX_BYTES + 1];
    TileState cells[LEVEL_MAX_WIDTH * LEVEL_MAX_HEIGHT]; // row stride LEVEL_MAX_WIDTH
    int32_t rowCount;
    int32_t widestRow;
};

// The lines read since the last level was made, as entries, until a level takes them or the file ends.
// A stored row's entry holds its length only: its text is in the buffer's cells. While the lines are in
// the writer's own form (a "; name" line, then rows) no entry is made at all: the name line is noted
// and the rows counted, and they become entries only when a line out of that form arrives. So a file in
// the writer's form costs the reader no memory beyond its levels.
struct Pending {
    char *data;
    size_t size;
    size_t capacity;
    size_t resetMark;  // entries before it belonged to a level that was dropped: they are plain text now
    size_t nameEntry;  // the newest name line since resetMark, or NO_ENTRY
    bool plain;        // no entry yet: at most a name line in the writer's form and plainRows rows
    bool plainNamed;   // that name line was read ("; " and the pending name)
    int32_t plainRows; // rows counted while plain
    int32_t plainLengths[LEVEL_MAX_HEIGHT];
    int32_t plainNameEnd; // the line end that name line was read with
};

inline int32_t saturatingAdd(int32_t a, size_t b) {
    if (b >= (size_t)(INT32_MAX - a)) {
        return INT32_MAX;
    }
    return a + (int32_t)b;
}

// Puts a buffer's cells into their reset state: element 0 STATE_NONE (no row yet), the rest floor.
void emptyLevel(TileState *cells) {
    cells[0] = STATE_NONE;
    for (int32_t i = 1; i < LEVEL_MAX_WIDTH * LEVEL_MAX_HEIGHT; ++i) {
        cells[i] = STATE_FLOOR;
    }
}

// Resets the buffer after a level. Every stored row is written to its full stride (floor after its
// end), so only the mark of the first cell needs resetting: rows beyond rowCount are never read.
void resetBuffer(ParseBuffer *buffer) {
    buffer->cells[0] = STATE_NONE;
    buffer->pendingName[0] = '\0';
    buffer->rowCount = 0;
    buffer->widestRow = 0;
}

bool collecting(const ParseBuffer *buffer) {
    return buffer->cells[0] != STATE_NONE || buffer->widestRow > 0;
}

// Makes room for more bytes of pending entries; false when memory ran out.
bool reserve(Pending *pending, size_t more) {
    if (pending->capacity - pending->size >= more) {
        return true;
    }
    size_t need = pending->size + more;
    size_t capacity = pending->capacity < 1024 ? 1024 : pending->capacity;
    while (capacity < need) {
        capacity *= 2;
    }
    char *data = (char *)levelAlloc(capacity);
    if (data == nullptr) {
        return false;
    }
    if (pending->size > 0) {
        memcpy(data, pending->data, pending->size);
    }
    // Growing is rare; a zeroed tail keeps every byte that is read defined, which the static check proves.
    memset(data + pending->size, 0, capacity - pending->size);
    free(pending->data);
    pending->data = data;
    pending->capacity = capacity;
    return true;
}

// Starts the entry of a new line; its kind and length are filled in by finishEntry.
bool beginEntry(Pending *pending, size_t *start) {
    if (!reserve(pending, ENTRY_HEADER)) {
        return false;
    }
    *start = pending->size;
    pending->size += ENTRY_HEADER;
    return true;
}

bool appendBytes(Pending *pending, const char *bytes, size_t size) {
    if (size == 0) {
        return true;
    }
    if (!reserve(pending, size)) {
        return false;
    }
    memcpy(pending->data + pending->size, bytes, size);
    pending->size += size;
    return true;
}

// The line end read: the carriage returns before the line feed (saturated) and whether there was one.
int32_t lineEndOf(int32_t returns, bool feed) {
    int32_t counted = returns < INT32_MAX / 2 ? returns : INT32_MAX / 2;
    return counted * 2 + (feed ? LINE_END_FEED : 0);
}

// Ends the entry begun at start: the line keeps length bytes (its carriage returns at the end dropped)
// and its line end; a stored row keeps none.
void finishEntry(Pending *pending, size_t start, char kind, int32_t length, int32_t lineEnd) {
    writeHeader(pending->data + start, kind, length, lineEnd);
    pending->size = start + ENTRY_HEADER + (kind == ENTRY_ROW ? 0 : (size_t)length);
    if (kind == ENTRY_NAME) {
        pending->nameEntry = start;
    }
}

// Appends a whole entry; false when memory ran out.
bool addEntry(Pending *pending, char kind, const char *line, int32_t length, int32_t lineEnd) {
    size_t start;
    if (!beginEntry(pending, &start) || (kind != ENTRY_ROW && !appendBytes(pending, line, (size_t)length))) {
        return false;
    }
    finishEntry(pending, start, kind, length, lineEnd);
    return true;
}

// Makes the noted name line (with its name, as it was read) and the counted rows into entries: the lines
// are no longer in the writer's own form. With started, the line begun at the end moves behind them.
bool leavePlain(Pending *pending, const char *name, size_t *started) {
    if (!pending->plain) {
        return true;
    }
    pending->plain = false;
    size_t nameSize = pending->plainNamed ? strlen(name) + 2 : 0;
    size_t added = (pending->plainNamed ? ENTRY_HEADER + nameSize : 0) + (size_t)pending->plainRows * ENTRY_HEADER;
    if (added == 0) {
        return true;
    }
    size_t tail = started != nullptr ? pending->size - *started : 0;
    if (!reserve(pending, added)) {
        return false;
    }
    size_t at = pending->size - tail;
    memmove(pending->data + at + added, pending->data + at, tail);
    if (pending->plainNamed) {
        writeHeader(pending->data + at, ENTRY_NAME, (int32_t)nameSize, pending->plainNameEnd);
        memcpy(pending->data + at + ENTRY_HEADER, "; ", 2);
        memcpy(pending->data + at + ENTRY_HEADER + 2, name, nameSize - 2);
        pending->nameEntry = at;
        at += ENTRY_HEADER + nameSize;
    }
    for (int32_t r = 0; r < pending->plainRows; ++r) {
        writeHeader(pending->data + at + (size_t)r * ENTRY_HEADER, ENTRY_ROW, pending->plainLengths[r],
                    LINE_END_WRITERS);
    }
    pending->size += added;
    if (started != nullptr) {
        *started += added;
    }
    pending->plainNamed = false;
    pending->plainRows = 0;
    return true;
}

// Where the lines after the level's rows begin among the pending entries [from, to): right after its
// last row, a row past the eleventh included; NO_ENTRY when none of its rows is among them.
size_t afterRows(const Pending *pending, size_t from, size_t to) {
    size_t after = NO_ENTRY;
    for (size_t at = from; at < to; at += entrySize(pending->data + at)) {
        char kind = entryKind(pending->data + at);
        if (at >= pending->resetMark && (kind == ENTRY_ROW || kind == ENTRY_WIDE_ROW)) {
            after = at + entrySize(pending->data + at);
        }
    }
    return after;
}

// The kind a pending entry keeps. Outside a level's stretch every line is text; in it (inLevel) its rows
// are markers, the line that named it is its name entry, and its rows past the eleventh and the lines
// from ownFrom on (those after its rows) are owned text.
char keptKind(const Pending *pending, size_t at, bool inLevel, size_t ownFrom) {
    char kind = entryKind(pending->data + at);
    if (!inLevel) {
        return ENTRY_TEXT;
    }
    if (at >= pending->resetMark && kind == ENTRY_ROW) {
        return ENTRY_ROW;
    }
    if (at >= pending->resetMark && kind == ENTRY_WIDE_ROW) {
        return ENTRY_OWNED;
    }
    if (at == pending->nameEntry) {
        return ENTRY_NAME;
    }
    return at >= ownFrom ? ENTRY_OWNED : ENTRY_TEXT;
}

// Copies pending entries [from, to) into out as kept entries, with the level's own lines marked as such
// when inLevel (keptKind); returns the bytes written (out may be none to count only).
size_t copyEntries(const Pending *pending, size_t from, size_t to, bool inLevel, char *out) {
    size_t ownFrom = inLevel ? afterRows(pending, from, to) : NO_ENTRY;
    size_t written = 0;
    for (size_t at = from; at < to; at += entrySize(pending->data + at)) {
        const char *entry = pending->data + at;
        char kind = keptKind(pending, at, inLevel, ownFrom);
        int32_t length = kind == ENTRY_ROW ? 0 : entryLength(entry);
        if (out != nullptr) {
            writeHeader(out + written, kind, length, entryLineEnd(entry));
            memcpy(out + written + ENTRY_HEADER, entry + ENTRY_HEADER, (size_t)length);
        }
        written += ENTRY_HEADER + (size_t)length;
    }
    return written;
}

// Appends a block of kept entries [from, to) of the given part to a chain; false when memory ran out.
bool keepBlock(KeptLines **chain, const Pending *pending, size_t from, size_t to, int32_t part) {
    if (from >= to) {
        return true;
    }
    size_t size = copyEntries(pending, from, to, part == KEPT_BODY, nullptr);
    KeptLines *block = (KeptLines *)levelAlloc(sizeof(KeptLines) + size);
    if (block == nullptr) {
        return false;
    }
    block->next = nullptr;
    block->part = part;
    block->size = size;
    copyEntries(pending, from, to, part == KEPT_BODY, (char *)(block + 1));
    KeptLines **end = chain;
    while (*end != nullptr) {
        end = &(*end)->next;
    }
    *end = block;
    return true;
}

// True when the entries [from, to) are exactly what the writer makes of the level by itself: its name
// line as "; name", then its rows and nothing else.
bool writerForm(const Pending *pending, size_t from, size_t to, const Level *level) {
    if (from != pending->nameEntry || from < pending->resetMark) {
        return false;
    }
    const char *name = pending->data + from;
    size_t nameSize = strlen(level->name);
    if ((size_t)entryLength(name) != nameSize + 2 || memcmp(name + ENTRY_HEADER, "; ", 2) != 0 ||
        memcmp(name + ENTRY_HEADER + 2, level->name, nameSize) != 0) {
        return false;
    }
    int32_t rows = 0;
    for (size_t at = from + entrySize(name); at < to; at += entrySize(pending->data + at)) {
        if (entryKind(pending->data + at) != ENTRY_ROW) {
            return false;
        }
        ++rows;
    }
    return rows == level->height;
}

// Gives every pending entry to the level just made: the lines before its name line or its first row,
// whichever came first, stood before it; the rest is its own stretch. False when memory ran out.
bool keepForLevel(Pending *pending, Level *level) {
    bool writers = pending->plain && pending->plainNamed && pending->plainRows == level->height;
    if (pending->plain && !writers && !leavePlain(pending, level->name, nullptr)) {
        return false;
    }
    size_t upTo = pending->size;
    if (!writers) {
        size_t boundary = pending->nameEntry;
        for (size_t at = pending->resetMark; at < upTo && at < boundary; at += entrySize(pending->data + at)) {
            if (entryKind(pending->data + at) == ENTRY_ROW) {
                boundary = at;
            }
        }
        size_t start = boundary < upTo ? boundary : upTo;
        if (!keepBlock(&level->kept, pending, 0, start, KEPT_LEAD)) {
            return false;
        }
        if (!writerForm(pending, start, upTo, level) && !keepBlock(&level->kept, pending, start, upTo, KEPT_BODY)) {
            return false;
        }
    }
    pending->size = 0;
    pending->resetMark = 0;
    pending->nameEntry = NO_ENTRY;
    pending->plain = true;
    pending->plainNamed = false;
    pending->plainRows = 0;
    return true;
}

// Appends the collected level to the list (or drops a too wide one) and resets the buffer; 0 on
// success, 2 when an allocation failed, after which the whole list is freed and both ends are none.
int addLevel(ParseBuffer *buffer, Level **first, Level **last) {
    if (buffer->widestRow > LEVEL_MAX_WIDTH || buffer->rowCount > LEVEL_MAX_HEIGHT) {
        resetBuffer(buffer);
        return 0;
    }
    Level *level = (Level *)levelAlloc(sizeof(Level));
    if (level == nullptr) {
        unloadLevel(*first);
        *first = *last = nullptr;
        return 2;
    }
    level->width = buffer->widestRow;
    level->height = buffer->rowCount;
    level->cells = nullptr;
    level->name = nullptr;
    level->prev = *last;
    level->next = nullptr;
    level->kept = nullptr;
    if (*last != nullptr) {
        (*last)->next = level;
    } else {
        *first = level;
    }
    *last = level;
    size_t nameSize = strlen(buffer->pendingName) + 1;
    level->cells = (TileState *)levelAlloc(sizeof(TileState) * (size_t)level->width * (size_t)level->height);
    if (level->cells != nullptr) {
        level->name = (char *)levelAlloc(nameSize);
    }
    if (level->cells == nullptr || level->name == nullptr) {
        unloadLevel(*first);
        *first = *last = nullptr;
        return 2;
    }
    memcpy(level->name, buffer->pendingName, nameSize);
    for (int32_t r = 0; r < level->height; ++r) {
        memcpy(level->cells + (size_t)r * (size_t)level->width, buffer->cells + r * LEVEL_MAX_WIDTH,
               sizeof(TileState) * (size_t)level->width);
    }
    resetBuffer(buffer);
    return 0;
}

// Ends the level being collected (at a separator line or the end of the file): appends it when it has
// a row; a level whose rows were all too long is forgotten, so its name and width cannot pass to the
// next one. LOAD_OK or LOAD_NO_MEMORY.
LoadStatus endLevel(ParseBuffer *buffer, Level **first, Level **last) {
    if (buffer->cells[0] != STATE_NONE) {
        if (addLevel(buffer, first, last) != 0) {
            return LOAD_NO_MEMORY;
        }
    } else if (buffer->widestRow > 0) {
        resetBuffer(buffer);
    }
    return LOAD_OK;
}

// Handles one line of the given length (without its line end), of which line holds the first
// min(length, LINE_KEEP_BYTES) bytes. Returns LOAD_OK (a row too large is noted as LOAD_TOO_LARGE in
// *status and reading goes on), or LOAD_NO_MEMORY or LOAD_BAD_CHARACTER, after which the list is freed
// and reading stops.
LoadStatus parseLine(ParseBuffer *buffer, const char *line, int32_t length, Level **first, Level **last,
                     LoadStatus *status) {
    int32_t kind = lineKind(line, length);
    if (kind == LINE_NAME) {
        int32_t start;
        int32_t size = lineName(line, length, LINE_KEEP_BYTES, &start);
        memcpy(buffer->pendingName, line + start, (size_t)size);
        buffer->pendingName[size] = '\0';
        return LOAD_OK;
    }
    if (kind != LINE_ROW) {
        return isSeparator(kind, length) ? endLevel(buffer, first, last) : LOAD_OK;
    }
    if (length > buffer->widestRow) {
        buffer->widestRow = length;
    }
    if (length > LEVEL_MAX_WIDTH || buffer->rowCount >= LEVEL_MAX_HEIGHT) {
        *status = LOAD_TOO_LARGE;
        return LOAD_OK;
    }
    TileState *row = buffer->cells + buffer->rowCount * LEVEL_MAX_WIDTH;
    if (!file::rowToCells(line, length, LEVEL_MAX_WIDTH, row)) {
        unloadLevel(*first);
        *first = *last = nullptr;
        return LOAD_BAD_CHARACTER;
    }
    ++buffer->rowCount;
    return LOAD_OK;
}

// The reader's whole state for one file.
struct Reader {
    ParseBuffer buffer;
    Pending pending;
    Level *first;
    Level *last;
    LoadStatus status; // LOAD_OK or LOAD_TOO_LARGE so far
    bool keepLoose;    // the lines of a file without any level are wanted
    KeptLines *loose;  // and here they are
    size_t lineEntry;  // entry of the line being read
    int32_t total;     // bytes of that line so far, saturated
    int32_t content;   // bytes up to its last byte that is not a carriage return, saturated
    int32_t held;      // bytes of it copied into the buffer's line
    bool inLine;
    int32_t lineEnds; // the kinds of line end read so far (SEEN_*)
    char chunk[READ_CHUNK_BYTES];
};

// Kinds of line end: a line feed alone, a carriage return and a line feed, any other run of carriage returns
// before a line feed.
enum : int32_t { SEEN_FEED = 1, SEEN_RETURN_FEED = 2, SEEN_OTHER = 4 };

// Notes a line's line end; a line that ended the file without a line feed says nothing about the file's.
void noteLineEnd(Reader *reader, int32_t lineEnd) {
    if ((lineEnd & LINE_END_FEED) == 0) {
        return;
    }
    int32_t returns = lineEnd / 2;
    reader->lineEnds |= returns == 0 ? SEEN_FEED : returns == 1 ? SEEN_RETURN_FEED : SEEN_OTHER;
}

// The file's line end: the one kind its lines used, or the system's.
LineEnd fileLineEnd(const Reader *reader) {
    switch (reader->lineEnds) {
    case SEEN_FEED:
        return LineEnd::Feed;
    case SEEN_RETURN_FEED:
        return LineEnd::ReturnFeed;
    default:
        return LineEnd::System;
    }
}

// Stops reading: frees the list and gives the status.
LoadStatus failRead(Reader *reader, LoadStatus status) {
    unloadLevel(reader->first);
    reader->first = reader->last = nullptr;
    freeKept(reader->loose);
    reader->loose = nullptr;
    return status;
}

// What a separator line or the end of the file found in the buffer before it ended the level.
struct BeforeEnd {
    bool collecting;
    Level *last;
    TileState firstCell; // the buffer's first cell, which the reset overwrites
    int32_t rows;
    char name[NAME_MAX_BYTES + 1]; // the pending name, which the reset empties
};

BeforeEnd beforeEnd(const Reader *reader) {
    BeforeEnd before = {collecting(&reader->buffer), reader->last, reader->buffer.cells[0], reader->buffer.rowCount,
                        ""};
    if (reader->pending.plainNamed) {
        memcpy(before.name, reader->buffer.pendingName, sizeof before.name);
    }
    return before;
}

// A level too wide was dropped: its lines stay as text, its stored rows rebuilt from the cells, which the
// reset left as they were but for the first. False when memory ran out.
bool keepDropped(Pending *pending, const ParseBuffer *buffer, const BeforeEnd *before) {
    if (!leavePlain(pending, before->name, nullptr)) {
        return false;
    }
    size_t extra = 0;
    for (size_t at = pending->resetMark; at < pending->size; at += entrySize(pending->data + at)) {
        if (entryKind(pending->data + at) == ENTRY_ROW) {
            extra += (size_t)entryLength(pending->data + at);
        }
    }
    if (extra > 0) {
        Pending rebuilt = *pending;
        rebuilt.capacity = pending->size + extra;
        rebuilt.data = (char *)levelAlloc(rebuilt.capacity);
        if (rebuilt.data == nullptr) {
            return false;
        }
        memcpy(rebuilt.data, pending->data, pending->resetMark);
        rebuilt.size = pending->resetMark;
        int32_t row = 0;
        for (size_t at = pending->resetMark; at < pending->size; at += entrySize(pending->data + at)) {
            const char *entry = pending->data + at;
            if (entryKind(entry) != ENTRY_ROW) {
                memcpy(rebuilt.data + rebuilt.size, entry, entrySize(entry));
                rebuilt.size += entrySize(entry);
                continue;
            }
            int32_t length = entryLength(entry);
            writeHeader(rebuilt.data + rebuilt.size, ENTRY_TEXT, length, entryLineEnd(entry));
            for (int32_t i = 0; i < length && row < before->rows; ++i) {
                TileState cell = i == 0 && row == 0 ? before->firstCell : buffer->cells[row * LEVEL_MAX_WIDTH + i];
                rebuilt.data[rebuilt.size + ENTRY_HEADER + (size_t)i] = tileToChar(cell);
            }
            rebuilt.size += ENTRY_HEADER + (size_t)length;
            ++row;
        }
        free(pending->data);
        *pending = rebuilt;
    }
    pending->resetMark = pending->size;
    pending->nameEntry = NO_ENTRY;
    return true;
}

// After a separator line or the end of the file: a level that was made takes the lines before it, a
// level that was dropped leaves its lines as text. False when memory ran out.
bool afterEnd(Reader *reader, const BeforeEnd *before) {
    if (reader->last != before->last) {
        return keepForLevel(&reader->pending, reader->last);
    }
    if (before->collecting && !collecting(&reader->buffer)) {
        return keepDropped(&reader->pending, &reader->buffer, before);
    }
    return true;
}

// True when a name line is exactly "; " and the name it gave.
bool nameInWritersForm(const char *line, int32_t length, const char *name) {
    size_t size = strlen(name);
    return (size_t)length == size + 2 && line[1] == ' ' && memcmp(line + 2, name, size) == 0;
}

// Handles one complete line: the rules, what the line did to the level being collected, and the line's
// own entry with the line end it was read with. With started, the line's bytes are already in an entry
// begun at lineEntry.
LoadStatus endLine(Reader *reader, const char *line, int32_t length, int32_t lineEnd, bool started) {
    noteLineEnd(reader, lineEnd);
    ParseBuffer *buffer = &reader->buffer;
    Pending *pending = &reader->pending;
    int32_t lineClass = lineKind(line, length);
    char kind = ENTRY_TEXT;
    if (lineClass == LINE_ROW) {
        kind = length <= LEVEL_MAX_WIDTH && buffer->rowCount < LEVEL_MAX_HEIGHT ? ENTRY_ROW : ENTRY_WIDE_ROW;
    } else if (lineClass == LINE_NAME) {
        kind = ENTRY_NAME;
    }
    if (isSeparator(lineClass, length)) {
        // A separator: the line itself (at most two bytes) comes after what it ends.
        if (started) {
            pending->size = reader->lineEntry;
        }
        BeforeEnd before = beforeEnd(reader);
        LoadStatus stop = parseLine(buffer, line, length, &reader->first, &reader->last, &reader->status);
        if (stop != LOAD_OK) {
            return failRead(reader, stop);
        }
        bool made = reader->last != before.last;
        if (!afterEnd(reader, &before)) {
            return failRead(reader, LOAD_NO_MEMORY);
        }
        // The empty line that ends a level is the writer's own; any other line is kept.
        if (made && length == 0) {
            return LOAD_OK;
        }
        if (!leavePlain(pending, buffer->pendingName, nullptr) ||
            !addEntry(pending, ENTRY_TEXT, line, length, lineEnd)) {
            return failRead(reader, LOAD_NO_MEMORY);
        }
        return LOAD_OK;
    }
    bool firstName = kind == ENTRY_NAME && pending->plain && !pending->plainNamed && pending->plainRows == 0;
    if (pending->plain && kind != ENTRY_ROW && !firstName &&
        !leavePlain(pending, buffer->pendingName, started ? &reader->lineEntry : nullptr)) {
        return failRead(reader, LOAD_NO_MEMORY);
    }
    LoadStatus stop = parseLine(buffer, line, length, &reader->first, &reader->last, &reader->status);
    if (stop != LOAD_OK) {
        return failRead(reader, stop);
    }
    if (pending->plain && (kind == ENTRY_ROW || nameInWritersForm(line, length, buffer->pendingName))) {
        if (started) {
            pending->size = reader->lineEntry;
        }
        if (kind == ENTRY_ROW) {
            pending->plainLengths[pending->plainRows++] = length;
        } else {
            pending->plainNamed = true;
            pending->plainNameEnd = lineEnd;
        }
        return LOAD_OK;
    }
    if (!leavePlain(pending, buffer->pendingName, started ? &reader->lineEntry : nullptr)) {
        return failRead(reader, LOAD_NO_MEMORY);
    }
    if (started) {
        finishEntry(pending, reader->lineEntry, kind, length, lineEnd);
    } else if (!addEntry(pending, kind, line, length, lineEnd)) {
        return failRead(reader, LOAD_NO_MEMORY);
    }
    return LOAD_OK;
}

// Ends a line that came in pieces (fed: a line feed ended it): the parser sees its first bytes and its
// full length.
LoadStatus finishLongLine(Reader *reader, bool fed) {
    reader->buffer.line[reader->held] = '\0';
    reader->inLine = false;
    int32_t lineEnd = lineEndOf(reader->total - reader->content, fed);
    return endLine(reader, reader->buffer.line, reader->content, lineEnd, true);
}

// Feeds one chunk of the file to the line handling.
LoadStatus feedChunk(Reader *reader, const char *at, const char *end) {
    ParseBuffer *buffer = &reader->buffer;
    Pending *pending = &reader->pending;
    while (at < end) {
        const char *feed = (const char *)memchr(at, '\n', (size_t)(end - at));
        if (feed != nullptr && !reader->inLine) {
            // The whole line is in the chunk: read it where it lies.
            const char *lineEnd = feed;
            while (lineEnd > at && lineEnd[-1] == '\r') {
                --lineEnd;
            }
            LoadStatus stop =
                endLine(reader, at, (int32_t)(lineEnd - at), lineEndOf((int32_t)(feed - lineEnd), true), false);
            if (stop != LOAD_OK) {
                return stop;
            }
            at = feed + 1;
            continue;
        }
        const char *pieceEnd = feed != nullptr ? feed : end;
        size_t size = (size_t)(pieceEnd - at);
        if (!reader->inLine) {
            if (!beginEntry(pending, &reader->lineEntry)) {
                return failRead(reader, LOAD_NO_MEMORY);
            }
            reader->inLine = true;
            reader->total = reader->content = reader->held = 0;
        }
        if (!appendBytes(pending, at, size)) {
            return failRead(reader, LOAD_NO_MEMORY);
        }
        if (reader->held < LINE_KEEP_BYTES) {
            size_t room = (size_t)(LINE_KEEP_BYTES - reader->held);
            size_t copy = size < room ? size : room;
            memcpy(buffer->line + reader->held, at, copy);
            reader->held += (int32_t)copy;
        }
        int32_t before = reader->total;
        reader->total = saturatingAdd(reader->total, size);
        size_t last = size;
        while (last > 0 && at[last - 1] == '\r') {
            --last;
        }
        if (last > 0) {
            reader->content = saturatingAdd(before, last);
        }
        if (feed == nullptr) {
            break;
        }
        LoadStatus stop = finishLongLine(reader, true);
        if (stop != LOAD_OK) {
            return stop;
        }
        at = feed + 1;
    }
    return LOAD_OK;
}

// The end of the file ends the level being collected; the lines after the last level stay at the end.
LoadStatus endFile(Reader *reader) {
    if (reader->inLine) {
        LoadStatus stop = finishLongLine(reader, false);
        if (stop != LOAD_OK) {
            return stop;
        }
    }
    BeforeEnd before = beforeEnd(reader);
    if (endLevel(&reader->buffer, &reader->first, &reader->last) != LOAD_OK) {
        return failRead(reader, LOAD_NO_MEMORY);
    }
    Pending *pending = &reader->pending;
    if (!afterEnd(reader, &before) || !leavePlain(pending, reader->buffer.pendingName, nullptr)) {
        return failRead(reader, LOAD_NO_MEMORY);
    }
    // The lines after the last level are the end of the file; a file without any level gives them all as
    // loose lines, when they are wanted.
    KeptLines **holder = reader->last != nullptr ? &reader->last->kept : reader->keepLoose ? &reader->loose : nullptr;
    if (holder != nullptr && !keepBlock(holder, pending, 0, pending->size, KEPT_TAIL)) {
        return failRead(reader, LOAD_NO_MEMORY);
    }
    return LOAD_OK;
}

LoadResult readCollection(const char *path, bool keepLoose) {
    int handle = platformOpenLevelFile(path);
    if (handle < 0) {
        return {LOAD_CANNOT_OPEN, nullptr, nullptr};
    }
    // The same few kilobytes of working memory for any file; only kept lines take more.
    Reader readerArea;
    Reader *reader = &readerArea;
    reader->buffer = ParseBuffer();
    emptyLevel(reader->buffer.cells);
    resetBuffer(&reader->buffer);
    reader->pending = {nullptr, 0, 0, 0, NO_ENTRY, true, false, 0, {0}, LINE_END_WRITERS};
    reader->first = reader->last = nullptr;
    reader->status = LOAD_OK;
    reader->keepLoose = keepLoose;
    reader->loose = nullptr;
    reader->inLine = false;
    reader->lineEnds = 0;
    LoadStatus stop = LOAD_OK;
    int64_t total = 0;
    bool start = true;
    for (;;) {
        long got = platformReadLevelFile(handle, reader->chunk, sizeof reader->chunk);
        total += got > 0 ? got : 0;
        if (got < 0 || total > LEVEL_FILE_MAX_BYTES) {
            // A read error is not the end of the file, and a file that grew past the limit is not read:
            // nothing of a part read is offered.
            stop = failRead(reader, LOAD_CANNOT_OPEN);
            break;
        }
        if (got == 0) {
            stop = endFile(reader);
            break;
        }
        const char *at = reader->chunk;
        // A byte-order mark at the very start of the file is no part of its first line.
        if (start && got >= 3 && memcmp(at, "\xEF\xBB\xBF", 3) == 0) {
            at += 3;
        }
        start = false;
        stop = feedChunk(reader, at, reader->chunk + got);
        if (stop != LOAD_OK) {
            break;
        }
    }
    platformCloseLevelFile(handle);
    free(reader->pending.data);
    if (stop != LOAD_OK) {
        return {stop, nullptr, nullptr};
    }
    return {reader->status, reader->first, reader->loose, fileLineEnd(reader)};
}

} // namespace

LoadResult loadLevel(const char *path) {
    return readCollection(path, false);
}

LoadResult loadCollection(const char *path) {
    return readCollection(path, true);
}
