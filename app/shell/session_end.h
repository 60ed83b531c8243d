#pragma once

#include <string>
#include <vector>

class wxApp;

/// When the program is ended from outside (SIGTERM, SIGHUP, SIGINT, a lost X connection) it
/// first removes the export it was writing, saves unsaved text to the recovery file and writes
/// the reading settings back, as a quit would. Call from OnInit once the toolkit runs.
void SaveWorkWhenEndedFromOutside(wxApp& app);

/// What SaveWorkWhenEndedFromOutside does before the end; once per run.
void SaveWorkBeforeTheEnd();

/// After start-up: when a former run left unsaved text, offers it back ("Message", Yes/No).
/// Yes puts it in the editor as an unsaved document, which the file keeps until it is saved;
/// No removes the file. Then KeepUnsavedText.
void OfferRecoveredText();

/// From now on the recovery file follows the editor: unsaved text is written to it a moment
/// after each change, and it goes once the text is saved or the program ends normally.
void KeepUnsavedText();

/// At the normal end, before the toolkit goes.
void StopKeepingUnsavedText();

/// A later launch asked for the running instance: its window comes to the front. `args` are
/// that launch's command-line arguments.
void BringToFront(const std::vector<std::string>& args);
