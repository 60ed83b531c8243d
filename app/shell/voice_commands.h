#pragma once

#include <string>

/// --install-voice: sets Piper up when it is missing, then downloads, checks and installs the
/// catalogue's voice `name`, with progress on standard error. 0 done (or installed already),
/// 1 when it cannot be done, 2 for a name the catalogue lacks.
int InstallPiperVoice(const std::string& name);

/// --remove-voice: removes the installed Piper voice `name`. 0 removed, 1 when it cannot be
/// (not installed, or its files cannot be deleted), 2 for a name neither installed nor in the
/// catalogue.
int RemovePiperVoice(const std::string& name);
