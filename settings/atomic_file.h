#pragma once

#include <string>

/// How AtomicWriteFile may fall back when the folder refuses a temporary file.
enum class InPlaceFallback { Never, WhenFolderReadOnly };

/// Replaces the file at `path` with `bytes` so that the path always holds either the old or the
/// new complete content: a temporary file in the same folder, flushed, then renamed over it.
/// A symbolic link is written through to its target and stays a link; the file keeps its
/// permissions. With WhenFolderReadOnly, a file in a folder that refuses new files but which is
/// itself writable is rewritten in place. Returns false, leaving the old file, on any failure.
/// A successful write also removes temporaries of this target that killed writes left behind
/// (".name.XXXXXX", regular, the user's own, unchanged for a minute).
bool AtomicWriteFile(const std::string& path, const std::string& bytes,
                     InPlaceFallback fallback = InPlaceFallback::Never);

/// Reads a whole file; false if it cannot be opened or read, or is not a regular file.
bool ReadWholeFile(const std::string& path, std::string& bytes);
