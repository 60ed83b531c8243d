#pragma once

#include <cstddef>
#include <string>

#include "platform/utf8.h"

/// Tells whether bytes handed over in any number of blocks, cut anywhere, are UTF-8 throughout:
/// then a text decoder leaves them as they are, and they can go to a reader as they come.
class Utf8Check {
  public:
    void Add(const char* bytes, size_t n) {
        if (!valid_) return;
        carry_.append(bytes, n);
        const auto* s = reinterpret_cast<const unsigned char*>(carry_.data());
        const size_t size = carry_.size();
        size_t i = 0;
        while (i < size) {
            const size_t len = Utf8SequenceAt(s, size, i);
            if (len == 0) break;
            i += len;
        }
        // A sequence cut by the block's end is judged with the next block.
        if (size - i >= 4) valid_ = false;
        carry_.erase(0, i);
    }
    /// After the last block.
    bool Valid() const { return valid_ && carry_.empty(); }

  private:
    std::string carry_;
    bool valid_ = true;
};
