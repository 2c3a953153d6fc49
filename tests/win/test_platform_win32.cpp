// The Windows platform file (src/platform_win32.cpp), under wine: what opens and what does not, names in
// any language, text-mode saves, and how a save treats read-only files, files held open, hard links,
// attributes and long paths (how it puts the new file in place: test_save_win32.cpp). The Windows
// counterparts of the POSIX-only tests of test_file and test_file_save.
#include "win32_cases.h"

#include "edit.h"

#include <chrono>
#include <filesystem>
#include <future>
#include <string>
#include <thread>
#include <vector>

namespace {

// The load status; a load that has not ended within the time blocked, and fails the test at once (its thread
// cannot be ended otherwise). The bound is far beyond what any load makes of the slowest case (reading
// 64 MiB takes seconds even under wine beside other builds), so a busy machine never reaches it.
const int LOAD_WALL_SECONDS = 300;
int loadStatusWithin(const std::string &file, int seconds = LOAD_WALL_SECONDS) {
    auto load = std::async(std::launch::async, [file] {
        LoadResult result = loadLevel(file.c_str());
        unloadLevel(result.first);
        return (int)result.status;
    });
    if (load.wait_for(std::chrono::seconds(seconds)) != std::future_status::ready) {
        ADD_FAILURE() << file << ": the load did not finish within " << seconds << " s (the reader blocked)";
        fflush(stdout);
        _exit(1); // the reader thread cannot be ended otherwise
    }
    return load.get();
}

// Serves a named pipe that never writes, as another program could.
struct PipeServer {
    explicit PipeServer(const std::wstring &name) {
        pipe =
            CreateNamedPipeW(name.c_str(), PIPE_ACCESS_DUPLEX, PIPE_TYPE_BYTE | PIPE_WAIT, 4, 4096, 4096, 0, nullptr);
    }
    ~PipeServer() {
        if (pipe != INVALID_HANDLE_VALUE) {
            CloseHandle(pipe);
        }
    }
    HANDLE pipe;
};

TEST_F(PlatformWin32, OnlyRegularFilesUpToTheLimitOpenAndNothingBlocks) {
    std::wstring pipeName = L"\\\\.\\pipe\\ladorix-test-" + std::to_wstring(GetCurrentProcessId());
    PipeServer server(pipeName);
    ASSERT_NE(server.pipe, INVALID_HANDLE_VALUE);
    kitWriteFile(path("hatar.txt"), "");
    fs::resize_file(dir / L"hatar.txt", (uintmax_t)LEVEL_FILE_MAX_BYTES - 9);
    {
        FILE *out = _wfopen((dir / L"hatar.txt").c_str(), L"ab");
        ASSERT_NE(out, nullptr);
        fputs("\n; A\n###\n", out);
        fclose(out);
    }
    ASSERT_EQ(fs::file_size(dir / L"hatar.txt"), (uintmax_t)LEVEL_FILE_MAX_BYTES);
    kitWriteFile(path("nagy.txt"), "; A\n###\n");
    fs::resize_file(dir / L"nagy.txt", (uintmax_t)LEVEL_FILE_MAX_BYTES + 1);
    ASSERT_TRUE(fs::create_directory(dir / L"mappa"));
    const std::string refused[] = {
        "CON",
        "con",
        "NUL",
        "nul.txt",
        "COM1",
        "com1.txt",
        "LPT1",
        "AUX",
        "PRN",
        "CONIN$",
        "CONOUT$",
        path("NUL"),
        path("CON.txt"),
        path("COM1"),
        utf8(pipeName),
        "\\\\.\\pipe\\ladorix-nincs-ilyen",
        "\\\\.\\C:",
        "\\\\.\\PhysicalDrive0",
        "\\\\?\\GLOBALROOT\\Device\\Null",
        "//./NUL",
        path("mappa"),
        utf8(dir.wstring()),
        path("nagy.txt"),
        path("nincs.txt"),
        "",
        "\xFF\xFE", // not UTF-8
    };
    for (const std::string &file : refused) {
        EXPECT_EQ(platformOpenLevelFile(file.c_str()), -1) << file;
        EXPECT_EQ(loadStatusWithin(file), LOAD_CANNOT_OPEN) << file;
    }
    EXPECT_EQ(loadStatusWithin(path("hatar.txt")), LOAD_OK);
    LoadResult limit = loadLevel(path("hatar.txt").c_str());
    ASSERT_EQ(limit.status, LOAD_OK);
    ASSERT_NE(limit.first, nullptr);
    EXPECT_STREQ(limit.first->name, "A");
    unloadLevel(limit.first);
}

TEST_F(PlatformWin32, NamesOfAnyLanguageOpenAndSaveUnderTheirOwnName) {
    const std::string names[] = {"pálya.txt", "mentés-ő.txt", "ŰŐÚÉÁ.txt", "Ελληνικά.txt", "日本語.txt", "😀.txt"};
    Level *collection = newCollection();
    for (const std::string &name : names) {
        ASSERT_TRUE(saveLevel(collection, path(name).c_str())) << name;
        // The name on the disk is the name typed, not its bytes in another code page.
        EXPECT_EQ(GetFileAttributesW((dir / wide(name)).c_str()) != INVALID_FILE_ATTRIBUTES, true) << name;
        LoadResult loaded = loadLevel(path(name).c_str());
        EXPECT_EQ(loaded.status, LOAD_OK) << name;
        ASSERT_TRUE(kitListValid(loaded.first));
        ASSERT_NE(loaded.first, nullptr);
        EXPECT_STREQ(loaded.first->name, "Első lépés");
        unloadLevel(loaded.first);
        EXPECT_FALSE(platformIsMissingFile(path(name).c_str())) << name;
    }
    std::vector<std::string> expected(std::begin(names), std::end(names));
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(entries(), expected);
    unloadLevel(collection);
}

// A new collection is saved with CR LF; a file in the writer's form, with CR LF or with line feeds alone,
// comes back byte for byte.
TEST_F(PlatformWin32, SavesInTextModeAndTheWritersFormComesBackByteForByte) {
    Level *collection = newCollection();
    ASSERT_TRUE(saveLevel(collection, path("uj.txt").c_str()));
    unloadLevel(collection);
    std::string saved = kitReadFile(path("uj.txt"));
    EXPECT_EQ(saved, kitWithCrLf(NEW_TEXT));
    EXPECT_EQ(saved, kitOnDisk(NEW_TEXT));
    // A file in the writer's form on Windows: opened and saved unchanged, byte for byte.
    std::string published = kitWithCrLf("; Cím nélkül\n" + std::string(NEW_TEXT) + "Vége\n");
    kitWriteFile(path("kiadott.txt"), published);
    LoadResult loaded = loadLevel(path("kiadott.txt").c_str());
    ASSERT_EQ(loaded.status, LOAD_OK);
    ASSERT_TRUE(saveLevel(loaded.first, path("kiadott.txt").c_str()));
    unloadLevel(loaded.first);
    EXPECT_EQ(kitReadFile(path("kiadott.txt")), published);
    // A file with plain line feeds is read the same and keeps them.
    kitWriteFile(path("linux.txt"), NEW_TEXT);
    loaded = loadLevel(path("linux.txt").c_str());
    ASSERT_EQ(loaded.status, LOAD_OK);
    ASSERT_TRUE(saveLevel(loaded.first, path("linux.txt").c_str(), loaded.lineEnd));
    unloadLevel(loaded.first);
    EXPECT_EQ(kitReadFile(path("linux.txt")), NEW_TEXT);
    EXPECT_EQ(entries(), (std::vector<std::string>{"kiadott.txt", "linux.txt", "uj.txt"}));
}

TEST_F(PlatformWin32, ASaveIsWrittenAsGivenUpToTheLimit) {
    kitWriteFile(path("palyak.txt"), OLD_CONTENT);
    // The writer gives the line ends: line feeds alone stay line feeds.
    std::string lines((size_t)LEVEL_FILE_MAX_BYTES / 2 + 1, '\n');
    EXPECT_TRUE(platformReplaceFile(path("palyak.txt").c_str(), lines.data(), lines.size()));
    EXPECT_EQ(fs::file_size(dir / L"palyak.txt"), (uintmax_t)lines.size());
    // Exactly the limit on the disk is still saved.
    std::string fits((size_t)LEVEL_FILE_MAX_BYTES - 1, 'x');
    fits += "\n";
    EXPECT_TRUE(platformReplaceFile(path("palyak.txt").c_str(), fits.data(), fits.size()));
    EXPECT_EQ(fs::file_size(dir / L"palyak.txt"), (uintmax_t)LEVEL_FILE_MAX_BYTES);
    EXPECT_EQ(entries(), std::vector<std::string>{"palyak.txt"});
}

std::string utf16(const std::string &text) {
    std::wstring characters = wide(text);
    std::string bytes = "\xFF\xFE";
    for (wchar_t ch : characters) {
        bytes += (char)(ch & 0xFF);
        bytes += (char)(ch >> 8);
    }
    return bytes;
}

// A file the writer did not make comes back byte for byte from an unchanged save: every line it keeps is
// written with the line end it was read with (or none, at the end of the file); only the lines the writer
// makes, a level's rows and the empty line after it, get the file's line end (CR LF where its lines mix
// them).
TEST_F(PlatformWin32, AnUnchangedSaveGivesBackEveryKeptLineWithItsOwnLineEnd) {
    struct Case {
        const char *what;
        std::string content;
    } cases[] = {
        {"a collection in UTF-16", utf16(kitWithCrLf("; Gyűjtemény\n; A\n#####\n#@$.#\n#####\n\nVége\n"))},
        {"carriage returns alone", "; Gyűjtemény\r; A\r#####\r#@$.#\r#####\r\rVége\r"},
        {"mixed line ends around a level",
         "Cím\n; Szerző\r\r\n\n; A\r\n#####\r\n#@$.#\r\n#####\r\n\r\n--\rmásik\nVége"},
    };
    for (const Case &c : cases) {
        kitWriteFile(path("regi.txt"), c.content);
        LoadResult loaded = loadCollection(path("regi.txt").c_str());
        ASSERT_EQ(loaded.status, LOAD_OK) << c.what;
        EXPECT_TRUE(saveCollection(loaded.first, loaded.loose, path("regi.txt").c_str(), loaded.lineEnd)) << c.what;
        unloadLevel(loaded.first);
        freeKept(loaded.loose);
        EXPECT_EQ(kitReadFile(path("regi.txt")), c.content) << c.what;
    }
    // A line that ended the file without a line feed gets the file's when a new level follows it.
    kitWriteFile(path("regi.txt"), "Cím\nVége\r");
    LoadResult loaded = loadCollection(path("regi.txt").c_str());
    ASSERT_EQ(loaded.status, LOAD_OK);
    Level *first = nullptr;
    linkLevel(&first, &loaded.loose, nullptr, kitMakeLevel("Új", {"#@$.#"}), false);
    EXPECT_TRUE(saveCollection(first, loaded.loose, path("regi.txt").c_str(), loaded.lineEnd));
    unloadLevel(first);
    freeKept(loaded.loose);
    EXPECT_EQ(kitReadFile(path("regi.txt")), "Cím\nVége\r\n; Új\n#@$.#\n\n");
}

TEST_F(PlatformWin32, RefusedTargets) {
    ASSERT_TRUE(fs::create_directory(dir / L"mappa"));
    kitWriteFile(path("mappa\\benne.txt"), OLD_CONTENT);
    Level *collection = newCollection();
    const std::string refused[] = {
        "",
        path("mappa"),
        path("mappa\\"),
        path("mappa/"),
        path("nincs\\palya.txt"),
        path("mappa\\benne.txt\\x"),
        path("mappa\\benne.txt:rejtett"), // a stream of the file, not a file
        path("uj.txt:s"),
        path("mappa\\benne.txt::$DATA"),
        "NUL",
        "CON",
        "COM1",
        path("nul.txt"),
        "\\\\.\\pipe\\ladorix-nincs",
        "\\\\.\\C:",
        // Streams named by paths from a drive, whose colon is no stream's.
        onDrive("uj.txt:s"),
        onDrive("mappa\\benne.txt:rejtett"),
        "\\\\?\\" + onDrive("uj.txt:s"),
    };
    for (const std::string &file : refused) {
        EXPECT_FALSE(saveLevel(collection, file.c_str())) << file;
    }
    unloadLevel(collection);
    EXPECT_EQ(kitReadFile(path("mappa\\benne.txt")), OLD_CONTENT);
    EXPECT_EQ(entries(), std::vector<std::string>{"mappa"});
    EXPECT_EQ(std::distance(fs::directory_iterator(dir / L"mappa"), fs::directory_iterator()), 1);
    EXPECT_EQ(platformOpenLevelFile(path("mappa\\benne.txt:rejtett").c_str()), -1);
    EXPECT_EQ(platformOpenLevelFile(onDrive("mappa\\benne.txt:rejtett").c_str()), -1);
}

TEST_F(PlatformWin32, AReadOnlyFileIsNotSaved) {
    kitWriteFile(path("vedett.txt"), OLD_CONTENT);
    ASSERT_TRUE(SetFileAttributesW((dir / L"vedett.txt").c_str(), FILE_ATTRIBUTE_READONLY));
    Level *collection = newCollection();
    EXPECT_FALSE(saveLevel(collection, path("vedett.txt").c_str()));
    unloadLevel(collection);
    EXPECT_EQ(kitReadFile(path("vedett.txt")), OLD_CONTENT);
    EXPECT_EQ(entries(), std::vector<std::string>{"vedett.txt"});
}

TEST_F(PlatformWin32, AFileHeldOpenByAnotherProgramIsWrittenInPlace) {
    kitWriteFile(path("nyitott.txt"), OLD_CONTENT);
    uint64_t index = fileIndex(path("nyitott.txt"));
    // Another program reads and writes it and lets nobody delete or rename it meanwhile.
    HANDLE other = CreateFileW((dir / L"nyitott.txt").c_str(), GENERIC_READ | GENERIC_WRITE,
                               FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(other, INVALID_HANDLE_VALUE);
    Level *collection = newCollection();
    EXPECT_TRUE(saveLevel(collection, path("nyitott.txt").c_str()));
    unloadLevel(collection);
    CloseHandle(other);
    EXPECT_EQ(kitReadFile(path("nyitott.txt")), kitOnDisk(NEW_TEXT));
    EXPECT_EQ(fileIndex(path("nyitott.txt")), index);
    EXPECT_EQ(entries(), std::vector<std::string>{"nyitott.txt"});
    // Held without sharing writes: nothing can be saved, and nothing is harmed.
    other =
        CreateFileW((dir / L"nyitott.txt").c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(other, INVALID_HANDLE_VALUE);
    collection = kitLinkLevels({kitMakeLevel("Más", {"#@.$#"})});
    EXPECT_FALSE(saveLevel(collection, path("nyitott.txt").c_str()));
    unloadLevel(collection);
    CloseHandle(other);
    EXPECT_EQ(kitReadFile(path("nyitott.txt")), kitOnDisk(NEW_TEXT));
    EXPECT_EQ(entries(), std::vector<std::string>{"nyitott.txt"});
}

TEST_F(PlatformWin32, HardLinksStayOneFile) {
    kitWriteFile(path("egyik.txt"), OLD_CONTENT);
    ASSERT_TRUE(CreateHardLinkW((dir / L"másik.txt").c_str(), (dir / L"egyik.txt").c_str(), nullptr));
    uint64_t index = fileIndex(path("egyik.txt"));
    Level *collection = newCollection();
    ASSERT_TRUE(saveLevel(collection, path("egyik.txt").c_str()));
    unloadLevel(collection);
    DWORD links = 0;
    EXPECT_EQ(fileIndex(path("egyik.txt"), &links), index);
    EXPECT_EQ(links, 2u);
    EXPECT_EQ(fileIndex(path("másik.txt")), index);
    EXPECT_EQ(kitReadFile(path("másik.txt")), kitOnDisk(NEW_TEXT));
    EXPECT_EQ(entries(), (std::vector<std::string>{"egyik.txt", "másik.txt"}));
}

TEST_F(PlatformWin32, TheOldFilesAttributesAreKept) {
    kitWriteFile(path("rejtett.txt"), OLD_CONTENT);
    DWORD wanted = FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_ARCHIVE;
    ASSERT_TRUE(SetFileAttributesW((dir / L"rejtett.txt").c_str(), wanted));
    if ((GetFileAttributesW((dir / L"rejtett.txt").c_str()) & wanted) != wanted) {
        GTEST_SKIP() << "this file system keeps no hidden attribute";
    }
    Level *collection = newCollection();
    ASSERT_TRUE(saveLevel(collection, path("rejtett.txt").c_str()));
    unloadLevel(collection);
    EXPECT_EQ(GetFileAttributesW((dir / L"rejtett.txt").c_str()) & wanted, wanted);
    EXPECT_EQ(kitReadFile(path("rejtett.txt")), kitOnDisk(NEW_TEXT));
    EXPECT_EQ(entries(), std::vector<std::string>{"rejtett.txt"});
}

TEST_F(PlatformWin32, EveryFailedStepLeavesTheOldFileWholeWithWindowsLineEnds) {
    kitWriteFile(path("palyak.txt"), OLD_CONTENT);
    Level *collection = newCollection();
    long before = platformSteps();
    ASSERT_TRUE(saveLevel(collection, path("palyak.txt").c_str()));
    long steps = platformSteps() - before;
    EXPECT_EQ(steps, 3); // one write, the flush, putting it in place
    for (long n = 1; n <= steps; ++n) {
        kitWriteFile(path("palyak.txt"), OLD_CONTENT);
        platformFailStepAt(n);
        bool saved = saveLevel(collection, path("palyak.txt").c_str());
        platformFailStepAt(0);
        // Only a refused replacement is made good, by writing in place.
        EXPECT_EQ(saved, n == steps) << "step " << n;
        EXPECT_EQ(kitReadFile(path("palyak.txt")), saved ? kitOnDisk(NEW_TEXT) : std::string(OLD_CONTENT))
            << "step " << n;
        EXPECT_EQ(entries(), std::vector<std::string>{"palyak.txt"}) << "step " << n;
    }
    unloadLevel(collection);
}

// A file whose security does not let the player write it is not replaced, as on Linux: the save fails
// and the old file stays as it was.
TEST_F(PlatformWin32, AFileThePlayerMayNotWriteIsNotReplaced) {
    // Held by another program that lets nobody write it, though it may be renamed: not written now.
    kitWriteFile(path("olvasott.txt"), OLD_CONTENT);
    HANDLE other = CreateFileW((dir / L"olvasott.txt").c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_DELETE,
                               nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(other, INVALID_HANDLE_VALUE);
    Level *held = newCollection();
    EXPECT_FALSE(saveLevel(held, path("olvasott.txt").c_str()));
    unloadLevel(held);
    CloseHandle(other);
    EXPECT_EQ(kitReadFile(path("olvasott.txt")), OLD_CONTENT);
    EXPECT_EQ(entries(), std::vector<std::string>{"olvasott.txt"});
    // Its security does not let the player write it.
    kitWriteFile(path("tiltott.txt"), OLD_CONTENT);
    // Everyone may read it and nobody may write it.
    char descriptor[SECURITY_DESCRIPTOR_MIN_LENGTH];
    char aclBytes[256];
    PACL acl = (PACL)aclBytes;
    SID_IDENTIFIER_AUTHORITY world = SECURITY_WORLD_SID_AUTHORITY;
    PSID everyone = nullptr;
    ASSERT_TRUE(AllocateAndInitializeSid(&world, 1, SECURITY_WORLD_RID, 0, 0, 0, 0, 0, 0, 0, &everyone));
    ASSERT_TRUE(InitializeAcl(acl, sizeof aclBytes, ACL_REVISION));
    ASSERT_TRUE(AddAccessDeniedAce(acl, ACL_REVISION, FILE_WRITE_DATA | FILE_APPEND_DATA | DELETE, everyone));
    ASSERT_TRUE(AddAccessAllowedAce(acl, ACL_REVISION, GENERIC_READ | READ_CONTROL | WRITE_DAC, everyone));
    ASSERT_TRUE(InitializeSecurityDescriptor(descriptor, SECURITY_DESCRIPTOR_REVISION));
    ASSERT_TRUE(SetSecurityDescriptorDacl(descriptor, TRUE, acl, FALSE));
    ASSERT_TRUE(SetFileSecurityW((dir / L"tiltott.txt").c_str(), DACL_SECURITY_INFORMATION, descriptor));
    FreeSid(everyone);
    HANDLE probe =
        CreateFileW((dir / L"tiltott.txt").c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    if (probe != INVALID_HANDLE_VALUE) {
        CloseHandle(probe);
        GTEST_SKIP() << "this system does not hold a file to its security";
    }
    Level *collection = newCollection();
    EXPECT_FALSE(saveLevel(collection, path("tiltott.txt").c_str()));
    unloadLevel(collection);
    EXPECT_EQ(kitReadFile(path("tiltott.txt")), OLD_CONTENT);
    EXPECT_EQ(entries(), (std::vector<std::string>{"olvasott.txt", "tiltott.txt"}));
}

// A save into a folder deeper than the old limit of 260 characters.
// Folders made for a test, removed by their long names when it ends, with the one file a test puts in the
// deepest: the scratch folder's own clean-up stops at the old limit of 260 characters.
struct DeepFolders {
    std::vector<std::wstring> made;
    // Six folders of fifty letters each, one in another, below base: the deepest is made.back().
    bool make(const std::wstring &base) {
        std::wstring deep = base;
        for (int i = 0; i < 6; ++i) {
            deep += L"\\" + std::wstring(50, (wchar_t)(L'a' + i));
            if (!CreateDirectoryW(deep.c_str(), nullptr)) {
                return false;
            }
            made.push_back(deep);
        }
        return true;
    }
    ~DeepFolders() {
        for (auto folder = made.rbegin(); folder != made.rend(); ++folder) {
            std::wstring full(32768, L'\0');
            full.resize(GetFullPathNameW(folder->c_str(), (DWORD)full.size(), &full[0], nullptr));
            DeleteFileW((L"\\\\?\\" + full + L"\\palyak.txt").c_str());
            RemoveDirectoryW((L"\\\\?\\" + full).c_str());
        }
    }
};

TEST_F(PlatformWin32, LongPathsAreSaved) {
    DeepFolders folders;
    ASSERT_TRUE(folders.make(dir.wstring()));
    const std::wstring &deep = folders.made.back();
    std::string file = utf8(deep) + "\\palyak.txt";
    ASSERT_GT(file.size(), 300u);
    Level *collection = newCollection();
    ASSERT_TRUE(saveLevel(collection, file.c_str()));
    ASSERT_TRUE(saveLevel(collection, file.c_str())); // and over the old file
    unloadLevel(collection);
    LoadResult loaded = loadLevel(file.c_str());
    EXPECT_EQ(loaded.status, LOAD_OK);
    unloadLevel(loaded.first);
}

// In a folder deeper than the old limit, a collection that is there but cannot be read (another program holds
// it without letting anyone read it) is never taken for a new one: the editor refuses it instead of opening
// it empty, which would let the next save replace it. A name that is not there still opens a new collection.
TEST_F(PlatformWin32, InALongPathACollectionThatCannotBeReadIsNeverANewOne) {
    DeepFolders folders;
    ASSERT_TRUE(folders.make(dir.wstring()));
    const std::wstring &deep = folders.made.back();
    std::string file = utf8(deep) + "\\palyak.txt";
    ASSERT_GT(file.size(), 300u);
    Level *collection = newCollection();
    ASSERT_TRUE(saveLevel(collection, file.c_str()));
    unloadLevel(collection);
    HANDLE other = CreateFileW((deep + L"\\palyak.txt").c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(other, INVALID_HANDLE_VALUE);
    struct Case {
        std::string name;
        bool missing;
    } cases[] = {{file, false}, {utf8(deep) + "\\nincs.txt", true}};
    for (const Case &c : cases) {
        EXPECT_EQ(platformIsMissingFile(c.name.c_str()), c.missing) << c.name;
        std::vector<char> fileName(c.name.begin(), c.name.end());
        fileName.push_back('\0');
        LoadResult loaded = loadCollection(fileName.data());
        EXPECT_EQ(loaded.status, LOAD_CANNOT_OPEN) << c.name;
        edit::EditState state{};
        Opening opening = edit::openEditor(loaded, false, nullptr, nullptr, nullptr, fileName.data(), &state);
        EXPECT_EQ(opening.step, c.missing ? OpenStep::Ready : OpenStep::Refused) << c.name;
    }
    CloseHandle(other);
}

// Started from any folder, the game works in its own folder when the working folder lacks one of its files;
// a file that is missing there is then named by its path in the game's own folder, whichever of the files
// it is.
TEST_F(PlatformWin32, TheGameUsesItsOwnFolderWhenTheWorkingFolderLacksAFile) {
    wchar_t exe[32768];
    DWORD exeSize = GetModuleFileNameW(nullptr, exe, 32768);
    ASSERT_GT(exeSize, 0u);
    fs::path programFolder = fs::path(std::wstring(exe, exeSize)).parent_path();
    // Two files of the game, which only this test makes.
    std::string id = std::to_string(GetCurrentProcessId());
    const std::string files[] = {"ladorix-kep-" + id + ".png", "ladorix-betu-" + id + ".ttf"};
    const char *const names[] = {files[0].c_str(), files[1].c_str()};
    struct Case {
        const char *what;
        bool inWorkingFolder[2];
        bool inProgramFolder[2];
        bool staysInWorkingFolder;
    } cases[] = {
        {"the working folder holds both", {true, true}, {false, false}, true},
        {"only the program's folder holds them", {false, false}, {true, true}, false},
        {"the working folder lacks the second", {true, false}, {true, true}, false},
        {"the first is missing in both folders", {false, false}, {false, true}, false},
        {"the second is missing in both folders", {true, false}, {true, false}, false},
        {"no folder holds them", {false, false}, {false, false}, false},
    };
    fs::path started = fs::current_path();
    for (const Case &c : cases) {
        std::error_code ignored;
        for (int i = 0; i < 2; ++i) {
            fs::remove(dir / fs::u8path(files[i]), ignored);
            fs::remove(programFolder / fs::u8path(files[i]), ignored);
            if (c.inWorkingFolder[i]) {
                kitWriteFile(path(files[i]), "x");
            }
            if (c.inProgramFolder[i]) {
                kitWriteFile(utf8((programFolder / fs::u8path(files[i])).wstring()), "x");
            }
        }
        fs::current_path(dir);
        platformFindGameFolder(names, 2);
        fs::path used = c.staysInWorkingFolder ? dir : programFolder;
        EXPECT_TRUE(fs::equivalent(fs::current_path(), used)) << c.what;
        // Each file is named, for a message, by its path in the folder used.
        for (const std::string &file : files) {
            char full[4096];
            platformFullPath(file.c_str(), full, sizeof full);
            fs::path named = fs::u8path(full);
            EXPECT_TRUE(named.is_absolute()) << c.what << ": " << full;
            EXPECT_EQ(named.filename(), fs::u8path(file)) << c.what << ": " << full;
            EXPECT_TRUE(fs::equivalent(named.parent_path(), used)) << c.what << ": " << full;
        }
    }
    fs::current_path(started);
    std::error_code ignored;
    for (const std::string &file : files) {
        fs::remove(programFolder / fs::u8path(file), ignored);
    }
}

TEST_F(PlatformWin32, MissingFiles) {
    kitWriteFile(path("van.txt"), OLD_CONTENT);
    EXPECT_TRUE(platformIsMissingFile(path("nincs.txt").c_str()));
    EXPECT_TRUE(platformIsMissingFile(path("nincs\\palya.txt").c_str()));
    EXPECT_TRUE(platformIsMissingFile(path("új-ő.txt").c_str()));
    EXPECT_FALSE(platformIsMissingFile(path("van.txt").c_str()));
    EXPECT_FALSE(platformIsMissingFile(utf8(dir.wstring()).c_str()));
    EXPECT_FALSE(platformIsMissingFile("CON"));
    EXPECT_FALSE(platformIsMissingFile("NUL"));
}

} // namespace
