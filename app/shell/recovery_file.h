#pragma once

#include <string>

/// Where unsaved text goes when the program is ended from outside (a signal, a lost display):
/// $XDG_STATE_HOME/parlance, else ~/.local/state/parlance.
std::string RecoveryFolder();

/// The recovery file itself: the document's text in UTF-8.
std::string RecoveryFilePath();

/// Writes the text (created with the folder when missing, readable by the user only); false
/// when it could not be written whole.
bool WriteRecoveryFile(const std::string& text);

/// The text a former run left; false when there is none.
bool ReadRecoveryFile(std::string* text);

void RemoveRecoveryFile();
