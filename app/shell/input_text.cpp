#include "app/shell/input_text.h"

#include <cerrno>
#include <vector>

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include "settings/atomic_file.h"

namespace {

// A piece handed to the plan holds at least this many characters, when the text has them.
constexpr size_t kPieceChars = 1 << 18;

bool ReadFd(int fd, int idleMs, const std::function<void(const char*, size_t)>& sink, int& error) {
    std::vector<char> buffer(1 << 20);
    for (;;) {
        if (idleMs >= 0) {
            pollfd p{fd, POLLIN, 0};
            const int ready = ::poll(&p, 1, idleMs);
            if (ready < 0) {
                if (errno == EINTR) continue;
                error = errno;
                return false;
            }
            if (ready == 0) {
                error = kNothingCame;
                return false;
            }
        }
        const ssize_t n = ::read(fd, buffer.data(), buffer.size());
        if (n < 0) {
            if (errno == EINTR || errno == EAGAIN) continue;
            error = errno;
            return false;
        }
        if (n == 0) return true;
        sink(buffer.data(), static_cast<size_t>(n));
    }
}

}  // namespace

bool ReadInputBlocks(const std::string& input, int idleMs,
                     const std::function<void(const char*, size_t)>& sink, int* errorOut) {
    int ignored = 0;
    int& error = errorOut ? *errorOut : ignored;
    error = 0;
    if (input == "-") {
        struct stat st;
        const bool pipe = ::fstat(STDIN_FILENO, &st) == 0 && S_ISFIFO(st.st_mode);
        return ReadFd(STDIN_FILENO, pipe ? idleMs : -1, sink, error);
    }
    // Without O_NONBLOCK, opening a named pipe waits for a writer, for ever if none comes.
    const int fd = ::open(input.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0) {
        error = errno;
        return false;
    }
    struct stat st;
    if (::fstat(fd, &st) != 0) {
        error = errno;
        ::close(fd);
        return false;
    }
    const bool regular = S_ISREG(st.st_mode);
    if (!regular && !S_ISFIFO(st.st_mode)) {
        error = S_ISDIR(st.st_mode) ? EISDIR : kNotRegularFile;
        ::close(fd);
        return false;
    }
    if (regular) ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    const bool ok = ReadFd(fd, regular ? -1 : idleMs, sink, error);
    ::close(fd);
    return ok;
}

void PlanFeeder::Add(const std::string& utf8) {
    const auto* s = reinterpret_cast<const unsigned char*>(utf8.data());
    const size_t n = utf8.size();
    for (size_t i = 0; i < n;) {
        // Well-formed UTF-8 (the decoder's output): the lead byte tells the length.
        const unsigned char c = s[i];
        char32_t cp;
        size_t len;
        if (c < 0x80) {
            cp = c;
            len = 1;
        } else if (c < 0xE0) {
            cp = c & 0x1F;
            len = 2;
        } else if (c < 0xF0) {
            cp = c & 0x0F;
            len = 3;
        } else {
            cp = c & 0x07;
            len = 4;
        }
        if (i + len > n) len = n - i;
        for (size_t k = 1; k < len; ++k) cp = (cp << 6) | (s[i + k] & 0x3F);
        pending_ += cp;
        i += len;
        if (cp == U'\n' && pending_.size() >= kPieceChars) {
            builder_.Add(pending_);
            pending_.clear();
        }
    }
}

void PlanFeeder::Finish() {
    builder_.Add(pending_);
    pending_.clear();
    pending_.shrink_to_fit();
}
