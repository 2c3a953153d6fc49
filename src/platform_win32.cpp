// Windows side of the platform seam: level files by their UTF-8 names through the wide-character API,
// only regular files opened, saves in text mode (CR LF) put in place in one step or rewritten in place.
#include "platform.h"

#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>

#include <fcntl.h>
#include <io.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <string>

namespace {

// Bytes handed to one write call: a large collection is written in several steps.
enum : size_t { WRITE_STEP_BYTES = 32768 };

long g_steps = 0;
long g_failCountdown = 0;

// Counts a file-changing step; true when the test control wants this one to fail.
bool stepFails() {
    ++g_steps;
    if (g_failCountdown > 0) {
        --g_failCountdown;
        if (g_failCountdown == 0) {
            SetLastError(ERROR_DISK_FULL);
            return true;
        }
    }
    return false;
}

// The UTF-8 name as UTF-16; false for an empty name or one that is not UTF-8.
bool widen(const char *text, std::wstring *out) {
    int size = MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, text, -1, nullptr, 0);
    if (size <= 1) {
        return false;
    }
    out->assign((size_t)size, L'\0');
    if (MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, text, -1, &(*out)[0], size) != size) {
        return false;
    }
    out->resize((size_t)size - 1);
    return true;
}

bool isSeparator(wchar_t ch) {
    return ch == L'\\' || ch == L'/';
}

wchar_t upper(wchar_t ch) {
    return ch >= L'a' && ch <= L'z' ? (wchar_t)(ch - L'a' + L'A') : ch;
}

// True for a name that Windows sends to a device instead of a file: the device namespace (\\.\,
// \\?\ other than a drive or a share, \??\) and the reserved names CON, PRN, AUX, NUL, COM0-9, LPT0-9,
// CONIN$ and CONOUT$ as the last part of a path, with or without an extension or trailing dots and blanks.
bool namesADevice(const std::wstring &path) {
    if (path.size() >= 4 && isSeparator(path[0]) && isSeparator(path[1]) && (path[2] == L'.' || path[2] == L'?') &&
        isSeparator(path[3])) {
        if (path[2] == L'.') {
            return true;
        }
        // \\?\C:\... and \\?\UNC\... are ordinary long paths; anything else is a device or a volume.
        bool drive = path.size() >= 7 && path[5] == L':' && isSeparator(path[6]);
        bool unc = path.size() >= 8 && upper(path[4]) == L'U' && upper(path[5]) == L'N' && upper(path[6]) == L'C' &&
                   isSeparator(path[7]);
        if (!drive && !unc) {
            return true;
        }
    }
    if (path.size() >= 4 && path[0] == L'\\' && path[1] == L'?' && path[2] == L'?' && path[3] == L'\\') {
        return true;
    }
    size_t start = path.find_last_of(L"\\/:");
    start = start == std::wstring::npos ? 0 : start + 1;
    size_t end = start;
    while (end < path.size() && path[end] != L'.' && path[end] != L' ' && path[end] != L':') {
        ++end;
    }
    std::wstring base;
    for (size_t i = start; i < end; ++i) {
        base += upper(path[i]);
    }
    static const wchar_t *const RESERVED[] = {L"CON", L"PRN", L"AUX", L"NUL", L"CONIN$", L"CONOUT$"};
    for (const wchar_t *name : RESERVED) {
        if (base == name) {
            return true;
        }
    }
    if (base.size() == 4 && (base.compare(0, 3, L"COM") == 0 || base.compare(0, 3, L"LPT") == 0)) {
        wchar_t digit = base[3];
        // The digits, and the superscript ones that Windows also takes.
        return (digit >= L'0' && digit <= L'9') || digit == 0x00B9 || digit == 0x00B2 || digit == 0x00B3;
    }
    return false;
}

// The path as UTF-16 when it may name a file at all: UTF-8, not empty, no device.
bool filePath(const char *path, std::wstring *wide) {
    return widen(path, wide) && !namesADevice(*wide);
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
// feed. False when memory runs out or the result would be larger than a level file may be.
bool toTextMode(const char *bytes, size_t size, std::string *out) {
    size_t lines = 0;
    for (size_t i = 0; i < size; ++i) {
        lines += bytes[i] == '\n';
    }
    if (size + lines > (size_t)LEVEL_FILE_MAX_BYTES) {
        return false;
    }
    try {
        out->reserve(size + lines);
    } catch (...) {
        return false;
    }
    for (size_t i = 0; i < size; ++i) {
        if (bytes[i] == '\n') {
            out->push_back('\r');
        }
        out->push_back(bytes[i]);
    }
    return true;
}

// The file that a save really writes: an existing path is followed through its links to the file itself
// (its final name); a missing one is created under the name given. Sets *exists and, for an existing
// file, *info. False when the path names no file that may be replaced.
bool resolveTarget(const std::wstring &path, std::wstring *target, bool *exists, BY_HANDLE_FILE_INFORMATION *info) {
    HANDLE file = CreateFileW(path.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                              OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        DWORD error = GetLastError();
        *exists = false;
        *target = path;
        // Only a missing file in a folder that is there may be created.
        return error == ERROR_FILE_NOT_FOUND;
    }
    *exists = true;
    bool regular = isRegularFile(file, info);
    DWORD size = regular ? GetFinalPathNameByHandleW(file, nullptr, 0, FILE_NAME_NORMALIZED) : 0;
    bool ok = false;
    if (size > 0) {
        target->assign(size, L'\0');
        DWORD written = GetFinalPathNameByHandleW(file, &(*target)[0], size, FILE_NAME_NORMALIZED);
        ok = written > 0 && written < size;
        target->resize(written);
    }
    CloseHandle(file);
    return ok;
}

// Creates a new, uniquely named file in the folder of target, exclusively; none on failure (the
// system's error code is kept).
HANDLE createTemporary(const std::wstring &target, std::wstring *temporary) {
    static unsigned counter = 0;
    size_t slash = target.find_last_of(L"\\/");
    std::wstring folder = slash == std::wstring::npos ? std::wstring() : target.substr(0, slash + 1);
    if (folder.empty() && target.size() >= 2 && target[1] == L':') {
        folder = target.substr(0, 2); // "C:name": the current folder of drive C
    }
    for (int attempt = 0; attempt < 100; ++attempt) {
        wchar_t leaf[64];
        _snwprintf(leaf, sizeof leaf / sizeof leaf[0], L".ladorix-%lu-%u.tmp", (unsigned long)GetCurrentProcessId(),
                   counter++);
        leaf[sizeof leaf / sizeof leaf[0] - 1] = L'\0';
        *temporary = folder + leaf;
        HANDLE file = CreateFileW(temporary->c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                  FILE_ATTRIBUTE_NORMAL, nullptr);
        if (file != INVALID_HANDLE_VALUE || GetLastError() != ERROR_FILE_EXISTS) {
            return file;
        }
    }
    SetLastError(ERROR_FILE_EXISTS);
    return INVALID_HANDLE_VALUE;
}

bool refusedByTheSystem(DWORD error) {
    return error == ERROR_ACCESS_DENIED || error == ERROR_SHARING_VIOLATION || error == ERROR_LOCK_VIOLATION ||
           error == ERROR_WRITE_PROTECT || error == ERROR_UNABLE_TO_REMOVE_REPLACED || error == ERROR_DISK_FULL ||
           error == ERROR_NOT_SUPPORTED || error == ERROR_NOT_SAME_DEVICE;
}

// Rewrites the file in place: the old contents are read first, the space for the new ones is reserved,
// and if any later step fails the old contents are written back, so the file is never left cut short.
bool replaceInPlace(const std::wstring &target, const std::string &bytes) {
    HANDLE file = CreateFileW(target.c_str(), GENERIC_READ | GENERIC_WRITE,
                              FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        return false;
    }
    BY_HANDLE_FILE_INFORMATION info;
    if (!isRegularFile(file, &info) || sizeOf(info) < 0) {
        CloseHandle(file);
        return false;
    }
    size_t oldSize = (size_t)sizeOf(info);
    size_t size = bytes.size();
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
    bool ok = seekTo(file, 0) && writeAll(file, bytes.data(), size, true);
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

// Writes the new contents into a new file beside target and puts it in place in one step (ReplaceFileW
// keeps the old file's attributes, security and creation time). Returns 1 when saved, 0 when the save
// failed (nothing changed), -1 when the file must be rewritten in place instead.
int replaceByRename(const std::wstring &target, bool exists, const std::string &bytes) {
    std::wstring temporary;
    HANDLE file = createTemporary(target, &temporary);
    if (file == INVALID_HANDLE_VALUE) {
        // A folder that takes no new file may still hold a file that may be written.
        return exists && refusedByTheSystem(GetLastError()) ? -1 : 0;
    }
    bool ok = writeAll(file, bytes.data(), bytes.size(), true) && flushFile(file, true);
    if (!CloseHandle(file)) {
        ok = false;
    }
    if (!ok) {
        DeleteFileW(temporary.c_str());
        return 0;
    }
    if (stepFails()) {
        DWORD reason = GetLastError();
        DeleteFileW(temporary.c_str());
        return exists && refusedByTheSystem(reason) ? -1 : 0;
    }
    if (!exists) {
        if (MoveFileExW(temporary.c_str(), target.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
            return 1;
        }
        DeleteFileW(temporary.c_str());
        return 0;
    }
    if (ReplaceFileW(target.c_str(), temporary.c_str(), nullptr, REPLACEFILE_IGNORE_MERGE_ERRORS, nullptr, nullptr)) {
        return 1;
    }
    DWORD reason = GetLastError();
    if (reason == ERROR_UNABLE_TO_MOVE_REPLACEMENT &&
        GetFileAttributesW(target.c_str()) == INVALID_FILE_ATTRIBUTES) {
        // The old file is gone and the new one still has its temporary name: it only needs its name.
        if (MoveFileExW(temporary.c_str(), target.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
            return 1;
        }
        return 0;
    }
    DeleteFileW(temporary.c_str());
    // A file held open by another program, a folder that refuses the change: written in place.
    return -1;
}

} // namespace

int platformOpenLevelFile(const char *path) {
    std::wstring wide;
    if (!filePath(path, &wide)) {
        return -1;
    }
    // A folder does not open without backup semantics, a device name never reaches CreateFileW, and
    // anything else that is not a regular file is closed again at once.
    HANDLE file = CreateFileW(wide.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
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
    std::wstring wide;
    if (!filePath(path, &wide) || isSeparator(wide.back())) {
        return false;
    }
    std::wstring target;
    bool exists = false;
    BY_HANDLE_FILE_INFORMATION old;
    if (!resolveTarget(wide, &target, &exists, &old)) {
        return false;
    }
    // Only a plain file is replaced, and only one that may be written.
    if (exists && (old.dwFileAttributes & FILE_ATTRIBUTE_READONLY) != 0) {
        return false;
    }
    std::string text;
    if (!toTextMode(bytes, size, &text)) {
        return false;
    }
    // A file with other names stays one file with them.
    int saved = exists && old.nNumberOfLinks > 1 ? -1 : replaceByRename(target, exists, text);
    if (saved < 0) {
        return replaceInPlace(target, text);
    }
    return saved == 1;
}

bool platformIsMissingFile(const char *path) {
    std::wstring wide;
    if (!filePath(path, &wide)) {
        return false;
    }
    if (GetFileAttributesW(wide.c_str()) != INVALID_FILE_ATTRIBUTES) {
        return false;
    }
    DWORD error = GetLastError();
    return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND || error == ERROR_DIRECTORY;
}

void platformIgnoreFileSizeSignal(void) {
    // Windows has no file size signal: a write past a limit simply fails.
}

bool platformHasConsole(void) {
    return GetConsoleWindow() != nullptr;
}

void platformFailStepAt(long n) {
    g_failCountdown = n > 0 ? n : 0;
}

long platformSteps(void) {
    return g_steps;
}
