#pragma once

#include <functional>
#include <string>

class wxTopLevelWindow;

/// Runs the toolkit's event loop for about `ms` milliseconds (timers, CallAfter, repaints).
void PumpFor(int ms);

/// Handles every event already queued (CallAfter, posted events, the X server's), without
/// waiting for more.
void HandleQueuedEvents();

/// Waits until the X server has handled every request made so far and the events they caused
/// (simulated clicks and keys, mapping, focus) have been handled here.
void Settle();

/// Runs the event loop until `done` holds or `timeoutMs` passes; returns whether it held.
/// The timeout is a deadline for a hang, never a measurement.
bool WaitFor(const std::function<bool()>& done, int timeoutMs = 60000);

/// Shows a test's own stand-in window as the program shows its windows: with its client size
/// fixed first, so that under a window manager the toolkit does not lay it out two pixels wide
/// while it waits for the frame's sizes (GTK warns about every bar and list it holds then).
void ShowLikeTheProgram(wxTopLevelWindow* window);

/// Points g_AppPath, g_picPath and g_iniPath at a folder (a copy of the program folder, so
/// pictures and settings are found) for window tests.
void UseProgramFolder(const std::string& folder);

/// Copies the built program folder (pictures, Settings.xml, PE.xml) into `folder`.
void CopyProgramFolder(const std::string& folder);
