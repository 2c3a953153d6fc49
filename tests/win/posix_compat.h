// The POSIX calls that the shared test programs use, for their cross build for Windows (forced in with
// -include by tests/CMakeLists.txt; never in the Linux build). Each does on Windows what the tests need of
// it where Windows has the same idea (a temporary folder, a folder, a hard link, the heap in use, the peak
// memory); a call with no Windows meaning (fork, users, links to names, pipes in folders, resource limits)
// fails with ENOSYS, and the tests that rely on one are left out of the Windows run by name in
// tests/CMakeLists.txt, each with its reason.
#pragma once

#include <errno.h>
#include <fcntl.h>
#include <io.h>
#include <malloc.h>
#include <signal.h>
#include <stddef.h>
#include <string.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

#ifndef O_NONBLOCK
#define O_NONBLOCK 0
#endif
#ifndef O_CLOEXEC
#define O_CLOEXEC 0
#endif
#ifndef SIGALRM
#define SIGALRM 14
#endif
#ifndef SIGXFSZ
#define SIGXFSZ 25
#endif
#ifndef SIGXCPU
#define SIGXCPU 24
#endif
#ifndef S_ISLNK
#define S_ISLNK(mode) 0
#endif

typedef int uid_t;
typedef int gid_t;

// Environment variables (_putenv_s).
int setenv(const char *name, const char *value, int overwrite);
int unsetenv(const char *name);
// A new folder named by the pattern, its XXXXXX replaced; the pattern, or none.
char *mkdtemp(char *pattern);
// A folder; the mode has no meaning on Windows.
int mkdir(const char *path, int mode);
// A second name of a file (CreateHardLinkW).
int link(const char *existing, const char *name);
int symlink(const char *target, const char *name);
ssize_t readlink(const char *path, char *buffer, size_t size);
int lstat(const char *path, struct stat *info);
int mkfifo(const char *path, int mode);
unsigned alarm(unsigned seconds);
pid_t fork(void);
int setuid(uid_t user);
int setgid(gid_t group);
uid_t getuid(void);
uid_t geteuid(void);
gid_t getegid(void);
int chown(const char *path, uid_t user, gid_t group);
int fchmod(int fd, int mode);

// The heap in use, as glibc's mallinfo2 tells it (only uordblks).
struct mallinfo2 {
    size_t uordblks;
};
struct mallinfo2 mallinfo2(void);
