#pragma once

class wxFileDialog;
class wxString;

/// Waits until GTK's chooser inside `dialog` has no timer or idle call of its own pending.
/// A test answers file dialogs without showing them; GTK's chooser arms a timer whenever its
/// name changes and drops it only when the chooser is freed, which its own folder lookups put
/// off past the dialog's end: the timer would then run on the destroyed chooser's file list.
void WaitForFileChooser(wxFileDialog* dialog);

/// Types `path` into the dialog as a user would choose it, and waits until the chooser reports
/// it and has done with it (see WaitForFileChooser).
void ChooseInFileDialog(wxFileDialog* dialog, const wxString& path);
