#pragma once

#include <wx/string.h>

class wxGridTableBase;

/// Columns of the converter's file list.
enum BatchColumn { kColName = 0, kColStatus = 1, kColPath = 2 };

/// Status texts a row shows, as the user sees them.
extern const wxString kStatusWaiting;  ///< "Waitting": added, not converted yet
extern const wxString kStatusFinish;   ///< "Finish": its audio file is written
extern const wxString kStatusFailed;   ///< "Failed": unreadable text or no audio file written

/// Adds a file to the list: fills the single blank row 0 when that is all the list holds,
/// otherwise appends a row; the row reads name, "Waitting", full path.
void AddBatchRow(wxGridTableBase& rows, const wxString& name, const wxString& path);

/// Empties every cell and keeps only row 0.
void ResetBatchRows(wxGridTableBase& rows);

/// The list holds at least one file (it is not empty and not only the blank row 0).
bool HasBatchFiles(wxGridTableBase& rows);

/// What the end of a run says: "The convert is complete!", or how many of the files it took
/// failed ("2 of 2 files failed").
wxString BatchCompletionMessage(int failed, int total);
