// The few operating-system calls of the game, which a port to another system gives a file of its own.
#pragma once

#include <stddef.h>
#include <stdint.h>

// Largest level file the game opens: far beyond any real collection, small enough to answer at once.
enum : int64_t { LEVEL_FILE_MAX_BYTES = 64LL * 1024 * 1024 };

// Opens a level file for reading without ever blocking: only a regular file of at most
// LEVEL_FILE_MAX_BYTES is opened (no pipe, device, socket or folder). A handle, or -1.
int platformOpenLevelFile(const char *path);
// Reads up to size bytes: the count, 0 at the end of the file, -1 on a read error.
long platformReadLevelFile(int handle, char *buffer, size_t size);
void platformCloseLevelFile(int handle);

// The system's own line end, which a save gives the lines it makes itself (names, rows, the empty line
// after a level) in a new collection or one whose file mixes line ends: a line feed on POSIX systems, a
// carriage return and a line feed on Windows. A file of one line end keeps it.
const char *platformLineEnd(void);
// True where a save gives back every line it did not make with the line end it was read with, carriage
// returns, line feed or none (Windows); false where every line of a save ends in the collection's line end
// (POSIX).
bool platformKeepsLineEnds(void);

// Replaces the contents of the file at path (following symbolic links; a missing file is created) by
// the given bytes, so that the file holds either its old or its new contents whole, whatever fails.
// Normally a new file is written beside it and renamed over it; where that would change the file's
// owner or group, split it from its other hard links, or is refused, the file is rewritten in place
// with its space reserved first and its old contents written back if a write fails. False when the
// contents could not be saved; the file is then as it was.
bool platformReplaceFile(const char *path, const char *bytes, size_t size);

// True when nothing at all is found at the path (no file, and no folder on the way is missing it as a
// folder), so that the path names a file not yet made.
bool platformIsMissingFile(const char *path);

// A write past the file size limit fails like any other write instead of ending the program.
void platformIgnoreFileSizeSignal(void);

// Makes the program's own folder the working folder when the working folder lacks one of the game's files,
// so that a file missing there too is looked for, and named, in the program's folder (Windows, where the
// game may be started from any folder; on POSIX systems its launcher starts it in its folder, and this does
// nothing).
void platformFindGameFolder(const char *const *files, size_t count);
// The full path of a file of the working folder as a message names it: UTF-8, cut to fit size bytes.
void platformFullPath(const char *file, char *out, size_t size);

// True when what the program writes on standard output can be seen: always on POSIX systems; on Windows
// only with a console attached (a double-clicked program has none).
bool platformHasConsole(void);

// Test control: the n-th step from now that changes a file (reserving, writing, cutting, syncing,
// renaming) fails as a full disk would (1 = the very next); 0 switches it off. Restoring an old file
// after a failure is never failed on purpose.
void platformFailStepAt(long n);
// Number of file-changing steps since the program started.
long platformSteps(void);
// Test control: the n-th read of a level file from now fails as a failing disk would (1 = the very
// next); 0 switches it off.
void platformFailReadAt(long n);
// Test control: a function called before every file-changing step of a save, before it is counted (none
// switches it off), so that a test can look at the disk in the middle of a save.
void platformBeforeStep(void (*hook)(void *context), void *context);
// How the system's own replace that keeps everything the old file had (ReplaceFileW on Windows) fails in a
// test, each way leaving the disk as the system's documentation says: refused as on a file system without
// it (a save then moves the new file over the old one and gives it the old one's attributes); the old file
// not removed (both files keep their names); the new file not moved (both keep their names, the old file
// having been put back); the new file not moved and the old one left under the backup name, so that the
// file's own name holds nothing; and the replace done (the new file in place, the old one under the backup
// name) but answered as though the old file could not be removed.
enum class SystemReplaceFailure : int32_t {
    None,
    Refused,
    OldNotRemoved,
    NewNotMoved,
    NewNotMovedOldAside,
    DoneButOldNotRemoved
};
// Test control: the system's own replace fails as given (None switches it off). No effect where the system
// has no such call.
void platformFailSystemReplace(SystemReplaceFailure failure);
// Which moves of a save fail in a test, as if another program held the file for good: none, the moves that
// put the new file in the old one's place, or every move (putting the old file back too).
enum class MoveFailure : int32_t { None, NewFile, Every };
// Test control: the moves of a save that follow the system's own replace fail as given. No effect where the
// system has no such call (its one move of a save fails as a step does: platformFailStepAt).
void platformFailMoves(MoveFailure failure);
// Test control: a function called before every pause of a save that waits for another program to let go of
// the file (none switches it off), so that a test can let go of it there. No effect where a save never
// waits.
void platformBeforePause(void (*hook)(void *context), void *context);
// Test control: with refuse true, the system answers that the player may not write an existing file (as
// for a file whose permissions or access list deny writing, which a test run as root or under wine cannot
// make), and a save over it is refused before anything is written.
void platformRefuseWriteRight(bool refuse);
// Test control: a function called just before every call of a save that changes the disk (making,
// writing, flushing, moving or removing a file beside the collection, setting a file's attributes, and
// reserving, writing or cutting the collection itself), with a short name of the change (none switches it
// off), so that a test can end the process there as a crash or a power cut would and look at what is left.
void platformBeforeChange(void (*hook)(void *context, const char *change), void *context);
// Test control: a function called before every read of a level file (none switches it off), so that a
// test can change the file while it is being read.
void platformBeforeRead(void (*hook)(void *context), void *context);
