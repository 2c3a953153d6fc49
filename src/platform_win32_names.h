// Windows file names for the platform file (platform_win32.cpp): UTF-8 names turned into UTF-16, names
// that lead to a device or a stream instead of a file refused, and the long \\?\ form of a path, which
// no length limit stops.
#pragma once

#include <stddef.h>
#include <stdlib.h>
#include <wchar.h>

#include <utility>

namespace winpath {

// A UTF-16 name in a heap block of its own (or none), freed by its one owner.
class WideName {
  public:
    WideName() = default;
    ~WideName() { free(text_); }
    WideName(const WideName &) = delete;
    WideName &operator=(const WideName &) = delete;
    WideName(WideName &&other) noexcept : text_(other.text_), size_(other.size_) { other.text_ = nullptr; }
    WideName &operator=(WideName &&other) noexcept {
        std::swap(text_, other.text_);
        std::swap(size_, other.size_);
        return *this;
    }
    // Makes room for size characters and the terminating zero; false when memory runs out.
    bool allocate(size_t size) {
        free(text_);
        size_ = 0;
        text_ = (wchar_t *)malloc((size + 1) * sizeof(wchar_t));
        if (text_ != nullptr) {
            text_[0] = L'\0';
        }
        return text_ != nullptr;
    }
    void setSize(size_t size) { size_ = size; }
    const wchar_t *text() const { return text_; }
    wchar_t *data() { return text_; }
    size_t size() const { return size_; }

  private:
    wchar_t *text_ = nullptr;
    size_t size_ = 0; // characters, without the terminating zero
};

// Makes a name of the first size characters of text and then tail (none for nothing); false when
// memory runs out.
bool makeName(WideName *name, const wchar_t *text, size_t size, const wchar_t *tail);
// The UTF-8 name as UTF-16; false for an empty name or one that is not UTF-8.
bool widen(const char *text, WideName *out);
bool isSeparator(wchar_t ch);
// The path as UTF-16 when it may name a file at all: UTF-8, not empty, no device, no stream.
bool filePath(const char *path, WideName *wide);
// The long form of a path, which no length limit stops: absolute, with the \\?\ prefix (\\?\UNC\ for a
// share); false when the system cannot make the path absolute.
bool longForm(const WideName &path, WideName *out);
// The long form of a UTF-8 path that may name a file (filePath, then longForm).
bool longFilePath(const char *path, WideName *out);

} // namespace winpath
