#pragma once

/// Starts counting the program's dialogs while they run modally (file choosers, message boxes,
/// settings). Call once, before the first window opens; later calls do nothing.
void WatchModalDialogs();

/// True while a dialog of the program runs modally. A hotkey that would open a window or take
/// the speech channel waits for no dialog: it is ignored meanwhile, so that nothing piles up
/// behind the dialog.
bool IsModalDialogShown();
