#pragma once

#include <cstddef>
#include <string>

/// The most text, in bytes as read, that Parlance takes from one file or document, on every
/// path (the window's Open, the batch converter, the command line, the importers): an export's
/// processes hold about five bytes per byte of text, so this keeps them near one and a half
/// gigabytes, and the editor's int positions far from their end.
constexpr size_t kMaxDocumentText = size_t(256) << 20;

/// A read's error, beside errno values and those of settings/atomic_file.h: the text is over
/// kMaxDocumentText.
constexpr int kTextTooLarge = -3;

/// "the text is larger than 256 MiB, more than Parlance can hold"; inline, as the readers that
/// say it are built into programs without the documents library.
inline std::string TextTooLargeText() {
    return "the text is larger than " + std::to_string(kMaxDocumentText >> 20) +
           " MiB, more than Parlance can hold";
}
