/*
 * Accepts a drop as file paths or as text through one composite data object and passes it to the
 * handlers given at construction. OnDragOver answers what a drop would do; OnData then fetches the
 * data, checks which format arrived and calls OnDropFiles or OnDropText.
 */
#include "ui/common/file_drop_target.h"

#include <wx/app.h>

FileDropTarget::FileDropTarget(FilesHandler onFiles, TextHandler onText, OverHandler onOver)
    : m_onFiles(std::move(onFiles)), m_onText(std::move(onText)), m_onOver(std::move(onOver)) {
    auto* both = new wxDataObjectComposite;
    m_files = new wxFileDataObject;
    both->Add(m_files, true);
    m_text = nullptr;
    if (m_onText) {
        m_text = new wxTextDataObject;
        both->Add(m_text);
    }
    // The target now owns the composite, which owns its parts; m_files and m_text only point into
    // it.
    SetDataObject(both);
}

bool FileDropTarget::OnDropFiles(wxCoord, wxCoord, const wxArrayString& paths) {
    if (paths.empty()) return false;
    FilesHandler handler = m_onFiles;
    // The lambda carries its own copies, so it doesn't depend on this target still existing when
    // it runs.
    wxTheApp->CallAfter([handler, paths]() { handler(paths); });
    return true;
}

bool FileDropTarget::OnDropText(wxCoord x, wxCoord y, const wxString& text) {
    return m_onText && m_onText(x, y, text);
}

wxDragResult FileDropTarget::OnDragOver(wxCoord x, wxCoord y, wxDragResult def) {
    // Files are opened or added, never moved away from where they lie.
    const wxDataFormat format = GetMatchingPair();
    if (format == wxDF_FILENAME) return wxDragCopy;
    if (!m_onText) return wxDragNone;
    return m_onOver ? m_onOver(x, y, def) : def;
}

wxDragResult FileDropTarget::OnData(wxCoord x, wxCoord y, wxDragResult def) {
    if (!GetData()) return wxDragNone;
    auto* both = static_cast<wxDataObjectComposite*>(GetDataObject());
    const wxDataFormat received = both->GetReceivedFormat();
    if (received == wxDF_FILENAME)
        return OnDropFiles(x, y, m_files->GetFilenames()) ? wxDragCopy : wxDragNone;
    if (m_text && OnDropText(x, y, m_text->GetText())) return def;
    return wxDragNone;
}
