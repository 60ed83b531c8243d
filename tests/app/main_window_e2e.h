#pragma once

#include <string>

#include "tests/support/e2e.h"

/// The main window, not the splash that shows the same title for a moment before it; 0 when
/// none came within `timeoutMs`.
unsigned long WaitForMainWindow(ProgramCopy& program, int timeoutMs = 60000);

/// Replaces the editor's text by typing, and waits until the editor holds all of it.
void TypeText(ProgramCopy& program, unsigned long window, const std::string& text);

/// Whether the editor's whole text is `text` (selected into PRIMARY to be read).
bool EditorHolds(ProgramCopy& program, unsigned long window, const std::string& text);

/// The program's dialog window (GTK's message boxes carry no title to search by); 0 when none
/// came.
unsigned long WaitForDialog();

/// Types keys into a dialog (the question at start-up comes while a second window of the
/// program is up, so it is answered without waiting for the end of start-up).
void Answer(unsigned long dialog, const std::string& keys);
