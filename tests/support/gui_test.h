#pragma once

#include <functional>
#include <string>

/// Runs the toolkit's event loop for about `ms` milliseconds (timers, CallAfter, repaints).
void PumpFor(int ms);

/// Runs the event loop until `done` holds or `timeoutMs` passes; returns whether it held.
/// The timeout is a deadline for a hang, never a measurement.
bool WaitFor(const std::function<bool()>& done, int timeoutMs = 10000);

/// Points g_AppPath, g_picPath and g_iniPath at a folder (a copy of the program folder, so
/// pictures and settings are found) for window tests.
void UseProgramFolder(const std::string& folder);

/// Copies the built program folder (pictures, Settings.xml, PE.xml) into `folder`.
void CopyProgramFolder(const std::string& folder);
