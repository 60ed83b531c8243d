#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include <wx/string.h>

#include "settings/atomic_file.h"

/// The confirmed save path with ".txt" appended unless it already ends in ".txt" in any case.
wxString WithTextExtension(const wxString& path);

/// True when the bytes are well-formed UTF-8 (no overlong forms, surrogates or values past
/// U+10FFFF).
bool IsValidUtf8(const std::string& bytes);

/// File bytes as UTF-8 text. A UTF-16 or UTF-32 byte-order mark (either byte order) names the
/// encoding, the mark itself dropped; valid UTF-8 stays as it is (a UTF-8 mark included); in
/// anything else each well-formed UTF-8 sequence stays and each other byte is read as
/// Windows-1252, so legacy files open and one stray byte damages nothing else.
std::string DecodeTextBytes(const std::string& bytes);

/// Every line end (LF, CRLF, lone CR) becomes one LF, and a last line without one gets one.
std::string NormalizeLineEnds(const std::string& text);

/// Turns file bytes handed over block by block into document text: the same text as
/// NormalizeLineEnds(DecodeTextBytes(all the bytes)), however the bytes are cut, while holding
/// back no more than a few bytes between blocks.
class TextBlockDecoder {
  public:
    /// Decodes more bytes, appending the text they finish to `out`.
    void Add(const char* bytes, size_t length, std::string& out);
    /// After the last block: what was held back, and the last line's line end.
    void Finish(std::string& out);

  private:
    enum class Encoding { Unknown, Utf8, Utf16Le, Utf16Be, Utf32Le, Utf32Be };
    void Decode(bool last, std::string& out);
    void AppendNormalized(const std::string& decoded, std::string& out);

    Encoding encoding_ = Encoding::Unknown;
    std::string pending_;  // bytes not decoded yet: a mark being read, a cut character
    std::string decoded_;  // reused between blocks
    bool afterCr_ = false;
    char last_ = 0;
    bool any_ = false;
};

/// Gets each block of document text as it is decoded, with the bytes read so far and the
/// file's size; false stops the reading.
using TextBlockSink = std::function<bool(std::string& text, uint64_t done, uint64_t total)>;

/// Reads a text file block by block into `sink`, refusing what ReadTextDocument refuses
/// (without waiting on a named pipe or device; a file over kMaxDocumentText bytes with
/// kTextTooLarge, by its size, before a byte is read). 1 when the whole text went to the sink, 0
/// when the sink stopped it, -1 with `error` set when the file could not be read.
int StreamTextDocument(const std::string& nativePath, const TextBlockSink& sink,
                       int* error = nullptr);

/// Reads a text file into document text (UTF-8, line feeds only). False, leaving `text` alone
/// and `error` set (see DescribeFileError), when the path is not a readable regular file; a
/// named pipe or device is refused without waiting on it.
bool ReadTextDocument(const wxString& path, std::string& text, int* error = nullptr);

/// Why a text file could not be read, in words for a message (DescribeFileError, and the text
/// cap for kTextTooLarge).
std::string DescribeReadError(int error);

/// Replaces the file with the document text (UTF-8, written as it is) so that a failed write
/// never leaves it truncated (see AtomicWriteFile; hard links are kept). An empty path writes
/// nothing and fails.
bool WriteTextDocument(const wxString& path, const std::string& text,
                       WriteFailure* failure = nullptr);

/// True for an existing file the user may not write, or one without any write permission.
bool IsReadOnlyFile(const wxString& path);

/// A path as the file system spells it.
std::string NativePath(const wxString& path);
