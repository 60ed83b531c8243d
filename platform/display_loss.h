#pragma once

/// Runs `save` on the GUI thread when the connection to the X display breaks (the X server
/// ended, a desktop logout), then ends the process with status 1. Without this the toolkit ends
/// the process at once. `save` must not use the display. Call once the toolkit is up, on the
/// GUI thread.
void SaveOnDisplayConnectionLost(void (*save)());
