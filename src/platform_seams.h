// The test controls of the platform seam, the same on every system: the file-changing steps counted and
// one of them made to fail, a read made to fail, and a hook that runs before every read. The platform
// files ask here and set their own system's error code.
#pragma once

namespace seams {

// Counts a file-changing step; true when a test asked for this one to fail.
bool stepFails();

// Runs the hook a test set, then counts a read; true when a test asked for this read to fail.
bool readFails();

} // namespace seams
