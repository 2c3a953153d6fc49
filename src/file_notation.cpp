// The notation shared by the reader and the level tools: the bytes of a name line that name a level, and
// a row of level characters as cells.
#include "file.h"

#include <stdlib.h>
#include <string.h>

#include "file_kept.h"

namespace {

// A line's carriage returns never end a name, so a name that was cut does not end in one either.
int32_t withoutReturns(const char *text, int32_t length) {
    while (length > 0 && text[length - 1] == '\r') {
        --length;
    }
    return length;
}

} // namespace

namespace file {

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

bool rowToCells(const char *text, int32_t length, int32_t width, TileState *cells) {
    bool foreign = false;
    for (int32_t i = 0; i < length; ++i) {
        cells[i] = kept::CHAR_TABLE.state[(unsigned char)text[i]];
        foreign |= cells[i] == STATE_NONE;
    }
    for (int32_t i = length; i < width; ++i) {
        cells[i] = STATE_FLOOR;
    }
    return !foreign;
}

} // namespace file
