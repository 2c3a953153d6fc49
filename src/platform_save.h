// The safe save, written once (platform_save.cpp), over the few file operations that each system's
// platform file gives (platform_posix.cpp, platform_win32.cpp): the names and handles of the system are
// held here by types that free them, and every step says how it went with a named result.
#pragma once

#include <stddef.h>
#include <stdint.h>

#include <memory>

namespace save {

// How a step of a save went: done, failed with the old file untouched, refused in a way after which the
// old file may still be rewritten in place, or failed with the old and the new file left under names of
// their own where either may be the only copy of its contents, so that neither may be removed.
enum class Outcome { Saved, Failed, RewriteInPlace, Stranded };

// The file a save writes: where the path leads and what the old file there was. Each platform file
// defines it; freed by its owner.
struct Target;
void freeTarget(Target *target);
struct TargetFree {
    void operator()(Target *target) const { freeTarget(target); }
};
using OwnedTarget = std::unique_ptr<Target, TargetFree>;

// A path in the system's own form (UTF-8 bytes on POSIX, UTF-16 on Windows), freed by its owner.
struct Path;
void freePath(Path *path);
struct PathFree {
    void operator()(Path *path) const { freePath(path); }
};
using OwnedPath = std::unique_ptr<Path, PathFree>;

// An open file of the system, by its system value (a descriptor or a handle).
struct Handle {
    intptr_t value;
};
// Closes the file; false when the system reports that what was written did not reach the disk.
bool closeFile(Handle file);

// An open file with one owner, closed when the owner goes (or earlier by close, which tells how it went).
class OwnedFile {
  public:
    OwnedFile() = default;
    explicit OwnedFile(Handle file) : file_(file), open_(true) {}
    ~OwnedFile() { close(); }
    OwnedFile(const OwnedFile &) = delete;
    OwnedFile &operator=(const OwnedFile &) = delete;
    OwnedFile(OwnedFile &&other) noexcept : file_(other.file_), open_(other.open_) { other.open_ = false; }
    OwnedFile &operator=(OwnedFile &&other) noexcept;
    bool isOpen() const { return open_; }
    Handle get() const { return file_; }
    bool close();

  private:
    Handle file_ = {0};
    bool open_ = false;
};

// A new temporary file beside the target and its name; when no file could be made, the file is not
// open and refused says whether the old file may still be rewritten in place.
struct Temporary {
    OwnedFile file;
    OwnedPath name;
    Outcome refused;
};

// The operations each platform file gives. A failed step leaves the system's error code set.
namespace os {

// The file the path leads to (links followed); none when the path names nothing that may be replaced:
// no file name, a folder, a device, a file the player may not write.
OwnedTarget findTarget(const char *path);
bool exists(const Target &target);
// True when the file has other names (hard links), which must stay names of the same file.
bool hasOtherNames(const Target &target);
Temporary createTemporary(const Target &target);
// Gives the new file what must stay of the old one before anything is written to it (its owner, group
// and permissions where the system has them); RewriteInPlace when the new file cannot be the old one's.
Outcome keepOwner(const Target &target, Handle temporary);
// Lets only the player read and write the new file (the copy of a collection's old contents, which may
// be private), where the system has such rights; false when it cannot be done.
bool makePrivate(Handle file);
// Writes up to size bytes at the offset (at the current position when offset is negative): the count,
// or 0 or less on a failure.
long writeSome(Handle file, const char *bytes, size_t size, int64_t offset);
bool flush(Handle file);
// Puts the closed temporary file in the target's place in one step, with what the old file had. On any
// outcome but Saved and Stranded the old file is at the target's name (when it existed), so the temporary
// file may go.
Outcome moveOver(const Path &temporary, const Target &target);
// Removes the temporary file; false when it stays.
bool remove(const Path &temporary);
// After the move: makes the folder entry durable where the system needs it (no failure: the contents are
// safe).
void settle(const Target &target);

// The target opened for rewriting in place, with its present size; not open when it cannot be.
OwnedFile openForRewrite(const Target &target, uint64_t *size);
// Reads exactly size bytes at the offset.
bool readAt(Handle file, char *bytes, size_t size, uint64_t offset);
// Makes the file size bytes long, its space reserved (growing) or cut (shrinking).
bool reserve(Handle file, uint64_t size);
bool cut(Handle file, uint64_t size);

} // namespace os

// Replaces the file's contents safely (platformReplaceFile): a new file beside it put in its place, or
// the file rewritten in place where that would change which file it is or is refused, with a whole copy of
// the old or the new contents beside it under a hidden name until the rewritten file is on the disk.
bool replaceContents(const char *path, const char *bytes, size_t size);

} // namespace save
