// The generator's rooms: pieces of 3 x 3 cells laid side by side inside an outer wall, the largest piece
// of floor kept, no dead ends and no open 3 x 3 block; and rows made into a closed level.
#pragma once

#include <stdint.h>

#include <string>
#include <vector>

#include "random.h"
#include "record.h"

namespace gen {

typedef std::vector<std::string> Grid; // '#' wall, anything else floor

// A room of the settings' size from the random numbers: empty when it came out too small.
Grid makeRoom(const Settings &settings, Random *random);
// The rows filled with blanks to the widest, as the reader fills them.
Grid paddedRows(const std::vector<std::string> &rows);
// The rows with every cell the figure cannot reach (crates and all) turned into wall, and the rows and
// columns that then hold only wall beyond the room's outer wall cut away.
std::vector<std::string> closeRows(const std::vector<std::string> &rows);
// True when the rows look built: as wide as each other, every cell that is no wall reachable by the
// figure, and the outermost rows and columns all wall.
bool isClosed(const std::vector<std::string> &rows);

// No 3 x 3 block of the level is all floor (the figure's and the targets' cells count as floor).
bool hasOpenBlock(const std::vector<std::string> &rows);

} // namespace gen
