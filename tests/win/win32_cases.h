// The kit of the Windows platform tests (test_platform_win32.cpp, test_save_win32.cpp), under wine: names
// between UTF-8 and UTF-16, a scratch folder whose files a test may leave read-only or hidden, the collections
// they save, and a file's index.
#pragma once

#include "kit.h"

#include "file.h"
#include "platform.h"

#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

namespace fs = std::filesystem;

inline std::wstring wide(const std::string &text) {
    int size = MultiByteToWideChar(CP_UTF8, 0, text.c_str(), -1, nullptr, 0);
    std::wstring out((size_t)size, L'\0');
    MultiByteToWideChar(CP_UTF8, 0, text.c_str(), -1, &out[0], size);
    out.resize((size_t)size - 1);
    return out;
}

inline std::string utf8(const std::wstring &text) {
    int size = WideCharToMultiByte(CP_UTF8, 0, text.c_str(), -1, nullptr, 0, nullptr, nullptr);
    std::string out((size_t)size, '\0');
    WideCharToMultiByte(CP_UTF8, 0, text.c_str(), -1, &out[0], size, nullptr, nullptr);
    out.resize((size_t)size - 1);
    return out;
}

// A scratch folder of the kit; its files may be left read-only or hidden by a test.
class PlatformWin32 : public ::testing::Test {
  protected:
    void SetUp() override {
        levelAllocFailAt(0);
        platformFailStepAt(0);
        ASSERT_FALSE(folder.path().empty());
        dir = fs::u8path(folder.path());
    }
    void TearDown() override {
        platformFailStepAt(0);
        std::error_code ignored;
        for (const fs::directory_entry &entry : fs::recursive_directory_iterator(dir, ignored)) {
            SetFileAttributesW(entry.path().c_str(), FILE_ATTRIBUTE_NORMAL);
        }
    }
    // The UTF-8 name that the game is given for a file in the scratch folder.
    std::string path(const std::string &leaf) const { return utf8(dir.wstring()) + "\\" + leaf; }
    // The same name from the scratch folder's drive, "Z:\\...".
    std::string onDrive(const std::string &leaf) const {
        wchar_t full[4096];
        DWORD size = GetFullPathNameW(dir.wstring().c_str(), 4096, full, nullptr);
        return utf8(std::wstring(full, size)) + "\\" + leaf;
    }
    std::vector<std::string> entries() const {
        std::vector<std::string> names;
        for (const fs::directory_entry &entry : fs::directory_iterator(dir)) {
            names.push_back(utf8(entry.path().filename().wstring()));
        }
        std::sort(names.begin(), names.end());
        return names;
    }
    KitFolder folder{"win"};
    fs::path dir;
};

inline const char OLD_CONTENT[] = "; Régi\n#####\n#@$.#\n#####\n\n";
inline const char NEW_TEXT[] = "; Első lépés\n#######\n#@ $ .#\n#######\n\n; Második\n###\n#*#\n#+#\n###\n\n";

inline Level *newCollection() {
    return kitLinkLevels({kitMakeLevel("Első lépés", {"#######", "#@ $ .#", "#######"}),
                          kitMakeLevel("Második", {"###", "#*#", "#+#", "###"})});
}

inline uint64_t fileIndex(const std::string &file, DWORD *links = nullptr) {
    HANDLE handle = CreateFileW(wide(file).c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
        return 0;
    }
    BY_HANDLE_FILE_INFORMATION info = {};
    GetFileInformationByHandle(handle, &info);
    CloseHandle(handle);
    if (links != nullptr) {
        *links = info.nNumberOfLinks;
    }
    return ((uint64_t)info.nFileIndexHigh << 32) | info.nFileIndexLow;
}
