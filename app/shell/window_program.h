#pragma once

#include <string>

/// The window program `parlance-window`, where the modules are (beside the executable in a
/// build, lib/parlance installed): the first of those folders that holds it, else empty.
std::string WindowProgramPath();

/// The same for an executable at `executable` (an absolute path, links resolved).
std::string WindowProgramPathFor(const std::string& executable);
