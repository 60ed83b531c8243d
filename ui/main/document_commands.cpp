#include "ui/main/document_commands.h"

#include <cerrno>
#include <climits>
#include <string>

#include <wx/filedlg.h>
#include <wx/filename.h>
#include <wx/msgdlg.h>
#include <wx/utils.h>

#include "documents/document_import.h"
#include "ui/common/document_open.h"
#include "settings/atomic_file.h"
#include "ui/common/message_caption.h"
#include "ui/common/save_name.h"
#include "ui/main/editor_box.h"
#include "ui/main/main_globals.h"
#include "documents/text_file.h"
#include "ui/main/text_loading.h"

namespace {

const char kTextWildcard[] = "Text File|*.txt";

enum class SaveAnswer { Yes, No, Cancel };

SaveAnswer AskToSaveChanges(wxWindow* parent) {
    switch (wxMessageBox(_("The file has been modified,do you want to save it?"), _("Parlance"),
                         wxYES_NO | wxCANCEL, parent)) {
        case wxYES:
            return SaveAnswer::Yes;
        case wxNO:
            return SaveAnswer::No;
        default:
            return SaveAnswer::Cancel;
    }
}

// The save dialog; on confirmation `path` receives the name with the extension rule applied.
bool AskSavePath(wxWindow* parent, wxString& path) {
    // An imported document suggests its own folder and name with ".txt".
    wxFileDialog dialog(parent, _("Choose a file name"), SuggestedSaveFolder(), SuggestedSaveName(),
                        kTextWildcard, wxFD_SAVE | wxFD_OVERWRITE_PROMPT);
    if (!ChooseSaveName(dialog, &WithTextExtension, path)) return false;
    SetSuggestedSaveName(wxEmptyString, wxEmptyString);
    return true;
}

enum class SaveResult { Saved, NotAsked, Failed };

void ShowSaveError(wxWindow* parent, const wxString& path, const WriteFailure& failure) {
    wxString message = wxString::Format(_("Could not save \"%s\": %s."), path,
                                        wxString::FromUTF8(DescribeFileError(failure.error, true)));
    if (!failure.keptCopy.empty())
        message +=
            wxString::Format(_("\n\nThe file may be damaged; your complete text is in \"%s\"."),
                             wxString::FromUTF8(failure.keptCopy));
    message += _("\n\nThe text is still in the editor.");
    wxMessageBox(message, MessageCaption(), wxOK | wxICON_ERROR, parent);
}

// Writes the editor's text to `path`; a read-only file is replaced only when the user agrees,
// and a failure is shown with its reason. Failed also covers a refused replacement.
bool WriteDocument(wxWindow* parent, EditorBox* editor, const wxString& path) {
    if (IsReadOnlyFile(path)) {
        const wxString question = wxString::Format(_("\"%s\" is read-only. Replace it anyway?"),
                                                   wxFileName(path).GetFullName());
        if (wxMessageBox(question, _("Parlance"), wxYES_NO | wxICON_QUESTION, parent) != wxYES)
            return false;
    }
    // The editor keeps UTF-8 itself: its bytes go out as they are, NUL characters included.
    const wxCharBuffer bytes = editor->GetTextRaw();
    WriteFailure failure;
    bool ok;
    {
        wxBusyCursor busy;
        ok = WriteTextDocument(path, std::string(bytes.data(), bytes.length()), &failure);
    }
    if (!ok) {
        ShowSaveError(parent, path, failure);
        return false;
    }
    editor->SetDocModified(false);
    return true;
}

// Save through the dialog: the untitled mark goes even when the write then fails.
SaveResult SaveThroughDialog(wxWindow* parent, EditorBox* editor, bool& untitled) {
    wxString path;
    if (!AskSavePath(parent, path)) return SaveResult::NotAsked;
    untitled = false;
    if (!WriteDocument(parent, editor, path)) return SaveResult::Failed;
    opentxtfilename = path;
    return SaveResult::Saved;
}

// Save of a document that has a name; one whose name was never set (its dialog save failed
// before any file was opened) asks for one rather than dropping the save without a word.
SaveResult SaveNamed(wxWindow* parent, EditorBox* editor, bool& untitled) {
    if (opentxtfilename.empty()) return SaveThroughDialog(parent, editor, untitled);
    return WriteDocument(parent, editor, opentxtfilename) ? SaveResult::Saved : SaveResult::Failed;
}

// The save step behind a Yes to the unsaved-changes prompt.
SaveResult SaveStep(wxWindow* parent, EditorBox* editor, bool& untitled) {
    return untitled ? SaveThroughDialog(parent, editor, untitled)
                    : SaveNamed(parent, editor, untitled);
}

// False when the user cancels, or answered Yes and the save failed: the document must stay.
// A name dialog the user cancels lets the command go on.
bool ResolveUnsavedChanges(wxWindow* parent, EditorBox* editor, bool& untitled) {
    if (!editor->IsDocModified()) return true;
    switch (AskToSaveChanges(parent)) {
        case SaveAnswer::Cancel:
            return false;
        case SaveAnswer::Yes:
            return SaveStep(parent, editor, untitled) != SaveResult::Failed;
        case SaveAnswer::No:
            return true;
    }
    return false;
}

// Replaces the whole text and forgets the undo history.
void SetDocumentText(EditorBox* editor, const std::string& utf8) {
    // Without undo collection the old text is not copied into a history that is dropped anyway.
    editor->SetUndoCollection(false);
    editor->ProgramSetText(wxEmptyString, true);
    if (!utf8.empty()) {
        // The editor keeps UTF-8: raw bytes skip a round trip through wide strings (a second
        // or more for a large file) and keep NUL characters, where a string would end.
        const bool readOnly = editor->GetReadOnly();
        if (readOnly) editor->SetReadOnly(false);
        editor->AppendTextRaw(utf8.data(), static_cast<int>(utf8.size()));
        if (readOnly) editor->SetReadOnly(true);
    }
    editor->SetUndoCollection(true);
    editor->EmptyUndoBuffer();
}

}  // namespace

bool OnNewCommand(wxWindow* parent, EditorBox* editor, bool& untitled) {
    if (!editor || !ResolveUnsavedChanges(parent, editor, untitled)) return false;
    SetDocumentText(editor, std::string());
    untitled = true;
    SetSuggestedSaveName(wxEmptyString, wxEmptyString);
    editor->SetDocModified(false);
    return true;
}

wxString OnOpenCommand(wxWindow* parent, EditorBox* editor, bool& untitled) {
    if (!editor || !ResolveUnsavedChanges(parent, editor, untitled)) return wxString();
    wxFileDialog dialog(parent, _("Choose a file"), wxEmptyString, wxEmptyString,
                        wxString::FromUTF8(OpenDocumentWildcard()),
                        wxFD_OPEN | wxFD_FILE_MUST_EXIST);
    if (dialog.ShowModal() != wxID_OK) return wxString();
    return OpenFileIntoEditor(parent, editor, untitled, dialog.GetPath()) ? dialog.GetPath()
                                                                          : wxString();
}

bool OpenFileIntoEditor(wxWindow* parent, EditorBox* editor, bool& untitled, const wxString& path) {
    if (OpensAsPlainText(path)) {
        // Read on a worker while the window keeps answering; Cancel keeps the old text.
        if (OpenTextInEditor(parent, editor, path) != TextLoadResult::Loaded) return false;
        opentxtfilename = path;
        SetSuggestedSaveName(wxEmptyString, wxEmptyString);
        editor->SetDocModified(false);
        return true;
    }
    const OpenedText opened = ReadFileForEditor(parent, path);
    // The editor addresses its text with int byte positions.
    if (!opened.ok || opened.text.size() > static_cast<size_t>(INT_MAX)) return false;
    {
        wxBusyCursor busy;
        SetDocumentText(editor, opened.text);
    }
    if (opened.suggestedName.empty()) {
        opentxtfilename = path;
        SetSuggestedSaveName(wxEmptyString, wxEmptyString);
    } else {
        // Text taken out of another kind of document is new text: Save asks for a name and
        // can never write over the document it came from.
        untitled = true;
        SetSuggestedSaveName(wxFileName(path).GetPath(), opened.suggestedName);
    }
    editor->SetDocModified(false);
    return true;
}

bool OpenNamedFileCommand(wxWindow* parent, EditorBox* editor, bool& untitled,
                          const wxString& path) {
    if (!editor || !ResolveUnsavedChanges(parent, editor, untitled)) return false;
    return OpenFileIntoEditor(parent, editor, untitled, path);
}

void OnSaveCommand(wxWindow* parent, EditorBox* editor, bool& untitled) {
    if (!editor || !editor->IsDocModified()) return;
    if (!untitled)
        SaveNamed(parent, editor, untitled);
    else
        SaveThroughDialog(parent, editor, untitled);
}

void OnSaveAsCommand(wxWindow* parent, EditorBox* editor, bool&) {
    if (!editor) return;
    wxString path;
    if (AskSavePath(parent, path) && WriteDocument(parent, editor, path)) opentxtfilename = path;
}

bool ConfirmCloseWithChanges(wxWindow* parent, EditorBox* editor, bool& untitled) {
    if (!editor || !editor->IsDocModified()) return true;
    switch (AskToSaveChanges(parent)) {
        case SaveAnswer::Cancel:
            return false;
        case SaveAnswer::No:
            return true;
        case SaveAnswer::Yes:
            SaveStep(parent, editor, untitled);
            // A save that did not happen (dialog cancelled, write failed) keeps the window open
            // rather than dropping the work the user asked to keep.
            return !editor->IsDocModified();
    }
    return false;
}
