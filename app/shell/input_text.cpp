/*
 * Brings text in from a file, a named pipe or standard input under a size cap, and turns UTF-8
 * into speech plans of bounded pieces. ReadInputBlocks passes raw blocks to a sink. PlanFeeder
 * gathers decoded characters and hands them to one builder, as an export needs. PlanPieces cuts a
 * whole text and builds a separate plan for each piece, carrying voice and speed from one to the
 * next.
 */
#include "app/shell/input_text.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "settings/atomic_file.h"

namespace {

// A piece handed to the plan holds at least this many characters, when the text has them.
constexpr size_t kPieceChars = 1 << 18;

// Thrown from the sink to end a read that passed its cap.
struct PastTheCap {};

// Reads fd to its end, giving up (kTextTooLarge) as soon as more than maxBytes came.
bool ReadCapped(int fd, int idleMs, const std::function<void(const char*, size_t)>& sink,
                int& error, size_t maxBytes) {
    size_t total = 0;
    try {
        return ReadDescriptorBlocks(
            fd, idleMs,
            [&](const char* bytes, size_t length) {
                // The block that passes the cap never reaches the sink, but earlier ones already
                // have. With a cap of 10 and blocks of 6 bytes, the first is delivered and the
                // second, making 12, ends the read. Exactly 10 bytes are accepted.
                total += length;
                if (total > maxBytes) throw PastTheCap();
                sink(bytes, length);
            },
            &error);
    } catch (const PastTheCap&) {
        error = kTextTooLarge;
        return false;
    }
}

}  // namespace

bool ReadInputBlocks(const std::string& input, int idleMs,
                     const std::function<void(const char*, size_t)>& sink, int* errorOut,
                     size_t maxBytes) {
    int ignored = 0;
    int& error = errorOut ? *errorOut : ignored;
    error = 0;
    if (input == "-") {
        struct stat st;
        const bool fstatOk = ::fstat(STDIN_FILENO, &st) == 0;
        if (fstatOk && S_ISREG(st.st_mode) && static_cast<uint64_t>(st.st_size) > maxBytes) {
            error = kTextTooLarge;
            return false;
        }
        // Only a pipe gets the caller's idle limit; a terminal, where someone may be typing, is
        // passed -1 like a file.
        const bool pipe = fstatOk && S_ISFIFO(st.st_mode);
        return ReadCapped(STDIN_FILENO, pipe ? idleMs : -1, sink, error, maxBytes);
    }
    // Without O_NONBLOCK, opening a named pipe waits for a writer, for ever if none comes.
    const int fd = ::open(input.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0) {
        error = errno;
        return false;
    }
    // Type and size are taken from the open descriptor, so they describe what will be read even if
    // the path is replaced meanwhile.
    struct stat st;
    if (::fstat(fd, &st) != 0) {
        // Saved before close, which may change errno.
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
    // A regular file too large is refused by its size, before a byte of it is read.
    if (regular && static_cast<uint64_t>(st.st_size) > maxBytes) {
        error = kTextTooLarge;
        ::close(fd);
        return false;
    }
    if (regular) ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    // The cap is counted here again because a file can grow after its size was checked.
    const bool ok = ReadCapped(fd, regular ? -1 : idleMs, sink, error, maxBytes);
    ::close(fd);
    return ok;
}

// Each call must bring whole characters, as no partial sequence is kept for the next one. The
// bytes C3 A9 give 3 from the lead, then 3 * 64 + 0x29 = 0xE9.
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
        // A sequence cut off by the end of the string must not be read past it.
        if (i + len > n) len = n - i;
        for (size_t k = 1; k < len; ++k) cp = (cp << 6) | (s[i + k] & 0x3F);
        pending_ += cp;
        i += len;
        // Pieces end only at a line end, so a text without one stays in pending_ until Finish.
        if (cp == U'\n' && pending_.size() >= kPieceChars) {
            builder_.Add(pending_);
            pending_.clear();
        }
    }
}

// Call this after the last Add and before the builder's own Finish, or the tail is missing from
// the plan.
void PlanFeeder::Finish() {
    builder_.Add(pending_);
    pending_.clear();
    pending_.shrink_to_fit();
}

PlanPieces::PlanPieces(const std::string& utf8, std::vector<PronunciationRule> rules,
                       PlanOptions options, size_t pieceBytes)
    : text_(utf8),
      rules_(std::move(rules)),
      options_(options),
      pieceBytes_(std::max<size_t>(pieceBytes, 8)) {}

// The result lies beyond start, so Next moves forward; the minimum of 8 bytes leaves room to step
// back over a UTF-8 character. For "abcdef ghijk" with 8-byte pieces, the blank at 6 is past the
// half at 4, so the cut is at 7.
size_t PlanPieces::CutAfter(size_t start) const {
    const size_t end = start + pieceBytes_;
    if (end >= text_.size()) return text_.size();
    // A line end in the piece's second half; then a blank; then any character's start.
    const size_t half = start + pieceBytes_ / 2;
    for (const char* marks : {"\n", " \t"}) {
        const size_t at = text_.find_last_of(marks, end - 1);
        if (at != std::string::npos && at >= half) return at + 1;
    }
    size_t at = end;
    while (at > start + 1 && (static_cast<unsigned char>(text_[at]) & 0xC0) == 0x80) --at;
    return at;
}

bool PlanPieces::Next(SpeechPlan* plan) {
    while (next_ < text_.size()) {
        const size_t start = next_;
        next_ = CutAfter(start);
        const std::string piece = text_.substr(start, next_ - start);
        // next_ has already moved on, so skipping a blank piece cannot loop for ever.
        if (piece.find_first_not_of(" \t\r\n\f\v") == std::string::npos) continue;
        // A new builder knows nothing of earlier pieces; voice_ and speed_ are what carries over.
        SpeechPlanBuilder builder(rules_, options_);
        PlanFeeder feeder(builder);
        feeder.Add(piece);
        feeder.Finish();
        SpeechPlan said = builder.Finish();
        std::vector<SpeechStep> opening;
        if (!voice_.empty()) {
            opening.emplace_back();
            opening.back().kind = SpeechStep::Kind::Voice;
            opening.back().text = voice_;
        }
        if (speed_ != 100) {
            opening.emplace_back();
            opening.back().kind = SpeechStep::Kind::Speed;
            opening.back().value = speed_;
        }
        said.steps.insert(said.steps.begin(), opening.begin(), opening.end());
        // Taken after the opening steps are in, so a piece that sets no speed of its own passes on
        // the one it began with.
        speed_ = PlanSpeedAt(said, said.steps.size());
        for (const SpeechStep& step : said.steps)
            if (step.kind == SpeechStep::Kind::Voice) voice_ = step.text;
        *plan = std::move(said);
        return true;
    }
    return false;
}
