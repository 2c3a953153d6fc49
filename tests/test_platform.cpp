// The platform seam itself (src/platform.h), the same tests on every platform file: what opens and how it
// reads, what a replacement leaves on the disk (the bytes given, line ends and all), names in any language, missing
// files, and the counted steps of a save that the failure tests rely on.
#include "kit.h"

#include "platform.h"

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

class PlatformSeam : public ::testing::Test {
  protected:
    void SetUp() override {
        platformFailStepAt(0);
        ASSERT_FALSE(folder.path().empty());
        dir = fs::u8path(folder.path());
    }
    void TearDown() override { platformFailStepAt(0); }
    // The UTF-8 name of a file in the scratch folder.
    std::string path(const std::string &leaf) const { return (dir / fs::u8path(leaf)).u8string(); }
    std::vector<std::string> entries() const {
        std::vector<std::string> names;
        for (const fs::directory_entry &entry : fs::directory_iterator(dir)) {
            names.push_back(entry.path().filename().u8string());
        }
        std::sort(names.begin(), names.end());
        return names;
    }
    // Everything the seam reads from the file in chunks of the given size; "<closed>" when it does not open.
    static std::string readThrough(const std::string &file, size_t chunk) {
        int handle = platformOpenLevelFile(file.c_str());
        if (handle < 0) {
            return "<closed>";
        }
        std::string content;
        std::vector<char> buffer(chunk);
        long got;
        while ((got = platformReadLevelFile(handle, buffer.data(), buffer.size())) > 0) {
            content.append(buffer.data(), (size_t)got);
        }
        platformCloseLevelFile(handle);
        return got == 0 ? content : "<read error>";
    }
    KitFolder folder{"seam"};
    fs::path dir;
};

const char TEXT[] = "; Első lépés\n#######\n#@ $ .#\n#######\n\n";

TEST_F(PlatformSeam, RegularFilesReadWholeInAnyChunks) {
    std::string bytes = std::string("\xEF\xBB\xBF") + kitWithCrLf(TEXT) + std::string(70000, 'x') + "\n";
    kitWriteFile(path("palya.txt"), bytes);
    for (size_t chunk : {(size_t)1, (size_t)7, (size_t)4096, (size_t)16384, (size_t)1 << 20}) {
        EXPECT_EQ(readThrough(path("palya.txt"), chunk), bytes) << "chunks of " << chunk;
    }
    kitWriteFile(path("ures.txt"), "");
    EXPECT_EQ(readThrough(path("ures.txt"), 16), "");
}

TEST_F(PlatformSeam, OnlyRegularFilesUpToTheLimitOpen) {
    ASSERT_TRUE(fs::create_directory(dir / "mappa"));
    kitWriteFile(path("hatar.txt"), "");
    fs::resize_file(dir / "hatar.txt", (uintmax_t)LEVEL_FILE_MAX_BYTES);
    kitWriteFile(path("nagy.txt"), "");
    fs::resize_file(dir / "nagy.txt", (uintmax_t)LEVEL_FILE_MAX_BYTES + 1);
    struct Case {
        std::string file;
        bool opens;
    } cases[] = {
        {path("hatar.txt"), true}, {path("nagy.txt"), false},  {path("mappa"), false},
        {dir.u8string(), false},   {path("nincs.txt"), false}, {"", false},
    };
    for (const Case &c : cases) {
        int handle = platformOpenLevelFile(c.file.c_str());
        EXPECT_EQ(handle >= 0, c.opens) << c.file;
        if (handle >= 0) {
            platformCloseLevelFile(handle);
        }
    }
}

// The writer gives a save its line ends (file.cpp); the platform writes the bytes as they are.
TEST_F(PlatformSeam, ReplacingWritesTheBytesGiven) {
    struct Case {
        const char *what;
        const char *old; // none: no file before
        std::string bytes;
    } cases[] = {
        {"a new file", nullptr, TEXT},
        {"a longer collection over a short one", "; Régi\n#\n\n", std::string(TEXT) + TEXT},
        {"a shorter one over a long one", "; Régi\n#####################\n\n; Másik\n#\n\n", "; A\n#\n\n"},
        {"nothing at all", "; Régi\n#\n\n", ""},
        {"a last line without its line feed", nullptr, "; A\n#"},
    };
    for (const Case &c : cases) {
        std::string file = path("gyujtemeny.txt");
        std::error_code ignored;
        fs::remove(fs::u8path(file), ignored);
        if (c.old != nullptr) {
            kitWriteFile(file, c.old);
        }
        EXPECT_TRUE(platformReplaceFile(file.c_str(), c.bytes.data(), c.bytes.size())) << c.what;
        EXPECT_EQ(kitReadFile(file), c.bytes) << c.what;
        EXPECT_EQ(readThrough(file, 5), c.bytes) << c.what;
        EXPECT_EQ(entries(), std::vector<std::string>{"gyujtemeny.txt"}) << c.what;
    }
}

TEST_F(PlatformSeam, NamesOfAnyLanguage) {
    const std::string names[] = {"mentés-ő.txt", "ŰŐÚÉÁ.txt", "Ελληνικά.txt", "日本語.txt"};
    for (const std::string &name : names) {
        EXPECT_TRUE(platformIsMissingFile(path(name).c_str())) << name;
        ASSERT_TRUE(platformReplaceFile(path(name).c_str(), TEXT, sizeof TEXT - 1)) << name;
        EXPECT_FALSE(platformIsMissingFile(path(name).c_str())) << name;
        EXPECT_EQ(readThrough(path(name), 16384), TEXT) << name;
    }
    std::vector<std::string> expected(std::begin(names), std::end(names));
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(entries(), expected);
}

TEST_F(PlatformSeam, MissingFiles) {
    kitWriteFile(path("van.txt"), TEXT);
    ASSERT_TRUE(fs::create_directory(dir / "mappa"));
    struct Case {
        std::string file;
        bool missing;
    } cases[] = {
        {path("nincs.txt"), true}, {path("nincs/palya.txt"), true}, {path("van.txt"), false},
        {path("mappa"), false},    {dir.u8string(), false},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(platformIsMissingFile(c.file.c_str()), c.missing) << c.file;
    }
}

// A file the player may not write is left as it was: nothing is written, no step is taken, and no
// temporary file is left beside it. A new file in the same folder is still made.
TEST_F(PlatformSeam, AFileThePlayerMayNotWriteIsNotReplaced) {
    const std::string bytes = "; Új\n#\n";
    kitWriteFile(path("palya.txt"), TEXT);
    long before = platformSteps();
    platformRefuseWriteRight(true);
    bool replaced = platformReplaceFile(path("palya.txt").c_str(), bytes.data(), bytes.size());
    long steps = platformSteps() - before;
    bool made = platformReplaceFile(path("uj.txt").c_str(), bytes.data(), bytes.size());
    platformRefuseWriteRight(false);
    EXPECT_FALSE(replaced);
    EXPECT_EQ(steps, 0);
    EXPECT_EQ(kitReadFile(path("palya.txt")), TEXT);
    EXPECT_TRUE(made);
    EXPECT_EQ(entries(), (std::vector<std::string>{"palya.txt", "uj.txt"}));
}

TEST_F(PlatformSeam, EveryStepOfASaveIsCountedAndMayFail) {
    // Three writes of 32 KiB at most, the sync and the step that puts the file in place.
    std::string bytes(70000, '#');
    bytes += "\n";
    kitWriteFile(path("palya.txt"), TEXT);
    long before = platformSteps();
    ASSERT_TRUE(platformReplaceFile(path("palya.txt").c_str(), bytes.data(), bytes.size()));
    long steps = platformSteps() - before;
    EXPECT_EQ(steps, 5);
    for (long n = 1; n <= steps; ++n) {
        kitWriteFile(path("palya.txt"), TEXT);
        platformFailStepAt(n);
        bool saved = platformReplaceFile(path("palya.txt").c_str(), bytes.data(), bytes.size());
        platformFailStepAt(0);
        // Only the last step, a refused replacement, is made good by writing in place.
        EXPECT_EQ(saved, n == steps) << "step " << n;
        EXPECT_EQ(kitReadFile(path("palya.txt")), saved ? bytes : std::string(TEXT)) << "step " << n;
        EXPECT_EQ(entries(), std::vector<std::string>{"palya.txt"}) << "step " << n;
    }
    // Switched off, nothing fails.
    platformFailStepAt(0);
    EXPECT_TRUE(platformReplaceFile(path("palya.txt").c_str(), bytes.data(), bytes.size()));
}

} // namespace
