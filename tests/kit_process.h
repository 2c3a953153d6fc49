// Child processes for the tests that end a save as a crash would (test_file_crash, test_platform_win32),
// one file for each system: kit_process_posix.cpp, win/kit_process_win32.cpp. Linked into the test kit and
// into the child program crash_save.
#pragma once

#include <string>
#include <vector>

// How a child process ended: ended at once by kitEndNow (a crash), or by itself with its exit code.
struct KitChildEnd {
    bool crashed;
    int code; // -1 when it did not exit by itself
};

// Runs the program args[0] with the other arguments and waits, with no time limit, until it has ended.
KitChildEnd kitRunChild(const std::vector<std::string> &args);

// Ends this process at once, as a crash or a power cut would: nothing is flushed, closed or cleaned up
// (SIGKILL; TerminateProcess on Windows).
void kitEndNow();

// The path of a program in the running program's folder (its file name as the build gives it).
std::string kitProgramBeside(const std::string &name);
