// POSIX side of the platform seam: safe opening and replacing of files, missing files, the file size signal.
#include "platform.h"
#include "platform_seams.h"

#include <errno.h>
#include <fcntl.h>
#include <limits.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Bytes handed to one write call: a large collection is written in several steps.
enum : size_t { WRITE_STEP_BYTES = 32768 };

// Counts a file-changing step; true, with the system's "disk full" error, when a test wants this one to
// fail.
bool stepFails() {
    if (seams::stepFails()) {
        errno = ENOSPC;
        return true;
    }
    return false;
}

// Writes every byte at the given offset (or at the current position when offset is negative).
bool writeAt(int fd, const char *bytes, size_t size, off_t offset, bool counted) {
    while (size > 0) {
        size_t step = size < WRITE_STEP_BYTES ? size : WRITE_STEP_BYTES;
        if (counted && stepFails()) {
            return false;
        }
        ssize_t written = offset < 0 ? write(fd, bytes, step) : pwrite(fd, bytes, step, offset);
        if (written < 0 && errno == EINTR) {
            continue;
        }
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

bool syncFile(int fd, bool counted) {
    if (counted && stepFails()) {
        return false;
    }
    return fsync(fd) == 0;
}

bool copyPath(char *out, const char *text, size_t size) {
    if (size >= PATH_MAX) {
        return false;
    }
    memcpy(out, text, size);
    out[size] = '\0';
    return true;
}

// Follows symbolic links from path to the file that is really written; a missing last name is fine
// (that file is created). False for a path that is too long or a loop of links.
bool resolveTarget(const char *path, char *target) {
    if (!copyPath(target, path, strlen(path))) {
        return false;
    }
    for (int hop = 0; hop < 40; ++hop) {
        struct stat info;
        if (lstat(target, &info) != 0 || !S_ISLNK(info.st_mode)) {
            return true;
        }
        char link[PATH_MAX];
        ssize_t size = readlink(target, link, sizeof link - 1);
        if (size < 0) {
            return false;
        }
        link[size] = '\0';
        const char *slash = strrchr(target, '/');
        if (link[0] == '/' || slash == nullptr) {
            if (!copyPath(target, link, (size_t)size)) {
                return false;
            }
        } else {
            size_t folder = (size_t)(slash - target) + 1;
            if (folder + (size_t)size >= PATH_MAX) {
                return false;
            }
            memcpy(target + folder, link, (size_t)size + 1);
        }
    }
    return false;
}

// Creates a new, uniquely named file in the folder of target, exclusively; -1 with errno on failure.
int createTemporary(const char *target, char *temporary) {
    static unsigned counter = 0;
    const char *slash = strrchr(target, '/');
    size_t folder = slash == nullptr ? 0 : (size_t)(slash - target) + 1;
    for (int attempt = 0; attempt < 100; ++attempt) {
        char leaf[64];
        int leafSize = snprintf(leaf, sizeof leaf, ".ladorix-%ld-%u.tmp", (long)getpid(), counter++);
        if (folder + (size_t)leafSize >= PATH_MAX) {
            errno = ENAMETOOLONG;
            return -1;
        }
        memcpy(temporary, target, folder);
        memcpy(temporary + folder, leaf, (size_t)leafSize + 1);
        int fd = open(temporary, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd >= 0 || errno != EEXIST) {
            return fd;
        }
    }
    errno = EEXIST;
    return -1;
}

// Makes the folder entry of target durable; the contents are already safe, so this is not a failure.
void syncFolder(char *target) {
    const char *slash = strrchr(target, '/');
    if (slash == nullptr) {
        target[0] = '.';
        target[1] = '\0';
    } else {
        target[slash == target ? 1 : slash - target] = '\0';
    }
    int folder = open(target, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folder >= 0) {
        int synced = fsync(folder);
        (void)synced;
        close(folder);
    }
}

// Reads the whole of an open regular file of the given size from its start; none when it cannot.
char *readWhole(int fd, size_t size) {
    char *bytes = (char *)malloc(size == 0 ? 1 : size);
    if (bytes == nullptr) {
        return nullptr;
    }
    size_t done = 0;
    while (done < size) {
        ssize_t got = pread(fd, bytes + done, size - done, (off_t)done);
        if (got < 0 && errno == EINTR) {
            continue;
        }
        if (got <= 0) {
            free(bytes);
            return nullptr;
        }
        done += (size_t)got;
    }
    return bytes;
}

// Rewrites the file in place: the old contents are read first, the space for the new ones is reserved,
// and if any later step fails the old contents are written back, so the file is never left cut short.
bool replaceInPlace(const char *target, const char *bytes, size_t size) {
    int fd = open(target, O_RDWR | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (fd < 0) {
        return false;
    }
    struct stat info;
    if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode) || info.st_size < 0) {
        close(fd);
        return false;
    }
    size_t oldSize = (size_t)info.st_size;
    char *old = readWhole(fd, oldSize);
    if (old == nullptr) {
        close(fd);
        return false;
    }
    bool ok = true;
    if (size > oldSize) {
        // Reserving may already have made the file longer: it is cut back to its old size on failure.
        ok = !stepFails() && posix_fallocate(fd, 0, (off_t)size) == 0;
        if (!ok) {
            int cut = ftruncate(fd, (off_t)oldSize);
            (void)cut;
            free(old);
            close(fd);
            return false;
        }
    }
    ok = writeAt(fd, bytes, size, 0, true);
    if (ok && size < oldSize) {
        ok = !stepFails() && ftruncate(fd, (off_t)size) == 0;
    }
    ok = ok && syncFile(fd, true);
    if (!ok) {
        bool restored = writeAt(fd, old, oldSize, 0, false) && ftruncate(fd, (off_t)oldSize) == 0;
        restored = restored && syncFile(fd, false);
        (void)restored;
    }
    free(old);
    if (close(fd) != 0) {
        ok = false;
    }
    return ok;
}

// Writes the new contents into a new file beside target and renames it over target. Returns 1 when
// saved, 0 when the save failed (nothing changed), -1 when the file must be rewritten in place instead.
int replaceByRename(char *target, const struct stat *old, bool exists, const char *bytes, size_t size) {
    char temporary[PATH_MAX];
    int fd = createTemporary(target, temporary);
    if (fd < 0) {
        // A folder that takes no new file may still hold a file that may be written.
        return exists && (errno == EACCES || errno == EPERM) ? -1 : 0;
    }
    bool ok = true;
    if (exists) {
        if (old->st_uid != geteuid() || old->st_gid != getegid()) {
            int kept = fchown(fd, old->st_uid, old->st_gid);
            (void)kept;
        }
        // The new file must be the old one's owner and group, or the save would take the file over.
        struct stat made;
        if (fstat(fd, &made) != 0 || made.st_uid != old->st_uid || made.st_gid != old->st_gid) {
            close(fd);
            unlink(temporary);
            return -1;
        }
        ok = fchmod(fd, old->st_mode & 07777) == 0;
    }
    ok = ok && writeAt(fd, bytes, size, -1, true) && syncFile(fd, true);
    if (close(fd) != 0) {
        ok = false;
    }
    if (!ok) {
        unlink(temporary);
        return 0;
    }
    if (stepFails() || rename(temporary, target) != 0) {
        int reason = errno;
        unlink(temporary);
        // A folder that refuses the rename (a sticky one, say) may still let the file be written.
        return exists && (reason == EACCES || reason == EPERM || reason == EBUSY || reason == ENOSPC) ? -1 : 0;
    }
    syncFolder(target);
    return 1;
}

} // namespace

int platformOpenLevelFile(const char *path) {
    // Non-blocking, so that a pipe without a writer or a terminal never holds the game; it is closed
    // again at once unless it is a regular file.
    int fd = open(path, O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (fd < 0) {
        return -1;
    }
    struct stat info;
    if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode) || info.st_size > LEVEL_FILE_MAX_BYTES) {
        close(fd);
        return -1;
    }
    return fd;
}

long platformReadLevelFile(int handle, char *buffer, size_t size) {
    if (seams::readFails()) {
        errno = EIO;
        return -1;
    }
    for (;;) {
        ssize_t got = read(handle, buffer, size);
        if (got < 0 && errno == EINTR) {
            continue;
        }
        return (long)got;
    }
}

void platformCloseLevelFile(int handle) {
    close(handle);
}

bool platformReplaceFile(const char *path, const char *bytes, size_t size) {
    char target[PATH_MAX];
    size_t pathSize = strlen(path);
    if (pathSize == 0 || path[pathSize - 1] == '/' || !resolveTarget(path, target)) {
        return false;
    }
    struct stat old;
    bool exists = stat(target, &old) == 0;
    if (exists) {
        // Only a plain file is replaced, and only one that may be written.
        if (!S_ISREG(old.st_mode) || access(target, W_OK) != 0) {
            return false;
        }
    } else if (errno != ENOENT) {
        return false;
    }
    // A file with other names stays one file with them.
    int saved = exists && old.st_nlink > 1 ? -1 : replaceByRename(target, &old, exists, bytes, size);
    if (saved < 0) {
        return replaceInPlace(target, bytes, size);
    }
    return saved == 1;
}

bool platformIsMissingFile(const char *path) {
    errno = 0;
    struct stat info;
    if (stat(path, &info) == 0) {
        return false;
    }
    return errno == ENOENT || errno == ENOTDIR;
}

void platformIgnoreFileSizeSignal(void) {
    signal(SIGXFSZ, SIG_IGN);
}

bool platformHasConsole(void) {
    return true;
}
