// The test controls of the platform seam, the same on every system: the file-changing steps counted and
// one of them made to fail with a hook before each, a hook before every call that changes the disk, the
// system's own replace call and the moves after it made to fail, a hook before every pause that waits for
// another program, a read made to fail, and a hook that runs before every read. The platform files and the
// save ask here.
#pragma once

#include "platform.h"

namespace seams {

// Counts a file-changing step; true when a test asked for this one to fail.
bool stepFails();

// Runs the hook a test set before a call of a save that changes the disk (named by change).
void beforeChange(const char *change);

// Runs the hook a test set, then counts a read; true when a test asked for this read to fail.
bool readFails();

// How a test asked the system's own replace call to fail.
SystemReplaceFailure systemReplaceFailure();

// Which moves a test asked to fail.
MoveFailure moveFailure();

// Runs the hook a test set before a pause that waits for another program.
void beforePause();

// True when a test asked the system to deny the right to write an existing file.
bool writeRightRefused();

} // namespace seams
