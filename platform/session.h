#pragma once

/// Makes the toolkit use its X11 backend even in a Wayland session: global hotkeys and the
/// selection watcher work through X11. Must run before the toolkit starts.
void PreferX11Backend();
