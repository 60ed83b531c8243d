#pragma once

#include <functional>
#include <string>

class wxTopLevelWindow;
class wxWindow;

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

/// Has `window` (one the program draws itself, not a native control) painted afresh as it
/// stands now and waits until the X server shows it, for a test that reads its pixels; returns
/// whether the paint came.
bool RepaintNow(wxWindow* window);

/// Destroys a top-level window and waits until the toolkit has deleted it and the X server has
/// taken it off the screen.
void DestroyAndWait(wxTopLevelWindow* window);

/// Destroys every top-level window left open and waits until all are deleted.
void DestroyAllAndWait();

/// Waits until `window`'s frame is active and `focus` has the keyboard focus, as a user's
/// keys need before they are typed; returns whether that happened.
bool WaitForKeyboardFocus(wxTopLevelWindow* window, wxWindow* focus);

/// Shows a test's own stand-in window as the program shows its windows: with its client size
/// fixed first, so that under a window manager the toolkit does not lay it out two pixels wide
/// while it waits for the frame's sizes (GTK warns about every bar and list it holds then).
void ShowLikeTheProgram(wxTopLevelWindow* window);

/// Points g_AppPath, g_picPath and g_iniPath at a folder (a copy of the program folder, so
/// pictures and settings are found) for window tests.
void UseProgramFolder(const std::string& folder);

/// Copies the built program folder (pictures, Settings.xml, PE.xml) into `folder`.
void CopyProgramFolder(const std::string& folder);
