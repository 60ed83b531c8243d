#pragma once

#include <functional>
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

/// Reads a row's file into the text it speaks; nothing when it cannot be read.
using BatchTextReader = std::function<std::optional<wxString>(const wxString& path)>;

/// Reads the row's file (through `read`, else ReadBatchText) and names its output in `folder`,
/// in `format`; no text, and the file not read, when the output would be the file itself.
BatchJob PrepareBatchJob(const wxString& textPath, const wxString& folder,
                         AudioFormat format = AudioFormat::Aiff,
                         const BatchTextReader& read = nullptr);

/// After the channel reports the end of the file, and whether it reported it complete: the
/// status the row now shows. A row whose text could not be read, or whose audio file was not
/// written whole, fails; what stood at the path before is left alone.
wxString ConcludeBatchJob(const BatchJob& job, bool reportedComplete);
