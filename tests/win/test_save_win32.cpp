// How a save on Windows (src/platform_win32.cpp) puts the new file in place, under wine: the new file hidden
// while it is written, a file held for a moment waited for, ReplaceFileW failing half way in each documented
// way, the way without it, a backup that cannot be removed, and every Windows save path ended at every step
// as a crash would end it.
#include "crash_cases.h"
#include "win32_cases.h"

#include <string.h>

#include <string>
#include <vector>

namespace {

// What a test sees of the new file in the middle of a save.
struct MidSave {
    fs::path dir;
    int temporaries = 0;
    DWORD attributes = 0;
};

void lookAtTheTemporaryFile(void *context) {
    MidSave *seen = (MidSave *)context;
    for (const fs::directory_entry &entry : fs::directory_iterator(seen->dir)) {
        if (entry.path().extension() == L".tmp") {
            ++seen->temporaries;
            seen->attributes = GetFileAttributesW(entry.path().c_str());
        }
    }
}

// The new file is hidden while it is written and shows as the old one did once it is in place.
TEST_F(PlatformWin32, TheNewFileIsHiddenWhileItIsWritten) {
    kitWriteFile(path("palyak.txt"), OLD_CONTENT);
    MidSave seen;
    seen.dir = dir;
    platformBeforeStep(lookAtTheTemporaryFile, &seen);
    Level *collection = newCollection();
    bool saved = saveLevel(collection, path("palyak.txt").c_str());
    platformBeforeStep(nullptr, nullptr);
    unloadLevel(collection);
    ASSERT_TRUE(saved);
    EXPECT_GT(seen.temporaries, 0);
    EXPECT_EQ(seen.attributes & FILE_ATTRIBUTE_HIDDEN, (DWORD)FILE_ATTRIBUTE_HIDDEN);
    EXPECT_EQ(GetFileAttributesW((dir / L"palyak.txt").c_str()) & (FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_TEMPORARY),
              0u);
    EXPECT_EQ(entries(), std::vector<std::string>{"palyak.txt"});
}

// Another program that holds the file open for a moment (a virus scanner, an indexer, a sync tool) is
// waited for, however it shares the file: it lets go at the save's second pause, 100 ms after it took the
// file, and the new file takes the old one's place. One that never lets go leaves the old bytes where they
// were, after the same tries, unless it lets others write, when the file is written in place.
struct Hold {
    HANDLE handle;
    ULONGLONG since; // when it took the file
    int pauses;      // pauses of the save so far
    int letGoAt;     // the pause at which it lets go (0: never)
};

void letGoAtItsPause(void *context) {
    Hold *hold = (Hold *)context;
    if (++hold->pauses != hold->letGoAt) {
        return;
    }
    while (GetTickCount64() - hold->since < 100) {
        Sleep(5);
    }
    CloseHandle(hold->handle);
    hold->handle = INVALID_HANDLE_VALUE;
}

TEST_F(PlatformWin32, AFileHeldForAMomentIsWaitedForHoweverItIsHeld) {
    struct Case {
        const char *what;
        DWORD sharing;
        int letGoAt;
        bool saved;
        bool sameFile; // written in place, not replaced by a new file
    } cases[] = {
        {"shared with nobody", 0, 2, true, false},
        {"shared for reading", FILE_SHARE_READ, 2, true, false},
        {"shared for reading and renaming", FILE_SHARE_READ | FILE_SHARE_DELETE, 2, true, false},
        {"shared for reading and writing", FILE_SHARE_READ | FILE_SHARE_WRITE, 2, true, false},
        {"shared with nobody, for good", 0, 0, false, true},
        {"shared for reading, for good", FILE_SHARE_READ, 0, false, true},
        {"shared for reading and writing, for good", FILE_SHARE_READ | FILE_SHARE_WRITE, 0, true, true},
    };
    for (const Case &c : cases) {
        kitWriteFile(path("palyak.txt"), OLD_CONTENT);
        uint64_t index = fileIndex(path("palyak.txt"));
        Hold hold = {
            CreateFileW((dir / L"palyak.txt").c_str(), GENERIC_READ, c.sharing, nullptr, OPEN_EXISTING, 0, nullptr),
            GetTickCount64(), 0, c.letGoAt};
        ASSERT_NE(hold.handle, INVALID_HANDLE_VALUE) << c.what;
        platformBeforePause(letGoAtItsPause, &hold);
        Level *collection = newCollection();
        bool saved = saveLevel(collection, path("palyak.txt").c_str());
        platformBeforePause(nullptr, nullptr);
        unloadLevel(collection);
        if (hold.handle != INVALID_HANDLE_VALUE) {
            CloseHandle(hold.handle);
        }
        EXPECT_EQ(saved, c.saved) << c.what;
        // Let go at its pause, it is waited for no longer; held for good, the save tries five times.
        EXPECT_EQ(hold.pauses, c.letGoAt != 0 ? c.letGoAt : 4) << c.what;
        EXPECT_EQ(kitReadFile(path("palyak.txt")), saved ? kitOnDisk(NEW_TEXT) : std::string(OLD_CONTENT)) << c.what;
        EXPECT_EQ(fileIndex(path("palyak.txt")) == index, c.sameFile) << c.what;
        EXPECT_EQ(entries(), std::vector<std::string>{"palyak.txt"}) << c.what;
    }
}

// Where ReplaceFileW fails half way, the save knows where the old and the new file are: the new file is put
// in place, or the old one put back (and then written in place), and a file that may be the only copy of
// either is never removed. Each documented failure, with the moves after it failing or not, and the
// in-place rewrite failing or not.
TEST_F(PlatformWin32, AHalfFailedReplaceNeverLosesBothCopies) {
    const std::string NEW_BYTES = kitOnDisk(NEW_TEXT);
    enum class AtName { Old, New, Nothing };
    struct Case {
        SystemReplaceFailure failure;
        MoveFailure moves;
        bool inPlaceFails;
        bool saved;
        AtName atName;
        std::vector<std::string> aside; // the contents of the files left beside it, sorted
    } cases[] = {
        {SystemReplaceFailure::OldNotRemoved, MoveFailure::None, false, true, AtName::New, {}},
        {SystemReplaceFailure::OldNotRemoved, MoveFailure::NewFile, false, true, AtName::New, {}},
        {SystemReplaceFailure::OldNotRemoved, MoveFailure::NewFile, true, false, AtName::Old, {}},
        {SystemReplaceFailure::OldNotRemoved, MoveFailure::Every, true, false, AtName::Old, {}},
        {SystemReplaceFailure::NewNotMoved, MoveFailure::None, false, true, AtName::New, {}},
        {SystemReplaceFailure::NewNotMoved, MoveFailure::NewFile, false, true, AtName::New, {}},
        {SystemReplaceFailure::NewNotMoved, MoveFailure::NewFile, true, false, AtName::Old, {}},
        {SystemReplaceFailure::NewNotMoved, MoveFailure::Every, true, false, AtName::Old, {}},
        {SystemReplaceFailure::NewNotMovedOldAside, MoveFailure::None, false, true, AtName::New, {}},
        {SystemReplaceFailure::NewNotMovedOldAside, MoveFailure::NewFile, false, true, AtName::New, {}},
        {SystemReplaceFailure::NewNotMovedOldAside, MoveFailure::NewFile, true, false, AtName::Old, {}},
        // The replace was done and answered a failure: the file at the name is the new one by its identity.
        {SystemReplaceFailure::DoneButOldNotRemoved, MoveFailure::None, false, true, AtName::New, {}},
        {SystemReplaceFailure::DoneButOldNotRemoved, MoveFailure::Every, false, true, AtName::New, {}},
        // Neither file can be moved: both stay where they are, under names of their own.
        {SystemReplaceFailure::NewNotMovedOldAside,
         MoveFailure::Every,
         false,
         false,
         AtName::Nothing,
         {OLD_CONTENT, NEW_BYTES}},
    };
    Level *collection = newCollection();
    for (const Case &c : cases) {
        std::string what = "failure " + std::to_string((int)c.failure) + ", moves " + std::to_string((int)c.moves) +
                           (c.inPlaceFails ? ", the in-place rewrite failing" : "");
        for (const std::string &name : entries()) {
            SetFileAttributesW((dir / wide(name)).c_str(), FILE_ATTRIBUTE_NORMAL);
            fs::remove(dir / wide(name));
        }
        kitWriteFile(path("palyak.txt"), OLD_CONTENT);
        platformFailSystemReplace(c.failure);
        platformFailMoves(c.moves);
        // The new file is written and flushed and the move taken: the next step is the in-place rewrite's.
        platformFailStepAt(c.inPlaceFails ? 4 : 0);
        bool saved = saveLevel(collection, path("palyak.txt").c_str());
        platformFailStepAt(0);
        platformFailMoves(MoveFailure::None);
        platformFailSystemReplace(SystemReplaceFailure::None);
        EXPECT_EQ(saved, c.saved) << what;
        bool there = GetFileAttributesW((dir / L"palyak.txt").c_str()) != INVALID_FILE_ATTRIBUTES;
        EXPECT_EQ(there, c.atName != AtName::Nothing) << what;
        if (there) {
            EXPECT_EQ(kitReadFile(path("palyak.txt")), c.atName == AtName::New ? NEW_BYTES : std::string(OLD_CONTENT))
                << what;
        }
        std::vector<std::string> aside;
        for (const std::string &name : entries()) {
            if (name != "palyak.txt") {
                aside.push_back(kitReadFile(path(name)));
            }
        }
        std::sort(aside.begin(), aside.end());
        std::vector<std::string> expected = c.aside;
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(aside, expected) << what;
    }
    unloadLevel(collection);
}

// Where the system's own replace is refused (wine, some network drives), the new file is moved over the
// old one and given the old one's attributes.
TEST_F(PlatformWin32, WithoutTheSystemsReplaceTheAttributesAreStillKept) {
    DWORD wanted = FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_ARCHIVE;
    for (bool refused : {false, true}) {
        kitWriteFile(path("rejtett.txt"), OLD_CONTENT);
        ASSERT_TRUE(SetFileAttributesW((dir / L"rejtett.txt").c_str(), wanted));
        if ((GetFileAttributesW((dir / L"rejtett.txt").c_str()) & wanted) != wanted) {
            GTEST_SKIP() << "this file system keeps no hidden attribute";
        }
        platformFailSystemReplace(refused ? SystemReplaceFailure::Refused : SystemReplaceFailure::None);
        Level *collection = newCollection();
        bool saved = saveLevel(collection, path("rejtett.txt").c_str());
        platformFailSystemReplace(SystemReplaceFailure::None);
        unloadLevel(collection);
        EXPECT_TRUE(saved) << refused;
        EXPECT_EQ(GetFileAttributesW((dir / L"rejtett.txt").c_str()) & wanted, wanted) << refused;
        EXPECT_EQ(kitReadFile(path("rejtett.txt")), kitOnDisk(NEW_TEXT)) << refused;
        EXPECT_EQ(entries(), std::vector<std::string>{"rejtett.txt"}) << refused;
        SetFileAttributesW((dir / L"rejtett.txt").c_str(), FILE_ATTRIBUTE_NORMAL);
    }
}

// A backup that cannot be removed once the new file is in place (another program holds it) stays beside
// the collection hidden, with the old bytes; the save has succeeded.
struct BackupHold {
    fs::path dir;
    HANDLE handle = INVALID_HANDLE_VALUE;
};

void holdTheBackup(void *context, const char *change) {
    BackupHold *hold = (BackupHold *)context;
    if (strcmp(change, "remove") != 0 || hold->handle != INVALID_HANDLE_VALUE) {
        return;
    }
    for (const fs::directory_entry &entry : fs::directory_iterator(hold->dir)) {
        if (entry.path().filename().wstring().rfind(L".ladorix-", 0) == 0) {
            hold->handle =
                CreateFileW(entry.path().c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
        }
    }
}

TEST_F(PlatformWin32, ABackupThatCannotBeRemovedIsHidden) {
    kitWriteFile(path("palyak.txt"), OLD_CONTENT);
    BackupHold hold;
    hold.dir = dir;
    platformBeforeChange(holdTheBackup, &hold);
    Level *collection = newCollection();
    bool saved = saveLevel(collection, path("palyak.txt").c_str());
    platformBeforeChange(nullptr, nullptr);
    unloadLevel(collection);
    ASSERT_NE(hold.handle, INVALID_HANDLE_VALUE);
    CloseHandle(hold.handle);
    EXPECT_TRUE(saved);
    EXPECT_EQ(kitReadFile(path("palyak.txt")), kitOnDisk(NEW_TEXT));
    std::vector<std::string> names = entries();
    ASSERT_EQ(names.size(), 2u);
    EXPECT_EQ(names[1], "palyak.txt");
    EXPECT_EQ(names[0].rfind(".ladorix-", 0), 0u) << names[0];
    EXPECT_EQ(kitReadFile(path(names[0])), OLD_CONTENT);
    EXPECT_NE(GetFileAttributesW((dir / wide(names[0])).c_str()) & FILE_ATTRIBUTE_HIDDEN, 0u);
}

// The save paths that only Windows has, ended at every step as a crash would end them (crash_cases.h; the
// paths both systems have are in test_file_crash): a file held open by another program that lets others
// write it (rewritten in place beside the new file), the replace refused (the new file moved over the old
// one), and the replace failing half way in each documented way, the moves after it failing or not. The
// collection is whole, old or new, at its name or under a hidden name beside it, at every step.
TEST_F(PlatformWin32, AtEveryStepOfAWindowsSaveTheCollectionIsWhole) {
    struct Case {
        const char *what;
        bool held;
        SystemReplaceFailure failure;
        MoveFailure moves;
        bool byName; // the name holds the old or the new bytes at every step
    } cases[] = {
        {"held by a program that lets others write", true, SystemReplaceFailure::None, MoveFailure::None, false},
        {"the replace refused", false, SystemReplaceFailure::Refused, MoveFailure::None, true},
        {"the old file not removed", false, SystemReplaceFailure::OldNotRemoved, MoveFailure::None, true},
        {"the new file not moved, nor movable", false, SystemReplaceFailure::NewNotMoved, MoveFailure::NewFile, false},
        {"the old file aside, the new one not movable", false, SystemReplaceFailure::NewNotMovedOldAside,
         MoveFailure::NewFile, false},
        {"the replace done, answered as failed", false, SystemReplaceFailure::DoneButOldNotRemoved, MoveFailure::None,
         true},
    };
    KitFolder sources("crash-source");
    ASSERT_FALSE(sources.path().empty());
    const std::string old = crash::collectionText(3, "Régi");
    const std::string now = crash::collectionText(300, "Új");
    kitWriteFile(sources.file("uj.txt"), now);
    HANDLE holder = INVALID_HANDLE_VALUE;
    for (const Case &c : cases) {
        crash::Save save;
        save.folder = utf8(dir.wstring());
        save.names = {"palyak.txt"};
        save.contents = sources.file("uj.txt");
        save.old = old;
        save.now = now;
        save.controls = {"0", std::to_string((int)c.failure), std::to_string((int)c.moves)};
        save.byName = c.byName;
        save.prepare = [&] {
            if (holder != INVALID_HANDLE_VALUE) {
                CloseHandle(holder);
                holder = INVALID_HANDLE_VALUE;
            }
            for (const std::string &name : entries()) {
                SetFileAttributesW((dir / wide(name)).c_str(), FILE_ATTRIBUTE_NORMAL);
                fs::remove(dir / wide(name));
            }
            kitWriteFile(path("palyak.txt"), old);
            if (c.held) {
                holder = CreateFileW((dir / L"palyak.txt").c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                     nullptr, OPEN_EXISTING, 0, nullptr);
            }
        };
        std::vector<std::string> changes = crash::changesOf(save, [&] {
            platformFailSystemReplace(c.failure);
            platformFailMoves(c.moves);
            bool saved = platformReplaceFile(path("palyak.txt").c_str(), now.data(), now.size());
            platformFailMoves(MoveFailure::None);
            platformFailSystemReplace(SystemReplaceFailure::None);
            return saved;
        });
        crash::endAtEveryChange(save, changes, c.what);
    }
    if (holder != INVALID_HANDLE_VALUE) {
        CloseHandle(holder);
    }
}

} // namespace
