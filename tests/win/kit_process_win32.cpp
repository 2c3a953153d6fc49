// Child processes of the tests on Windows (kit_process.h): CreateProcessW, waiting on the process,
// TerminateProcess.
#include "kit_process.h"

#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>

namespace {

// The exit code of a process that kitEndNow ended.
const UINT CRASH_CODE = 0xDEAD;

// Called with length -1, the conversion counts the closing zero, so "ab" gives size 3 and the last
// resize leaves 2 characters. A failed conversion gives size 0 and ends as an empty string.
std::wstring wide(const std::string &text) {
    int size = MultiByteToWideChar(CP_UTF8, 0, text.c_str(), -1, nullptr, 0);
    std::wstring out(size > 0 ? (size_t)size : 1, L'\0');
    if (size > 0) {
        MultiByteToWideChar(CP_UTF8, 0, text.c_str(), -1, &out[0], size);
    }
    out.resize(out.size() - 1);
    return out;
}

} // namespace

KitChildEnd kitRunChild(const std::vector<std::string> &args) {
    // Each argument in quotes (the tests' arguments hold no quote of their own).
    std::wstring line;
    // The first argument does double duty: it opens the command line and, unquoted, names the
    // program to start. {"a.exe", "x y"} becomes "a.exe" "x y", so a space does not split an
    // argument.
    for (const std::string &arg : args) {
        line += (line.empty() ? L"\"" : L" \"") + wide(arg) + L"\"";
    }
    STARTUPINFOW startup = {};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process = {};
    // The empty check must come first, as args[0] does not exist then. CreateProcessW may write
    // into the command line, so it gets the string's own buffer.
    if (args.empty() || !CreateProcessW(wide(args[0]).c_str(), &line[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                                        &startup, &process)) {
        return {false, -1};
    }
    CloseHandle(process.hThread);
    DWORD code = 0;
    // The exit code is final only after the wait, and the handle must stay open until it is read.
    // The wait has no time limit, so a child that hangs holds the caller too.
    bool ended =
        WaitForSingleObject(process.hProcess, INFINITE) == WAIT_OBJECT_0 && GetExitCodeProcess(process.hProcess, &code);
    CloseHandle(process.hProcess);
    if (!ended) {
        return {false, -1};
    }
    // An exit code of 3 gives {false, 3}; CRASH_CODE gives {true, -1}, so a child must not use
    // that value for an ordinary exit.
    return {code == CRASH_CODE, code == CRASH_CODE ? -1 : (int)code};
}

// TerminateProcess ends the process without running exit handlers or destructors, and leaves the
// code that kitRunChild recognises.
void kitEndNow() {
    TerminateProcess(GetCurrentProcess(), CRASH_CODE);
    ExitProcess(CRASH_CODE); // not reached
}

std::string kitProgramBeside(const std::string &name) {
    wchar_t self[32768];
    DWORD size = GetModuleFileNameW(nullptr, self, 32768);
    std::wstring folder(self, size);
    // Keeps the last separator, so the name can be appended directly: C:\t\kit.exe gives C:\t\.
    folder = folder.substr(0, folder.find_last_of(L"\\/") + 1);
    int bytes = WideCharToMultiByte(CP_UTF8, 0, folder.c_str(), -1, nullptr, 0, nullptr, nullptr);
    std::string out((size_t)bytes, '\0');
    WideCharToMultiByte(CP_UTF8, 0, folder.c_str(), -1, &out[0], bytes, nullptr, nullptr);
    out.resize((size_t)bytes - 1);
    return out + name;
}
