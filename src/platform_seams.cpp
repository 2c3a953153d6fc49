// The test controls of the platform seam (platformFailStepAt, platformSteps, platformBeforeStep,
// platformFailSystemReplace, platformFailMoves, platformBeforePause, platformRefuseWriteRight,
// platformFailReadAt, platformBeforeRead, platformBeforeChange), shared by platform_posix.cpp and platform_win32.cpp.
#include "platform_seams.h"

#include "platform.h"

namespace {

// Holds the settings a test makes through the platform functions at the end and hands them to the
// save and the platform files through the seams functions. Failures by number are one-shot
// countdowns, while the replace, move and write-right settings stay in force until set again. With
// nothing set, no hook runs and no failure is asked for.
long g_steps = 0;
long g_failCountdown = 0;
long g_readFailCountdown = 0;
void (*g_beforeRead)(void *) = nullptr;
// Handed back to the hook as it was given, so what it points to must live as long as the hook
// stays set.
void *g_beforeReadContext = nullptr;
void (*g_beforeStep)(void *) = nullptr;
void *g_beforeStepContext = nullptr;
SystemReplaceFailure g_systemReplaceFailure = SystemReplaceFailure::None;
MoveFailure g_moveFailure = MoveFailure::None;
void (*g_beforePause)(void *) = nullptr;
void *g_beforePauseContext = nullptr;
bool g_refuseWriteRight = false;
void (*g_beforeChange)(void *, const char *) = nullptr;
void *g_beforeChangeContext = nullptr;

} // namespace

namespace seams {

// The hook runs before the countdown is looked at, so a hook that calls platformFailStepAt(1)
// makes this very step fail.
bool stepFails() {
    if (g_beforeStep != nullptr) {
        g_beforeStep(g_beforeStepContext);
    }
    ++g_steps;
    if (g_failCountdown > 0) {
        // Set to 3, the countdown goes 2, 1, 0 and the third step fails; it then rests at 0, so
        // later steps pass.
        --g_failCountdown;
        return g_failCountdown == 0;
    }
    return false;
}

void beforeChange(const char *change) {
    if (g_beforeChange != nullptr) {
        g_beforeChange(g_beforeChangeContext, change);
    }
}

bool readFails() {
    if (g_beforeRead != nullptr) {
        g_beforeRead(g_beforeReadContext);
    }
    // The test for more than 0 comes first, so a countdown at rest is not taken below 0.
    return g_readFailCountdown > 0 && --g_readFailCountdown == 0;
}

SystemReplaceFailure systemReplaceFailure() {
    return g_systemReplaceFailure;
}

// Not used up by asking: a move that is tried again meets the same failure at each try.
MoveFailure moveFailure() {
    return g_moveFailure;
}

void beforePause() {
    if (g_beforePause != nullptr) {
        g_beforePause(g_beforePauseContext);
    }
}

bool writeRightRefused() {
    return g_refuseWriteRight;
}

} // namespace seams

void platformFailStepAt(long n) {
    // Counts from the next step, not from the first one ever counted; 0 or less calls off a
    // failure still waiting.
    g_failCountdown = n > 0 ? n : 0;
}

long platformSteps(void) {
    // Setting a failure does not reset this total, so the steps of one save are the difference
    // between two calls.
    return g_steps;
}

void platformBeforeStep(void (*hook)(void *context), void *context) {
    g_beforeStep = hook;
    g_beforeStepContext = context;
}

void platformFailSystemReplace(SystemReplaceFailure failure) {
    g_systemReplaceFailure = failure;
}

void platformFailMoves(MoveFailure failure) {
    g_moveFailure = failure;
}

void platformBeforePause(void (*hook)(void *context), void *context) {
    g_beforePause = hook;
    g_beforePauseContext = context;
}

void platformRefuseWriteRight(bool refuse) {
    g_refuseWriteRight = refuse;
}

void platformFailReadAt(long n) {
    g_readFailCountdown = n > 0 ? n : 0;
}

void platformBeforeRead(void (*hook)(void *context), void *context) {
    g_beforeRead = hook;
    g_beforeReadContext = context;
}

void platformBeforeChange(void (*hook)(void *context, const char *change), void *context) {
    g_beforeChange = hook;
    g_beforeChangeContext = context;
}
