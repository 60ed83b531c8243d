#pragma once

#include <functional>
#include <string>

/// How setting Piper up, fetching the catalogue or installing a voice ended.
struct PiperOutcome {
    enum class Kind {
        Done,
        Cancelled,
        NoPython,       ///< no python3 to make the environment with
        NoVenvSupport,  ///< python3 without its venv module (Debian's python3-venv)
        NoEngine,       ///< Piper's environment is not set up
        Network,        ///< the package index or the voice hub could not be reached
        DiskFull,
        NotInCatalogue,  ///< no voice of that name
        NotInstalled,    ///< nothing to remove
        Damaged,         ///< a download did not match the catalogue's checksum
        Failed,          ///< anything else; `message` says what
    };
    Kind kind = Kind::Failed;
    std::string message;  ///< for the user, one or two sentences
    bool Ok() const { return kind == Kind::Done; }
};

/// A step of a long operation: what is being done and how far it is (0 to 1, -1 not known).
struct PiperProgress {
    std::string step;
    double fraction = -1;
};
using PiperProgressFunction = std::function<void(const PiperProgress&)>;
