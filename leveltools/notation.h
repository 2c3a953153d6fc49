// Levels in the notation of the level tools: rows of level characters made into cells and levels, and
// lines kept with a level for the game's writer (a remark under a level's rows, a collection's title).
#pragma once

#include <stdint.h>

#include <string>
#include <vector>

#include "file.h"

namespace notation {

// Rows of level characters as cells, row after row: as wide as the widest row, each row taken as the
// reader takes it (file::rowToCells). False when a character is no level character.
bool rowsToCells(const std::vector<std::string> &rows, int32_t *width, std::vector<TileState> *cells);
// A level of those cells with a copy of name, made by makeBlankLevel (unlinked, without kept lines);
// none when memory ran out.
Level *levelFromRows(const std::vector<std::string> &rows, const char *name);

// Where a line kept with a level is written: before the level (after the lines kept there already, as
// a collection's title stands before its first level), or after its rows, before the empty line that
// ends it, as the level's own line (as a remark under its rows is read).
enum class KeptPlace : int32_t { BeforeLevel, AfterRows };
// Keeps one line (without its line end) with a level, for the writer to write where place says, as if
// the reader had read it there. False, with the level unchanged, when memory ran out.
bool keepLine(Level *level, KeptPlace place, const char *text);

} // namespace notation
