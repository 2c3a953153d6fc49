// Changes to the level list: linking a level in and taking one out, with the lines it keeps.
#include "file.h"

#include "file_kept.h"

namespace {

using namespace kept;

// Moves every block of the given part from one chain to the front or the end of another, in their order.
void moveKept(KeptLines **from, KeptLines **to, int32_t part, bool toFront) {
    KeptLines *moved = nullptr;
    KeptLines **movedEnd = &moved;
    KeptLines **link = from;
    while (*link != nullptr) {
        KeptLines *block = *link;
        if (block->part == part) {
            *link = block->next;
            block->next = nullptr;
            *movedEnd = block;
            movedEnd = &block->next;
        } else {
            link = &block->next;
        }
    }
    if (moved == nullptr) {
        return;
    }
    if (toFront) {
        *movedEnd = *to;
        *to = moved;
        return;
    }
    KeptLines **end = to;
    while (*end != nullptr) {
        end = &(*end)->next;
    }
    *end = moved;
}

// Gives every block of a chain the same part.
void setPart(KeptLines *chain, int32_t part) {
    for (KeptLines *block = chain; block != nullptr; block = block->next) {
        block->part = part;
    }
}

} // namespace

void linkLevel(Level **first, KeptLines **loose, Level *at, Level *level, bool after) {
    if (at == nullptr) {
        level->prev = level->next = nullptr;
        *first = level;
        // The lines of a collection without levels come before its first level.
        setPart(*loose, KEPT_LEAD);
        moveKept(loose, &level->kept, KEPT_LEAD, true);
        return;
    }
    level->prev = after ? at : at->prev;
    level->next = after ? at->next : at;
    if (level->prev != nullptr) {
        level->prev->next = level;
    } else {
        *first = level;
    }
    if (level->next != nullptr) {
        level->next->prev = level;
    }
    if (!after) {
        // In front of a level, right before its own lines: the lines that stood before it now stand
        // before the new level.
        moveKept(&at->kept, &level->kept, KEPT_LEAD, true);
    } else if (level->next == nullptr) {
        // The end of the file stays with the last level.
        moveKept(&at->kept, &level->kept, KEPT_TAIL, false);
    }
}

void unlinkLevel(Level **first, KeptLines **loose, Level *level) {
    Level *prev = level->prev;
    Level *next = level->next;
    if (prev != nullptr) {
        prev->next = next;
    } else {
        *first = next;
    }
    if (next != nullptr) {
        next->prev = prev;
    }
    level->prev = level->next = nullptr;
    // Its own lines go with it, as a lead or tail block writes only text entries; the other lines of its
    // stretch (above and among its rows) and the lines before it close up in its place: before the next
    // level, or in front of the end of the file, or, without another level, loose.
    for (KeptLines *block = level->kept; block != nullptr; block = block->next) {
        if (block->part == KEPT_BODY) {
            block->part = KEPT_LEAD;
        }
    }
    if (next != nullptr) {
        moveKept(&level->kept, &next->kept, KEPT_LEAD, true);
        moveKept(&level->kept, &next->kept, KEPT_TAIL, false);
        return;
    }
    setPart(level->kept, KEPT_TAIL);
    KeptLines **holder = prev != nullptr ? &prev->kept : loose;
    if (holder != nullptr) {
        moveKept(&level->kept, holder, KEPT_TAIL, false);
    }
}
