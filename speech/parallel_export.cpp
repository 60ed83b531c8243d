#include "speech/parallel_export.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace {

bool IsBlank(char32_t c) {
    return c == U' ' || c == U'\t' || c == U'\n' || c == U'\r';
}

bool IsLowerAscii(char32_t c) {
    return c >= U'a' && c <= U'z';
}

// A part may begin at `i` when a sentence plainly ends just before it: "word. Next", "Yes! 2",
// "Why?\nThen". A full stop counts only after three small letters, which leaves out titles,
// initials and abbreviations the engine reads on without a pause.
bool IsCut(const std::u32string& text, size_t i) {
    if (i < 5 || i >= text.size()) return false;
    const char32_t next = text[i];
    if (!((next >= U'A' && next <= U'Z') || (next >= U'0' && next <= U'9'))) return false;
    if (!IsBlank(text[i - 1])) return false;
    const char32_t mark = text[i - 2];
    if (mark == U'!' || mark == U'?') return true;
    return mark == U'.' && IsLowerAscii(text[i - 3]) && IsLowerAscii(text[i - 4]) &&
           IsLowerAscii(text[i - 5]);
}

// The pipe from a child: frames of a header (sample count, word count), the words, then the
// samples. A count of -1 is the last frame, sent once the piece was said to its end.
struct FrameHeader {
    int32_t count = 0;
    int32_t words = 0;
};
struct FrameWord {
    int32_t position = 0;
    int32_t length = 0;
    int64_t sample = 0;
};
constexpr int32_t kEndOfPiece = -1;
// Far beyond any chunk an engine hands over: anything larger is a broken pipe's garbage.
constexpr int32_t kMostInFrame = 1 << 24;

bool WriteAll(int fd, const char* data, size_t size) {
    while (size > 0) {
        const ssize_t n = ::write(fd, data, size);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        data += n;
        size -= static_cast<size_t>(n);
    }
    return true;
}

bool SendFrame(int fd, std::vector<char>* buffer, const short* samples, int count,
               const std::vector<EngineWord>& words) {
    FrameHeader header{count, static_cast<int32_t>(words.size())};
    buffer->resize(sizeof header + words.size() * sizeof(FrameWord) +
                   static_cast<size_t>(std::max(count, 0)) * sizeof(short));
    char* at = buffer->data();
    std::memcpy(at, &header, sizeof header);
    at += sizeof header;
    for (const EngineWord& w : words) {
        FrameWord word{w.position, w.length, w.sample};
        std::memcpy(at, &word, sizeof word);
        at += sizeof word;
    }
    if (count > 0) std::memcpy(at, samples, static_cast<size_t>(count) * sizeof(short));
    return WriteAll(fd, buffer->data(), buffer->size());
}

[[noreturn]] void RunChild(const ExportRun& run, size_t index, int fd, pid_t parent) {
    // A child never outlives the export that started it, even when the program is killed.
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    if (getppid() != parent) _exit(3);
    // The parent's handlers (removing its part file on Ctrl+C) are not the child's business.
    for (int number : {SIGPIPE, SIGINT, SIGTERM, SIGHUP, SIGQUIT}) signal(number, SIG_DFL);
    std::vector<char> buffer;
    bool ok = run.synthesize(
        index, [&](const short* samples, int count, const std::vector<EngineWord>& words) {
            return SendFrame(fd, &buffer, samples, count, words);
        });
    ok = ok && SendFrame(fd, &buffer, nullptr, kEndOfPiece, {});
    // No exit handlers and no stdio flushing: they belong to the parent.
    _exit(ok ? 0 : 1);
}

struct Child {
    pid_t pid = -1;
    int fd = -1;
    std::vector<char> data;
    size_t used = 0;     // bytes of `data` handed on already
    bool ended = false;  // its last frame came
    bool reaped = false;
    bool exited_well = false;

    size_t Held() const { return data.size() - used; }
};

class PieceRunner {
  public:
    PieceRunner(const std::vector<ExportPiece>& pieces, const ExportRun& run)
        : pieces_(pieces), run_(run), children_(pieces.size()) {}
    ~PieceRunner() { EndAll(); }

    bool Run(std::string* error);

  private:
    void StartAhead();
    bool Start(size_t index);
    bool WriteSilence(size_t index);
    bool HandOn(size_t index, std::string* error);
    void Wait();
    void ReadFrom(size_t index, size_t most);
    void Reap(Child& child);
    void EndAll();

    const std::vector<ExportPiece>& pieces_;
    const ExportRun& run_;
    std::vector<Child> children_;
    size_t current_ = 0;  // the piece being written
    size_t next_ = 0;     // the next piece to start
    int running_ = 0;
    bool child_failed_ = false;
    bool start_failed_ = false;
    std::vector<short> samples_;
    std::vector<EngineWord> words_;
};

bool PieceRunner::Run(std::string* error) {
    while (current_ < pieces_.size()) {
        if (!run_.keep_going()) return false;
        StartAhead();
        if (child_failed_) {
            *error = "a speech process failed";
            return false;
        }
        const ExportPiece& piece = pieces_[current_];
        if (piece.text.empty()) {
            if (!WriteSilence(current_)) return false;
            ++current_;
            continue;
        }
        Child& child = children_[current_];
        if (child.pid <= 0) {
            // Nothing else runs that could free what the system lacks.
            *error = "could not start a speech process";
            return false;
        }
        if (!HandOn(current_, error)) return false;
        if (child.reaped) {
            if (!child.ended || child.Held() > 0 || !child.exited_well) {
                *error = "a speech process failed";
                return false;
            }
            std::vector<char>().swap(child.data);
            ++current_;
            continue;
        }
        Wait();
    }
    return true;
}

void PieceRunner::StartAhead() {
    const size_t limit = current_ + static_cast<size_t>(std::max(run_.processes, 1));
    while (next_ < pieces_.size() && next_ <= limit && running_ < std::max(run_.processes, 1)) {
        if (!pieces_[next_].text.empty() && !Start(next_)) return;
        ++next_;
    }
}

bool PieceRunner::Start(size_t index) {
    int fds[2];
    // Close-on-exec: a program the parent starts meanwhile must not hold a pipe open.
    if (pipe2(fds, O_CLOEXEC) != 0) return false;
    if (run_.prepare) run_.prepare(index);
    const pid_t parent = getpid();
    const pid_t pid = fork();
    if (pid < 0) {
        close(fds[0]);
        close(fds[1]);
        return false;
    }
    if (pid == 0) {
        close(fds[0]);
        RunChild(run_, index, fds[1], parent);
    }
    close(fds[1]);
    fcntl(fds[0], F_SETFL, fcntl(fds[0], F_GETFL) | O_NONBLOCK);
    Child& child = children_[index];
    child.pid = pid;
    child.fd = fds[0];
    ++running_;
    return true;
}

bool PieceRunner::WriteSilence(size_t index) {
    static const std::vector<short> zeros(4096, 0);
    for (int64_t left = pieces_[index].silence; left > 0;) {
        const int count = static_cast<int>(std::min<int64_t>(left, zeros.size()));
        if (!run_.write(index, zeros.data(), count, {})) return false;
        left -= count;
    }
    return true;
}

// Writes every whole frame the piece's child has sent so far.
bool PieceRunner::HandOn(size_t index, std::string* error) {
    Child& child = children_[index];
    while (!child.ended && child.Held() >= sizeof(FrameHeader)) {
        FrameHeader header;
        std::memcpy(&header, child.data.data() + child.used, sizeof header);
        if (header.count == kEndOfPiece) {
            child.used += sizeof header;
            child.ended = true;
            break;
        }
        if (header.count < 0 || header.count > kMostInFrame || header.words < 0 ||
            header.words > kMostInFrame) {
            *error = "a speech process failed";
            return false;
        }
        const size_t size = sizeof header + static_cast<size_t>(header.words) * sizeof(FrameWord) +
                            static_cast<size_t>(header.count) * sizeof(short);
        if (child.Held() < size) break;
        const char* at = child.data.data() + child.used + sizeof header;
        words_.resize(static_cast<size_t>(header.words));
        for (EngineWord& w : words_) {
            FrameWord word;
            std::memcpy(&word, at, sizeof word);
            at += sizeof word;
            w.position = word.position;
            w.length = word.length;
            w.sample = static_cast<long>(word.sample);
        }
        samples_.resize(static_cast<size_t>(header.count));
        if (header.count > 0)
            std::memcpy(samples_.data(), at, static_cast<size_t>(header.count) * sizeof(short));
        child.used += size;
        if (!run_.write(index, samples_.data(), header.count, words_)) return false;
    }
    if (child.used > 0 && child.used * 2 >= child.data.size()) {
        child.data.erase(child.data.begin(), child.data.begin() + static_cast<long>(child.used));
        child.used = 0;
    }
    return true;
}

void PieceRunner::Wait() {
    std::vector<pollfd> fds;
    std::vector<size_t> which;
    for (size_t i = current_; i < next_; ++i) {
        const Child& child = children_[i];
        if (child.fd < 0) continue;
        // A piece ahead of the one being written waits once it holds enough.
        if (i != current_ && child.Held() >= run_.buffer_limit) continue;
        fds.push_back({child.fd, POLLIN, 0});
        which.push_back(i);
    }
    // A short wait keeps Stop prompt without a wake-up channel of its own.
    if (poll(fds.data(), fds.size(), 50) <= 0) return;
    for (size_t k = 0; k < fds.size(); ++k)
        if (fds[k].revents)
            ReadFrom(which[k], which[k] == current_ ? (size_t{4} << 20) : (1 << 18));
}

void PieceRunner::ReadFrom(size_t index, size_t most) {
    Child& child = children_[index];
    size_t got = 0;
    while (got < most) {
        const size_t old = child.data.size();
        child.data.resize(old + 65536);
        const ssize_t n = ::read(child.fd, child.data.data() + old, 65536);
        child.data.resize(old + static_cast<size_t>(std::max<ssize_t>(n, 0)));
        if (n > 0) {
            got += static_cast<size_t>(n);
            continue;
        }
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && errno == EAGAIN) return;
        // The end of the pipe: the child has ended (or broke it).
        close(child.fd);
        child.fd = -1;
        Reap(child);
        return;
    }
}

void PieceRunner::Reap(Child& child) {
    if (child.pid <= 0 || child.reaped) return;
    int status = 0;
    while (waitpid(child.pid, &status, 0) < 0 && errno == EINTR) {
    }
    child.reaped = true;
    child.exited_well = WIFEXITED(status) && WEXITSTATUS(status) == 0;
    --running_;
    if (!child.exited_well) child_failed_ = true;
}

void PieceRunner::EndAll() {
    for (Child& child : children_)
        if (child.pid > 0 && !child.reaped) kill(child.pid, SIGKILL);
    for (Child& child : children_) {
        if (child.fd >= 0) close(child.fd);
        child.fd = -1;
        if (child.pid > 0 && !child.reaped) {
            int status = 0;
            while (waitpid(child.pid, &status, 0) < 0 && errno == EINTR) {
            }
            child.reaped = true;
        }
    }
}

}  // namespace

std::vector<size_t> SentenceCuts(const std::u32string& text, size_t target) {
    std::vector<size_t> cuts;
    target = std::max<size_t>(target, 1);
    size_t from = 0;
    while (true) {
        size_t i = from + target;
        while (i < text.size() && !IsCut(text, i)) ++i;
        if (i >= text.size() || text.size() - i < target / 4) break;
        cuts.push_back(i);
        from = i;
    }
    return cuts;
}

bool RunExportPieces(const std::vector<ExportPiece>& pieces, const ExportRun& run,
                     std::string* error) {
    error->clear();
    PieceRunner runner(pieces, run);
    return runner.Run(error);
}
