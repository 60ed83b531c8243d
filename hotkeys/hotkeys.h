#pragma once

/// Reads the six hotkeys from the settings and registers them system-wide.
void RegHotKey();
/// Releases all six hotkeys.
void UnRegHotKey();
