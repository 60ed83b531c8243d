#pragma once

#include <functional>
#include <string>

/// How AtomicWriteFile may fall back when a rename would not do: the folder refuses new files,
/// or the file has more names than one (hard links), which a rename would split.
enum class InPlaceFallback { Never, Allowed };

/// File errors besides errno values.
constexpr int kNotRegularFile = -1;  ///< a device, socket, pipe or folder where a file belongs
constexpr int kNothingCame = -2;     ///< a pipe sent nothing for the whole waiting time

/// Why a write failed.
struct WriteFailure {
    int error = 0;         ///< errno, or kNotRegularFile
    std::string keptCopy;  ///< a complete copy of the new content, when one was left
};

/// Replaces the file at `path` with `bytes` so that the path always holds either the old or the
/// new complete content: a temporary file in the same folder, flushed, then renamed over it.
/// A symbolic link is written through to its target and stays a link; the file keeps its
/// permissions. With Allowed, a file in a folder that refuses new files (the file itself
/// writable) or with hard links is rewritten in place, but only after a complete copy of the new
/// content is on disk (in the folder, else under the user's state folder); space for the longer
/// content is reserved before the first byte is overwritten, and the copy goes once the file is
/// complete. Returns false on any failure, the old file left whole except when an in-place
/// rewrite failed half-way, and then `failure->keptCopy` names the complete copy.
/// A successful write also removes temporaries of this target that killed writes left behind
/// (".name.XXXXXX", regular, the user's own, unchanged for a minute).
bool AtomicWriteFile(const std::string& path, const std::string& bytes,
                     InPlaceFallback fallback = InPlaceFallback::Never,
                     WriteFailure* failure = nullptr);

/// Reads a whole regular file; false if it cannot be opened or read, or is not a regular file
/// (`error` then holds errno or kNotRegularFile). Never blocks on a named pipe or a device.
bool ReadWholeFile(const std::string& path, std::string& bytes, int* error = nullptr);

/// Like ReadWholeFile, but a pipe (a named one, a process substitution such as /dev/fd/63, or
/// "/dev/stdin") is read to its end too; it fails with kNothingCame once nothing has arrived
/// for `idleMilliseconds`, so a writer that never writes cannot hold the reader forever.
bool ReadFileOrPipe(const std::string& path, std::string& bytes, int idleMilliseconds,
                    int* error = nullptr);

/// Reads an open descriptor to its end, handing each block to `sink` as it comes; with
/// `idleMilliseconds` >= 0 it fails with kNothingCame once nothing has arrived for that long
/// (< 0 waits as long as it takes). `error` holds errno or kNothingCame.
bool ReadDescriptorBlocks(int fd, int idleMilliseconds,
                          const std::function<void(const char* bytes, size_t length)>& sink,
                          int* error);

/// A failure in words for a message: "the disk is full", "it is not a regular file", ...
std::string DescribeFileError(int error, bool writing);

/// The folder where the program keeps copies of the user's work it could not put in place
/// ($XDG_STATE_HOME/parlance, else ~/.local/state/parlance, the first of them that is private to
/// the user: see MakePrivateFolder); created on demand, empty when none can be.
std::string UserStateFolder();
