#pragma once

#include <sys/mman.h>

#include <algorithm>
#include <cstring>
#include <string>

/// A page shared with a forked child, in which the child leaves a line of text (why its file
/// failed) for this process to read once the child is gone.
class ChildNote {
  public:
    ChildNote() = default;
    ~ChildNote() {
        if (page_) munmap(page_, kSize);
    }
    ChildNote(const ChildNote&) = delete;
    ChildNote& operator=(const ChildNote&) = delete;

    /// Maps the page (before the fork); false when it cannot be had.
    bool Open() {
        if (page_) return true;
        void* page =
            mmap(nullptr, kSize, PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0);
        if (page == MAP_FAILED) return false;
        page_ = static_cast<char*>(page);
        return true;
    }
    void Set(const std::string& text) {
        if (!page_) return;
        const size_t n = std::min(text.size(), kSize - 1);
        std::memcpy(page_, text.data(), n);
        page_[n] = '\0';
    }
    std::string Text() const { return page_ ? std::string(page_, strnlen(page_, kSize)) : ""; }

  private:
    static constexpr size_t kSize = 4096;
    char* page_ = nullptr;
};
