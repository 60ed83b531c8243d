#pragma once

#include <cstddef>
#include <string>

#include "documents/document_import.h"

/// What one import in a child process may use. The child also keeps any lower limit it
/// inherits (a `prlimit` on the program).
struct ChildImportLimits {
    size_t memoryBytes;  ///< address space of the child
    int cpuSeconds;      ///< processor time of the child
    int wallSeconds;     ///< time the caller waits, in case the child sleeps instead
};

/// 3.25 GiB of address space; five minutes of processor time, ten of waiting.
ChildImportLimits DefaultChildImportLimits();

/// Imports like ImportDocument, with the text decoded as the editor decodes a file, but in a
/// child process (`parlance-import` beside the program) under `limits`: a document that makes
/// the reader crash, overrun or run away costs the child only. `progress` is called at least
/// every 50 ms, with the last step the child reported; false kills the child at once
/// (Cancelled). A child that dies gives Failed; one past its time, TimedOut.
ImportResult ImportDocumentInChild(const std::string& path, DocumentKind kind,
                                   const ImportProgress& progress = {},
                                   const ChildImportLimits& limits = DefaultChildImportLimits());

/// Where the child program is looked for: beside the running executable, else in the build's
/// bin folder.
std::string ChildImportProgram();
