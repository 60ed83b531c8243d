#pragma once

#include <cstddef>
#include <functional>

#include "documents/document_import.h"

/// How a forked run of an import under a memory cap ended.
struct CappedRun {
    bool finished = false;  ///< the import returned (no crash, no abort)
    int signal = 0;         ///< the signal that ended the child otherwise
    ImportResult result;
};

/// True where an address-space cap cannot be set (the sanitizers reserve terabytes up front).
bool AddressCapUnavailable();

/// Runs `import` in a forked child whose address space may grow by at most `extraBytes` over
/// what it inherits, and brings back its result.
CappedRun RunCapped(const std::function<ImportResult()>& import, size_t extraBytes);

/// Runs `body` in a forked child whose address space may grow by at most `extraBytes` over what
/// it inherits: its return value as the exit status, or 128 + the signal that ended it.
int RunCappedStatus(const std::function<int()>& body, size_t extraBytes);
