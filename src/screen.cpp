// The screens' shared parts that are no template: the owner of a loaded collection and the count of
// screens run, which tells a mode that a modal screen took the keyboard.
#include "screen.h"

Collection::Collection(const LoadResult &loaded)
    : status(loaded.status), first(loaded.first), loose(loaded.loose), lineEnd(loaded.lineEnd) {}

Collection::Collection(Collection &&other) noexcept
    : status(other.status), first(other.first), loose(other.loose), lineEnd(other.lineEnd) {
    other.first = nullptr;
    other.loose = nullptr;
}

Collection &Collection::operator=(Collection &&other) noexcept {
    if (this != &other) {
        release();
        status = other.status;
        first = other.first;
        loose = other.loose;
        lineEnd = other.lineEnd;
        other.first = nullptr;
        other.loose = nullptr;
    }
    return *this;
}

Collection::~Collection() {
    release();
}

void Collection::takeBack(Level *changedFirst, KeptLines *changedLoose) {
    // The old head and loose lines are not freed: the list they began is the one handed back.
    first = changedFirst;
    loose = changedLoose;
}

void Collection::release() {
    unloadLevel(first);
    freeKept(loose);
    first = nullptr;
    loose = nullptr;
}

namespace screen {

namespace {

uint32_t g_screensReturned = 0;

} // namespace

uint32_t screensReturned() {
    return g_screensReturned;
}

void noteScreenReturned() {
    g_screensReturned++;
}

bool ctrlAfter(uint32_t before, bool held) {
    // A dialog or the text entry takes every event while it is open, the release of Ctrl among them.
    return g_screensReturned != before ? (SDL_GetModState() & KMOD_CTRL) != 0 : held;
}

} // namespace screen
