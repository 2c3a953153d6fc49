// The generator's settings and the record of the shipped collections: see record.h.
#include "record.h"

#include <stdio.h>
#include <stdlib.h>

#include <fstream>
#include <sstream>

#include "file.h"

namespace gen {

namespace {

// Turns the text of a record into collections and levels and back again. readRecord goes line by
// line: a header opens a collection, and the lines after it fill the one opened last, through
// settingsParse and readLevelLine. recordText writes the same form through settingsText and
// levelLine, so a key or field added on one side needs its counterpart on the other. The small
// readers answer bad text with false, which readRecord turns into a message with the path and line
// number.
bool readRange(const std::string &value, int32_t *low, int32_t *high) {
    char *end = nullptr;
    long a = strtol(value.c_str(), &end, 10);
    // A single number is a range of one: "12" gives 12 and 12, "6-40" gives 6 and 40.
    long b = a;
    if (end == value.c_str()) {
        return false;
    }
    // The first number has been read, so a '-' here is the separator and not a sign; "6-" fails
    // because no digits follow it.
    if (*end == '-') {
        const char *start = end + 1;
        b = strtol(start, &end, 10);
        if (end == start) {
            return false;
        }
    }
    // Also catches text after the number, reversed ranges such as "9-3", and numbers too big for
    // long, which strtol cuts to its largest value. The limit makes the casts to int32_t fit, and
    // low and high are written only after this check.
    if (*end != '\0' || a < 0 || b < a || b > 1000000) {
        return false;
    }
    *low = (int32_t)a;
    *high = (int32_t)b;
    return true;
}

bool readNumber(const std::string &value, uint64_t *number) {
    char *end = nullptr;
    unsigned long long v = strtoull(value.c_str(), &end, 10);
    // strtoull accepts a minus sign and wraps the value round to a huge one, so the sign is
    // refused separately.
    if (end == value.c_str() || *end != '\0' || value[0] == '-') {
        return false;
    }
    *number = v;
    return true;
}

// The inverse of readRange: equal ends are written as one number, so 2 and 2 give "2", and 2 and 3
// give "2-3".
std::string range(int32_t low, int32_t high) {
    return low == high ? std::to_string(low) : std::to_string(low) + "-" + std::to_string(high);
}

// The keys of a drawn room and the filters on how a level is drawn, when they are not the defaults.
std::string drawnText(const Settings &settings) {
    // Each part begins with its own space, so the result can be appended to the other settings as
    // it is, and is empty when all of these are at their defaults.
    std::string text;
    if (settings.drawn) {
        text += " room=drawn wide=" + range(settings.minWide, settings.maxWide) +
                " high=" + range(settings.minHigh, settings.maxHigh) +
                " features=" + range(settings.minFeatures, settings.maxFeatures);
    }
    // Compared with a fresh Settings, so the default is stated only in the struct. Changing it
    // there also changes what a record line without this key means.
    if (settings.padding != Settings().padding) {
        text += " padding=" + std::to_string(settings.padding);
    }
    if (settings.haul != Settings().haul) {
        text += " haul=" + std::to_string(settings.haul);
    }
    if (settings.lean) {
        text += " lean=1";
    }
    return text;
}

} // namespace

// Writes the keys in a fixed order, so equal settings give equal text. The defaults begin
// "columns=2-3 rows=2 crates=2-3 floor=12".
std::string settingsText(const Settings &settings) {
    return "columns=" + range(settings.minColumns, settings.maxColumns) +
           " rows=" + range(settings.minRows, settings.maxRows) +
           " crates=" + range(settings.minCrates, settings.maxCrates) + " floor=" + std::to_string(settings.minFloor) +
           " cluster=" + std::to_string(settings.cluster) + " pulls=" + std::to_string(settings.pulls) +
           " pushes=" + range(settings.minPushes, settings.maxPushes) +
           " slack=" + range(settings.minSlack, settings.maxSlack) + " turns=" + std::to_string(settings.turns) +
           " straight=" + std::to_string(settings.straight) + " positions=" + std::to_string(settings.positions) +
           " choose=" + std::to_string(settings.choose) + " starts=" + std::to_string(settings.starts) +
           " screen=" + std::to_string(settings.screen) +
           " forgiveness=" + range(settings.minForgiveness, settings.maxForgiveness) +
           " greedy=" + std::to_string(settings.greedy) + drawnText(settings);
}

namespace {

// One "key=value" word into read; false when the key is unknown or the value bad.
bool parseWord(const std::string &key, const std::string &value, Settings *read) {
    int32_t low = 0;
    int32_t high = 0;
    uint64_t number = 0;
    // Each piece is 3 cells across and the outer wall adds one cell on either side, so 3 columns
    // need 3 * 3 + 2 = 11 cells of width. Checking the maximum is enough, as readRange has ensured
    // that the minimum is no larger.
    if (key == "columns") {
        return readRange(value, &read->minColumns, &read->maxColumns) && read->minColumns >= 1 &&
               read->maxColumns * 3 + 2 <= LEVEL_MAX_WIDTH;
    }
    if (key == "rows") {
        return readRange(value, &read->minRows, &read->maxRows) && read->minRows >= 1 &&
               read->maxRows * 3 + 2 <= LEVEL_MAX_HEIGHT;
    }
    if (key == "crates") {
        return readRange(value, &read->minCrates, &read->maxCrates) && read->minCrates >= 1;
    }
    if (key == "room") {
        read->drawn = value == "drawn";
        return value == "drawn" || value == "pieces";
    }
    // Here the numbers are cells inside the outer wall, so only the 2 wall cells are added.
    if (key == "wide") {
        return readRange(value, &read->minWide, &read->maxWide) && read->minWide >= 2 &&
               read->maxWide + 2 <= LEVEL_MAX_WIDTH;
    }
    if (key == "high") {
        return readRange(value, &read->minHigh, &read->maxHigh) && read->minHigh >= 2 &&
               read->maxHigh + 2 <= LEVEL_MAX_HEIGHT;
    }
    if (key == "features") {
        return readRange(value, &read->minFeatures, &read->maxFeatures) && read->maxFeatures <= 12;
    }
    if (key == "padding" || key == "haul" || key == "lean") {
        // For lean, field points at low itself, which makes the assignment below do nothing; the
        // flag is set from low afterwards.
        int32_t *field = key == "padding" ? &read->padding : key == "haul" ? &read->haul : &low;
        // These keys take one number, so a true range such as "3-5" is refused. A refused value
        // may still reach the field, which is harmless only because settingsParse drops its copy
        // on false.
        const bool ok = readRange(value, &low, &high) && low == high;
        *field = low;
        read->lean = key == "lean" ? low == 1 : read->lean;
        return ok && (key != "padding" || low <= 1000) && (key != "lean" || low <= 1);
    }
    if (key == "pushes") {
        return readRange(value, &read->minPushes, &read->maxPushes);
    }
    if (key == "slack") {
        return readRange(value, &read->minSlack, &read->maxSlack);
    }
    if (key == "forgiveness") {
        return readRange(value, &read->minForgiveness, &read->maxForgiveness) && read->maxForgiveness <= 1000;
    }
    if (key == "floor" || key == "cluster" || key == "turns" || key == "straight" || key == "choose" ||
        key == "starts") {
        int32_t *field = key == "floor"     ? &read->minFloor
                         : key == "cluster" ? &read->cluster
                         : key == "turns"   ? &read->turns
                         : key == "choose"  ? &read->choose
                         : key == "starts"  ? &read->starts
                                            : &read->straight;
        bool ok = readRange(value, &low, &high) && low == high;
        *field = low;
        // At least one candidate per place and one start per room are needed; the other keys here
        // may be 0.
        return ok && ((key != "choose" && key != "starts") || low >= 1);
    }
    if (key == "pulls" || key == "positions" || key == "screen" || key == "greedy") {
        // These are 64-bit counts, so they are read without readRange's limit. Zero is accepted
        // only for greedy, where it asks for no least effort.
        bool ok = readNumber(value, &number) && (number > 0 || key == "greedy");
        uint64_t *field = key == "pulls"       ? &read->pulls
                          : key == "positions" ? &read->positions
                          : key == "screen"    ? &read->screen
                                               : &read->greedy;
        *field = number;
        return ok;
    }
    return false;
}

} // namespace

bool settingsParse(Settings *settings, const std::string &text) {
    // Words are applied to a copy, so a bad word late in the text leaves the caller's settings as
    // they were. Keys not named keep the values passed in, and a key given twice takes the later
    // value.
    Settings read = *settings;
    std::istringstream words(text);
    std::string word;
    while (words >> word) {
        size_t equals = word.find('=');
        if (equals == std::string::npos || !parseWord(word.substr(0, equals), word.substr(equals + 1), &read)) {
            return false;
        }
    }
    *settings = read;
    return true;
}

namespace {

// "SOLVABLE/REACHABLE" into its two numbers.
bool readShare(const std::string &text, uint64_t *part, uint64_t *whole) {
    // "45/60" gives 45 and 60; a part larger than its whole is refused, while "0/0" passes.
    const size_t slash = text.find('/');
    return slash != std::string::npos && readNumber(text.substr(0, slash), part) &&
           readNumber(text.substr(slash + 1), whole) && *part <= *whole;
}

// A generated level's depth fields: "GREEDY TRAPS SOLVABLE/REACHABLE".
std::string depthFields(const RecordedLevel &level) {
    return std::to_string(level.greedy) + " " + std::to_string(level.traps) + " " + std::to_string(level.solvable) +
           "/" + std::to_string(level.reachable) +
           (level.spread ? " " + (level.runs < 0 ? std::string("?") : std::to_string(level.runs)) + ":" +
                               std::to_string(level.mostPushed)
                         : std::string());
}

// The spread "RUNS:MOST" when the word read as the start is one, then the start; true without it too.
bool readSpread(std::istringstream *fields, RecordedLevel *level) {
    // The caller has already read one word into start. A colon marks it as the spread, which is
    // how lines with and without that field are told apart, so a start's own text must not contain
    // one.
    const size_t colon = level->start.find(':');
    if (colon == std::string::npos) {
        return static_cast<bool>(*fields >> level->carve);
    }
    const std::string runs = level->start.substr(0, colon);
    uint64_t most = 0;
    uint64_t fewest = 0;
    if (!readNumber(level->start.substr(colon + 1), &most) || (runs != "?" && !readNumber(runs, &fewest))) {
        return false;
    }
    level->spread = true;
    level->runs = runs == "?" ? -1 : (int32_t)fewest;
    level->mostPushed = (int32_t)most;
    // Replaces the spread held in start with the real start, then reads the carve, leaving the
    // stream before the solution as the short path above does.
    return static_cast<bool>(*fields >> level->start >> level->carve);
}

} // namespace

// Fills level as it reads, so after false it may be partly filled and is to be thrown away, as
// readRecord does.
bool readLevelLine(const std::string &rest, bool handmade, RecordedLevel *level) {
    std::istringstream fields(rest);
    std::string seed;
    unsigned long long breadth = 0;
    unsigned long long greedy = 0;
    std::string forgiveness;
    // The order of these reads is the order of the fields. For a level drawn by hand the middle
    // groups are skipped without touching the stream, so the solution follows the breadth
    // directly.
    if (!(fields >> seed >> level->pushes >> level->moves >> breadth) ||
        (!handmade && !(fields >> greedy >> level->traps >> forgiveness >> level->start)) ||
        (!handmade && !readSpread(&fields, level)) || !(fields >> level->solution)) {
        return false;
    }
    level->breadth = breadth;
    level->greedy = greedy;
    if (!handmade && !readShare(forgiveness, &level->solvable, &level->reachable)) {
        return false;
    }
    // An empty solution is written as "-", since reading by words would otherwise take the next
    // field for it.
    if (level->solution == "-") {
        level->solution.clear();
    }
    if (handmade) {
        // The name is the rest of the line and may contain spaces. It still has the separating
        // space in front, hence the least length of 2: that space and one character.
        std::getline(fields, level->name);
        if (seed != "-" || level->name.size() < 2 || level->name[0] != ' ') {
            return false;
        }
        level->name.erase(0, 1);
        return true;
    }
    char *end = nullptr;
    level->seed = strtoull(seed.c_str(), &end, 16);
    std::string more;
    // The seed must have the full 16 digits that levelLine writes, and no word may follow the
    // solution.
    return seed.size() == 16 && *end == '\0' && !(fields >> more);
}

std::string levelLine(const RecordedLevel &level, bool handmade) {
    // 16 hexadecimal digits, padded with zeros, and the terminator.
    char seed[17];
    snprintf(seed, sizeof seed, "%016llx", (unsigned long long)level.seed);
    return "level " + (handmade ? std::string("-") : std::string(seed)) + " " + std::to_string(level.pushes) + " " +
           std::to_string(level.moves) + " " + std::to_string(level.breadth) + " " +
           (handmade ? "" : depthFields(level) + " " + level.start + " " + level.carve + " ") +
           (level.solution.empty() ? "-" : level.solution) + (handmade ? " " + level.name : "");
}

// Replaces what record held. On false it contains what was read before the bad line, and error
// says where reading stopped.
bool readRecord(const std::string &path, Record *record, std::string *error) {
    *record = Record();
    std::ifstream in(path);
    if (!in) {
        *error = "cannot open " + path;
        return false;
    }
    std::string line;
    int32_t number = 0;
    while (std::getline(in, line)) {
        ++number;
        std::string where = path + ":" + std::to_string(number) + ": ";
        if (line.empty() || line[0] == '#') {
            // Only comments before the first collection are kept; later ones and empty lines are
            // skipped, so recordText does not write them back.
            if (!line.empty() && record->collections.empty()) {
                record->head.push_back(line);
            }
            continue;
        }
        std::istringstream words(line);
        std::string word;
        words >> word;
        std::string rest;
        std::getline(words, rest);
        // Just the one separating space is removed, so further spaces at the start of a title are
        // kept.
        if (!rest.empty() && rest[0] == ' ') {
            rest.erase(0, 1);
        }
        if (word == "collection" || word == "handmade") {
            Collection collection;
            collection.file = rest;
            collection.handmade = word == "handmade";
            record->collections.push_back(collection);
            continue;
        }
        if (record->collections.empty()) {
            *error = where + "a line before the first collection";
            return false;
        }
        // The reference stays valid for the rest of this pass, since collections grows only in the
        // header branch, which has already continued.
        Collection &collection = record->collections.back();
        RecordedLevel level;
        bool ok = true;
        if (word == "title") {
            collection.title = rest;
        } else if (word == "settings") {
            // Starts from the defaults of a new Collection, so keys left out by drawnText come
            // back with their default values.
            ok = settingsParse(&collection.settings, rest);
        } else if (word == "level" && readLevelLine(rest, collection.handmade, &level)) {
            collection.levels.push_back(level);
        } else {
            ok = false;
        }
        if (!ok) {
            *error = where + (word == "level" ? "bad level" : word == "settings" ? "bad settings" : "unknown line");
            return false;
        }
    }
    return true;
}

std::string recordText(const Record &record) {
    std::string text;
    for (const std::string &line : record.head) {
        text += line + "\n";
    }
    for (const Collection &collection : record.collections) {
        // The empty line sets the sections apart for the eye and is skipped by readRecord.
        text += "\n" + std::string(collection.handmade ? "handmade " : "collection ") + collection.file + "\n";
        // A handmade section is written without title and settings, even if some were read for it.
        if (!collection.handmade) {
            text += "title " + collection.title + "\n";
            text += "settings " + settingsText(collection.settings) + "\n";
        }
        for (const RecordedLevel &level : collection.levels) {
            text += levelLine(level, collection.handmade) + "\n";
        }
    }
    return text;
}

} // namespace gen
