// Level collections: cell characters, freeing levels, the level file reader and the atomic writer.
#include "file.h"

#include <errno.h>
#include <fcntl.h>
#include <limits.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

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

constexpr CharTable CHAR_TABLE = makeCharTable();

// Characters of the states 0 to 7.
const char STATE_CHARS[8] = {' ', '#', '@', '+', '$', '*', '.', ' '};

// Bytes read from a level file at a time; the reader's memory does not depend on the file.
enum : int32_t { READ_CHUNK_BYTES = 16384, WRITE_CHUNK_BYTES = 32768 };

long g_allocCalls = 0;
long g_allocFailCountdown = 0;

inline int32_t saturatingAdd(int32_t a, size_t b) {
    if (b >= (size_t)(INT32_MAX - a)) {
        return INT32_MAX;
    }
    return a + (int32_t)b;
}

// A physical line as it arrives in pieces from the chunks of the file.
struct LineState {
    int32_t total;   // bytes so far, saturated
    int32_t content; // bytes up to the last one that is not a carriage return, saturated
    int32_t kept;    // bytes copied into the buffer's line
};

void appendPiece(file::ParseBuffer *buffer, LineState *line, const char *piece, size_t size) {
    if (size == 0) {
        return;
    }
    if (line->kept < file::LINE_KEEP_BYTES) {
        size_t room = (size_t)(file::LINE_KEEP_BYTES - line->kept);
        size_t copy = size < room ? size : room;
        memcpy(buffer->line + line->kept, piece, copy);
        line->kept += (int32_t)copy;
    }
    int32_t before = line->total;
    line->total = saturatingAdd(line->total, size);
    size_t last = size;
    while (last > 0 && piece[last - 1] == '\r') {
        --last;
    }
    if (last > 0) {
        line->content = saturatingAdd(before, last);
    }
}

// Buffered writing to a file descriptor, every write checked.
struct Writer {
    int fd;
    bool failed;
    size_t used;
    char data[WRITE_CHUNK_BYTES];
};

bool writeAll(int fd, const char *bytes, size_t size) {
    while (size > 0) {
        ssize_t written = write(fd, bytes, size);
        if (written < 0) {
            if (errno == EINTR) {
                continue;
            }
            return false;
        }
        if (written == 0) {
            return false;
        }
        bytes += written;
        size -= (size_t)written;
    }
    return true;
}

void flushWriter(Writer *writer) {
    if (!writer->failed && writer->used > 0 && !writeAll(writer->fd, writer->data, writer->used)) {
        writer->failed = true;
    }
    writer->used = 0;
}

void put(Writer *writer, const char *bytes, size_t size) {
    while (size > 0 && !writer->failed) {
        size_t room = sizeof writer->data - writer->used;
        if (room == 0) {
            flushWriter(writer);
            continue;
        }
        size_t copy = size < room ? size : room;
        memcpy(writer->data + writer->used, bytes, copy);
        writer->used += copy;
        bytes += copy;
        size -= copy;
    }
}

// Writes the whole collection, flushes it and syncs it to the disk; false on any failed step.
bool writeCollection(int fd, const Level *first) {
    Writer writerArea;
    Writer *writer = &writerArea;
    writer->fd = fd;
    writer->failed = false;
    writer->used = 0;
    char row[LEVEL_MAX_WIDTH + 1];
    for (const Level *level = first; level != nullptr && !writer->failed; level = level->next) {
        put(writer, "; ", 2);
        put(writer, level->name, strlen(level->name));
        put(writer, "\n", 1);
        for (int32_t r = 0; r < level->height; ++r) {
            const TileState *cells = level->cells + (size_t)r * (size_t)level->width;
            for (int32_t c = 0; c < level->width; c += LEVEL_MAX_WIDTH) {
                int32_t count = level->width - c < LEVEL_MAX_WIDTH ? level->width - c : LEVEL_MAX_WIDTH;
                for (int32_t i = 0; i < count; ++i) {
                    row[i] = tileToChar(cells[c + i]);
                }
                put(writer, row, (size_t)count);
            }
            put(writer, "\n", 1);
        }
        put(writer, "\n", 1);
    }
    flushWriter(writer);
    return !writer->failed && fsync(fd) == 0;
}

bool copyPath(char *out, const char *text, size_t size) {
    if (size >= PATH_MAX) {
        return false;
    }
    memcpy(out, text, size);
    out[size] = '\0';
    return true;
}

// Follows symbolic links from path to the file that is really written; a missing last name is fine
// (that file is created). False for a path that is too long or a loop of links.
bool resolveTarget(const char *path, char *target) {
    if (!copyPath(target, path, strlen(path))) {
        return false;
    }
    for (int hop = 0; hop < 40; ++hop) {
        struct stat info;
        if (lstat(target, &info) != 0 || !S_ISLNK(info.st_mode)) {
            return true;
        }
        char link[PATH_MAX];
        ssize_t size = readlink(target, link, sizeof link - 1);
        if (size < 0) {
            return false;
        }
        link[size] = '\0';
        const char *slash = strrchr(target, '/');
        if (link[0] == '/' || slash == nullptr) {
            if (!copyPath(target, link, (size_t)size)) {
                return false;
            }
        } else {
            size_t folder = (size_t)(slash - target) + 1;
            if (folder + (size_t)size >= PATH_MAX) {
                return false;
            }
            memcpy(target + folder, link, (size_t)size + 1);
        }
    }
    return false;
}

// Creates a new, uniquely named file in the folder of target, exclusively; -1 with errno on failure.
int createTemporary(const char *target, char *temporary) {
    static unsigned counter = 0;
    const char *slash = strrchr(target, '/');
    size_t folder = slash == nullptr ? 0 : (size_t)(slash - target) + 1;
    for (int attempt = 0; attempt < 100; ++attempt) {
        char leaf[64];
        int leafSize = snprintf(leaf, sizeof leaf, ".ladorix-%ld-%u.tmp", (long)getpid(), counter++);
        if (folder + (size_t)leafSize >= PATH_MAX) {
            errno = ENAMETOOLONG;
            return -1;
        }
        memcpy(temporary, target, folder);
        memcpy(temporary + folder, leaf, (size_t)leafSize + 1);
        int fd = open(temporary, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd >= 0 || errno != EEXIST) {
            return fd;
        }
    }
    errno = EEXIST;
    return -1;
}

// Rewrites an existing file in place: used only where its folder takes no new file.
bool saveInPlace(const Level *first, const char *target) {
    int fd = open(target, O_WRONLY | O_TRUNC | O_CLOEXEC);
    if (fd < 0) {
        return false;
    }
    bool ok = writeCollection(fd, first);
    if (close(fd) != 0) {
        ok = false;
    }
    return ok;
}

} // namespace

bool checkTile(char ch) {
    return CHAR_TABLE.state[(unsigned char)ch] != STATE_NONE;
}

TileState charToTile(char ch) {
    return CHAR_TABLE.state[(unsigned char)ch];
}

char tileToChar(TileState state) {
    if (state < 0 || state > 7) {
        return ' ';
    }
    return STATE_CHARS[state];
}

void freeLevel(Level *level) {
    if (level == nullptr) {
        return;
    }
    free(level->cells);
    free(level->name);
    free(level);
}

void unloadLevel(Level *first) {
    Level *level = first;
    while (level != nullptr) {
        Level *next = level->next;
        freeLevel(level);
        level = next;
    }
}

void *levelAlloc(size_t size) {
    ++g_allocCalls;
    if (g_allocFailCountdown > 0) {
        --g_allocFailCountdown;
        if (g_allocFailCountdown == 0) {
            return nullptr;
        }
    }
    return malloc(size == 0 ? 1 : size);
}

void levelAllocFailAt(long n) {
    g_allocFailCountdown = n > 0 ? n : 0;
}

long levelAllocCalls(void) {
    return g_allocCalls;
}

namespace file {

void emptyLevel(TileState *cells) {
    cells[0] = STATE_NONE;
    for (int32_t i = 1; i < LEVEL_MAX_WIDTH * LEVEL_MAX_HEIGHT; ++i) {
        cells[i] = STATE_FLOOR;
    }
}

void resetBuffer(ParseBuffer *buffer) {
    // Every stored row is written to its full stride (floor after its end), so only the mark of the
    // first cell needs resetting: rows beyond rowCount are never read.
    buffer->cells[0] = STATE_NONE;
    buffer->pendingName[0] = '\0';
    buffer->rowCount = 0;
    buffer->widestRow = 0;
}

// A line's carriage returns never end a name, so a name that was cut does not end in one either.
int32_t withoutReturns(const char *text, int32_t length) {
    while (length > 0 && text[length - 1] == '\r') {
        --length;
    }
    return length;
}

int32_t keptNameBytes(const char *text, int32_t length) {
    if (length <= NAME_MAX_BYTES) {
        return withoutReturns(text, length);
    }
    // Step back over the continuation bytes at the cut to the lead byte of the last character.
    int32_t start = NAME_MAX_BYTES - 1;
    int32_t continuations = 0;
    while (start > 0 && continuations < 3 && ((unsigned char)text[start] & 0xC0) == 0x80) {
        --start;
        ++continuations;
    }
    unsigned char lead = (unsigned char)text[start];
    int32_t size = 1;
    if (lead >= 0xF0) {
        size = 4;
    } else if (lead >= 0xE0) {
        size = 3;
    } else if (lead >= 0xC0) {
        size = 2;
    }
    return withoutReturns(text, lead >= 0xC0 && start + size > NAME_MAX_BYTES ? start : NAME_MAX_BYTES);
}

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

// Ends the level being collected: appends it when it has a row; a level whose rows were all too
// long is forgotten, so its name and width cannot pass to the next one.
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

LoadStatus parseLine(ParseBuffer *buffer, const char *line, int32_t length, Level **first, Level **last,
                     LoadStatus *status) {
    if (length == 0) {
        return endLevel(buffer, first, last);
    }
    if (line[0] == ';') {
        if (length > 2) {
            int32_t start = line[1] == ' ' ? 2 : 1;
            // A name is a zero-terminated text: a zero byte ends it.
            int32_t available = length - start;
            int32_t held = (length < LINE_KEEP_BYTES ? length : LINE_KEEP_BYTES) - start;
            const char *zero = (const char *)memchr(line + start, '\0', (size_t)held);
            if (zero != nullptr && zero - (line + start) < available) {
                available = (int32_t)(zero - (line + start));
            }
            int32_t size = keptNameBytes(line + start, available);
            memcpy(buffer->pendingName, line + start, (size_t)size);
            buffer->pendingName[size] = '\0';
            return LOAD_OK;
        }
        return endLevel(buffer, first, last);
    }
    if (!checkTile(line[0])) {
        return length <= 2 ? endLevel(buffer, first, last) : LOAD_OK;
    }
    if (length > buffer->widestRow) {
        buffer->widestRow = length;
    }
    if (length > LEVEL_MAX_WIDTH || buffer->rowCount >= LEVEL_MAX_HEIGHT) {
        *status = LOAD_TOO_LARGE;
        return LOAD_OK;
    }
    TileState *row = buffer->cells + buffer->rowCount * LEVEL_MAX_WIDTH;
    bool foreign = false;
    for (int32_t i = 0; i < length; ++i) {
        TileState state = CHAR_TABLE.state[(unsigned char)line[i]];
        row[i] = state;
        foreign |= state == STATE_NONE;
    }
    if (foreign) {
        unloadLevel(*first);
        *first = *last = nullptr;
        return LOAD_BAD_CHARACTER;
    }
    for (int32_t i = length; i < LEVEL_MAX_WIDTH; ++i) {
        row[i] = STATE_FLOOR;
    }
    ++buffer->rowCount;
    return LOAD_OK;
}

} // namespace file

LoadResult loadLevel(const char *path) {
    FILE *stream = fopen(path, "r");
    if (stream == nullptr) {
        return {LOAD_CANNOT_OPEN, nullptr};
    }
    // The same few kilobytes on the stack for any file, however long its lines.
    struct Work {
        file::ParseBuffer buffer;
        char chunk[READ_CHUNK_BYTES];
    } workArea;
    Work *work = &workArea;
    file::ParseBuffer *buffer = &work->buffer;
    file::emptyLevel(buffer->cells);
    buffer->rowCount = 0;
    file::resetBuffer(buffer);
    Level *first = nullptr;
    Level *last = nullptr;
    LoadStatus status = LOAD_OK;
    LoadStatus stop = LOAD_OK;
    LineState line = {0, 0, 0};
    bool inLine = false;
    for (;;) {
        size_t got = fread(work->chunk, 1, sizeof work->chunk, stream);
        if (got < sizeof work->chunk && ferror(stream)) {
            // A read error is not the end of the file: nothing of a part read is offered.
            unloadLevel(first);
            first = last = nullptr;
            stop = LOAD_CANNOT_OPEN;
            break;
        }
        if (got == 0) {
            break;
        }
        const char *at = work->chunk;
        const char *end = work->chunk + got;
        while (at < end) {
            const char *feed = (const char *)memchr(at, '\n', (size_t)(end - at));
            if (feed != nullptr && !inLine) {
                // The whole line is in the chunk: read it where it lies.
                const char *lineEnd = feed;
                while (lineEnd > at && lineEnd[-1] == '\r') {
                    --lineEnd;
                }
                stop = file::parseLine(buffer, at, (int32_t)(lineEnd - at), &first, &last, &status);
                if (stop != LOAD_OK) {
                    break;
                }
                at = feed + 1;
                continue;
            }
            const char *pieceEnd = feed != nullptr ? feed : end;
            appendPiece(buffer, &line, at, (size_t)(pieceEnd - at));
            inLine = true;
            if (feed == nullptr) {
                break;
            }
            buffer->line[line.kept] = '\0';
            buffer->lineLength = line.content;
            stop = file::parseLine(buffer, buffer->line, buffer->lineLength, &first, &last, &status);
            if (stop != LOAD_OK) {
                break;
            }
            line = {0, 0, 0};
            inLine = false;
            at = feed + 1;
        }
        if (stop != LOAD_OK) {
            break;
        }
    }
    if (stop == LOAD_OK && inLine) {
        buffer->line[line.kept] = '\0';
        buffer->lineLength = line.content;
        stop = file::parseLine(buffer, buffer->line, buffer->lineLength, &first, &last, &status);
    }
    if (stop == LOAD_OK) {
        stop = file::endLevel(buffer, &first, &last);
    }
    fclose(stream);
    if (stop != LOAD_OK) {
        return {stop, nullptr};
    }
    return {status, first};
}

bool saveLevel(const Level *first, const char *path) {
    char target[PATH_MAX];
    size_t pathSize = strlen(path);
    if (pathSize == 0 || path[pathSize - 1] == '/' || !resolveTarget(path, target)) {
        return false;
    }
    struct stat old;
    bool exists = stat(target, &old) == 0;
    if (exists) {
        // Only a plain file is replaced, and only one that may be written.
        if (!S_ISREG(old.st_mode) || access(target, W_OK) != 0) {
            return false;
        }
    } else if (errno != ENOENT) {
        return false;
    }
    char temporary[PATH_MAX];
    int fd = createTemporary(target, temporary);
    if (fd < 0) {
        if (exists && (errno == EACCES || errno == EPERM)) {
            return saveInPlace(first, target);
        }
        return false;
    }
    bool ok = true;
    if (exists) {
        if (old.st_uid != geteuid() || old.st_gid != getegid()) {
            // Keeps the owner where allowed; a file that cannot keep it still keeps its permissions.
            int kept = fchown(fd, old.st_uid, old.st_gid);
            (void)kept;
        }
        ok = fchmod(fd, old.st_mode & 07777) == 0;
    }
    ok = ok && writeCollection(fd, first);
    if (close(fd) != 0) {
        ok = false;
    }
    if (ok && rename(temporary, target) != 0) {
        ok = false;
    }
    if (!ok) {
        unlink(temporary);
        return false;
    }
    // Makes the new name itself durable; the save has already happened, so this is not a failure.
    const char *slash = strrchr(target, '/');
    if (slash == nullptr) {
        target[0] = '.';
        target[1] = '\0';
    } else {
        target[slash == target ? 1 : slash - target] = '\0';
    }
    int folder = open(target, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folder >= 0) {
        int synced = fsync(folder);
        (void)synced;
        close(folder);
    }
    return true;
}
