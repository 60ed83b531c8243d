#pragma once

#include <sys/types.h>

#include <cstdint>

#include <wx/string.h>

#include "platform/audio_format.h"

/// The audio file a text file becomes: the folder, a slash, the file's name without its last
/// extension (a.b.txt gives a.b) and the format's extension (".aiff", ".mp3" ...).
wxString BatchOutputPath(const wxString& folder, const wxString& textPath,
                         AudioFormat format = AudioFormat::Aiff);

/// What stood at an output path before it was written, so that afterwards a file written by
/// this run can be told from one left by an earlier run.
struct OutputStamp {
    bool exists = false;
    dev_t device = 0;
    ino_t inode = 0;
    int64_t modifiedNs = 0;
    off_t size = 0;

    bool operator==(const OutputStamp& o) const {
        return exists == o.exists && device == o.device && inode == o.inode &&
               modifiedNs == o.modifiedNs && size == o.size;
    }
    bool operator!=(const OutputStamp& o) const { return !(*this == o); }
};

OutputStamp StampOf(const wxString& path);

/// A whole AIFF file: a FORM container of AIFF or AIFC data exactly as long as its header
/// declares (a full disk leaves a shorter one, a file past 4 GiB a wrapped size), whose sound
/// chunk holds every frame the header counts.
bool IsCompleteAiff(const wxString& path);

/// The output was written by this run: a complete audio file (AIFF checked against its header,
/// other formats opened by the audio reader) that was not there before, or that has been
/// replaced since `before` was taken.
bool OutputWasWritten(const wxString& path, const OutputStamp& before);

/// Removes what a failed write left at the path, but never a file that stood there untouched.
void DiscardFailedOutput(const wxString& path, const OutputStamp& before);
