// A save that a crash test ends, run as a child process of its own (tests/test_file_crash.cpp,
// tests/win/test_platform_win32.cpp):
//   crash_save FILE CONTENTS STOP [FAIL_STEP [SYSTEM_REPLACE MOVES]]
// replaces the contents of FILE with the bytes of the file CONTENTS, through the game's own save, and ends
// at once, as a crash or a power cut would, just before the STOP-th call that changes the disk (0: never).
// FAIL_STEP makes that counted step fail as a full disk would (platformFailStepAt); SYSTEM_REPLACE and MOVES
// make the system's own replace and the moves after it fail (platformFailSystemReplace, platformFailMoves).
// Exit code 0 when the save reported success, 1 when it reported failure, 2 for arguments it cannot use.
#include "kit_process.h"
#include "platform.h"

#include <stdlib.h>

#include <fstream>
#include <sstream>
#include <string>

namespace {

long g_stopAt = 0;
long g_changes = 0;

void endBeforeTheChange(void *, const char *) {
    if (++g_changes == g_stopAt) {
        kitEndNow();
    }
}

} // namespace

int main(int argc, char **argv) {
    if (argc != 4 && argc != 5 && argc != 7) {
        return 2;
    }
    std::ifstream in(argv[2], std::ios::binary);
    std::ostringstream contents;
    contents << in.rdbuf();
    if (!in) {
        return 2;
    }
    g_stopAt = atol(argv[3]);
    platformFailStepAt(argc >= 5 ? atol(argv[4]) : 0);
    if (argc == 7) {
        platformFailSystemReplace((SystemReplaceFailure)atoi(argv[5]));
        platformFailMoves((MoveFailure)atoi(argv[6]));
    }
    platformIgnoreFileSizeSignal();
    platformBeforeChange(endBeforeTheChange, nullptr);
    std::string bytes = contents.str();
    return platformReplaceFile(argv[1], bytes.data(), bytes.size()) ? 0 : 1;
}
