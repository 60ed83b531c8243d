#include "ui/main/document_commands.h"

// Placeholder until the document commands land.

void OnNewCommand(wxWindow*, EditorBox*, bool&) {}
void OnOpenCommand(wxWindow*, EditorBox*, bool&) {}
void OnSaveCommand(wxWindow*, EditorBox*, bool&) {}
void OnSaveAsCommand(wxWindow*, EditorBox*, bool&) {}
bool ConfirmCloseWithChanges(wxWindow*, EditorBox*, bool&) {
    return true;
}
