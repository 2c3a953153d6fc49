// Child processes of the tests on POSIX systems (kit_process.h): fork and exec, waitpid, SIGKILL.
#include "kit_process.h"

#include <errno.h>
#include <limits.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

// Starts a program by fork and exec, waits for it and sorts its end, where SIGKILL alone, the
// signal kitEndNow sends to its own process, counts as a crash.
KitChildEnd kitRunChild(const std::vector<std::string> &args) {
    std::vector<char *> argv;
    for (const std::string &arg : args) {
        argv.push_back(const_cast<char *>(arg.c_str()));
    }
    argv.push_back(nullptr);
    // Puts the parent's buffered output ahead of anything the child prints.
    fflush(nullptr);
    pid_t child = fork();
    if (child == 0) {
        execv(argv[0], argv.data());
        _exit(127);
    }
    int status = 0;
    pid_t ended = -1;
    // A signal to the parent can interrupt the wait with EINTR while the child still runs, so it
    // waits again.
    while (child > 0 && (ended = waitpid(child, &status, 0)) < 0 && errno == EINTR) {
    }
    if (child < 0 || ended != child) {
        return {false, -1};
    }
    // A child ended by SIGSEGV gives {false, -1}, just as a failed fork does.
    bool crashed = WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL;
    return {crashed, WIFEXITED(status) ? WEXITSTATUS(status) : -1};
}

void kitEndNow() {
    kill(getpid(), SIGKILL);
    _exit(126); // not reached
}

std::string kitProgramBeside(const std::string &name) {
    char self[PATH_MAX];
    ssize_t size = readlink("/proc/self/exe", self, sizeof self - 1);
    if (size <= 0) {
        return name;
    }
    // readlink writes no terminating zero, so the length must come from size.
    std::string folder(self, (size_t)size);
    return folder.substr(0, folder.rfind('/') + 1) + name;
}
