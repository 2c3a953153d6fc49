// The POSIX calls of posix_compat.h on Windows, for the cross build of the tests.
#include "posix_compat.h"

#include <grp.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/wait.h>

#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>
// After windows.h, whose types it uses.
#include <psapi.h>

#include <random>
#include <string>

namespace {

// The size includes the closing zero, which the last resize drops; a failed conversion gives an
// empty string.
std::wstring wide(const char *text) {
    int size = MultiByteToWideChar(CP_UTF8, 0, text, -1, nullptr, 0);
    std::wstring out(size > 0 ? (size_t)size : 1, L'\0');
    if (size > 0) {
        MultiByteToWideChar(CP_UTF8, 0, text, -1, &out[0], size);
    }
    out.resize(out.size() - 1);
    return out;
}

// The shared answer of the calls without a Windows counterpart: they leave their arguments
// untouched and return what this returns.
int unsupported() {
    errno = ENOSYS;
    return -1;
}

} // namespace

int setenv(const char *name, const char *value, int overwrite) {
    // As in POSIX, keeping an existing value when overwrite is 0 counts as success.
    if (!overwrite && getenv(name) != nullptr) {
        return 0;
    }
    return _putenv_s(name, value) == 0 ? 0 : -1;
}

int unsetenv(const char *name) {
    return _putenv_s(name, "") == 0 ? 0 : -1;
}

// Works in the caller's buffer, which must be writable: the last six characters are replaced on
// each attempt and stay changed even when it fails.
char *mkdtemp(char *pattern) {
    size_t size = strlen(pattern);
    // The length is tested first, since a shorter pattern would make the pointer start before the
    // string.
    if (size < 6 || strcmp(pattern + size - 6, "XXXXXX") != 0) {
        errno = EINVAL;
        return nullptr;
    }
    // Seeded once per process; mixing in the process id lets programs started in the same tick
    // draw different names.
    static std::mt19937 random((unsigned)GetTickCount() ^ (unsigned)GetCurrentProcessId());
    static const char LETTERS[] = "abcdefghijklmnopqrstuvwxyz0123456789";
    for (int attempt = 0; attempt < 100; ++attempt) {
        for (size_t i = size - 6; i < size; ++i) {
            // The minus 1 leaves out the array's closing zero, so the index runs from 0 to 35.
            pattern[i] = LETTERS[random() % (sizeof LETTERS - 1)];
        }
        // Creating the folder is itself the test that the name is free, so no other process can
        // take it in between.
        if (CreateDirectoryW(wide(pattern).c_str(), nullptr)) {
            return pattern;
        }
        // Only a taken name is worth another draw; any other error would meet the next name as
        // well.
        if (GetLastError() != ERROR_ALREADY_EXISTS) {
            errno = EACCES;
            return nullptr;
        }
    }
    errno = EEXIST;
    return nullptr;
}

int mkdir(const char *path, int mode) {
    (void)mode;
    if (CreateDirectoryW(wide(path).c_str(), nullptr)) {
        return 0;
    }
    // Every failure other than an existing name is reported as ENOENT, whatever its real cause.
    errno = GetLastError() == ERROR_ALREADY_EXISTS ? EEXIST : ENOENT;
    return -1;
}

int link(const char *existing, const char *name) {
    // CreateHardLinkW takes the new name first, the reverse of link.
    if (CreateHardLinkW(wide(name).c_str(), wide(existing).c_str(), nullptr)) {
        return 0;
    }
    errno = EACCES;
    return -1;
}

int symlink(const char *, const char *) {
    return unsupported();
}

ssize_t readlink(const char *, char *, size_t) {
    return unsupported();
}

int lstat(const char *path, struct stat *info) {
    return stat(path, info);
}

int mkfifo(const char *, int) {
    return unsupported();
}

// Starts no timer, so no SIGALRM follows; 0 is the POSIX answer for no earlier alarm pending.
unsigned alarm(unsigned) {
    return 0;
}

pid_t fork(void) {
    return unsupported();
}

pid_t waitpid(pid_t, int *, int) {
    return unsupported();
}

int setuid(uid_t) {
    return unsupported();
}

int setgid(gid_t) {
    return unsupported();
}

// The user and group calls give a fixed 0, which on POSIX means root, so a check for root succeeds
// here.
uid_t getuid(void) {
    return 0;
}

uid_t geteuid(void) {
    return 0;
}

gid_t getegid(void) {
    return 0;
}

int chown(const char *, uid_t, gid_t) {
    return unsupported();
}

int fchmod(int, int) {
    return unsupported();
}

int setgroups(size_t, const int *) {
    return unsupported();
}

int socket(int, int, int) {
    return unsupported();
}

int bind(int, const struct sockaddr *, socklen_t) {
    return unsupported();
}

// The first argument is ignored: the figures are those of the current process. On failure usage is
// left unwritten.
int getrusage(int, struct rusage *usage) {
    PROCESS_MEMORY_COUNTERS counters = {};
    counters.cb = sizeof counters;
    if (!GetProcessMemoryInfo(GetCurrentProcess(), &counters, sizeof counters)) {
        return unsupported();
    }
    // Windows counts bytes and ru_maxrss kilobytes: a peak of 8388608 bytes gives 8192.
    usage->ru_maxrss = (long)(counters.PeakWorkingSetSize / 1024);
    return 0;
}

int setrlimit(int, const struct rlimit *) {
    return unsupported();
}

struct mallinfo2 mallinfo2(void) {
    struct mallinfo2 info = {0};
    _HEAPINFO entry = {};
    // The zeroed entry makes the walk start at the first block, and each call moves it on. Any
    // result but _HEAPOK stops the loop, the end of the heap as well as an error, so after an
    // error the sum covers only the blocks seen so far.
    while (_heapwalk(&entry) == _HEAPOK) {
        if (entry._useflag == _USEDENTRY) {
            info.uordblks += entry._size;
        }
    }
    return info;
}
