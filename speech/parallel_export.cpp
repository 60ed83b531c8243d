#include "speech/parallel_export.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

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

// Where a cut at `i` would fall: the first character of what follows, after blanks.
bool StartsPart(const std::u32string& text, size_t i) {
    return i > 0 && i < text.size() && !IsBlank(text[i]) && IsBlank(text[i - 1]);
}

// A part may begin after an empty line: the engine ends a paragraph with a pause of its own,
// whether or not a mark closes it. A single line end is read on like a blank, so no cut there.
bool IsParagraphCut(const std::u32string& text, size_t i) {
    if (!StartsPart(text, i)) return false;
    int lines = 0;
    size_t k = i;
    for (; k > 0 && IsBlank(text[k - 1]); --k) lines += text[k - 1] == U'\n';
    return lines >= 2 && k > 0;
}

// A part may begin after a comma, semicolon or colon and a blank, where the engine pauses for
// the clause, before a letter or a digit: never inside a number ("1,000") or a time ("10:30").
bool IsClauseCut(const std::u32string& text, size_t i) {
    if (!StartsPart(text, i) || i < 3) return false;
    size_t k = i;
    while (k > 0 && IsBlank(text[k - 1])) --k;
    if (k < 2 || i - k > 2) return false;
    const char32_t mark = text[k - 1];
    if (mark != U',' && mark != U';' && mark != U':') return false;
    const char32_t next = text[i];
    const bool word = (next >= U'a' && next <= U'z') || (next >= U'A' && next <= U'Z') ||
                      (next >= U'0' && next <= U'9') || next >= 0xC0;
    return word && !IsBlank(text[k - 2]);
}

// The first place from `from` up to `to` where `is_cut` allows a part to begin; `to` when none.
template <typename Test>
size_t FirstCut(const std::u32string& text, size_t from, size_t to, Test is_cut) {
    for (size_t i = from; i < to; ++i)
        if (is_cut(text, i)) return i;
    return to;
}

// The pipe from a child: frames of a header (sample count, or byte count of an encoded piece;
// word count), the words, then the samples or bytes. A count of -1 is the last frame, sent once
// the piece was said to its end, followed by the samples the piece takes in the file.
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
constexpr size_t kReadSize = size_t{1} << 20;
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

// `count` items of `item` bytes each: samples, or an encoder's bytes.
void AppendFrame(std::vector<char>* batch, const void* samples, int count, size_t item,
                 const std::vector<EngineWord>& words) {
    FrameHeader header{count, static_cast<int32_t>(words.size())};
    const size_t start = batch->size();
    batch->resize(start + sizeof header + words.size() * sizeof(FrameWord) +
                  static_cast<size_t>(std::max(count, 0)) * item);
    char* at = batch->data() + start;
    std::memcpy(at, &header, sizeof header);
    at += sizeof header;
    for (const EngineWord& w : words) {
        FrameWord word{w.position, w.length, w.sample};
        std::memcpy(at, &word, sizeof word);
        at += sizeof word;
    }
    if (count > 0) std::memcpy(at, samples, static_cast<size_t>(count) * item);
}

void AppendEnd(std::vector<char>* batch, int64_t length) {
    AppendFrame(batch, nullptr, kEndOfPiece, 1, {});
    const size_t start = batch->size();
    batch->resize(start + sizeof length);
    std::memcpy(batch->data() + start, &length, sizeof length);
}

// Frames go over the pipe in batches of this size: every write wakes the parent, and a wake-up
// for each of the engine's small chunks costs more than the copy.
constexpr size_t kChildBatch = size_t{256} << 10;

using Synthesize = std::function<bool(size_t index, const SpeechEngine::ChunkFunction& chunk)>;
using WriteAudio =
    std::function<bool(const short* samples, int count, const std::vector<EngineWord>& words)>;

[[noreturn]] void RunChild(const Synthesize& synthesize, AudioPartEncoder* encoder, size_t index,
                           int fd, pid_t parent) {
    // A child never outlives the export that started it, even when the program is killed.
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    if (getppid() != parent) _exit(3);
    // The parent's handlers (removing its part file on Ctrl+C) are not the child's business.
    for (int number : {SIGPIPE, SIGINT, SIGTERM, SIGHUP, SIGQUIT}) signal(number, SIG_DFL);
    std::vector<char> batch;
    batch.reserve(kChildBatch * 2);
    // An encoded piece sends its encoder's bytes: far fewer, and the encoding is done here.
    std::string bytes;
    bool ok = synthesize(
        index, [&](const short* samples, int count, const std::vector<EngineWord>& words) {
            if (encoder) {
                bytes.clear();
                if (!encoder->Encode(samples, static_cast<size_t>(count), &bytes)) return false;
                AppendFrame(&batch, bytes.data(), static_cast<int>(bytes.size()), 1, words);
            } else {
                AppendFrame(&batch, samples, count, sizeof(short), words);
            }
            if (batch.size() < kChildBatch) return true;
            const bool sent = WriteAll(fd, batch.data(), batch.size());
            batch.clear();
            return sent;
        });
    int64_t length = 0;
    if (ok && encoder) {
        bytes.clear();
        ok = encoder->Finish(&bytes, &length);
        if (ok) AppendFrame(&batch, bytes.data(), static_cast<int>(bytes.size()), 1, {});
    }
    if (ok) AppendEnd(&batch, length);
    ok = ok && WriteAll(fd, batch.data(), batch.size());
    // No exit handlers and no stdio flushing: they belong to the parent.
    _exit(ok ? 0 : 1);
}

// Bytes kept in memory that forked children do not inherit. Every fork makes the parent's
// pages copy-on-write again, so a buffer the children shared would cost a page copy and a TLB
// shoot-down for each page the parent fills after each fork.
class UnsharedBytes {
  public:
    UnsharedBytes() = default;
    ~UnsharedBytes() { Release(); }
    UnsharedBytes(const UnsharedBytes&) = delete;
    UnsharedBytes& operator=(const UnsharedBytes&) = delete;
    void Swap(UnsharedBytes& other) {
        std::swap(base_, other.base_);
        std::swap(size_, other.size_);
        std::swap(capacity_, other.capacity_);
    }
    size_t Capacity() const { return capacity_; }
    void Clear() { size_ = 0; }

    char* data() { return base_; }
    const char* data() const { return base_; }
    size_t size() const { return size_; }
    // Room for `extra` more bytes after the end; null when there is no memory for it.
    char* Reserve(size_t extra) {
        if (size_ + extra <= capacity_) return base_ + size_;
        size_t capacity = std::max<size_t>(capacity_ * 2, size_t{1} << 20);
        while (capacity < size_ + extra) capacity *= 2;
        void* grown = base_ ? mremap(base_, capacity_, capacity, MREMAP_MAYMOVE)
                            : mmap(nullptr, capacity, PROT_READ | PROT_WRITE,
                                   MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (grown == MAP_FAILED) return nullptr;
        madvise(grown, capacity, MADV_DONTFORK);
        base_ = static_cast<char*>(grown);
        capacity_ = capacity;
        return base_ + size_;
    }
    void Grow(size_t count) { size_ += count; }
    // Drops the first `count` bytes.
    void DropFront(size_t count) {
        std::memmove(base_, base_ + count, size_ - count);
        size_ -= count;
    }
    void Release() {
        if (base_) munmap(base_, capacity_);
        base_ = nullptr;
        size_ = capacity_ = 0;
    }

  private:
    char* base_ = nullptr;
    size_t size_ = 0;
    size_t capacity_ = 0;
};

struct Child {
    pid_t pid = -1;
    int fd = -1;
    UnsharedBytes data;
    size_t used = 0;     // bytes of `data` handed on already
    bool ended = false;  // its last frame came
    int64_t length = 0;  // the samples an encoded piece takes in the file, sent last
    bool reaped = false;
    bool exited_well = false;
    // Bytes that came while the memory for pieces ahead was full wait in this file, and every
    // later byte after them, until they are read back in order.
    int spill_fd = -1;
    uint64_t spilled = 0;      // bytes written to the file
    uint64_t spill_taken = 0;  // bytes read back from it

    size_t Held() const { return data.size() - used; }
    uint64_t Spilled() const { return spilled - spill_taken; }
};

// An unlinked file in the temporary folder; -1 when none can be made.
int OpenSpillFile() {
    const char* tmp = std::getenv("TMPDIR");
    const std::string folder = tmp && *tmp ? tmp : "/tmp";
    int fd = ::open(folder.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
    if (fd >= 0) return fd;
    // A file system without unnamed files: a name that is gone at once.
    std::string name = folder + "/parlance-export-XXXXXX";
    fd = ::mkostemp(name.data(), O_CLOEXEC);
    if (fd >= 0) ::unlink(name.c_str());
    return fd;
}

void CloseSpill(Child& child) {
    if (child.spill_fd >= 0) close(child.spill_fd);
    child.spill_fd = -1;
    child.spilled = child.spill_taken = 0;
}

// Forks a child that says piece `index` into a pipe this process reads; false when no pipe or
// process could be had.
bool StartChild(const std::function<void(size_t)>& prepare, const Synthesize& synthesize,
                AudioPartEncoder* encoder, size_t index, Child* child) {
    int fds[2];
    // Close-on-exec: a program the parent starts meanwhile must not hold a pipe open.
    if (pipe2(fds, O_CLOEXEC) != 0) return false;
    // Room for a few of the child's batches: it seldom waits for the parent to read.
    fcntl(fds[1], F_SETPIPE_SZ, static_cast<int>(kChildBatch * 4));
    if (prepare) prepare(index);
    const pid_t parent = getpid();
    const pid_t pid = fork();
    if (pid < 0) {
        close(fds[0]);
        close(fds[1]);
        return false;
    }
    if (pid == 0) {
        close(fds[0]);
        RunChild(synthesize, encoder, index, fds[1], parent);
    }
    close(fds[1]);
    fcntl(fds[0], F_SETFL, fcntl(fds[0], F_GETFL) | O_NONBLOCK);
    child->pid = pid;
    child->fd = fds[0];
    return true;
}

void ReapChild(Child& child) {
    if (child.pid <= 0 || child.reaped) return;
    int status = 0;
    while (waitpid(child.pid, &status, 0) < 0 && errno == EINTR) {
    }
    child.reaped = true;
    child.exited_well = WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

void EndChild(Child& child) {
    if (child.pid > 0 && !child.reaped) kill(child.pid, SIGKILL);
    if (child.fd >= 0) close(child.fd);
    child.fd = -1;
    CloseSpill(child);
    ReapChild(child);
}

// Reads up to `most` bytes the child has sent; at the end of its pipe the child is reaped.
// false when there is no memory to hold them.
bool ReadChild(Child& child, size_t most) {
    size_t got = 0;
    while (got < most) {
        char* room = child.data.Reserve(kReadSize);
        if (!room) return false;
        const ssize_t n = ::read(child.fd, room, kReadSize);
        if (n > 0) {
            child.data.Grow(static_cast<size_t>(n));
            got += static_cast<size_t>(n);
            continue;
        }
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && errno == EAGAIN) return true;
        // The end of the pipe: the child has ended (or broke it).
        close(child.fd);
        child.fd = -1;
        ReapChild(child);
        return true;
    }
    return true;
}

// Moves up to `most` bytes the child has sent into its spill file; at the end of its pipe the
// child is reaped. false when the file takes no more.
bool SpillChild(Child& child, size_t most, std::vector<char>* scratch) {
    scratch->resize(kReadSize);
    size_t got = 0;
    while (got < most) {
        const ssize_t n = ::read(child.fd, scratch->data(), scratch->size());
        if (n > 0) {
            for (ssize_t done = 0; done < n;) {
                const ssize_t w =
                    ::pwrite(child.spill_fd, scratch->data() + done, static_cast<size_t>(n - done),
                             static_cast<off_t>(child.spilled));
                if (w < 0 && errno == EINTR) continue;
                if (w <= 0) return false;
                done += w;
                child.spilled += static_cast<uint64_t>(w);
            }
            got += static_cast<size_t>(n);
            continue;
        }
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && errno == EAGAIN) return true;
        close(child.fd);
        child.fd = -1;
        ReapChild(child);
        return true;
    }
    return true;
}

// Reads up to `most` spilled bytes back behind what the child's memory holds; once all are
// back the file is closed and the child's bytes come straight into memory again. false when
// the file cannot be read or there is no memory.
bool Unspill(Child& child, size_t most) {
    const size_t want = static_cast<size_t>(std::min<uint64_t>(most, child.Spilled()));
    char* room = child.data.Reserve(want);
    if (!room) return false;
    size_t got = 0;
    while (got < want) {
        const ssize_t n = ::pread(child.spill_fd, room + got, want - got,
                                  static_cast<off_t>(child.spill_taken + got));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        got += static_cast<size_t>(n);
    }
    child.data.Grow(got);
    child.spill_taken += got;
    if (child.Spilled() == 0) CloseSpill(child);
    return true;
}

using WriteBytes =
    std::function<bool(const char* bytes, size_t size, const std::vector<EngineWord>& words)>;

// Hands every whole frame the child has sent so far to `write` (samples), or to `write_bytes`
// when set (an encoded piece). false when either refused or the frames are garbage (then
// `error` says so).
bool HandOnFrames(Child& child, std::vector<short>& samples, std::vector<EngineWord>& words,
                  const WriteAudio& write, const WriteBytes& write_bytes, std::string* error) {
    const size_t item = write_bytes ? 1 : sizeof(short);
    while (!child.ended && child.Held() >= sizeof(FrameHeader)) {
        FrameHeader header;
        std::memcpy(&header, child.data.data() + child.used, sizeof header);
        if (header.count == kEndOfPiece) {
            if (child.Held() < sizeof header + sizeof child.length) break;
            std::memcpy(&child.length, child.data.data() + child.used + sizeof header,
                        sizeof child.length);
            child.used += sizeof header + sizeof child.length;
            child.ended = true;
            break;
        }
        if (header.count < 0 || header.count > kMostInFrame || header.words < 0 ||
            header.words > kMostInFrame) {
            *error = "a speech process failed";
            return false;
        }
        const size_t size = sizeof header + static_cast<size_t>(header.words) * sizeof(FrameWord) +
                            static_cast<size_t>(header.count) * item;
        if (child.Held() < size) break;
        const char* at = child.data.data() + child.used + sizeof header;
        words.resize(static_cast<size_t>(header.words));
        for (EngineWord& w : words) {
            FrameWord word;
            std::memcpy(&word, at, sizeof word);
            at += sizeof word;
            w.position = word.position;
            w.length = word.length;
            w.sample = static_cast<long>(word.sample);
        }
        child.used += size;
        if (write_bytes) {
            if (!write_bytes(at, static_cast<size_t>(header.count), words)) return false;
            continue;
        }
        samples.resize(static_cast<size_t>(header.count));
        if (header.count > 0)
            std::memcpy(samples.data(), at, static_cast<size_t>(header.count) * sizeof(short));
        if (!write(samples.data(), header.count, words)) return false;
    }
    if (child.used > 0 && child.used * 2 >= child.data.size()) {
        child.data.DropFront(child.used);
        child.used = 0;
    }
    return true;
}

class PieceRunner {
  public:
    PieceRunner(const std::vector<ExportPiece>& pieces, const ExportRun& run)
        : pieces_(pieces), run_(run), children_(pieces.size()) {}
    ~PieceRunner() { EndAll(); }

    bool Run(std::string* error);

  private:
    size_t HeldAhead() const;
    size_t InMemoryAhead() const;
    void StartAhead();
    bool Start(size_t index);
    bool WriteSilence(size_t index);
    bool HandOn(size_t index, std::string* error);
    void Wait();
    void ReadFrom(size_t index, size_t most);
    void EndAll();

    const std::vector<ExportPiece>& pieces_;
    const ExportRun& run_;
    std::vector<Child> children_;
    size_t current_ = 0;  // the piece being written
    size_t next_ = 0;     // the next piece to start
    int running_ = 0;
    bool child_failed_ = false;
    bool read_failed_ = false;   // no memory to hold a child's audio
    bool spill_failed_ = false;  // the spill file took no more
    std::string start_error_;    // why a piece's encoder could not be made
    UnsharedBytes spare_;
    std::vector<char> scratch_;  // bytes on their way from a pipe into a spill file
    std::vector<short> samples_;
    std::vector<EngineWord> words_;
};

bool PieceRunner::Run(std::string* error) {
    while (current_ < pieces_.size()) {
        if (!run_.keep_going()) return false;
        StartAhead();
        if (child_failed_ || read_failed_ || spill_failed_) {
            *error = read_failed_    ? "out of memory"
                     : spill_failed_ ? "no room in the temporary folder"
                                     : "a speech process failed";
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
            *error = start_error_.empty() ? "could not start a speech process" : start_error_;
            return false;
        }
        if (!HandOn(current_, error)) return false;
        if (child.reaped) {
            if (!child.ended || child.Held() > 0 || child.Spilled() > 0 || !child.exited_well) {
                *error = "a speech process failed";
                return false;
            }
            if (run_.encoder && !run_.end_encoded(current_, child.length)) return false;
            // Its pages, already in place, take the next piece's audio.
            child.data.Clear();
            if (spare_.Capacity() < child.data.Capacity()) spare_.Swap(child.data);
            child.data.Release();
            ++current_;
            continue;
        }
        Wait();
    }
    return true;
}

size_t PieceRunner::HeldAhead() const {
    size_t held = 0;
    for (size_t i = current_ + 1; i < next_; ++i)
        held += children_[i].Held() + static_cast<size_t>(children_[i].Spilled());
    return held;
}

size_t PieceRunner::InMemoryAhead() const {
    size_t held = 0;
    for (size_t i = current_ + 1; i < next_; ++i) held += children_[i].Held();
    return held;
}

void PieceRunner::StartAhead() {
    // A process that is done starts the next piece at once, as long as the audio waiting for
    // its turn stays within bounds.
    while (next_ < pieces_.size() && running_ < std::max(run_.processes, 1) &&
           HeldAhead() < run_.buffer_limit) {
        if (!pieces_[next_].text.empty() && !Start(next_)) return;
        ++next_;
    }
}

bool PieceRunner::Start(size_t index) {
    Child& child = children_[index];
    // Made here, so that the child only uses it; this process's copy goes once it is forked.
    std::unique_ptr<AudioPartEncoder> encoder;
    if (run_.encoder && !(encoder = run_.encoder(index, &start_error_))) return false;
    if (!StartChild(run_.prepare, run_.synthesize, encoder.get(), index, &child)) return false;
    child.data.Swap(spare_);
    ++running_;
    return true;
}

bool PieceRunner::WriteSilence(size_t index) {
    static const std::vector<short> zeros(4096, 0);
    std::unique_ptr<AudioPartEncoder> encoder;
    std::string bytes;
    if (run_.encoder && !(encoder = run_.encoder(index, &start_error_))) return false;
    for (int64_t left = pieces_[index].silence; left > 0;) {
        const int count = static_cast<int>(std::min<int64_t>(left, zeros.size()));
        if (encoder) {
            bytes.clear();
            if (!encoder->Encode(zeros.data(), static_cast<size_t>(count), &bytes) ||
                !run_.write_encoded(index, bytes.data(), bytes.size(), {}))
                return false;
        } else if (!run_.write(index, zeros.data(), count, {})) {
            return false;
        }
        left -= count;
    }
    if (!encoder) return true;
    bytes.clear();
    int64_t length = 0;
    return encoder->Finish(&bytes, &length) &&
           run_.write_encoded(index, bytes.data(), bytes.size(), {}) &&
           run_.end_encoded(index, length);
}

// Writes every whole frame the piece's child has sent so far, what waited in its spill file
// included.
bool PieceRunner::HandOn(size_t index, std::string* error) {
    Child& child = children_[index];
    const WriteAudio write = [&](const short* samples, int count,
                                 const std::vector<EngineWord>& words) {
        return run_.write(index, samples, count, words);
    };
    WriteBytes write_bytes;
    if (run_.encoder)
        write_bytes = [&](const char* bytes, size_t size, const std::vector<EngineWord>& words) {
            return run_.write_encoded(index, bytes, size, words);
        };
    if (!HandOnFrames(child, samples_, words_, write, write_bytes, error)) return false;
    while (child.spill_fd >= 0 && !child.ended) {
        if (!Unspill(child, kReadSize)) {
            *error = "the audio of a later part could not be read back";
            return false;
        }
        if (!HandOnFrames(child, samples_, words_, write, write_bytes, error)) return false;
    }
    return true;
}

void PieceRunner::Wait() {
    std::vector<pollfd> fds;
    std::vector<size_t> which;
    const bool room = HeldAhead() < run_.buffer_limit;
    for (size_t i = current_; i < next_; ++i) {
        const Child& child = children_[i];
        if (child.fd < 0) continue;
        // Pieces ahead of the one being written wait while enough of their audio is held.
        if (i != current_ && !room) continue;
        fds.push_back({child.fd, POLLIN, 0});
        which.push_back(i);
    }
    // A short wait keeps Stop prompt without a wake-up channel of its own.
    if (poll(fds.data(), fds.size(), 50) <= 0) return;
    for (size_t k = 0; k < fds.size(); ++k)
        if (fds[k].revents) ReadFrom(which[k], which[k] == current_ ? 2 * kReadSize : kReadSize);
}

void PieceRunner::ReadFrom(size_t index, size_t most) {
    Child& child = children_[index];
    const bool was_reaped = child.reaped;
    // Without a file the audio stays in memory, as much as the buffer limit allows.
    if (child.spill_fd < 0 && index != current_ && InMemoryAhead() >= run_.memory_limit)
        child.spill_fd = OpenSpillFile();
    if (child.spill_fd >= 0) {
        if (!SpillChild(child, most, &scratch_)) spill_failed_ = true;
    } else if (!ReadChild(child, most)) {
        read_failed_ = true;
        return;
    }
    if (spill_failed_) return;
    if (was_reaped || !child.reaped) return;
    --running_;
    if (!child.exited_well) child_failed_ = true;
}

void PieceRunner::EndAll() {
    for (Child& child : children_)
        if (child.pid > 0 && !child.reaped) kill(child.pid, SIGKILL);
    for (Child& child : children_) EndChild(child);
}

class FileRunner {
  public:
    explicit FileRunner(const FileRun& run) : run_(run) {}
    ~FileRunner() {
        for (auto& file : running_) EndChild(file->child);
    }

    void Run();

  private:
    struct File {
        size_t index = 0;
        Child child;
    };
    void Wait();
    // Ends a file's child and reports the file; `error` empty when nobody failed.
    void Drop(File& file, const std::string& error);

    const FileRun& run_;
    std::vector<std::unique_ptr<File>> running_;
    std::vector<short> samples_;
    std::vector<EngineWord> words_;
};

void FileRunner::Run() {
    while (run_.keep_going()) {
        for (auto it = running_.begin(); it != running_.end();) {
            if (run_.wanted((*it)->index)) {
                ++it;
                continue;
            }
            Drop(**it, "");
            it = running_.erase(it);
        }
        size_t index = 0;
        while (static_cast<int>(running_.size()) < std::max(run_.processes, 1) &&
               run_.next(&index)) {
            auto file = std::make_unique<File>();
            file->index = index;
            if (!StartChild(run_.prepare, run_.synthesize, nullptr, index, &file->child)) {
                run_.finished(index, false, "could not start a speech process");
                continue;
            }
            running_.push_back(std::move(file));
        }
        Wait();
        for (auto it = running_.begin(); it != running_.end();) {
            File& file = **it;
            std::string error;
            bool keep = true;
            if (file.child.fd >= 0 && !ReadChild(file.child, kReadSize * 8)) {
                error = "out of memory";
                keep = false;
            }
            const size_t at = file.index;
            if (keep &&
                !HandOnFrames(
                    file.child, samples_, words_,
                    [&](const short* samples, int count, const std::vector<EngineWord>& words) {
                        return run_.write(at, samples, count, words);
                    },
                    nullptr, &error))
                keep = false;
            if (!keep) {
                Drop(file, error);
            } else if (file.child.reaped) {
                const bool said =
                    file.child.ended && file.child.Held() == 0 && file.child.exited_well;
                run_.finished(at, said, said ? "" : "a speech process failed");
            } else {
                ++it;
                continue;
            }
            it = running_.erase(it);
        }
    }
}

void FileRunner::Wait() {
    std::vector<pollfd> fds;
    for (const auto& file : running_)
        if (file->child.fd >= 0) fds.push_back({file->child.fd, POLLIN, 0});
    if (run_.wake_fd >= 0) fds.push_back({run_.wake_fd, POLLIN, 0});
    // The wake-up descriptor brings news at once; without one a short wait keeps Stop prompt.
    if (poll(fds.data(), fds.size(), run_.wake_fd >= 0 ? 1000 : 50) <= 0) return;
    if (run_.wake_fd >= 0 && fds.back().revents) {
        char drain[64];
        while (::read(run_.wake_fd, drain, sizeof drain) > 0) {
        }
    }
}

void FileRunner::Drop(File& file, const std::string& error) {
    EndChild(file.child);
    run_.finished(file.index, false, error);
}

}  // namespace

std::vector<size_t> SentenceCuts(const std::u32string& text, size_t target) {
    std::vector<size_t> cuts;
    target = std::max<size_t>(target, 1);
    size_t from = 0;
    while (true) {
        const size_t start = from + target;
        if (start >= text.size()) break;
        // A sentence's end within twice the target; failing that a paragraph's, then a
        // clause's within four times it; failing those, the next sentence's end however far.
        const size_t near = std::min(text.size(), from + 2 * target);
        const size_t far = std::min(text.size(), from + 4 * target);
        size_t i = FirstCut(text, start, near, IsCut);
        if (i == near) i = FirstCut(text, start, far, IsParagraphCut);
        if (i == far) i = FirstCut(text, start, far, IsClauseCut);
        if (i == far) i = FirstCut(text, start, text.size(), IsCut);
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

void RunFilesSideBySide(const FileRun& run) {
    FileRunner runner(run);
    runner.Run();
}
