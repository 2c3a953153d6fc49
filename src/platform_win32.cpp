// Windows side of the platform seam: level files by their UTF-8 names through the wide-character API,
// only regular files opened, saves (the writer gives them their line ends) put in place in one step or rewritten in
// place.
#include "platform.h"
#include "platform_save.h"
#include "platform_seams.h"
#include "platform_win32_names.h"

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

using winpath::filePath;
using winpath::isSeparator;
using winpath::longForm;
using winpath::makeName;
using winpath::widen;
using winpath::WideName;

// The attributes a saved file keeps from the file it replaces.
enum : DWORD {
    KEPT_ATTRIBUTES =
        FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_ARCHIVE | FILE_ATTRIBUTE_NOT_CONTENT_INDEXED
};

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

bool makePrivate(Handle) {
    // The new file gets the folder's rights, as every file the player makes there.
    return true;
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
    seams::beforeChange("move");
    return MoveFileExW(from.text(), to.text(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) != 0;
}

bool moveWhileHeld(const WideName &from, const WideName &to, bool newFile) {
    return tryWhileHeld([&from, &to, newFile] { return moveTo(from, to, newFile); });
}

// ReplaceFileW, keeping the old file under the backup name until the new one is in place; or the failure a
// test asked for, with the disk as the documentation says that failure leaves it.
bool systemReplace(const Target &target, const WideName &temporary, const WideName &backup) {
    SystemReplaceFailure failure = seams::systemReplaceFailure();
    seams::beforeChange("replace");
    switch (failure) {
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
    case SystemReplaceFailure::DoneButOldNotRemoved:
        ReplaceFileW(target.path.text(), temporary.text(), backup.text(), REPLACEFILE_IGNORE_MERGE_ERRORS, nullptr,
                     nullptr);
        SetLastError(ERROR_UNABLE_TO_REMOVE_REPLACED);
        return false;
    }
    return ReplaceFileW(target.path.text(), temporary.text(), backup.text(), REPLACEFILE_IGNORE_MERGE_ERRORS, nullptr,
                        nullptr) != 0;
}

// The old file under the backup name is not needed once the new one is in place. A backup that cannot be
// removed (another program holds it) stays hidden, as the save's other files beside the collection are.
void removeBackup(const WideName &backup) {
    seams::beforeChange("remove");
    bool removed =
        tryWhileHeld([&backup] { return DeleteFileW(backup.text()) != 0 || GetLastError() == ERROR_FILE_NOT_FOUND; });
    if (!removed) {
        DWORD attributes = GetFileAttributesW(backup.text());
        if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_HIDDEN) == 0) {
            seams::beforeChange("attributes");
            SetFileAttributesW(backup.text(), attributes | FILE_ATTRIBUTE_HIDDEN);
        }
    }
}

// What a failure leaves for the save: the in-place rewrite where the system refused the step, a failure
// otherwise.
Outcome refusedOrFailed(DWORD error) {
    return refusedByTheSystem(error) ? Outcome::RewriteInPlace : Outcome::Failed;
}

// A file by what it is rather than by its name: its volume and its index on that volume.
struct FileId {
    DWORD volume;
    DWORD indexHigh;
    DWORD indexLow;
};

FileId idOf(const BY_HANDLE_FILE_INFORMATION &info) {
    return FileId{info.dwVolumeSerialNumber, info.nFileIndexHigh, info.nFileIndexLow};
}

bool operator==(FileId a, FileId b) {
    return a.volume == b.volume && a.indexHigh == b.indexHigh && a.indexLow == b.indexLow;
}

// Which of the save's two files a name holds, told by the file's identity.
enum class AtName { New, Old, Nothing, Unknown };

AtName whatIsAt(const WideName &name, FileId made, FileId old) {
    HANDLE file = CreateFileW(name.text(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                              OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        DWORD error = GetLastError();
        return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND ? AtName::Nothing : AtName::Unknown;
    }
    BY_HANDLE_FILE_INFORMATION info;
    bool known = GetFileInformationByHandle(file, &info) != 0;
    CloseHandle(file);
    if (!known) {
        return AtName::Unknown;
    }
    FileId id = idOf(info);
    return id == made ? AtName::New : id == old ? AtName::Old : AtName::Unknown;
}

// The two files of a replace and the backup name the old one may wait under.
struct Replacing {
    const WideName &temporary;
    const Target &target;
    const WideName &backup;
    FileId made; // the new file
    FileId old;  // the old file
};

// After ReplaceFileW failed: which file is at the file's name is told by its identity, not by the error,
// since a replace may answer an error after it has put the new file in place. With the new file there the
// save is done; with the old one, the new file is moved over it; with nothing there (the old one under the
// backup name), the new file is moved in, or else the old one back. A file that may be the only copy of
// either is never removed; Stranded when both must stay where they are. tryAgain is set when another
// program held the old file.
Outcome afterFailedReplace(const Replacing &r, bool *tryAgain) {
    AtName atName = whatIsAt(r.target.path, r.made, r.old);
    if (atName == AtName::New) {
        removeBackup(r.backup);
        return Outcome::Saved;
    }
    bool newAside = whatIsAt(r.temporary, r.made, r.old) == AtName::New;
    if (atName == AtName::Old) {
        // Both files have their own names: the new one may still be moved over the old one, and tried again
        // while another program holds the old file.
        if (!newAside) {
            return Outcome::Failed;
        }
        if (moveTo(r.temporary, r.target.path, true)) {
            return Outcome::Saved;
        }
        *tryAgain = GetLastError() == ERROR_SHARING_VIOLATION;
        return refusedOrFailed(GetLastError());
    }
    if (atName == AtName::Unknown) {
        return Outcome::Stranded;
    }
    if (newAside && moveWhileHeld(r.temporary, r.target.path, true)) {
        removeBackup(r.backup);
        return Outcome::Saved;
    }
    DWORD moveError = GetLastError();
    if (whatIsAt(r.backup, r.made, r.old) != AtName::Old || !moveWhileHeld(r.backup, r.target.path, false)) {
        return Outcome::Stranded;
    }
    // The old file is back under its name.
    return newAside ? refusedOrFailed(moveError) : Outcome::Failed;
}

// A name beside the target for the old file while ReplaceFileW works: one that nothing has, since a file
// left by a save that could not finish may hold the only copy of a collection.
bool backupName(const Target &target, WideName *backup) {
    for (int attempt = 0; attempt < 100; ++attempt) {
        if (!besideTarget(target, backup)) {
            return false;
        }
        if (!present(*backup) && GetLastError() == ERROR_FILE_NOT_FOUND) {
            return true;
        }
    }
    return false;
}

// Shows the new file as the old one did (its kept attributes, or an ordinary file's), just before it is put
// in the old one's place; false when that cannot be done.
bool showAsTheOld(const WideName &temporary, const Target &target) {
    DWORD kept = target.exists ? target.old.dwFileAttributes & KEPT_ATTRIBUTES : 0;
    seams::beforeChange("attributes");
    return SetFileAttributesW(temporary.text(), kept != 0 ? kept : FILE_ATTRIBUTE_ARCHIVE) != 0;
}

// Puts the new file in the existing file's place in one step: ReplaceFileW keeps what the old file had (its
// owner, permissions, other streams and creation time); where the file system has no such call, the new
// file is moved over the old one. While another program holds the old file, it is tried again.
Outcome replaceExisting(const WideName &temporary, const Target &target, FileId made) {
    WideName backup;
    if (!backupName(target, &backup)) {
        return Outcome::Failed;
    }
    Replacing replacing = {temporary, target, backup, made, idOf(target.old)};
    for (int attempt = 1;; ++attempt) {
        bool held = os::heldByAnother(target);
        if (!held) {
            if (!showAsTheOld(temporary, target)) {
                return Outcome::Failed;
            }
            if (systemReplace(target, temporary, backup)) {
                removeBackup(backup);
                return Outcome::Saved;
            }
            bool tryAgain = false;
            Outcome after = afterFailedReplace(replacing, &tryAgain);
            if (!tryAgain) {
                return after;
            }
        }
        if (attempt == HELD_TRIES) {
            // The move is refused while another program holds the old file open without letting it be deleted.
            return Outcome::RewriteInPlace;
        }
        seams::beforePause();
        Sleep(HELD_PAUSE_MS);
    }
}

// The identity of the closed new file, by its name.
bool identify(const WideName &name, FileId *id) {
    HANDLE file = CreateFileW(name.text(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                              OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        return false;
    }
    BY_HANDLE_FILE_INFORMATION info;
    bool known = GetFileInformationByHandle(file, &info) != 0;
    CloseHandle(file);
    if (known) {
        *id = idOf(info);
    }
    return known;
}

} // namespace

namespace os {

Outcome moveOver(const Path &temporary, const Target &target) {
    if (!target.exists) {
        if (!showAsTheOld(temporary.name, target)) {
            return Outcome::Failed;
        }
        return moveWhileHeld(temporary.name, target.path, true) ? Outcome::Saved : Outcome::Failed;
    }
    FileId made;
    if (!identify(temporary.name, &made)) {
        return Outcome::Failed;
    }
    Outcome outcome = replaceExisting(temporary.name, target, made);
    if (outcome == Outcome::RewriteInPlace || outcome == Outcome::Stranded) {
        // The new file stays beside the collection, hidden again, as long as it may be the only whole copy.
        seams::beforeChange("attributes");
        SetFileAttributesW(temporary.name.text(), FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_TEMPORARY);
    }
    return outcome;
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
    WideName wide;
    if (!winpath::longFilePath(path, &wide)) {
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
    // In the long form, as the reader and the save take the name: past 260 characters the short form would
    // find nothing, and a file that is there but cannot be read would be taken for a new one.
    WideName wide;
    if (!winpath::longFilePath(path, &wide)) {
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
