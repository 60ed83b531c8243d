#pragma once

#include <string>

#include "platform/piper/child_lines.h"
#include "platform/piper/piper_outcome.h"

/// What Piper's environment lacks, if anything.
enum class PiperState { Ready, NoPython, NoVenvSupport, NotInstalled };

/// Makes Piper's Python environment at PiperEnvironmentFolder(): a venv of `basePython`, filled
/// by its own pip from the pinned requirements. The environment is built in a hidden folder
/// beside its place and renamed into it when complete, so a half-made one is never used.
class PiperSetup {
  public:
    explicit PiperSetup(std::string basePython = "/usr/bin/python3");

    /// Whether the environment holds an interpreter and every package Parlance uses.
    static bool EnvironmentReady();
    /// What stands in the way: asks `basePython` about its venv support when not ready.
    PiperState State();
    /// Sets the environment up (nothing when it is ready), reporting pip's steps.
    PiperOutcome Install(const PiperProgressFunction& progress);
    /// Stops Install from any thread; what was half made is removed.
    void Cancel();

  private:
    std::string m_python;
    ChildLines m_child;
};

/// What the user is told about `state` (empty when ready).
std::string PiperStateMessage(PiperState state);

/// The pinned requirements beside the program (empty when missing).
std::string PiperRequirementsFile();
/// A helper program of ours beside the program (empty when missing).
std::string PiperHelperFile(const std::string& name);
