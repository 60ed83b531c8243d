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

/// Reads the row's file and names its output in `folder`, in `format`; no text when the output
/// would be the file itself.
BatchJob PrepareBatchJob(const wxString& textPath, const wxString& folder,
                         AudioFormat format = AudioFormat::Aiff);

/// After the channel reports the end of the file, and whether it reported it complete: the
/// status the row now shows. A row whose text could not be read, or whose audio file was not
/// written whole, fails; what stood at the path before is left alone.
wxString ConcludeBatchJob(const BatchJob& job, bool reportedComplete);
