// The kit of the crash tests (test_file_crash.cpp, win/test_platform_win32.cpp): a save run in a child
// process of its own (crash_save) and ended at once just before each call that changes the disk, as a
// crash or a power cut would end it, and what it left in the collection's folder.
#pragma once

#include "kit.h"
#include "kit_process.h"

#include "platform.h"

#include <algorithm>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace crash {

namespace fs = std::filesystem;

// What a name holds where there is no file.
const char NO_FILE[] = "<no file>";

// The contents of a collection of the given number of levels, some 233 bytes a level: a save writes 32 KiB
// at a time, so 300 levels take three writes.
inline std::string collectionText(int levels, const char *name) {
    std::string text;
    for (int i = 0; i < levels; ++i) {
        text += "; " + std::string(name) + " " + std::to_string(i) + "\n";
        for (int row = 0; row < 11; ++row) {
            char edge = "#@$. *+"[(row + i) % 7];
            text += std::string(1, edge) + std::string(18, row == 0 || row == 10 ? '#' : ' ') + "\n";
        }
        text += "\n";
    }
    return text;
}

// A save to end: the collection in its folder and its other names there, the old and the new contents,
// and what makes the folder as it was before the save (and holds the file, where a case has it held).
struct Save {
    std::string folder;
    std::vector<std::string> names;    // the collection's names in the folder, the one saved first
    std::string contents;              // a file outside the folder with the new contents
    std::string old;                   // the old contents, or NO_FILE
    std::string now;                   // the new contents
    std::vector<std::string> controls; // crash_save's arguments after STOP: the failures a case asks for
    bool byName;                       // the save replaces the file by its name
    std::function<void()> prepare;
};

// What a crash left: whether the name holds the old or the new contents whole, and whether one of the
// game's hidden files beside it does. Every other entry of the folder must be one of those.
struct Left {
    bool nameWhole = false;
    bool besideWhole = false;
};

inline Left lookAtTheFolder(const Save &save, const std::string &label) {
    Left left;
    std::string file = save.folder + "/" + save.names[0];
    std::error_code missing;
    std::string atName = fs::exists(fs::u8path(file), missing) ? kitReadFile(file) : NO_FILE;
    left.nameWhole = atName == save.old || atName == save.now;
    for (const fs::directory_entry &entry : fs::directory_iterator(fs::u8path(save.folder))) {
        std::string leaf = entry.path().filename().u8string();
        if (std::find(save.names.begin(), save.names.end(), leaf) != save.names.end()) {
            continue;
        }
        EXPECT_EQ(leaf.rfind(".ladorix-", 0), 0u) << label << ": " << leaf << " is no hidden file of the game";
        std::string beside = kitReadFile(save.folder + "/" + leaf);
        left.besideWhole = left.besideWhole || beside == save.old || beside == save.now;
    }
    return left;
}

inline KitChildEnd saveInAChild(const Save &save, long stopAt) {
    std::vector<std::string> args = {kitProgramBeside(KIT_CRASH_SAVE), save.folder + "/" + save.names[0], save.contents,
                                     std::to_string(stopAt)};
    args.insert(args.end(), save.controls.begin(), save.controls.end());
    return kitRunChild(args);
}

// The calls that change the disk in the whole save, by name, from the same save run in this process by save.
inline std::vector<std::string> changesOf(const Save &save, const std::function<bool()> &saveHere) {
    save.prepare();
    std::vector<std::string> changes;
    platformBeforeChange([](void *seen, const char *change) { ((std::vector<std::string> *)seen)->push_back(change); },
                         &changes);
    bool saved = saveHere();
    platformBeforeChange(nullptr, nullptr);
    EXPECT_TRUE(saved);
    return changes;
}

// Ends the save in a child just before each of its changes in turn and looks at the folder each time; then
// lets it run to its end. A save that rewrites the file in place must have had steps at which only a copy
// beside the file held it whole.
inline void endAtEveryChange(const Save &save, const std::vector<std::string> &changes, const std::string &what) {
    ASSERT_GT(changes.size(), 4u) << what;
    bool torn = false;
    for (size_t n = 1; n <= changes.size(); ++n) {
        std::string label = what + ", ended before change " + std::to_string(n) + " (" + changes[n - 1] + ")";
        save.prepare();
        KitChildEnd end = saveInAChild(save, (long)n);
        ASSERT_TRUE(end.crashed) << label << ": the child ended by itself with code " << end.code;
        Left left = lookAtTheFolder(save, label);
        EXPECT_TRUE(left.nameWhole || left.besideWhole) << label << ": the collection is lost";
        if (save.byName) {
            EXPECT_TRUE(left.nameWhole) << label << ": the name holds neither the old nor the new bytes";
        }
        torn = torn || !left.nameWhole;
    }
    EXPECT_EQ(torn, !save.byName) << what;
    // Not ended, the child saves, and leaves nothing beside the file.
    save.prepare();
    KitChildEnd end = saveInAChild(save, 0);
    EXPECT_FALSE(end.crashed) << what;
    EXPECT_EQ(end.code, 0) << what;
    EXPECT_EQ(kitReadFile(save.folder + "/" + save.names[0]), save.now) << what;
    EXPECT_EQ(std::distance(fs::directory_iterator(fs::u8path(save.folder)), fs::directory_iterator()),
              (long)save.names.size())
        << what;
}

} // namespace crash
