/*
 * Builds the one-line message for a finished export from its path and length.
 */
#include <cmath>
#include <cstdio>

#include "platform/desktop_notifier.h"

std::string ExportFinishedMessage(const std::string& path, double seconds) {
    const size_t slash = path.rfind('/');
    const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    // "/a.wav" gives "/", since cutting at the slash would leave nothing; a bare "a.wav" gives
    // ".".
    const std::string folder = slash == std::string::npos ? "."
                               : slash == 0               ? "/"
                                                          : path.substr(0, slash);
    std::string length;
    // A negative length leaves the bracketed time out.
    if (seconds >= 0) {
        // Rounding comes before the split, so 59.6 becomes 1:00, not 0:60.
        const long total = std::lround(seconds);
        char buf[32];
        if (total >= 3600)
            std::snprintf(buf, sizeof buf, " (%ld:%02ld:%02ld)", total / 3600, total / 60 % 60,
                          total % 60);
        else
            std::snprintf(buf, sizeof buf, " (%ld:%02ld)", total / 60, total % 60);
        length = buf;
    }
    return name + length + " is in " + folder;
}
