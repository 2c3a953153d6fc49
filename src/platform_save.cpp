// The safe save of a level file, the same on every system: a new file written beside the old one and put
// in its place in one step, or the old file rewritten in place with its old contents kept for a failure.
// Each system's file operations come from its platform file (platform_save.h, namespace save::os).
#include "platform_save.h"

#include "platform.h"
#include "platform_seams.h"

#include <stdlib.h>

namespace save {

namespace {

// Bytes handed to one write call: a large collection is written in several steps.
enum : size_t { WRITE_STEP_BYTES = 32768 };

// Writes every byte from the offset on (from the current position when offset is negative); with counted,
// every write call is a step that a test may fail.
bool writeAll(Handle file, const char *bytes, size_t size, int64_t offset, bool counted) {
    while (size > 0) {
        size_t step = size < WRITE_STEP_BYTES ? size : WRITE_STEP_BYTES;
        if (counted && seams::stepFails()) {
            return false;
        }
        long written = os::writeSome(file, bytes, step, offset);
        if (written <= 0) {
            return false;
        }
        bytes += written;
        size -= (size_t)written;
        if (offset >= 0) {
            offset += written;
        }
    }
    return true;
}

bool flushCounted(Handle file) {
    return !seams::stepFails() && os::flush(file);
}

// A temporary file that is not needed any more goes; a second try follows a first that the system refused
// (another program may have looked at it for a moment).
void removeTemporary(const Path &temporary) {
    if (!os::remove(temporary)) {
        bool removed = os::remove(temporary);
        (void)removed; // a hidden temporary file left beside the old one changes nothing the game reads
    }
}

// Writes the new contents into a new file beside the target and puts it in the target's place.
Outcome replaceByNewFile(const Target &target, const char *bytes, size_t size) {
    Temporary temporary = os::createTemporary(target);
    if (!temporary.file.isOpen()) {
        return temporary.refused;
    }
    Outcome kept = os::keepOwner(target, temporary.file.get());
    if (kept != Outcome::Saved) {
        temporary.file.close();
        removeTemporary(*temporary.name);
        return kept;
    }
    bool written = writeAll(temporary.file.get(), bytes, size, -1, true) && flushCounted(temporary.file.get());
    if (!temporary.file.close() || !written) {
        removeTemporary(*temporary.name);
        return Outcome::Failed;
    }
    // A failed move leaves the old file as it was.
    Outcome moved = seams::stepFails() ? (os::exists(target) ? Outcome::RewriteInPlace : Outcome::Failed)
                                       : os::moveOver(*temporary.name, target);
    if (moved != Outcome::Saved) {
        if (moved != Outcome::Stranded) {
            removeTemporary(*temporary.name);
        }
        return moved;
    }
    os::settle(target);
    return Outcome::Saved;
}

// The old contents of a file opened for rewriting, in a heap block of their own.
struct OldContents {
    std::unique_ptr<char, decltype(&free)> bytes{nullptr, &free};
    uint64_t size = 0;
};

bool readOld(Handle file, uint64_t size, OldContents *old) {
    old->size = size;
    old->bytes.reset((char *)malloc(size == 0 ? 1 : (size_t)size));
    return old->bytes != nullptr && os::readAt(file, old->bytes.get(), (size_t)size, 0);
}

// Puts the old contents back after a failed rewrite (never failed on purpose).
void restore(Handle file, const OldContents &old) {
    bool restored = writeAll(file, old.bytes.get(), (size_t)old.size, 0, false) && os::cut(file, old.size);
    restored = restored && os::flush(file);
    (void)restored; // nothing more can be done for the file than this
}

// Rewrites the file in place: the old contents are read first, the space for the new ones is reserved,
// and if any later step fails the old contents are written back, so the file is never left cut short.
Outcome rewriteInPlace(const Target &target, const char *bytes, size_t size) {
    uint64_t oldSize = 0;
    OwnedFile file = os::openForRewrite(target, &oldSize);
    OldContents old;
    if (!file.isOpen() || !readOld(file.get(), oldSize, &old)) {
        return Outcome::Failed;
    }
    if (size > oldSize && (seams::stepFails() || !os::reserve(file.get(), size))) {
        // Reserving may already have made the file longer.
        bool cut = os::cut(file.get(), oldSize);
        (void)cut;
        return Outcome::Failed;
    }
    bool ok = writeAll(file.get(), bytes, size, 0, true);
    if (ok && size < oldSize) {
        ok = !seams::stepFails() && os::cut(file.get(), size);
    }
    ok = ok && flushCounted(file.get());
    if (!ok) {
        restore(file.get(), old);
    }
    return file.close() && ok ? Outcome::Saved : Outcome::Failed;
}

} // namespace

OwnedFile &OwnedFile::operator=(OwnedFile &&other) noexcept {
    if (this != &other) {
        close();
        file_ = other.file_;
        open_ = other.open_;
        other.open_ = false;
    }
    return *this;
}

bool OwnedFile::close() {
    if (!open_) {
        return true;
    }
    open_ = false;
    return closeFile(file_);
}

bool replaceContents(const char *path, const char *bytes, size_t size) {
    OwnedTarget target = os::findTarget(path);
    if (target == nullptr) {
        return false;
    }
    // A file with other names stays one file with them.
    Outcome saved = os::hasOtherNames(*target) ? Outcome::RewriteInPlace : replaceByNewFile(*target, bytes, size);
    if (saved == Outcome::RewriteInPlace) {
        saved = rewriteInPlace(*target, bytes, size);
    }
    return saved == Outcome::Saved;
}

} // namespace save
