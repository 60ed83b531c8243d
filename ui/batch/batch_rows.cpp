/*
 * Keeps the convention that a list without files may still hold one row with an empty name: adding
 * fills that row, resetting returns to it and the file check ignores it.
 */
#include "ui/batch/batch_rows.h"

#include <wx/grid.h>
#include <wx/intl.h>

const wxString kStatusWaiting = "Waitting";
const wxString kStatusFinish = "Finish";
const wxString kStatusFailed = "Failed";

void AddBatchRow(wxGridTableBase& rows, const wxString& name, const wxString& path) {
    int row = 0;
    if (!(rows.GetNumberRows() == 1 && rows.GetValue(0, kColName).empty())) {
        rows.AppendRows(1);
        // Counted after the append, so a table that had no rows at all gets row 0.
        row = rows.GetNumberRows() - 1;
    }
    rows.SetValue(row, kColName, name);
    rows.SetValue(row, kColStatus, kStatusWaiting);
    rows.SetValue(row, kColPath, path);
}

void ResetBatchRows(wxGridTableBase& rows) {
    // Clearing comes first because row 0 survives the deletion and must end up blank.
    rows.Clear();
    if (rows.GetNumberRows() > 1) rows.DeleteRows(1, rows.GetNumberRows() - 1);
}

bool HasBatchFiles(wxGridTableBase& rows) {
    const int n = rows.GetNumberRows();
    return n > 1 || (n == 1 && !rows.GetValue(0, kColName).empty());
}

wxString BatchCompletionMessage(int failed, int total) {
    if (failed <= 0) return _("The convert is complete!");
    if (failed == 1 && total == 1) return _("The convert has ended: the file failed.");
    return wxString::Format(_("The convert has ended: %d of %d files failed."), failed, total);
}
