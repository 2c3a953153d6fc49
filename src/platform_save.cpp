// The safe save of a level file, the same on every system: a new file written beside the old one and put
// in its place in one step, or the old file rewritten in place with a whole copy of its old (or its new)
// contents on the disk beside it the whole time, and the old contents kept in memory for a failure.
// Each system's file operations come from its platform file (platform_save.h, namespace save::os).
#include "platform_save.h"

#include "platform.h"
#include "platform_seams.h"

#include <stdlib.h>

#include <utility>

namespace save {

namespace {

// Bytes handed to one write call: a large collection is written in several steps.
enum : size_t { WRITE_STEP_BYTES = 32768 };

// Writes every byte from the offset on (from the current position when offset is negative); with counted,
// every write call is a step that a test may fail. change names the writes for a test's hook.
bool writeAll(Handle file, const char *bytes, size_t size, int64_t offset, bool counted, const char *change) {
    while (size > 0) {
        size_t step = size < WRITE_STEP_BYTES ? size : WRITE_STEP_BYTES;
        if (counted && seams::stepFails()) {
            return false;
        }
        seams::beforeChange(change);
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
    if (seams::stepFails()) {
        return false;
    }
    seams::beforeChange("flush");
    return os::flush(file);
}

// A file of the save beside the collection that is not needed any more goes; a second try follows a first
// that the system refused (another program may have looked at it for a moment).
void removeTemporary(const Path &temporary) {
    seams::beforeChange("remove");
    if (!os::remove(temporary)) {
        bool removed = os::remove(temporary);
        (void)removed; // a hidden file left beside the collection changes nothing the game reads
    }
}

// A hidden file beside the collection that holds a whole copy of its old or its new contents while the
// collection is rewritten in place; removed when its owner goes (unless kept, when nothing else may hold a
// whole copy).
class Beside {
  public:
    Beside() = default;
    explicit Beside(OwnedPath name) : name_(std::move(name)) {}
    ~Beside() {
        if (name_ != nullptr && !kept_) {
            removeTemporary(*name_);
        }
    }
    Beside(const Beside &) = delete;
    Beside &operator=(const Beside &) = delete;
    Beside(Beside &&other) noexcept : name_(std::move(other.name_)), kept_(other.kept_) {}
    Beside &operator=(Beside &&other) noexcept {
        std::swap(name_, other.name_);
        std::swap(kept_, other.kept_);
        return *this;
    }
    bool exists() const { return name_ != nullptr; }
    void keep() { kept_ = true; }

  private:
    OwnedPath name_;
    bool kept_ = false;
};

// Writes the new contents into a new file beside the target and puts it in the target's place. Where the
// move is refused in a way that lets the file be rewritten in place, the new file, whole and on the disk,
// is handed to newCopy, to stay beside the file until the rewrite is on the disk too.
Outcome replaceByNewFile(const Target &target, const char *bytes, size_t size, Beside *newCopy) {
    seams::beforeChange("create");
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
    bool written = writeAll(temporary.file.get(), bytes, size, -1, true, "write") && flushCounted(temporary.file.get());
    if (!temporary.file.close() || !written) {
        removeTemporary(*temporary.name);
        return Outcome::Failed;
    }
    // A failed move leaves the old file as it was.
    Outcome moved = seams::stepFails() ? (os::exists(target) ? Outcome::RewriteInPlace : Outcome::Failed)
                                       : os::moveOver(*temporary.name, target);
    if (moved == Outcome::RewriteInPlace) {
        *newCopy = Beside(std::move(temporary.name));
    } else if (moved == Outcome::Failed) {
        removeTemporary(*temporary.name);
    } else if (moved == Outcome::Saved) {
        os::settle(target);
    }
    return moved;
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

// Writes a whole copy of the old contents into a new hidden file beside the target, flushed, its name on
// the disk too, before the file itself is touched. Saved with the copy in copy; RewriteInPlace without
// one where the folder takes no new file at all (the old contents are then only in memory); Failed when
// the copy could not be written whole (the file is not to be touched then).
Outcome copyOld(const Target &target, const OldContents &old, Beside *copy) {
    seams::beforeChange("create");
    Temporary made = os::createTemporary(target);
    if (!made.file.isOpen()) {
        return made.refused == Outcome::RewriteInPlace ? Outcome::RewriteInPlace : Outcome::Failed;
    }
    Beside written(std::move(made.name));
    bool ok = os::makePrivate(made.file.get()) &&
              writeAll(made.file.get(), old.bytes.get(), (size_t)old.size, -1, true, "write") &&
              flushCounted(made.file.get());
    if (!made.file.close() || !ok) {
        return Outcome::Failed; // the copy goes with written
    }
    os::settle(target);
    *copy = std::move(written);
    return Outcome::Saved;
}

// Puts the old contents back after a failed rewrite (never failed on purpose); false when that failed too.
bool restore(Handle file, const OldContents &old) {
    bool restored = writeAll(file, old.bytes.get(), (size_t)old.size, 0, false, "rewrite") && os::cut(file, old.size);
    return restored && os::flush(file);
}

// Writes the new contents over the old ones, growing the file first and cutting it last; false when a
// step failed.
bool overwrite(Handle file, uint64_t oldSize, const char *bytes, size_t size) {
    if (size > oldSize) {
        if (seams::stepFails()) {
            return false;
        }
        seams::beforeChange("reserve");
        if (!os::reserve(file, size)) {
            return false;
        }
    }
    bool ok = writeAll(file, bytes, size, 0, true, "rewrite");
    if (ok && size < oldSize) {
        ok = !seams::stepFails();
        if (ok) {
            seams::beforeChange("cut");
            ok = os::cut(file, size);
        }
    }
    return ok && flushCounted(file);
}

// Rewrites the file in place: the old contents are read first and, unless newCopy already holds the new
// ones whole beside the file, copied into a hidden file beside it; then the space for the new contents is
// reserved and they are written. If any step fails the old contents are written back, so the file is
// never left cut short; the copy beside it goes only once the file is whole again on the disk.
Outcome rewriteInPlace(const Target &target, const char *bytes, size_t size, Beside newCopy) {
    uint64_t oldSize = 0;
    OwnedFile file = os::openForRewrite(target, &oldSize);
    OldContents old;
    if (!file.isOpen() || !readOld(file.get(), oldSize, &old)) {
        return Outcome::Failed;
    }
    Beside oldCopy;
    if (!newCopy.exists() && copyOld(target, old, &oldCopy) == Outcome::Failed) {
        return Outcome::Failed;
    }
    bool ok = overwrite(file.get(), oldSize, bytes, size);
    bool whole = ok || restore(file.get(), old);
    if (!file.close() || !whole) {
        // The copies beside the file may be the only whole ones now.
        oldCopy.keep();
        newCopy.keep();
        return Outcome::Failed;
    }
    return ok ? Outcome::Saved : Outcome::Failed;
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
    Beside newCopy;
    Outcome saved =
        os::hasOtherNames(*target) ? Outcome::RewriteInPlace : replaceByNewFile(*target, bytes, size, &newCopy);
    if (saved == Outcome::RewriteInPlace) {
        saved = rewriteInPlace(*target, bytes, size, std::move(newCopy));
    }
    return saved == Outcome::Saved;
}

} // namespace save
