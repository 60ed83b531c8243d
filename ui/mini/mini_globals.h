#pragma once

class frmmini;
class MiniExportProgress;

/// The open MiniBoard, or null; the selection watcher hands its captures to it.
extern frmmini* thismini;
/// The progress window of the MiniBoard's audio export while it is shown, or null.
extern MiniExportProgress* minimp3splash;
