// Windows cross build of the tests: no child processes (fork fails, see posix_compat.h).
#pragma once
#include <sys/types.h>
#define WIFEXITED(status) (((status)&0x7f) == 0)
#define WEXITSTATUS(status) (((status) >> 8) & 0xff)
#define WIFSIGNALED(status) 0
#define WTERMSIG(status) 0
pid_t waitpid(pid_t child, int *status, int options);
