#pragma once

#include <string>
#include <vector>

/// Makes every toolkit assertion and every GLib/GTK warning or critical fail the running test
/// (or, outside a test, the test program): on a user's desktop each is a dialog or a fault.
/// Call once, before the toolkit starts.
void InstallToolkitGuard();

/// Puts the guard's assertion handler back after a test replaced it.
void RestoreAssertionGuard();

/// How many problems the guard saw while no test was running.
int ToolkitProblemsOutsideTests();

/// The lines of a program's error output that report a toolkit assertion or a GLib/GTK
/// warning or critical.
std::vector<std::string> ToolkitProblemLines(const std::string& output);

/// Fails when the display's window manager is not the one tools/with-xvfb says it started
/// (PARLANCE_TEST_WM: openbox or none, for the display PARLANCE_TEST_WM_DISPLAY); an empty string
/// when it is, or when nothing was said about this display.
std::string WindowManagerMismatch();
