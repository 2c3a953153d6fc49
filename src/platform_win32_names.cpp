// Windows file names (platform_win32_names.h): UTF-8 to UTF-16, device and stream names, the long form.
#include "platform_win32_names.h"

#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>

#include <string.h>

namespace winpath {

namespace {

wchar_t upper(wchar_t ch) {
    return ch >= L'a' && ch <= L'z' ? (wchar_t)(ch - L'a' + L'A') : ch;
}

// True when the characters from start up to end spell word, whatever their case.
bool spells(const wchar_t *start, size_t size, const wchar_t *word) {
    size_t wordSize = wcslen(word);
    if (size != wordSize) {
        return false;
    }
    for (size_t i = 0; i < size; ++i) {
        if (upper(start[i]) != word[i]) {
            return false;
        }
    }
    return true;
}

// True for a name that Windows sends to a device instead of a file: the device namespace (\\.\ and
// \??\, and \\?\ other than before a drive or a share) and the reserved names CON, PRN, AUX, NUL, COM0-9,
// LPT0-9, CONIN$ and CONOUT$ as the last part of a path, with or without an extension or trailing dots
// and blanks.
bool namesADevice(const WideName &name) {
    const wchar_t *path = name.text();
    size_t size = name.size();
    if (size >= 4 && isSeparator(path[0]) && isSeparator(path[1]) && (path[2] == L'.' || path[2] == L'?') &&
        isSeparator(path[3])) {
        if (path[2] == L'.') {
            return true;
        }
        // \\?\C:\... and \\?\UNC\... are ordinary long paths; anything else is a device or a volume.
        bool drive = size >= 7 && path[5] == L':' && isSeparator(path[6]);
        bool unc = size >= 8 && spells(path + 4, 3, L"UNC") && isSeparator(path[7]);
        if (!drive && !unc) {
            return true;
        }
    }
    if (size >= 4 && path[0] == L'\\' && path[1] == L'?' && path[2] == L'?' && path[3] == L'\\') {
        return true;
    }
    size_t start = size;
    while (start > 0 && !isSeparator(path[start - 1]) && path[start - 1] != L':') {
        --start;
    }
    size_t end = start;
    while (end < size && path[end] != L'.' && path[end] != L' ' && path[end] != L':') {
        ++end;
    }
    const wchar_t *base = path + start;
    size_t baseSize = end - start;
    static const wchar_t *const RESERVED[] = {L"CON", L"PRN", L"AUX", L"NUL", L"CONIN$", L"CONOUT$"};
    for (const wchar_t *reserved : RESERVED) {
        if (spells(base, baseSize, reserved)) {
            return true;
        }
    }
    if (baseSize == 4 && (spells(base, 3, L"COM") || spells(base, 3, L"LPT"))) {
        wchar_t digit = base[3];
        // The digits, and the superscript ones that Windows also takes.
        return (digit >= L'0' && digit <= L'9') || digit == 0x00B9 || digit == 0x00B2 || digit == 0x00B3;
    }
    return false;
}

// True for a colon anywhere but as a drive's, the second character (past a \\?\ prefix): a drive's colon
// is the only one in a file's path, and any other would name a stream of a file instead of the file.
bool namesAStream(const WideName &name) {
    size_t from = name.size() >= 4 && name.text()[2] == L'?' ? 4 : 0;
    for (size_t i = from; i < name.size(); ++i) {
        if (name.text()[i] == L':' && i != from + 1) {
            return true;
        }
    }
    return false;
}

} // namespace

bool makeName(WideName *name, const wchar_t *text, size_t size, const wchar_t *tail) {
    size_t tailSize = tail == nullptr ? 0 : wcslen(tail);
    if (!name->allocate(size + tailSize)) {
        return false;
    }
    memcpy(name->data(), text, size * sizeof(wchar_t));
    memcpy(name->data() + size, tail == nullptr ? L"" : tail, (tailSize + 1) * sizeof(wchar_t));
    name->setSize(size + tailSize);
    return true;
}

bool widen(const char *text, WideName *out) {
    int size = MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, text, -1, nullptr, 0);
    if (size <= 1 || !out->allocate((size_t)size - 1)) {
        return false;
    }
    if (MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, text, -1, out->data(), size) != size) {
        return false;
    }
    out->setSize((size_t)size - 1);
    return true;
}

bool isSeparator(wchar_t ch) {
    return ch == L'\\' || ch == L'/';
}

bool filePath(const char *path, WideName *wide) {
    return widen(path, wide) && !namesADevice(*wide) && !namesAStream(*wide);
}

bool longForm(const WideName &path, WideName *out) {
    DWORD size = GetFullPathNameW(path.text(), 0, nullptr, nullptr);
    WideName full;
    if (size == 0 || !full.allocate(size)) {
        return false;
    }
    DWORD written = GetFullPathNameW(path.text(), size + 1, full.data(), nullptr);
    if (written == 0 || written > size) {
        return false;
    }
    full.setSize(written);
    const wchar_t *text = full.text();
    if (written >= 4 && text[0] == L'\\' && text[1] == L'\\' && text[2] == L'?' && text[3] == L'\\') {
        *out = std::move(full);
        return true;
    }
    bool share = written >= 2 && text[0] == L'\\' && text[1] == L'\\';
    const wchar_t *prefix = share ? L"\\\\?\\UNC" : L"\\\\?\\";
    size_t prefixSize = wcslen(prefix);
    size_t skip = share ? 1 : 0; // a share keeps one of its two backslashes after UNC
    if (!out->allocate(prefixSize + written - skip)) {
        return false;
    }
    memcpy(out->data(), prefix, prefixSize * sizeof(wchar_t));
    memcpy(out->data() + prefixSize, text + skip, (written - skip + 1) * sizeof(wchar_t));
    out->setSize(prefixSize + written - skip);
    return true;
}

bool longFilePath(const char *path, WideName *out) {
    WideName given;
    return filePath(path, &given) && longForm(given, out);
}

} // namespace winpath
