/*
 * Hooks a dialog's keys so that Escape without modifiers closes it; other keys pass on.
 */
#include "ui/common/dialog_keys.h"

#include <wx/dialog.h>

void CloseOnEscape(wxDialog* dialog) {
    dialog->Bind(wxEVT_CHAR_HOOK, [dialog](wxKeyEvent& key) {
        if (key.GetKeyCode() == WXK_ESCAPE && !key.HasAnyModifiers())
            dialog->Close();
        else
            key.Skip();
    });
}
