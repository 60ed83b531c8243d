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
/// Yes puts it in the editor as an unsaved document; either answer removes the file.
void OfferRecoveredText();

/// A later launch asked for the running instance: its window comes to the front. `args` are
/// that launch's command-line arguments.
void BringToFront(const std::vector<std::string>& args);
