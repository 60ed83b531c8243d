#pragma once

#include <string>

/// Where unsaved text is kept against a crash or an end from outside: $XDG_STATE_HOME/parlance,
/// else ~/.local/state/parlance, the first that is private to the user (UserStateFolder);
/// empty when none is.
std::string RecoveryFolder();

/// The recovery file itself: the document's text in UTF-8 (empty without a folder).
std::string RecoveryFilePath();

/// Replaces the file with the text in one step, readable by the user only whatever stood there
/// before; false when it could not be written whole.
bool WriteRecoveryFile(const std::string& text);

/// The text a former run left; false when there is none, or the file is not the user's own.
bool ReadRecoveryFile(std::string* text);

void RemoveRecoveryFile();
