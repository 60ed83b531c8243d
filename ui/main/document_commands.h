#pragma once

#include <wx/window.h>

class EditorBox;

/// The main window's file commands. `untitled` is the window's untitled mark: true until a name
/// has been chosen through a save dialog since the last New.
/// New; false when the user kept the old text (cancelled the unsaved-changes prompt).
bool OnNewCommand(wxWindow* parent, EditorBox* editor, bool& untitled);
/// Open through its dialog; the path opened, empty when nothing was.
wxString OnOpenCommand(wxWindow* parent, EditorBox* editor, bool& untitled);
/// Open without its dialog (a file named on the command line): text files keep their name,
/// other documents open as untitled text with a suggested name. False when nothing was opened.
bool OpenFileIntoEditor(wxWindow* parent, EditorBox* editor, bool& untitled, const wxString& path);
/// File > Open of a file already chosen: unsaved changes are asked about first. False when
/// nothing was opened.
bool OpenNamedFileCommand(wxWindow* parent, EditorBox* editor, bool& untitled,
                          const wxString& path);
void OnSaveCommand(wxWindow* parent, EditorBox* editor, bool& untitled);
void OnSaveAsCommand(wxWindow* parent, EditorBox* editor, bool& untitled);

/// Before the main window closes: with unsaved changes, asks Yes/No/Cancel (Yes saves).
/// Returns false when the user cancels, or answers Yes but the document was not saved (name
/// dialog cancelled, write failed), so the window stays open; true when it may close.
bool ConfirmCloseWithChanges(wxWindow* parent, EditorBox* editor, bool& untitled);
