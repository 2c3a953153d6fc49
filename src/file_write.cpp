// The level file writer: a collection in the writer's own form, with the lines its levels keep put back
// where they stood.
#include "file.h"

#include <stdlib.h>
#include <string.h>

#include "file_kept.h"
#include "platform.h"

namespace {

using namespace kept;

// The whole file in the writer's form: output is measured when data is none, written otherwise.
struct Output {
    char *data;
    size_t size;
    bool unended;        // the last line written has no line feed (it was the last line of the file read)
    const char *lineEnd; // the collection's line end
};

// What the reader will make of the lines written so far since the last level ended: whether a name line
// has given a name that is not empty, and whether rows of a level too large to load are being collected
// (their level ends at the next separator, which also forgets the name).
struct NameWatch {
    bool named;
    bool collecting;
};

void putLineEnd(Output *out, int32_t lineEnd);

void put(Output *out, const char *bytes, size_t size) {
    if (out->unended) {
        // A line that ended the file read without a line feed is followed by more: it gets one.
        out->unended = false;
        putLineEnd(out, LINE_END_WRITERS);
    }
    if (out->size == 0 && size >= 3 && memcmp(bytes, "\xEF\xBB\xBF", 3) == 0) {
        // The reader skips a byte-order mark at the start: a kept line that begins with one gets another.
        out->size = 3;
        if (out->data != nullptr) {
            memcpy(out->data, bytes, 3);
        }
    }
    if (out->data != nullptr) {
        memcpy(out->data + out->size, bytes, size);
    }
    out->size += size;
}

// Ends a line: with the collection's line end when the writer made it, and with the line end it was read
// with where the system gives those back (Windows); elsewhere every line ends in the collection's line end.
void putLineEnd(Output *out, int32_t lineEnd) {
    if (lineEnd == LINE_END_WRITERS || !platformKeepsLineEnds()) {
        put(out, out->lineEnd, strlen(out->lineEnd));
        return;
    }
    static const char RETURNS[] = "\r\r\r\r\r\r\r\r\r\r\r\r\r\r\r\r";
    for (int32_t returns = lineEnd / 2; returns > 0; returns -= 16) {
        put(out, RETURNS, returns < 16 ? (size_t)returns : 16);
    }
    if ((lineEnd & LINE_END_FEED) != 0) {
        put(out, "\n", 1);
    } else {
        out->unended = true;
    }
}

// Writes one line and follows what it does to the naming of the level that comes next.
void putLine(Output *out, NameWatch *watch, const char *text, int32_t length, int32_t lineEnd) {
    put(out, text, (size_t)length);
    putLineEnd(out, lineEnd);
    int32_t kind = lineKind(text, length);
    if (kind == LINE_NAME) {
        int32_t start;
        watch->named = lineName(text, length, length, &start) > 0;
    } else if (kind == LINE_ROW) {
        watch->collecting = true;
    } else if (isSeparator(kind, length) && watch->collecting) {
        *watch = {false, false};
    }
}

void putRow(Output *out, const Level *level, int32_t r) {
    if (out->data == nullptr) {
        put(out, "", 0);
        out->size += (size_t)level->width;
        putLineEnd(out, LINE_END_WRITERS);
        return;
    }
    char row[LEVEL_MAX_WIDTH];
    const TileState *cells = level->cells + (size_t)r * (size_t)level->width;
    for (int32_t c = 0; c < level->width; c += LEVEL_MAX_WIDTH) {
        int32_t count = level->width - c < LEVEL_MAX_WIDTH ? level->width - c : LEVEL_MAX_WIDTH;
        for (int32_t i = 0; i < count; ++i) {
            row[i] = tileToChar(cells[c + i]);
        }
        put(out, row, (size_t)count);
    }
    putLineEnd(out, LINE_END_WRITERS);
}

// Writes the text entries of a chain's blocks of the given part (every part with KEPT_ANY).
enum : int32_t { KEPT_ANY = -1 };
void putKeptText(Output *out, NameWatch *watch, const KeptLines *chain, int32_t part) {
    for (const KeptLines *block = chain; block != nullptr; block = block->next) {
        if (part != KEPT_ANY && block->part != part) {
            continue;
        }
        const char *entries = (const char *)(block + 1);
        for (size_t at = 0; at < block->size; at += entrySize(entries + at)) {
            if (entryKind(entries + at) == ENTRY_TEXT) {
                putLine(out, watch, entries + at + ENTRY_HEADER, entryLength(entries + at), entryLineEnd(entries + at));
            }
        }
    }
}

const KeptLines *bodyOf(const Level *level) {
    for (const KeptLines *block = level->kept; block != nullptr; block = block->next) {
        if (block->part == KEPT_BODY) {
            return block;
        }
    }
    return nullptr;
}

// Before the level's first own line: rows of a level too large to load that no separator has ended yet
// (the end of a file that became the head of another) get one, or they would take the level in.
void endCollecting(Output *out, NameWatch *watch) {
    if (watch->collecting) {
        putLineEnd(out, LINE_END_WRITERS);
        *watch = {false, false};
    }
}

// A fresh name line for the level. An empty name needs a line only where an earlier line would name the
// level: a semicolon and two zero bytes, the one name line that reads back as an empty name. Elsewhere it
// is written "; " (which names nothing) where the writer's form asks for a name line (plain), and left
// out otherwise: among the level's rows "; " would end the level, and a level read without a name line
// keeps the lines it had.
void putFreshName(Output *out, NameWatch *watch, const Level *level, bool plain) {
    if (level->name[0] != '\0') {
        put(out, "; ", 2);
        put(out, level->name, strlen(level->name));
        putLineEnd(out, LINE_END_WRITERS);
    } else if (watch->named) {
        put(out, ";\0\0", 3);
        putLineEnd(out, LINE_END_WRITERS);
    } else if (plain) {
        put(out, "; ", 2);
        putLineEnd(out, LINE_END_WRITERS);
    }
    watch->named = false;
}

// The level's own name line: as it stood while the level keeps the name it gave, a fresh one otherwise.
void putNameEntry(Output *out, NameWatch *watch, const Level *level, const char *entry, int32_t rows) {
    const char *text = entry + ENTRY_HEADER;
    int32_t length = entryLength(entry);
    int32_t start;
    int32_t size = lineName(text, length, length, &start);
    if ((size_t)size == strlen(level->name) && memcmp(text + start, level->name, (size_t)size) == 0) {
        putLine(out, watch, text, length, entryLineEnd(entry));
        return;
    }
    putFreshName(out, watch, level, rows == 0);
}

// One level: the lines before it, its name line, its rows and an empty line, with the lines among them
// where they stood.
void putLevel(Output *out, NameWatch *watch, const Level *level) {
    putKeptText(out, watch, level->kept, KEPT_LEAD);
    const KeptLines *body = bodyOf(level);
    int32_t rows = 0;
    if (body == nullptr) {
        endCollecting(out, watch);
        putFreshName(out, watch, level, true);
    } else {
        const char *entries = (const char *)(body + 1);
        bool hasName = false;
        for (size_t at = 0; at < body->size; at += entrySize(entries + at)) {
            hasName |= entryKind(entries + at) == ENTRY_NAME;
        }
        for (size_t at = 0; at < body->size; at += entrySize(entries + at)) {
            const char *entry = entries + at;
            char kind = entryKind(entry);
            if (kind == ENTRY_TEXT || kind == ENTRY_OWNED) {
                putLine(out, watch, entry + ENTRY_HEADER, entryLength(entry), entryLineEnd(entry));
            } else if (kind == ENTRY_NAME) {
                if (rows == 0) {
                    endCollecting(out, watch);
                }
                putNameEntry(out, watch, level, entry, rows);
            } else if (rows < level->height) {
                if (rows == 0) {
                    endCollecting(out, watch);
                    if (!hasName) {
                        putFreshName(out, watch, level, false);
                    }
                }
                putRow(out, level, rows++);
            }
        }
    }
    while (rows < level->height) {
        putRow(out, level, rows++);
    }
    putLineEnd(out, LINE_END_WRITERS);
    *watch = {false, false};
}

void putCollection(Output *out, const Level *first, const KeptLines *loose) {
    NameWatch watch = {false, false};
    for (const Level *level = first; level != nullptr; level = level->next) {
        putLevel(out, &watch, level);
    }
    for (const Level *level = first; level != nullptr; level = level->next) {
        putKeptText(out, &watch, level->kept, KEPT_TAIL);
    }
    putKeptText(out, &watch, loose, KEPT_ANY);
}

} // namespace

bool saveLevel(const Level *first, const char *path, LineEnd lineEnd) {
    return saveCollection(first, nullptr, path, lineEnd);
}

bool saveCollection(const Level *first, const KeptLines *loose, const char *path, LineEnd lineEnd) {
    const char *end = lineEnd == LineEnd::Feed ? "\n" : lineEnd == LineEnd::ReturnFeed ? "\r\n" : platformLineEnd();
    Output measure = {nullptr, 0, false, end};
    putCollection(&measure, first, loose);
    // A file the reader would refuse is no save: the collection could not be opened again.
    if (measure.size > (uint64_t)LEVEL_FILE_MAX_BYTES) {
        return false;
    }
    Output out = {(char *)levelAlloc(measure.size), 0, false, end};
    if (out.data == nullptr) {
        return false;
    }
    putCollection(&out, first, loose);
    bool saved = platformReplaceFile(path, out.data, out.size);
    free(out.data);
    return saved;
}
