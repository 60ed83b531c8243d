#include "ui/main/window_title.h"

#include <wx/translation.h>

wxString MainWindowTitle(const wxString& documentName, bool modified) {
    wxString title = documentName.empty()
                         ? wxString(_("Parlance"))
                         : documentName + wxString::FromUTF8(" \u2014 ") + _("Parlance");
    if (modified) title = wxString::FromUTF8("\u2022 ") + title;
    return title;
}
