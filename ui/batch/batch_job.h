#pragma once

#include <optional>

#include <wx/string.h>

#include "ui/batch/batch_output.h"

/// One row's conversion: the text to speak (none when the file could not be read), the audio
/// file it becomes and what stood at that path before.
struct BatchJob {
    std::optional<wxString> text;
    wxString output;
    OutputStamp before;
};

/// Reads the row's file and names its output in `folder`, in `format`.
BatchJob PrepareBatchJob(const wxString& textPath, const wxString& folder,
                         AudioFormat format = AudioFormat::Aiff);

/// After the channel reports the end of the file: the status the row now shows. A row whose
/// text could not be read, or whose audio file was not written, fails and leaves no file.
wxString ConcludeBatchJob(const BatchJob& job);
