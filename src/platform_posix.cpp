// POSIX side of the platform seam: safe opening and replacing of files, missing files, the file size signal.
#include "platform.h"
#include "platform_save.h"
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

#include <utility>

namespace {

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

int descriptor(save::Handle file) {
    return (int)file.value;
}

} // namespace

namespace save {

struct Target {
    char path[PATH_MAX]; // links followed
    bool exists;
    struct stat old; // the old file, when it exists
};

struct Path {
    char text[PATH_MAX];
};

void freeTarget(Target *target) {
    free(target);
}

void freePath(Path *path) {
    free(path);
}

bool closeFile(Handle file) {
    return close(descriptor(file)) == 0;
}

namespace os {

OwnedTarget findTarget(const char *path) {
    size_t pathSize = strlen(path);
    OwnedTarget target((Target *)malloc(sizeof(Target)));
    if (target == nullptr || pathSize == 0 || path[pathSize - 1] == '/' || !resolveTarget(path, target->path)) {
        return nullptr;
    }
    target->exists = stat(target->path, &target->old) == 0;
    if (!target->exists) {
        return errno == ENOENT ? std::move(target) : nullptr;
    }
    // Only a plain file is replaced, and only one that may be written.
    if (!S_ISREG(target->old.st_mode) || access(target->path, W_OK) != 0 || seams::writeRightRefused()) {
        return nullptr;
    }
    return target;
}

bool exists(const Target &target) {
    return target.exists;
}

bool hasOtherNames(const Target &target) {
    return target.exists && target.old.st_nlink > 1;
}

// A new, uniquely named file in the folder of the target, made exclusively.
Temporary createTemporary(const Target &target) {
    static unsigned counter = 0;
    Temporary made = {OwnedFile(), OwnedPath((Path *)malloc(sizeof(Path))), Outcome::Failed};
    const char *slash = strrchr(target.path, '/');
    size_t folder = slash == nullptr ? 0 : (size_t)(slash - target.path) + 1;
    int fd = -1;
    errno = ENOMEM;
    for (int attempt = 0; made.name != nullptr && attempt < 100 && fd < 0; ++attempt) {
        char leaf[64];
        int leafSize = snprintf(leaf, sizeof leaf, ".ladorix-%ld-%u.tmp", (long)getpid(), counter++);
        if (folder + (size_t)leafSize >= PATH_MAX) {
            errno = ENAMETOOLONG;
            break;
        }
        memcpy(made.name->text, target.path, folder);
        memcpy(made.name->text + folder, leaf, (size_t)leafSize + 1);
        fd = open(made.name->text, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd < 0 && errno != EEXIST) {
            break;
        }
    }
    if (fd >= 0) {
        made.file = OwnedFile(Handle{fd});
    } else if (target.exists && (errno == EACCES || errno == EPERM)) {
        // A folder that takes no new file may still hold a file that may be written.
        made.refused = Outcome::RewriteInPlace;
    }
    return made;
}

Outcome keepOwner(const Target &target, Handle temporary) {
    if (!target.exists) {
        return Outcome::Saved;
    }
    int fd = descriptor(temporary);
    if (target.old.st_uid != geteuid() || target.old.st_gid != getegid()) {
        int kept = fchown(fd, target.old.st_uid, target.old.st_gid);
        (void)kept; // checked below, on what the file became
    }
    // The new file must be the old one's owner and group, or the save would take the file over.
    struct stat made;
    if (fstat(fd, &made) != 0 || made.st_uid != target.old.st_uid || made.st_gid != target.old.st_gid) {
        return Outcome::RewriteInPlace;
    }
    return fchmod(fd, target.old.st_mode & 07777) == 0 ? Outcome::Saved : Outcome::Failed;
}

bool makePrivate(Handle file) {
    return fchmod(descriptor(file), 0600) == 0;
}

long writeSome(Handle file, const char *bytes, size_t size, int64_t offset) {
    for (;;) {
        ssize_t written =
            offset < 0 ? write(descriptor(file), bytes, size) : pwrite(descriptor(file), bytes, size, (off_t)offset);
        if (written < 0 && errno == EINTR) {
            continue;
        }
        return (long)written;
    }
}

bool flush(Handle file) {
    return fsync(descriptor(file)) == 0;
}

Outcome moveOver(const Path &temporary, const Target &target) {
    seams::beforeChange("move");
    if (rename(temporary.text, target.path) == 0) {
        return Outcome::Saved;
    }
    // A folder that refuses the rename (a sticky one, say) may still let the file be written.
    bool refused = errno == EACCES || errno == EPERM || errno == EBUSY || errno == ENOSPC;
    return target.exists && refused ? Outcome::RewriteInPlace : Outcome::Failed;
}

bool remove(const Path &temporary) {
    return unlink(temporary.text) == 0 || errno == ENOENT;
}

void settle(const Target &target) {
    char folder[PATH_MAX];
    memcpy(folder, target.path, strlen(target.path) + 1);
    char *slash = strrchr(folder, '/');
    if (slash == nullptr) {
        memcpy(folder, ".", 2);
    } else {
        folder[slash == folder ? 1 : slash - folder] = '\0';
    }
    int fd = open(folder, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        int synced = fsync(fd);
        (void)synced; // the contents are already safe
        close(fd);
    }
}

OwnedFile openForRewrite(const Target &target, uint64_t *size) {
    OwnedFile file;
    int fd = open(target.path, O_RDWR | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (fd < 0) {
        return file;
    }
    file = OwnedFile(Handle{fd});
    struct stat info;
    if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode) || info.st_size < 0) {
        return OwnedFile();
    }
    *size = (uint64_t)info.st_size;
    return file;
}

bool readAt(Handle file, char *bytes, size_t size, uint64_t offset) {
    size_t done = 0;
    while (done < size) {
        ssize_t got = pread(descriptor(file), bytes + done, size - done, (off_t)(offset + done));
        if (got < 0 && errno == EINTR) {
            continue;
        }
        if (got <= 0) {
            return false;
        }
        done += (size_t)got;
    }
    return true;
}

bool reserve(Handle file, uint64_t size) {
    return posix_fallocate(descriptor(file), 0, (off_t)size) == 0;
}

bool cut(Handle file, uint64_t size) {
    return ftruncate(descriptor(file), (off_t)size) == 0;
}

} // namespace os

} // namespace save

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

const char *platformLineEnd(void) {
    return "\n";
}

bool platformKeepsLineEnds(void) {
    return false;
}

bool platformReplaceFile(const char *path, const char *bytes, size_t size) {
    return save::replaceContents(path, bytes, size);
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

void platformFindGameFolder(const char *const *files, size_t count) {
    (void)files;
    (void)count;
}

void platformFullPath(const char *file, char *out, size_t size) {
    char folder[PATH_MAX];
    if (size == 0) {
        return;
    }
    if (file[0] == '/' || getcwd(folder, sizeof folder) == nullptr) {
        snprintf(out, size, "%s", file);
        return;
    }
    snprintf(out, size, "%s/%s", folder, file);
}

bool platformHasConsole(void) {
    return true;
}
