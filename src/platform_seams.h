// The test controls of the platform seam, the same on every system: the file-changing steps counted and
// one of them made to fail with a hook before each, the system's own replace call refused, a read made to
// fail, and a hook that runs before every read. The platform files and the save ask here.
#pragma once

namespace seams {

// Counts a file-changing step; true when a test asked for this one to fail.
bool stepFails();

// Runs the hook a test set, then counts a read; true when a test asked for this read to fail.
bool readFails();

// True when a test asked the system's own replace call to fail.
bool systemReplaceRefused();

// True when a test asked the system to deny the right to write an existing file.
bool writeRightRefused();

} // namespace seams
