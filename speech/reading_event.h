#pragma once

#include <cstdint>
#include <functional>

/// What a reader (the speech worker, the system's reader) reports about the text it says. The
/// values are the kinds a VoxEvent (ui/common) carries to the windows.
enum class ReadingEvent {
    Word = 1,     ///< a word is about to be heard: pos, len in the original text
    End = 2,      ///< the end of speech, or of an audio file
    FileEnd = 3,  ///< the end of one file of a run of files: pos is the file's key
    /// A file taken off a run of files is settled: nothing of it comes after this, and nothing
    /// of it is left unless it was complete before. pos is the file's key.
    FileDropped = 4,
    /// Reading aloud has stopped at the pause asked for (pos: the pause's number); every word
    /// heard before it was notified first. Kept by the channel, never delivered to a window.
    Paused = 5,
};

/// The VoxEvent kind of a reader's report.
constexpr int VoxKindOf(ReadingEvent event) {
    return static_cast<int>(event);
}

/// How a reader reports, from its own threads, with the generation of the text it concerns.
using ReadingNotify =
    std::function<void(uint64_t generation, ReadingEvent event, int pos, int len)>;
