// Saving collections: the old file survives every failed save; permissions, links and refused targets.
#include "kit.h"

#include "file.h"
#include "platform.h"

#include <dirent.h>
#include <grp.h>
#include <signal.h>
#include <string.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace {

class SaveTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_FALSE(dir.empty());
        collection = makeCollection(200);
    }
    void TearDown() override { unloadLevel(collection); }
    std::string path(const std::string &leaf) const { return folder.file(leaf); }

    // A collection of the given number of 19 x 11 levels: well over a page of text.
    static Level *makeCollection(int count) {
        std::vector<Level *> levels;
        for (int i = 0; i < count; ++i) {
            Level *level = kitBlankLevel(LEVEL_MAX_WIDTH, LEVEL_MAX_HEIGHT, ("Szint " + std::to_string(i)).c_str());
            for (int c = 0; c < LEVEL_MAX_WIDTH * LEVEL_MAX_HEIGHT; ++c) {
                level->cells[c] = (TileState)(1 + (c + i) % 7);
            }
            levels.push_back(level);
        }
        return kitLinkLevels(levels);
    }

    KitFolder folder{"save"};
    const std::string dir = folder.path();
    Level *collection = nullptr;
};

const char OLD_CONTENT[] = "; Régi\n#####\n#@$.#\n#####\n\n";

std::vector<std::string> folderEntries(const std::string &folder) {
    std::vector<std::string> names;
    DIR *listing = opendir(folder.c_str());
    if (listing == nullptr) {
        return names;
    }
    while (struct dirent *entry = readdir(listing)) {
        if (strcmp(entry->d_name, ".") != 0 && strcmp(entry->d_name, "..") != 0) {
            names.push_back(entry->d_name);
        }
    }
    closedir(listing);
    std::sort(names.begin(), names.end());
    return names;
}

mode_t modeOf(const std::string &file) {
    struct stat info;
    return stat(file.c_str(), &info) == 0 ? (info.st_mode & 07777) : (mode_t)-1;
}

bool isLink(const std::string &file) {
    struct stat info;
    return lstat(file.c_str(), &info) == 0 && S_ISLNK(info.st_mode);
}

// Runs body in a child process and gives its exit code (-1 when it did not exit normally).
int inChild(const std::function<int()> &body) {
    fflush(nullptr);
    pid_t child = fork();
    if (child == 0) {
        _exit(body());
    }
    int status = 0;
    if (child < 0 || waitpid(child, &status, 0) != child || !WIFEXITED(status)) {
        return -1;
    }
    return WEXITSTATUS(status);
}

// Exit codes of the children that save.
enum { SAVED = 10, NOT_SAVED = 11, NO_PRIVILEGE_DROP = 12 };

int saveResult(const Level *first, const std::string &file) {
    return saveLevel(first, file.c_str()) ? SAVED : NOT_SAVED;
}

// In a child: as root, becomes an ordinary user first, since permission bits do not stop root.
bool dropPrivileges() {
    if (geteuid() != 0) {
        return true;
    }
    return setgid(65534) == 0 && setuid(65534) == 0 && geteuid() == 65534;
}

void limitFileSize(rlim_t bytes) {
    signal(SIGXFSZ, SIG_IGN);
    struct rlimit limit = {bytes, bytes};
    setrlimit(RLIMIT_FSIZE, &limit);
}

std::string expectedText(const Level *first) {
    std::string text;
    for (const Level *level = first; level != nullptr; level = level->next) {
        text += "; " + std::string(level->name) + "\n";
        for (int r = 0; r < level->height; ++r) {
            for (int c = 0; c < level->width; ++c) {
                text += tileToChar(level->cells[c + r * level->width]);
            }
            text += "\n";
        }
        text += "\n";
    }
    return text;
}

TEST_F(SaveTest, ReplacesTheFileAndKeepsItsPermissions) {
    for (mode_t mode : {0600, 0640, 0664, 0751}) {
        std::string file = path("gyujtemeny.txt");
        kitWriteFile(file, OLD_CONTENT);
        ASSERT_EQ(chmod(file.c_str(), mode), 0);
        ASSERT_TRUE(saveLevel(collection, file.c_str()));
        EXPECT_EQ(kitReadFile(file), expectedText(collection));
        EXPECT_EQ(modeOf(file), mode);
        EXPECT_EQ(folderEntries(dir), std::vector<std::string>{"gyujtemeny.txt"});
    }
}

TEST_F(SaveTest, NewFileFollowsTheUmask) {
    struct Case {
        mode_t umask;
        mode_t mode;
    } cases[] = {{022, 0644}, {077, 0600}, {0, 0666}, {027, 0640}};
    for (const Case &c : cases) {
        std::string file = path("uj-" + std::to_string(c.umask) + ".txt");
        mode_t previous = umask(c.umask);
        bool saved = saveLevel(collection, file.c_str());
        umask(previous);
        ASSERT_TRUE(saved);
        EXPECT_EQ(modeOf(file), c.mode) << "umask " << c.umask;
        EXPECT_EQ(kitReadFile(file), expectedText(collection));
    }
}

TEST_F(SaveTest, SymbolicLinksStayLinks) {
    ASSERT_EQ(mkdir(path("valodi").c_str(), 0755), 0);
    kitWriteFile(path("valodi/palya.txt"), OLD_CONTENT);
    ASSERT_EQ(chmod(path("valodi/palya.txt").c_str(), 0604), 0);
    // A relative link, one in another folder relative to its own folder, an absolute one, a dangling one.
    ASSERT_EQ(symlink("valodi/palya.txt", path("kozvetlen.txt").c_str()), 0);
    ASSERT_EQ(symlink("../kozvetlen.txt", path("valodi/vissza.txt").c_str()), 0);
    ASSERT_EQ(symlink(path("valodi/vissza.txt").c_str(), path("lanc.txt").c_str()), 0);
    ASSERT_EQ(symlink("valodi/uj.txt", path("fuggo.txt").c_str()), 0);
    for (const char *name : {"kozvetlen.txt", "lanc.txt"}) {
        kitWriteFile(path("valodi/palya.txt"), OLD_CONTENT);
        ASSERT_TRUE(saveLevel(collection, path(name).c_str())) << name;
        EXPECT_TRUE(isLink(path("kozvetlen.txt")));
        EXPECT_TRUE(isLink(path("valodi/vissza.txt")));
        EXPECT_TRUE(isLink(path("lanc.txt")));
        EXPECT_EQ(kitReadFile(path("valodi/palya.txt")), expectedText(collection)) << name;
        EXPECT_EQ(modeOf(path("valodi/palya.txt")), 0604u);
    }
    ASSERT_TRUE(saveLevel(collection, path("fuggo.txt").c_str()));
    EXPECT_TRUE(isLink(path("fuggo.txt")));
    EXPECT_EQ(kitReadFile(path("valodi/uj.txt")), expectedText(collection));
    EXPECT_EQ(folderEntries(dir), (std::vector<std::string>{"fuggo.txt", "kozvetlen.txt", "lanc.txt", "valodi"}));
    EXPECT_EQ(folderEntries(path("valodi")), (std::vector<std::string>{"palya.txt", "uj.txt", "vissza.txt"}));
}

TEST_F(SaveTest, RefusedTargets) {
    ASSERT_EQ(mkdir(path("mappa").c_str(), 0755), 0);
    kitWriteFile(path("mappa/benne.txt"), OLD_CONTENT);
    ASSERT_EQ(symlink("hurok2", path("hurok1").c_str()), 0);
    ASSERT_EQ(symlink("hurok1", path("hurok2").c_str()), 0);
    const std::string refused[] = {
        "",
        path("mappa"),             // a folder
        path("mappa/"),            // a name that can only be a folder
        path("nincs/palya.txt"),   // a folder that does not exist
        path("mappa/benne.txt/x"), // a file used as a folder
        path("hurok1"),            // links in a loop
        "/dev/null",               // not a plain file
    };
    for (const std::string &file : refused) {
        EXPECT_FALSE(saveLevel(collection, file.c_str())) << file;
    }
    EXPECT_EQ(kitReadFile(path("mappa/benne.txt")), OLD_CONTENT);
    EXPECT_EQ(folderEntries(dir), (std::vector<std::string>{"hurok1", "hurok2", "mappa"}));
    EXPECT_EQ(folderEntries(path("mappa")), std::vector<std::string>{"benne.txt"});
}

TEST_F(SaveTest, FileSizeLimitKeepsTheOldFile) {
    std::string file = path("palyak.txt");
    kitWriteFile(file, OLD_CONTENT);
    size_t size = expectedText(collection).size();
    ASSERT_GT(size, 40000u);
    // The write fails far into the collection, then at its very last byte.
    for (rlim_t limit : {(rlim_t)4096, (rlim_t)(size - 1)}) {
        int result = inChild([&] {
            limitFileSize(limit);
            return saveResult(collection, file);
        });
        EXPECT_EQ(result, NOT_SAVED) << "limit " << limit;
        EXPECT_EQ(kitReadFile(file), OLD_CONTENT);
        EXPECT_EQ(folderEntries(dir), std::vector<std::string>{"palyak.txt"});
    }
    int result = inChild([&] {
        limitFileSize(size);
        return saveResult(collection, file);
    });
    EXPECT_EQ(result, SAVED);
    EXPECT_EQ(kitReadFile(file), expectedText(collection));
}

TEST_F(SaveTest, TargetThatMayNotBeWritten) {
    std::string file = path("vedett.txt");
    kitWriteFile(file, OLD_CONTENT);
    ASSERT_EQ(chmod(file.c_str(), 0444), 0);
    ASSERT_EQ(chmod(dir.c_str(), 0777), 0);
    int result = inChild([&] { return dropPrivileges() ? saveResult(collection, file) : NO_PRIVILEGE_DROP; });
    if (result == NO_PRIVILEGE_DROP) {
        GTEST_SKIP() << "cannot run as an ordinary user here";
    }
    EXPECT_EQ(result, NOT_SAVED);
    EXPECT_EQ(kitReadFile(file), OLD_CONTENT);
    EXPECT_EQ(folderEntries(dir), std::vector<std::string>{"vedett.txt"});
}

TEST_F(SaveTest, FolderWithoutNewFilesWritesInPlace) {
    std::string file = path("helyben.txt");
    kitWriteFile(file, OLD_CONTENT);
    ASSERT_EQ(chmod(file.c_str(), 0666), 0);
    ASSERT_EQ(chmod(dir.c_str(), 0555), 0);
    int result = inChild([&] { return dropPrivileges() ? saveResult(collection, file) : NO_PRIVILEGE_DROP; });
    if (result == NO_PRIVILEGE_DROP) {
        GTEST_SKIP() << "cannot run as an ordinary user here";
    }
    EXPECT_EQ(result, SAVED);
    EXPECT_EQ(kitReadFile(file), expectedText(collection));
    EXPECT_EQ(modeOf(file), 0666u);
    // A new file cannot be made there at all.
    result = inChild([&] { return dropPrivileges() ? saveResult(collection, path("uj.txt")) : NO_PRIVILEGE_DROP; });
    EXPECT_EQ(result, NOT_SAVED);
    // Writing in place reports a failed write instead of success, and the file is not cut short.
    kitWriteFile(file, OLD_CONTENT);
    result = inChild([&] {
        limitFileSize(4096);
        return dropPrivileges() ? saveResult(collection, file) : NO_PRIVILEGE_DROP;
    });
    EXPECT_EQ(result, NOT_SAVED);
    EXPECT_EQ(kitReadFile(file), OLD_CONTENT);
    EXPECT_EQ(folderEntries(dir), std::vector<std::string>{"helyben.txt"});
}

ino_t inodeOf(const std::string &file) {
    struct stat info;
    return stat(file.c_str(), &info) == 0 ? info.st_ino : 0;
}

// Saves with the n-th file-changing step failing; gives what saveLevel said.
bool saveFailingAt(const Level *first, const std::string &file, long n) {
    platformFailStepAt(n);
    bool saved = saveLevel(first, file.c_str());
    platformFailStepAt(0);
    return saved;
}

// Steps of a save that goes through, so that every one of them can be failed in turn.
long stepsOfASave(const Level *first, const std::string &file) {
    long before = platformSteps();
    EXPECT_TRUE(saveLevel(first, file.c_str()));
    return platformSteps() - before;
}

// Whatever step fails, the file holds the old collection or the new one, whole, and nothing is left
// beside it: for a new file beside the old one, and for a file rewritten in place (a file with a second
// name is always rewritten in place), growing and shrinking.
TEST_F(SaveTest, EveryFailedStepLeavesTheOldOrTheNewFileWhole) {
    std::string newText = expectedText(collection);
    std::string bigOld = newText + newText;
    struct Case {
        const char *what;
        bool hardLink;
        std::string old;
    } cases[] = {
        {"new file, growing", false, OLD_CONTENT},
        {"new file, shrinking", false, bigOld},
        {"in place, growing", true, OLD_CONTENT},
        {"in place, shrinking", true, bigOld},
    };
    std::string file = path("palyak.txt");
    std::string twin = path("masik-nev.txt");
    for (const Case &c : cases) {
        kitWriteFile(file, c.old);
        unlink(twin.c_str());
        if (c.hardLink) {
            ASSERT_EQ(link(file.c_str(), twin.c_str()), 0);
        }
        long steps = stepsOfASave(collection, file);
        ASSERT_GT(steps, 3) << c.what; // several writes, so that failing one of them in the middle shows
        for (long n = 1; n <= steps; ++n) {
            kitWriteFile(file, c.old);
            ino_t inode = inodeOf(file);
            // Only a refused rename is made good, by writing in place.
            bool saved = saveFailingAt(collection, file, n);
            EXPECT_EQ(saved, !c.hardLink && n == steps) << c.what << ", step " << n;
            EXPECT_TRUE(kitReadFile(file) == (saved ? kitOnDisk(newText) : c.old)) << c.what << ", step " << n;
            EXPECT_EQ(inodeOf(file), inode) << c.what << ", step " << n;
            if (c.hardLink) {
                EXPECT_EQ(inodeOf(twin), inode) << c.what << ", step " << n;
            }
            std::vector<std::string> expected = {"palyak.txt"};
            if (c.hardLink) {
                expected.insert(expected.begin(), "masik-nev.txt");
            }
            EXPECT_EQ(folderEntries(dir), expected) << c.what << ", step " << n;
        }
        kitWriteFile(file, c.old);
        EXPECT_TRUE(saveFailingAt(collection, file, steps + 1)) << c.what;
        EXPECT_TRUE(kitReadFile(file) == kitOnDisk(newText)) << c.what;
    }
}

// What a test sees beside a file while it is rewritten in place.
struct Beside {
    std::string folder;
    std::vector<std::string> copies; // the contents of the game's hidden files there
    std::vector<mode_t> modes;
};

void lookBesideBeforeTheRewrite(void *context, const char *change) {
    Beside *seen = (Beside *)context;
    if (strcmp(change, "rewrite") != 0 || !seen->copies.empty()) {
        return;
    }
    for (const std::string &name : folderEntries(seen->folder)) {
        if (name.rfind(".ladorix-", 0) == 0) {
            seen->copies.push_back(kitReadFile(seen->folder + "/" + name));
            seen->modes.push_back(modeOf(seen->folder + "/" + name));
        }
    }
}

// The copy of the old contents that waits beside a file rewritten in place is whole before the file is
// touched, and the player's alone whatever the collection's permissions: a private collection stays private.
TEST_F(SaveTest, TheCopyBesideARewrittenFileIsWholeAndThePlayersAlone) {
    std::string file = path("privat.txt");
    kitWriteFile(file, OLD_CONTENT);
    ASSERT_EQ(chmod(file.c_str(), 0640), 0);
    ASSERT_EQ(link(file.c_str(), path("masik.txt").c_str()), 0);
    Beside seen;
    seen.folder = dir;
    platformBeforeChange(lookBesideBeforeTheRewrite, &seen);
    bool saved = saveLevel(collection, file.c_str());
    platformBeforeChange(nullptr, nullptr);
    EXPECT_TRUE(saved);
    EXPECT_EQ(seen.copies, std::vector<std::string>{OLD_CONTENT});
    EXPECT_EQ(seen.modes, std::vector<mode_t>{0600});
    EXPECT_EQ(modeOf(file), 0640u);
    EXPECT_EQ(folderEntries(dir), (std::vector<std::string>{"masik.txt", "privat.txt"}));
}

struct stat statOf(const std::string &file) {
    struct stat info = {};
    stat(file.c_str(), &info);
    return info;
}

// A save changes the contents of the file, never which file it is: another user's shared collection
// stays theirs, hard links stay one file, a sticky folder does not stop the save, and a refused rename
// falls back to writing in place.
// A save keeps the file the same file: its owner, its group, its links and its folder's rules stay.
// The first two cases need root, to save as an ordinary user a file that belongs to someone else.

TEST_F(SaveTest, TheFileStaysTheSameFileOfAnotherUserInItsGroup) {
    if (geteuid() != 0) {
        GTEST_SKIP() << "another user's file: only root can switch users here";
    }
    // Another user's group-writable collection, saved by a member of its group.
    const gid_t group = 4242;
    std::string shared = path("kozos.txt");
    kitWriteFile(shared, OLD_CONTENT);
    ASSERT_EQ(chmod(dir.c_str(), 0777), 0);
    ASSERT_EQ(chown(shared.c_str(), 0, group), 0);
    ASSERT_EQ(chmod(shared.c_str(), 0664), 0);
    int result = inChild([&] {
        gid_t groups[] = {group};
        bool dropped = setgroups(1, groups) == 0 && dropPrivileges();
        return dropped ? saveResult(collection, shared) : NO_PRIVILEGE_DROP;
    });
    EXPECT_EQ(result, SAVED);
    EXPECT_EQ(kitReadFile(shared), expectedText(collection));
    EXPECT_EQ(statOf(shared).st_uid, 0u);
    EXPECT_EQ(statOf(shared).st_gid, group);
    EXPECT_EQ(statOf(shared).st_mode & 07777, 0664u);
}

TEST_F(SaveTest, TheFileStaysTheSameFileInAStickyFolder) {
    if (geteuid() != 0) {
        GTEST_SKIP() << "the sticky folder: only root can switch users here";
    }
    // A collection in a sticky folder (like /tmp) that belongs to someone else but may be written.
    ASSERT_EQ(chmod(dir.c_str(), 0777), 0);
    std::string sticky = path("ragados");
    ASSERT_EQ(mkdir(sticky.c_str(), 0777), 0);
    ASSERT_EQ(chmod(sticky.c_str(), 01777), 0);
    std::string inSticky = sticky + "/palya.txt";
    kitWriteFile(inSticky, OLD_CONTENT);
    ASSERT_EQ(chmod(inSticky.c_str(), 0666), 0);
    int result = inChild([&] { return dropPrivileges() ? saveResult(collection, inSticky) : NO_PRIVILEGE_DROP; });
    EXPECT_EQ(result, SAVED);
    EXPECT_EQ(kitReadFile(inSticky), expectedText(collection));
    EXPECT_EQ(statOf(inSticky).st_uid, 0u);
    EXPECT_EQ(folderEntries(sticky), std::vector<std::string>{"palya.txt"});
}

TEST_F(SaveTest, TheFileStaysTheSameFileWithHardLinksOrARefusedRename) {
    // Two names of one file.
    std::string file = path("egyik.txt");
    std::string twin = path("masik.txt");
    kitWriteFile(file, OLD_CONTENT);
    ASSERT_EQ(link(file.c_str(), twin.c_str()), 0);
    ino_t inode = inodeOf(file);
    ASSERT_TRUE(saveLevel(collection, file.c_str()));
    EXPECT_EQ(inodeOf(file), inode);
    EXPECT_EQ(inodeOf(twin), inode);
    EXPECT_EQ(statOf(file).st_nlink, 2u);
    EXPECT_EQ(kitReadFile(twin), expectedText(collection));

    // A rename that the system refuses: the save still happens, in place.
    std::string plain = path("sima.txt");
    kitWriteFile(plain, OLD_CONTENT);
    long steps = stepsOfASave(collection, plain);
    kitWriteFile(plain, OLD_CONTENT);
    inode = inodeOf(plain);
    EXPECT_TRUE(saveFailingAt(collection, plain, steps)); // the rename is the last step
    EXPECT_EQ(inodeOf(plain), inode);
    EXPECT_EQ(kitReadFile(plain), expectedText(collection));
}

} // namespace
