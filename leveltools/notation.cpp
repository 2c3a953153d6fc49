// Levels in the notation of the level tools: rows made into cells and levels, and lines kept with a level.
// The kept lines are built in the level module's own form (file_kept.h), as the reader would have kept them.
#include "notation.h"

#include <stdlib.h>
#include <string.h>

#include "file_kept.h"

namespace notation {

namespace {

using namespace kept;

void appendEntry(std::string *entries, char kind, const char *text, int32_t length) {
    char header[ENTRY_HEADER];
    writeHeader(header, kind, length, LINE_END_WRITERS); // a line given here is in the writer's own form
    entries->append(header, ENTRY_HEADER);
    entries->append(text, (size_t)length);
}

// A block of the given part holding the entries; none when memory ran out.
KeptLines *newBlock(int32_t part, const std::string &entries) {
    KeptLines *block = (KeptLines *)levelAlloc(sizeof(KeptLines) + entries.size());
    if (block != nullptr) {
        block->next = nullptr;
        block->part = part;
        block->size = entries.size();
        memcpy(block + 1, entries.data(), entries.size());
    }
    return block;
}

} // namespace

bool keepLine(Level *level, KeptPlace place, const char *text) {
    // A chain holds its lead blocks first, then its body, then its tail blocks.
    const int32_t part = place == KeptPlace::BeforeLevel ? KEPT_LEAD : KEPT_BODY;
    KeptLines **at = &level->kept;
    while (*at != nullptr && ((*at)->part < part || (part == KEPT_LEAD && (*at)->part == KEPT_LEAD))) {
        at = &(*at)->next;
    }
    std::string entries;
    KeptLines *old = *at != nullptr && (*at)->part == KEPT_BODY && part == KEPT_BODY ? *at : nullptr;
    if (old != nullptr) {
        entries.assign((const char *)(old + 1), old->size);
    } else if (part == KEPT_BODY) {
        for (int32_t r = 0; r < level->height; ++r) {
            appendEntry(&entries, ENTRY_ROW, "", 0); // the level's rows, written from its cells
        }
    }
    appendEntry(&entries, part == KEPT_BODY ? ENTRY_OWNED : ENTRY_TEXT, text, (int32_t)strlen(text));
    KeptLines *block = newBlock(part, entries);
    if (block == nullptr) {
        return false;
    }
    block->next = old != nullptr ? old->next : *at;
    *at = block;
    free(old);
    return true;
}

bool rowsToCells(const std::vector<std::string> &rows, int32_t *width, std::vector<TileState> *cells) {
    size_t widest = 0;
    for (const std::string &row : rows) {
        widest = row.size() > widest ? row.size() : widest;
    }
    *width = (int32_t)widest;
    cells->assign(widest * rows.size(), STATE_FLOOR);
    bool known = true;
    for (size_t y = 0; y < rows.size(); ++y) {
        known &= file::rowToCells(rows[y].data(), (int32_t)rows[y].size(), *width, cells->data() + y * widest);
    }
    return known;
}

Level *levelFromRows(const std::vector<std::string> &rows, const char *name) {
    int32_t width = 0;
    std::vector<TileState> cells;
    rowsToCells(rows, &width, &cells);
    Level *level = makeBlankLevel(width, (int32_t)rows.size(), name);
    if (level != nullptr && !cells.empty()) {
        memcpy(level->cells, cells.data(), sizeof(TileState) * cells.size());
    }
    return level;
}

} // namespace notation
