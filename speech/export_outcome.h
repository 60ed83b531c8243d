#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

/// How an export of a plan into an audio file ended.
struct ExportOutcome {
    uint64_t generation = 0;  ///< of the export; 0 when none has ended
    bool complete = false;    ///< the whole file is in place at `path`
    std::string path;
    std::string error;  ///< why not, in words for the user
    size_t parts = 0;   ///< parts said side by side by other processes; 0: said in one go
};
