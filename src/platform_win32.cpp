// Windows side of the platform seam: level files by their UTF-8 names through the wide-character API,
// only regular files opened, saves in text mode (CR LF) put in place in one step or rewritten in place.
#include "platform.h"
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

namespace {

// Bytes handed to one write call: a large collection is written in several steps.
enum : size_t { WRITE_STEP_BYTES = 32768 };

// The attributes a saved file keeps from the file it replaces.
enum : DWORD {
    KEPT_ATTRIBUTES =
        FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_ARCHIVE | FILE_ATTRIBUTE_NOT_CONTENT_INDEXED
};

// Counts a file-changing step; true, with the system's "disk full" error, when a test wants this one to
// fail.
bool stepFails() {
    if (seams::stepFails()) {
        SetLastError(ERROR_DISK_FULL);
        return true;
    }
    return false;
}

// A UTF-16 name in a heap block of its own (or none), freed with freeName.
struct WideName {
    wchar_t *text;
    size_t size; // characters, without the terminating zero
};

void freeName(WideName *name) {
    free(name->text);
    name->text = nullptr;
    name->size = 0;
}

// Makes a name of the first size characters of text and then tail (none for nothing); false when
// memory runs out.
bool makeName(WideName *name, const wchar_t *text, size_t size, const wchar_t *tail) {
    size_t tailSize = tail == nullptr ? 0 : wcslen(tail);
    name->size = 0;
    name->text = (wchar_t *)malloc((size + tailSize + 1) * sizeof(wchar_t));
    if (name->text == nullptr) {
        return false;
    }
    memcpy(name->text, text, size * sizeof(wchar_t));
    memcpy(name->text + size, tail == nullptr ? L"" : tail, (tailSize + 1) * sizeof(wchar_t));
    name->size = size + tailSize;
    return true;
}

// The UTF-8 name as UTF-16; false for an empty name or one that is not UTF-8.
bool widen(const char *text, WideName *out) {
    out->text = nullptr;
    out->size = 0;
    int size = MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, text, -1, nullptr, 0);
    if (size <= 1) {
        return false;
    }
    out->text = (wchar_t *)malloc((size_t)size * sizeof(wchar_t));
    if (out->text == nullptr) {
        return false;
    }
    if (MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, text, -1, out->text, size) != size) {
        freeName(out);
        return false;
    }
    out->size = (size_t)size - 1;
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
    const wchar_t *path = name.text;
    size_t size = name.size;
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

// The path as UTF-16 when it may name a file at all: UTF-8, not empty, no device. Nothing to free on false.
bool filePath(const char *path, WideName *wide) {
    if (!widen(path, wide)) {
        return false;
    }
    if (namesADevice(*wide)) {
        freeName(wide);
        return false;
    }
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

// Sets the file's end at size: longer reserves the space, shorter cuts.
bool setSize(HANDLE file, int64_t size) {
    return seekTo(file, size) && SetEndOfFile(file) != 0;
}

// Writes every byte at the current position.
bool writeAll(HANDLE file, const char *bytes, size_t size, bool counted) {
    while (size > 0) {
        DWORD step = (DWORD)(size < WRITE_STEP_BYTES ? size : WRITE_STEP_BYTES);
        if (counted && stepFails()) {
            return false;
        }
        DWORD written = 0;
        if (!WriteFile(file, bytes, step, &written, nullptr) || written == 0) {
            return false;
        }
        bytes += written;
        size -= written;
    }
    return true;
}

bool flushFile(HANDLE file, bool counted) {
    if (counted && stepFails()) {
        return false;
    }
    return FlushFileBuffers(file) != 0;
}

// Reads the whole of an open file of the given size from its start; none when it cannot.
char *readWhole(HANDLE file, size_t size) {
    char *bytes = (char *)malloc(size == 0 ? 1 : size);
    if (bytes == nullptr || !seekTo(file, 0)) {
        free(bytes);
        return nullptr;
    }
    size_t done = 0;
    while (done < size) {
        DWORD want = (DWORD)(size - done < (1u << 30) ? size - done : (1u << 30));
        DWORD got = 0;
        if (!ReadFile(file, bytes + done, want, &got, nullptr) || got == 0) {
            free(bytes);
            return nullptr;
        }
        done += got;
    }
    return bytes;
}

// The bytes as a text-mode write on Windows puts them on the disk: a carriage return before every line
// feed, in a new heap block. None when memory runs out or the result would be larger than a level file
// may be.
char *toTextMode(const char *bytes, size_t size, size_t *textSize) {
    size_t lines = 0;
    for (size_t i = 0; i < size; ++i) {
        lines += bytes[i] == '\n';
    }
    if (size + lines > (size_t)LEVEL_FILE_MAX_BYTES) {
        return nullptr;
    }
    char *text = (char *)malloc(size + lines == 0 ? 1 : size + lines);
    if (text == nullptr) {
        return nullptr;
    }
    size_t out = 0;
    for (size_t i = 0; i < size; ++i) {
        if (bytes[i] == '\n') {
            text[out++] = '\r';
        }
        text[out++] = bytes[i];
    }
    *textSize = out;
    return text;
}

// The file that a save really writes: an existing path is followed through its links to the file itself
// (its final name); a missing one is created under the name given. Sets *exists and, for an existing
// file, *info. False when the path names no file that may be replaced (nothing to free then).
bool resolveTarget(const WideName &path, WideName *target, bool *exists, BY_HANDLE_FILE_INFORMATION *info) {
    HANDLE file = CreateFileW(path.text, 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                              OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        // Only a missing file in a folder that is there may be created.
        *exists = false;
        return GetLastError() == ERROR_FILE_NOT_FOUND && makeName(target, path.text, path.size, nullptr);
    }
    *exists = true;
    target->text = nullptr;
    target->size = 0;
    DWORD size = isRegularFile(file, info) ? GetFinalPathNameByHandleW(file, nullptr, 0, FILE_NAME_NORMALIZED) : 0;
    bool ok = false;
    if (size > 0) {
        target->text = (wchar_t *)malloc((size_t)size * sizeof(wchar_t));
        DWORD written =
            target->text == nullptr ? 0 : GetFinalPathNameByHandleW(file, target->text, size, FILE_NAME_NORMALIZED);
        ok = written > 0 && written < size;
        target->size = ok ? written : 0;
    }
    CloseHandle(file);
    if (!ok) {
        freeName(target);
    }
    return ok;
}

// Creates a new, uniquely named file in the folder of target, exclusively; none on failure (the
// system's error code is kept). The name is in *temporary, to free, only when the file was made.
HANDLE createTemporary(const WideName &target, WideName *temporary) {
    static unsigned counter = 0;
    size_t folder = target.size;
    while (folder > 0 && !isSeparator(target.text[folder - 1]) && target.text[folder - 1] != L':') {
        --folder;
    }
    for (int attempt = 0; attempt < 100; ++attempt) {
        wchar_t leaf[64];
        _snwprintf(leaf, sizeof leaf / sizeof leaf[0] - 1, L".ladorix-%lu-%u.tmp", (unsigned long)GetCurrentProcessId(),
                   counter++);
        leaf[sizeof leaf / sizeof leaf[0] - 1] = L'\0';
        if (!makeName(temporary, target.text, folder, leaf)) {
            SetLastError(ERROR_NOT_ENOUGH_MEMORY);
            return INVALID_HANDLE_VALUE;
        }
        HANDLE file = CreateFileW(temporary->text, GENERIC_READ | GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                  FILE_ATTRIBUTE_NORMAL, nullptr);
        DWORD error = GetLastError();
        if (file != INVALID_HANDLE_VALUE) {
            return file;
        }
        freeName(temporary);
        SetLastError(error);
        if (error != ERROR_FILE_EXISTS) {
            return INVALID_HANDLE_VALUE;
        }
    }
    SetLastError(ERROR_FILE_EXISTS);
    return INVALID_HANDLE_VALUE;
}

// Errors after which the file may still be written in place.
bool refusedByTheSystem(DWORD error) {
    return error == ERROR_ACCESS_DENIED || error == ERROR_SHARING_VIOLATION || error == ERROR_LOCK_VIOLATION ||
           error == ERROR_WRITE_PROTECT || error == ERROR_DISK_FULL || error == ERROR_NOT_SUPPORTED ||
           error == ERROR_NOT_SAME_DEVICE;
}

// Rewrites the file in place: the old contents are read first, the space for the new ones is reserved,
// and if any later step fails the old contents are written back, so the file is never left cut short.
bool replaceInPlace(const WideName &target, const char *bytes, size_t size) {
    HANDLE file =
        CreateFileW(target.text, GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                    nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        return false;
    }
    BY_HANDLE_FILE_INFORMATION info;
    if (!isRegularFile(file, &info) || sizeOf(info) < 0) {
        CloseHandle(file);
        return false;
    }
    size_t oldSize = (size_t)sizeOf(info);
    char *old = readWhole(file, oldSize);
    if (old == nullptr) {
        CloseHandle(file);
        return false;
    }
    if (size > oldSize) {
        // Reserving may already have made the file longer: it is cut back to its old size on failure.
        if (stepFails() || !setSize(file, (int64_t)size)) {
            bool cut = setSize(file, (int64_t)oldSize);
            (void)cut;
            free(old);
            CloseHandle(file);
            return false;
        }
    }
    bool ok = seekTo(file, 0) && writeAll(file, bytes, size, true);
    if (ok && size < oldSize) {
        ok = !stepFails() && setSize(file, (int64_t)size);
    }
    ok = ok && flushFile(file, true);
    if (!ok) {
        bool restored = seekTo(file, 0) && writeAll(file, old, oldSize, false) && setSize(file, (int64_t)oldSize);
        restored = restored && flushFile(file, false);
        (void)restored;
    }
    free(old);
    if (!CloseHandle(file)) {
        ok = false;
    }
    return ok;
}

// Writes the new contents into a new file beside target, gives it the old file's attributes and puts it
// in place in one step. Returns 1 when saved, 0 when the save failed (nothing changed), -1 when the file
// must be rewritten in place instead.
int replaceByRename(const WideName &target, bool exists, DWORD attributes, const char *bytes, size_t size) {
    WideName temporary;
    HANDLE file = createTemporary(target, &temporary);
    if (file == INVALID_HANDLE_VALUE) {
        // A folder that takes no new file may still hold a file that may be written.
        return exists && refusedByTheSystem(GetLastError()) ? -1 : 0;
    }
    bool ok = writeAll(file, bytes, size, true) && flushFile(file, true);
    if (!CloseHandle(file)) {
        ok = false;
    }
    if (ok && exists && (attributes & KEPT_ATTRIBUTES) != 0) {
        ok = SetFileAttributesW(temporary.text, attributes & KEPT_ATTRIBUTES) != 0;
    }
    if (!ok) {
        DeleteFileW(temporary.text);
        freeName(&temporary);
        return 0;
    }
    // MoveFileExW replaces the old file in one step once the new one is on the disk; it is refused while
    // another program holds the old file open without letting it be deleted.
    DWORD reason = ERROR_SUCCESS;
    if (stepFails() || !MoveFileExW(temporary.text, target.text, MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
        reason = GetLastError();
        DeleteFileW(temporary.text);
    }
    freeName(&temporary);
    if (reason != ERROR_SUCCESS) {
        return exists && refusedByTheSystem(reason) ? -1 : 0;
    }
    return 1;
}

} // namespace

int platformOpenLevelFile(const char *path) {
    WideName wide;
    if (!filePath(path, &wide)) {
        return -1;
    }
    // A folder does not open without backup semantics, a device name never reaches CreateFileW, and
    // anything else that is not a regular file is closed again at once.
    HANDLE file = CreateFileW(wide.text, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                              OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL | FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
    freeName(&wide);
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

bool platformReplaceFile(const char *path, const char *bytes, size_t size) {
    WideName wide;
    if (!filePath(path, &wide)) {
        return false;
    }
    WideName target;
    bool exists = false;
    BY_HANDLE_FILE_INFORMATION old;
    bool found = !isSeparator(wide.text[wide.size - 1]) && resolveTarget(wide, &target, &exists, &old);
    freeName(&wide);
    if (!found) {
        return false;
    }
    // Only a plain file is replaced, and only one that may be written.
    size_t textSize = 0;
    char *text =
        exists && (old.dwFileAttributes & FILE_ATTRIBUTE_READONLY) != 0 ? nullptr : toTextMode(bytes, size, &textSize);
    if (text == nullptr) {
        freeName(&target);
        return false;
    }
    // A file with other names stays one file with them.
    int saved = exists && old.nNumberOfLinks > 1
                    ? -1
                    : replaceByRename(target, exists, exists ? old.dwFileAttributes : 0, text, textSize);
    if (saved < 0) {
        saved = replaceInPlace(target, text, textSize) ? 1 : 0;
    }
    free(text);
    freeName(&target);
    return saved == 1;
}

bool platformIsMissingFile(const char *path) {
    WideName wide;
    if (!filePath(path, &wide)) {
        return false;
    }
    DWORD attributes = GetFileAttributesW(wide.text);
    DWORD error = GetLastError();
    freeName(&wide);
    if (attributes != INVALID_FILE_ATTRIBUTES) {
        return false;
    }
    return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND || error == ERROR_DIRECTORY;
}

void platformIgnoreFileSizeSignal(void) {
    // Windows has no file size signal: a write past a limit simply fails.
}

bool platformHasConsole(void) {
    return GetConsoleWindow() != nullptr;
}
