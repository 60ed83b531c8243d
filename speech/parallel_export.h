#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/audio_encoder.h"
#include "platform/speech_engine.h"

/// Where `text` can be cut into parts of about `target` code points that sound as the whole
/// does: just after a sentence's end mark and the blank behind it, before a capital letter or a
/// digit; where none comes soon, after an empty line, then after a comma, semicolon or colon and
/// its blank (the engine pauses at each of them as it does at a part's end). Abbreviations and
/// initials ("Mr.", "e.g.", "J. Smith") are never cut at, nor a line end within a paragraph, and
/// no part is left shorter than a quarter of `target`. Each cut is the index where a new part
/// begins.
std::vector<size_t> SentenceCuts(const std::u32string& text, size_t target);

/// One piece of an audio file, in the file's order.
struct ExportPiece {
    int64_t silence = 0;  ///< samples of silence (a piece without text)
    /// Said by a child process: a view of the plan's text, which outlives the run, so a long
    /// text is not held twice.
    std::u32string_view text;
    bool closing = true;  ///< ends with a sentence's pause
};

/// How the pieces are made and where their audio goes.
struct ExportRun {
    /// Sets the engine up for a piece (voice, speed) just before its child is forked.
    std::function<void(size_t index)> prepare;
    /// In the child: says the piece through `chunk`; false when it did not run to its end.
    std::function<bool(size_t index, const SpeechEngine::ChunkFunction& chunk)> synthesize;
    /// In this process, piece after piece in order: audio and the words that start in it
    /// (positions in the piece's text, samples from the piece's start). false stops the run.
    std::function<bool(size_t index, const short* samples, int count,
                       const std::vector<EngineWord>& words)>
        write;
    /// Asked whenever the run waits; false ends every child at once.
    std::function<bool()> keep_going;
    /// When set, every piece is encoded where it is said, by the encoder this makes for it here
    /// just before its child is forked (a piece of silence is encoded here): the child sends
    /// its encoder's bytes, not its samples. Null, with `error` set, when none can be made.
    std::function<std::unique_ptr<AudioPartEncoder>(size_t index, std::string* error)> encoder;
    /// With `encoder`, instead of `write`: a piece's bytes and the words that start in them
    /// (samples from the piece's start). false stops the run.
    std::function<bool(size_t index, const char* bytes, size_t size,
                       const std::vector<EngineWord>& words)>
        write_encoded;
    /// With `encoder`: the end of a piece, after its last bytes, with the samples it takes in
    /// the file. false stops the run.
    std::function<bool(size_t index, int64_t length)> end_encoded;
    int processes = 2;  ///< children at work at the same time
    /// Audio of later pieces held while an earlier one is written; past it no piece starts
    /// and the children ahead wait.
    size_t buffer_limit = size_t{48} << 20;
    /// How much of that is held in memory; the rest waits in an unlinked file of the temporary
    /// folder (TMPDIR, else /tmp), so that many parts said ahead cost no memory.
    size_t memory_limit = size_t{2} << 20;
};

/// Says the pieces in child processes of this one (forked, each with its copy of the engine),
/// several at once, and hands their audio to `write` in order. true when every piece was
/// written; otherwise every child has been ended and reaped, and `error` says why when a child
/// failed (empty when `write` or `keep_going` ended the run).
bool RunExportPieces(const std::vector<ExportPiece>& pieces, const ExportRun& run,
                     std::string* error);

/// Audio files said side by side, each whole by a forked child process of its own, their audio
/// handed on as it comes; a file that fails ends alone.
struct FileRun {
    /// The next file to start, when one waits: its index. Asked whenever a process is free.
    std::function<bool(size_t* index)> next;
    /// Sets the engine up for a file just before its child is forked.
    std::function<void(size_t index)> prepare;
    /// In the child: says the whole file through `chunk`; false when it did not run to its end.
    std::function<bool(size_t index, const SpeechEngine::ChunkFunction& chunk)> synthesize;
    /// In this process: a file's audio as it comes, with its words. false fails that file.
    std::function<bool(size_t index, const short* samples, int count,
                       const std::vector<EngineWord>& words)>
        write;
    /// A file's child is gone: `said` when all of its audio was written, else `error` says why
    /// (empty when `write` refused or the file was no longer wanted).
    std::function<void(size_t index, bool said, const std::string& error)> finished;
    /// Whether a running file is still wanted; one that is not has its child ended at once.
    std::function<bool(size_t index)> wanted;
    /// Asked whenever the run waits; false ends every child at once and the run.
    std::function<bool()> keep_going;
    /// Readable when there is news (a file added, a file dropped, the run stopped); -1 none.
    int wake_fd = -1;
    int processes = 2;  ///< children at work at the same time
};

/// Runs files as `run` hands them over until `run.keep_going` says no; then every child has
/// been ended and reaped.
void RunFilesSideBySide(const FileRun& run);
