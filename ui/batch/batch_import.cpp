/*
 * Wraps a caller's reader for the import progress helper, turning a missing text into an
 * Unreadable result and, at the end, a result that is not Ok back into no text.
 */
#include "ui/batch/batch_import.h"

#include <wx/filename.h>

#include "ui/common/document_open.h"

std::optional<wxString> ReadBatchTextWithProgress(wxWindow* parent, const wxString& path,
                                                  const BatchDocumentReader& read,
                                                  int showAfterMs) {
    const ImportResult result = ImportWithProgress(
        parent, wxFileName(path).GetFullName(),
        [&](const ImportProgress& progress) {
            ImportResult r;
            // Even a text that was read is dropped when the closing progress report returns false,
            // as cancelling is checked first.
            const std::optional<wxString> text = read(path, progress);
            // A text file is read in one go: a Cancel pressed meanwhile still counts.
            if (!progress(1, 1))
                r.status = ImportStatus::Cancelled;
            else if (!text)
                r.status = ImportStatus::Unreadable;
            else
                r.text = text->utf8_string();
            return r;
        },
        showAfterMs);
    if (result.status != ImportStatus::Ok) return std::nullopt;
    return wxString::FromUTF8(result.text);
}
