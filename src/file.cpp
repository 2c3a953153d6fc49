// PLACEHOLDER: replaced by the level collections work.
#include "file.h"

#include <stdlib.h>

bool checkTile(char ch) { return ch == ' ' || ch == '#' || ch == '$' || ch == '*' || ch == '+' || ch == '.' || ch == '@'; }
TileState charToTile(char) { return STATE_NONE; }
char tileToChar(TileState) { return ' '; }
void freeLevel(Level *level) {
    if (level == nullptr) return;
    free(level->cells);
    free(level->name);
    free(level);
}
void unloadLevel(Level *first) {
    while (first != nullptr) {
        Level *next = first->next;
        freeLevel(first);
        first = next;
    }
}
LoadResult loadLevel(const char *) { return {LOAD_CANNOT_OPEN, nullptr}; }
bool saveLevel(const Level *, const char *) { return false; }
void *levelAlloc(size_t size) { return malloc(size); }
void levelAllocFailAt(long) {}
long levelAllocCalls(void) { return 0; }
