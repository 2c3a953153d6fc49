// Windows side of the platform seam: level files by their UTF-8 names through the wide-character API,
// only regular files opened, saves (the writer gives them their line ends) put in place in one step or rewritten in
// place.
#include "platform.h"
#include "platform_save.h"
#include "platform_seams.h"

#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>

#include <fcntl.h>
#include <io.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <memory>
#include <new>
#include <utility>

namespace {

// The attributes a saved file keeps from the file it replaces.
enum : DWORD {
    KEPT_ATTRIBUTES =
        FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_ARCHIVE | FILE_ATTRIBUTE_NOT_CONTENT_INDEXED
};

// A UTF-16 name in a heap block of its own (or none), freed by its one owner.
class WideName {
  public:
    WideName() = default;
    ~WideName() { free(text_); }
    WideName(const WideName &) = delete;
    WideName &operator=(const WideName &) = delete;
    WideName(WideName &&other) noexcept : text_(other.text_), size_(other.size_) { other.text_ = nullptr; }
    WideName &operator=(WideName &&other) noexcept {
        std::swap(text_, other.text_);
        std::swap(size_, other.size_);
        return *this;
    }
    // Makes room for size characters and the terminating zero; false when memory runs out.
    bool allocate(size_t size) {
        free(text_);
        size_ = 0;
        text_ = (wchar_t *)malloc((size + 1) * sizeof(wchar_t));
        if (text_ != nullptr) {
            text_[0] = L'\0';
        }
        return text_ != nullptr;
    }
    void setSize(size_t size) { size_ = size; }
    const wchar_t *text() const { return text_; }
    wchar_t *data() { return text_; }
    size_t size() const { return size_; }

  private:
    wchar_t *text_ = nullptr;
    size_t size_ = 0; // characters, without the terminating zero
};

// Makes a name of the first size characters of text and then tail (none for nothing); false when
// memory runs out.
bool makeName(WideName *name, const wchar_t *text, size_t size, const wchar_t *tail) {
    size_t tailSize = tail == nullptr ? 0 : wcslen(tail);
    if (!name->allocate(size + tailSize)) {
        return false;
    }
    memcpy(name->data(), text, size * sizeof(wchar_t));
    memcpy(name->data() + size, tail == nullptr ? L"" : tail, (tailSize + 1) * sizeof(wchar_t));
    name->setSize(size + tailSize);
    return true;
}

// The UTF-8 name as UTF-16; false for an empty name or one that is not UTF-8.
bool widen(const char *text, WideName *out) {
    int size = MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, text, -1, nullptr, 0);
    if (size <= 1 || !out->allocate((size_t)size - 1)) {
        return false;
    }
    if (MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, text, -1, out->data(), size) != size) {
        return false;
    }
    out->setSize((size_t)size - 1);
    return true;
}

bool isSeparator(wchar_t ch) {
    return ch == L'\\' || ch == L'/';
}

wchar_t upper(wchar_t ch) {
    return ch >= L'a' && ch <= L'z' ? (wchar_t)(ch - L'a' + L'A') : ch;
}

// True when the characters from start up to end spell word, whatever their case.
bool spells(const wchar_t *start, size_t size, const wchar_t *word) {
    size_t wordSize = wcslen(word);
    if (size != wordSize) {
        return false;
    }
    for (size_t i = 0; i < size; ++i) {
        if (upper(start[i]) != word[i]) {
            return false;
        }
    }
    return true;
}

// True for a name that Windows sends to a device instead of a file: the device namespace (\\.\ and
// \??\, and \\?\ other than before a drive or a share) and the reserved names CON, PRN, AUX, NUL, COM0-9,
// LPT0-9, CONIN$ and CONOUT$ as the last part of a path, with or without an extension or trailing dots
// and blanks.
bool namesADevice(const WideName &name) {
    const wchar_t *path = name.text();
    size_t size = name.size();
    if (size >= 4 && isSeparator(path[0]) && isSeparator(path[1]) && (path[2] == L'.' || path[2] == L'?') &&
        isSeparator(path[3])) {
        if (path[2] == L'.') {
            return true;
        }
        // \\?\C:\... and \\?\UNC\... are ordinary long paths; anything else is a device or a volume.
        bool drive = size >= 7 && path[5] == L':' && isSeparator(path[6]);
        bool unc = size >= 8 && spells(path + 4, 3, L"UNC") && isSeparator(path[7]);
        if (!drive && !unc) {
            return true;
        }
    }
    if (size >= 4 && path[0] == L'\\' && path[1] == L'?' && path[2] == L'?' && path[3] == L'\\') {
        return true;
    }
    size_t start = size;
    while (start > 0 && !isSeparator(path[start - 1]) && path[start - 1] != L':') {
        --start;
    }
    size_t end = start;
    while (end < size && path[end] != L'.' && path[end] != L' ' && path[end] != L':') {
        ++end;
    }
    const wchar_t *base = path + start;
    size_t baseSize = end - start;
    static const wchar_t *const RESERVED[] = {L"CON", L"PRN", L"AUX", L"NUL", L"CONIN$", L"CONOUT$"};
    for (const wchar_t *reserved : RESERVED) {
        if (spells(base, baseSize, reserved)) {
            return true;
        }
    }
    if (baseSize == 4 && (spells(base, 3, L"COM") || spells(base, 3, L"LPT"))) {
        wchar_t digit = base[3];
        // The digits, and the superscript ones that Windows also takes.
        return (digit >= L'0' && digit <= L'9') || digit == 0x00B9 || digit == 0x00B2 || digit == 0x00B3;
    }
    return false;
}

// True for a colon anywhere but as a drive's, the second character (past a \\?\ prefix): a drive's colon
// is the only one in a file's path, and any other would name a stream of a file instead of the file.
bool namesAStream(const WideName &name) {
    size_t from = name.size() >= 4 && name.text()[2] == L'?' ? 4 : 0;
    for (size_t i = from; i < name.size(); ++i) {
        if (name.text()[i] == L':' && i != from + 1) {
            return true;
        }
    }
    return false;
}

// The path as UTF-16 when it may name a file at all: UTF-8, not empty, no device, no stream.
bool filePath(const char *path, WideName *wide) {
    return widen(path, wide) && !namesADevice(*wide) && !namesAStream(*wide);
}

// The long form of a path, which no length limit stops: absolute, with the \\?\ prefix (\\?\UNC\ for a
// share); false when the system cannot make the path absolute.
bool longForm(const WideName &path, WideName *out) {
    DWORD size = GetFullPathNameW(path.text(), 0, nullptr, nullptr);
    WideName full;
    if (size == 0 || !full.allocate(size)) {
        return false;
    }
    DWORD written = GetFullPathNameW(path.text(), size + 1, full.data(), nullptr);
    if (written == 0 || written > size) {
        return false;
    }
    full.setSize(written);
    const wchar_t *text = full.text();
    if (written >= 4 && text[0] == L'\\' && text[1] == L'\\' && text[2] == L'?' && text[3] == L'\\') {
        *out = std::move(full);
        return true;
    }
    bool share = written >= 2 && text[0] == L'\\' && text[1] == L'\\';
    const wchar_t *prefix = share ? L"\\\\?\\UNC" : L"\\\\?\\";
    size_t prefixSize = wcslen(prefix);
    size_t skip = share ? 1 : 0; // a share keeps one of its two backslashes after UNC
    if (!out->allocate(prefixSize + written - skip)) {
        return false;
    }
    memcpy(out->data(), prefix, prefixSize * sizeof(wchar_t));
    memcpy(out->data() + prefixSize, text + skip, (written - skip + 1) * sizeof(wchar_t));
    out->setSize(prefixSize + written - skip);
    return true;
}

// True when the open handle is a regular file on a disk (no folder, device, pipe or console).
bool isRegularFile(HANDLE file, BY_HANDLE_FILE_INFORMATION *info) {
    if (GetFileType(file) != FILE_TYPE_DISK || !GetFileInformationByHandle(file, info)) {
        return false;
    }
    return (info->dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_DEVICE)) == 0;
}

int64_t sizeOf(const BY_HANDLE_FILE_INFORMATION &info) {
    return (int64_t)(((uint64_t)info.nFileSizeHigh << 32) | info.nFileSizeLow);
}

bool seekTo(HANDLE file, int64_t offset) {
    LARGE_INTEGER to;
    to.QuadPart = offset;
    return SetFilePointerEx(file, to, nullptr, FILE_BEGIN) != 0;
}

// Errors after which the file may still be written in place.
bool refusedByTheSystem(DWORD error) {
    return error == ERROR_ACCESS_DENIED || error == ERROR_SHARING_VIOLATION || error == ERROR_LOCK_VIOLATION ||
           error == ERROR_WRITE_PROTECT || error == ERROR_DISK_FULL || error == ERROR_NOT_SUPPORTED ||
           error == ERROR_NOT_SAME_DEVICE;
}

HANDLE handleOf(save::Handle file) {
    return (HANDLE)file.value;
}

save::Handle handleFrom(HANDLE file) {
    return save::Handle{(intptr_t)file};
}

// A step that another program may refuse for a moment by holding the file (a virus scanner, an indexer, a
// sync tool) is tried a few times, with a pause between the tries.
enum : int { HELD_TRIES = 5, HELD_PAUSE_MS = 40 };

// Tries the step until it succeeds, fails otherwise than by a sharing violation, or has been tried
// HELD_TRIES times; the last error stays.
template <typename Step> bool tryWhileHeld(Step step) {
    for (int attempt = 1;; ++attempt) {
        if (step()) {
            return true;
        }
        if (GetLastError() != ERROR_SHARING_VIOLATION || attempt == HELD_TRIES) {
            return false;
        }
        seams::beforePause();
        Sleep(HELD_PAUSE_MS);
    }
}

bool present(const WideName &name) {
    return GetFileAttributesW(name.text()) != INVALID_FILE_ATTRIBUTES;
}

} // namespace

namespace save {

struct Target {
    WideName path; // the final name of an existing file, the name given for a new one
    bool exists;
    BY_HANDLE_FILE_INFORMATION old; // the old file, when it exists
};

struct Path {
    WideName name;
};

void freeTarget(Target *target) {
    delete target;
}

void freePath(Path *path) {
    delete path;
}

bool closeFile(Handle file) {
    return CloseHandle(handleOf(file)) != 0;
}

namespace {

// The final name of an open file (links followed); false when the system cannot give it.
bool finalName(HANDLE file, WideName *name) {
    DWORD size = GetFinalPathNameByHandleW(file, nullptr, 0, FILE_NAME_NORMALIZED);
    if (size == 0 || !name->allocate(size)) {
        return false;
    }
    DWORD written = GetFinalPathNameByHandleW(file, name->data(), size + 1, FILE_NAME_NORMALIZED);
    name->setSize(written);
    return written > 0 && written <= size;
}

// Finds the file that a save writes: an existing path is followed through its links to the file itself;
// a missing one is created under the name given.
bool findFile(const WideName &wide, Target *target) {
    HANDLE file = CreateFileW(wide.text(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                              OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        // Only a missing file in a folder that is there may be created.
        target->exists = false;
        return GetLastError() == ERROR_FILE_NOT_FOUND && makeName(&target->path, wide.text(), wide.size(), nullptr);
    }
    target->exists = true;
    bool found = isRegularFile(file, &target->old);
    bool named = found && finalName(file, &target->path);
    CloseHandle(file);
    // A file that is no link is written by the name given where the system cannot tell its final name (wine,
    // past 260 characters).
    bool link = (target->old.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0;
    return found && (named || (!link && makeName(&target->path, wide.text(), wide.size(), nullptr)));
}

} // namespace

namespace os {

// True when the player may write the existing file: it is not read-only and its security lets it be
// opened for writing (nothing is written through this handle).
// Another program that holds the file without letting others write it is waited for, as a move is.
bool mayWrite(const Target &target) {
    if ((target.old.dwFileAttributes & FILE_ATTRIBUTE_READONLY) != 0 || seams::writeRightRefused()) {
        return false;
    }
    HANDLE file = INVALID_HANDLE_VALUE;
    bool opened = tryWhileHeld([&target, &file] {
        file = CreateFileW(target.path.text(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                           nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
        return file != INVALID_HANDLE_VALUE;
    });
    if (!opened) {
        return false;
    }
    CloseHandle(file);
    return true;
}

OwnedTarget findTarget(const char *path) {
    WideName given;
    WideName wide;
    if (!filePath(path, &given) || isSeparator(given.text()[given.size() - 1]) || !longForm(given, &wide)) {
        return nullptr;
    }
    OwnedTarget target(new (std::nothrow) Target());
    if (target == nullptr || !findFile(wide, target.get())) {
        return nullptr;
    }
    // Only a file that may be written is replaced.
    if (target->exists && !mayWrite(*target)) {
        return nullptr;
    }
    return target;
}

bool exists(const Target &target) {
    return target.exists;
}

bool hasOtherNames(const Target &target) {
    return target.exists && target.old.nNumberOfLinks > 1;
}

} // namespace os

namespace {

// A name for a hidden file of the save in the folder of the target, new for each call; false when memory
// runs out.
bool besideTarget(const Target &target, WideName *name) {
    static unsigned counter = 0;
    size_t folder = target.path.size();
    while (folder > 0 && !isSeparator(target.path.text()[folder - 1]) && target.path.text()[folder - 1] != L':') {
        --folder;
    }
    wchar_t leaf[64];
    _snwprintf(leaf, sizeof leaf / sizeof leaf[0] - 1, L".ladorix-%lu-%u.tmp", (unsigned long)GetCurrentProcessId(),
               counter++);
    leaf[sizeof leaf / sizeof leaf[0] - 1] = L'\0';
    return makeName(name, target.path.text(), folder, leaf);
}

} // namespace

namespace os {

// A new, uniquely named file in the folder of the target, made exclusively.
Temporary createTemporary(const Target &target) {
    Temporary made = {OwnedFile(), OwnedPath(new (std::nothrow) Path()), Outcome::Failed};
    DWORD error = ERROR_NOT_ENOUGH_MEMORY;
    for (int attempt = 0; made.name != nullptr && attempt < 100; ++attempt) {
        if (!besideTarget(target, &made.name->name)) {
            error = ERROR_NOT_ENOUGH_MEMORY;
            break;
        }
        // Hidden and temporary while it is written: no folder window shows it, and it may stay in the cache.
        HANDLE file = CreateFileW(made.name->name.text(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                  FILE_ATTRIBUTE_TEMPORARY | FILE_ATTRIBUTE_HIDDEN, nullptr);
        error = GetLastError();
        if (file != INVALID_HANDLE_VALUE) {
            made.file = OwnedFile(handleFrom(file));
            return made;
        }
        if (error != ERROR_FILE_EXISTS) {
            break;
        }
    }
    // A folder that takes no new file may still hold a file that may be written.
    made.refused = target.exists && refusedByTheSystem(error) ? Outcome::RewriteInPlace : Outcome::Failed;
    return made;
}

Outcome keepOwner(const Target &, Handle) {
    // The new file gets the folder's rights, and moveOver gives it the old file's attributes.
    return Outcome::Saved;
}

long writeSome(Handle file, const char *bytes, size_t size, int64_t offset) {
    if (offset >= 0 && !seekTo(handleOf(file), offset)) {
        return -1;
    }
    DWORD written = 0;
    if (!WriteFile(handleOf(file), bytes, (DWORD)size, &written, nullptr)) {
        return -1;
    }
    return (long)written;
}

bool flush(Handle file) {
    return FlushFileBuffers(handleOf(file)) != 0;
}

// True when another program holds the old file open without letting it be renamed or deleted.
bool heldByAnother(const Target &target) {
    HANDLE file = CreateFileW(target.path.text(), DELETE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                              nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        return GetLastError() == ERROR_SHARING_VIOLATION;
    }
    CloseHandle(file);
    return false;
}

} // namespace os

namespace {

// Moves a file to a name, over whatever is there. A test may make the new file's moves fail, or every move.
bool moveTo(const WideName &from, const WideName &to, bool newFile) {
    MoveFailure failure = seams::moveFailure();
    if (failure == MoveFailure::Every || (newFile && failure == MoveFailure::NewFile)) {
        SetLastError(ERROR_SHARING_VIOLATION);
        return false;
    }
    return MoveFileExW(from.text(), to.text(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) != 0;
}

bool moveWhileHeld(const WideName &from, const WideName &to, bool newFile) {
    return tryWhileHeld([&from, &to, newFile] { return moveTo(from, to, newFile); });
}

// ReplaceFileW, keeping the old file under the backup name until the new one is in place; or the failure a
// test asked for, with the disk as the documentation says that failure leaves it.
bool systemReplace(const Target &target, const WideName &temporary, const WideName &backup) {
    switch (seams::systemReplaceFailure()) {
    case SystemReplaceFailure::None:
        break;
    case SystemReplaceFailure::Refused:
        SetLastError(ERROR_NOT_SUPPORTED);
        return false;
    case SystemReplaceFailure::OldNotRemoved:
        SetLastError(ERROR_UNABLE_TO_REMOVE_REPLACED);
        return false;
    case SystemReplaceFailure::NewNotMoved:
        SetLastError(ERROR_UNABLE_TO_MOVE_REPLACEMENT);
        return false;
    case SystemReplaceFailure::NewNotMovedOldAside:
        MoveFileExW(target.path.text(), backup.text(), 0);
        SetLastError(ERROR_UNABLE_TO_MOVE_REPLACEMENT_2);
        return false;
    }
    return ReplaceFileW(target.path.text(), temporary.text(), backup.text(), REPLACEFILE_IGNORE_MERGE_ERRORS, nullptr,
                        nullptr) != 0;
}

// The old file under the backup name is not needed once the new one is in place.
void removeBackup(const WideName &backup) {
    bool removed =
        tryWhileHeld([&backup] { return DeleteFileW(backup.text()) != 0 || GetLastError() == ERROR_FILE_NOT_FOUND; });
    (void)removed; // a hidden file left beside the new one changes nothing the game reads
}

// What a failure leaves for the save: the in-place rewrite where the system refused the step, a failure
// otherwise.
Outcome refusedOrFailed(DWORD error) {
    return refusedByTheSystem(error) ? Outcome::RewriteInPlace : Outcome::Failed;
}

// After ReplaceFileW could not move the new file in: with a backup name, the documentation has both files
// under their own names (ERROR_UNABLE_TO_MOVE_REPLACEMENT), or the old one under the backup name and the
// new one under its own, the file's name holding nothing (ERROR_UNABLE_TO_MOVE_REPLACEMENT_2). Where each
// is is looked at rather than taken on trust: the new file is put in place, or else the old one put back,
// and a file that may be the only copy of either is never removed.
Outcome afterHalfReplace(const WideName &temporary, const Target &target, const WideName &backup) {
    bool newAside = present(temporary);
    if (present(target.path)) {
        if (!newAside) {
            removeBackup(backup);
            return Outcome::Saved; // the new file did reach its place
        }
        return moveWhileHeld(temporary, target.path, true) ? Outcome::Saved : refusedOrFailed(GetLastError());
    }
    if (newAside && moveWhileHeld(temporary, target.path, true)) {
        removeBackup(backup);
        return Outcome::Saved;
    }
    DWORD error = GetLastError();
    if (!present(backup) || !moveWhileHeld(backup, target.path, false)) {
        return Outcome::Stranded;
    }
    // The old file is back under its name.
    return newAside ? refusedOrFailed(error) : Outcome::Failed;
}

// Puts the new file in the existing file's place in one step: ReplaceFileW keeps what the old file had (its
// owner, permissions, other streams and creation time); where the file system has no such call, the new
// file is moved over the old one. While another program holds the old file, it is tried again.
Outcome replaceExisting(const WideName &temporary, const Target &target) {
    // The backup's name is one that nothing has: a file left by a save that could not finish may hold the
    // only copy of a collection.
    WideName backup;
    bool named = false;
    for (int attempt = 0; !named && attempt < 100; ++attempt) {
        if (!besideTarget(target, &backup)) {
            return Outcome::Failed;
        }
        named = !present(backup) && GetLastError() == ERROR_FILE_NOT_FOUND;
    }
    if (!named) {
        return Outcome::Failed;
    }
    for (int attempt = 1;; ++attempt) {
        bool held = os::heldByAnother(target);
        if (!held) {
            if (systemReplace(target, temporary, backup)) {
                removeBackup(backup);
                return Outcome::Saved;
            }
            DWORD error = GetLastError();
            if (error == ERROR_UNABLE_TO_MOVE_REPLACEMENT || error == ERROR_UNABLE_TO_MOVE_REPLACEMENT_2) {
                return afterHalfReplace(temporary, target, backup);
            }
            // Both files have their own names: the new one may still be moved over the old one.
            if (moveTo(temporary, target.path, true)) {
                return Outcome::Saved;
            }
        }
        if ((!held && GetLastError() != ERROR_SHARING_VIOLATION) || attempt == HELD_TRIES) {
            // The move is refused while another program holds the old file open without letting it be deleted.
            return refusedOrFailed(held ? ERROR_SHARING_VIOLATION : GetLastError());
        }
        seams::beforePause();
        Sleep(HELD_PAUSE_MS);
    }
}

} // namespace

namespace os {

Outcome moveOver(const Path &temporary, const Target &target) {
    // The new file shows as the old one did: its kept attributes, or an ordinary file's.
    DWORD kept = target.exists ? target.old.dwFileAttributes & KEPT_ATTRIBUTES : 0;
    if (!SetFileAttributesW(temporary.name.text(), kept != 0 ? kept : FILE_ATTRIBUTE_ARCHIVE)) {
        return Outcome::Failed;
    }
    if (target.exists) {
        return replaceExisting(temporary.name, target);
    }
    return moveWhileHeld(temporary.name, target.path, true) ? Outcome::Saved : Outcome::Failed;
}

bool remove(const Path &temporary) {
    return DeleteFileW(temporary.name.text()) != 0 || GetLastError() == ERROR_FILE_NOT_FOUND;
}

void settle(const Target &) {
    // MOVEFILE_WRITE_THROUGH has made the move durable.
}

OwnedFile openForRewrite(const Target &target, uint64_t *size) {
    HANDLE file = CreateFileW(target.path.text(), GENERIC_READ | GENERIC_WRITE,
                              FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        return OwnedFile();
    }
    OwnedFile owned(handleFrom(file));
    BY_HANDLE_FILE_INFORMATION info;
    if (!isRegularFile(file, &info) || sizeOf(info) < 0) {
        return OwnedFile();
    }
    *size = (uint64_t)sizeOf(info);
    return owned;
}

bool readAt(Handle file, char *bytes, size_t size, uint64_t offset) {
    if (!seekTo(handleOf(file), (int64_t)offset)) {
        return false;
    }
    size_t done = 0;
    while (done < size) {
        DWORD want = (DWORD)(size - done < (1u << 30) ? size - done : (1u << 30));
        DWORD got = 0;
        if (!ReadFile(handleOf(file), bytes + done, want, &got, nullptr) || got == 0) {
            return false;
        }
        done += got;
    }
    return true;
}

// Sets the file's end at size: longer reserves the space, shorter cuts.
bool reserve(Handle file, uint64_t size) {
    return seekTo(handleOf(file), (int64_t)size) && SetEndOfFile(handleOf(file)) != 0;
}

bool cut(Handle file, uint64_t size) {
    return reserve(file, size);
}

} // namespace os

} // namespace save

int platformOpenLevelFile(const char *path) {
    WideName given;
    WideName wide;
    if (!filePath(path, &given) || !longForm(given, &wide)) {
        return -1;
    }
    // A folder does not open without backup semantics, a device name never reaches CreateFileW, and
    // anything else that is not a regular file is closed again at once.
    HANDLE file = CreateFileW(wide.text(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                              nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL | FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        return -1;
    }
    BY_HANDLE_FILE_INFORMATION info;
    if (!isRegularFile(file, &info) || sizeOf(info) > LEVEL_FILE_MAX_BYTES) {
        CloseHandle(file);
        return -1;
    }
    int handle = _open_osfhandle((intptr_t)file, _O_RDONLY | _O_BINARY);
    if (handle < 0) {
        CloseHandle(file);
        return -1;
    }
    return handle;
}

long platformReadLevelFile(int handle, char *buffer, size_t size) {
    if (seams::readFails()) {
        return -1;
    }
    HANDLE file = (HANDLE)_get_osfhandle(handle);
    if (file == INVALID_HANDLE_VALUE) {
        return -1;
    }
    DWORD want = (DWORD)(size < (1u << 30) ? size : (1u << 30));
    DWORD got = 0;
    if (!ReadFile(file, buffer, want, &got, nullptr)) {
        return GetLastError() == ERROR_HANDLE_EOF ? 0 : -1;
    }
    return (long)got;
}

void platformCloseLevelFile(int handle) {
    _close(handle); // closes the handle it was made from
}

const char *platformLineEnd(void) {
    return "\r\n";
}

bool platformKeepsLineEnds(void) {
    return true;
}

bool platformReplaceFile(const char *path, const char *bytes, size_t size) {
    return save::replaceContents(path, bytes, size);
}

bool platformIsMissingFile(const char *path) {
    WideName wide;
    if (!filePath(path, &wide)) {
        return false;
    }
    DWORD attributes = GetFileAttributesW(wide.text());
    DWORD error = GetLastError();
    if (attributes != INVALID_FILE_ATTRIBUTES) {
        return false;
    }
    return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND || error == ERROR_DIRECTORY;
}

void platformIgnoreFileSizeSignal(void) {
    // Windows has no file size signal: a write past a limit simply fails.
}

namespace {

// True when every one of the files is a file in the working folder.
bool holdsFiles(const char *const *files, size_t count) {
    for (size_t i = 0; i < count; ++i) {
        WideName leaf;
        if (!widen(files[i], &leaf)) {
            return false;
        }
        DWORD attributes = GetFileAttributesW(leaf.text());
        if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
            return false;
        }
    }
    return true;
}

// The folder of the program's exe, with its separator at the end.
bool programFolder(WideName *folder) {
    for (DWORD room = MAX_PATH;; room *= 2) {
        if (!folder->allocate(room)) {
            return false;
        }
        DWORD size = GetModuleFileNameW(nullptr, folder->data(), room + 1);
        if (size == 0) {
            return false;
        }
        if (size <= room) {
            while (size > 0 && !isSeparator(folder->text()[size - 1])) {
                --size;
            }
            folder->data()[size] = L'\0';
            folder->setSize(size);
            return size > 0;
        }
    }
}

} // namespace

void platformFindGameFolder(const char *const *files, size_t count) {
    WideName folder;
    if (holdsFiles(files, count) || !programFolder(&folder)) {
        return;
    }
    SetCurrentDirectoryW(folder.text());
}

void platformFullPath(const char *file, char *out, size_t size) {
    WideName given;
    WideName full;
    if (size == 0) {
        return;
    }
    out[0] = '\0';
    if (!widen(file, &given) || !longForm(given, &full)) {
        snprintf(out, size, "%s", file);
        return;
    }
    // The path as the player knows it, without the long form's prefix.
    const wchar_t *shown = full.text() + 4;
    int written = WideCharToMultiByte(CP_UTF8, 0, shown, -1, out, (int)size, nullptr, nullptr);
    if (written == 0) {
        snprintf(out, size, "%s", file);
    }
}

bool platformHasConsole(void) {
    return GetConsoleWindow() != nullptr;
}
