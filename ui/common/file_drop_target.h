#pragma once

#include <functional>

#include <wx/dnd.h>

/// Takes files dropped on a window and hands their paths on; text dropped on the same window
/// goes to `onText` when one is given (an editor keeps taking dragged text), else is refused.
class FileDropTarget : public wxDropTarget {
  public:
    using FilesHandler = std::function<void(const wxArrayString& paths)>;
    using TextHandler = std::function<bool(wxCoord x, wxCoord y, const wxString& text)>;
    /// While text is dragged over the window: what the drop would do (an editor moves its caret).
    using OverHandler = std::function<wxDragResult(wxCoord x, wxCoord y, wxDragResult def)>;

    explicit FileDropTarget(FilesHandler onFiles, TextHandler onText = nullptr,
                            OverHandler onOver = nullptr);

    /// The paths of a drop, as the toolkit delivers them; the handler runs after the drop has
    /// ended, so that a dialog it opens does not hold the desktop's drag.
    bool OnDropFiles(wxCoord x, wxCoord y, const wxArrayString& paths);
    bool OnDropText(wxCoord x, wxCoord y, const wxString& text);

    wxDragResult OnDragOver(wxCoord x, wxCoord y, wxDragResult def) override;
    wxDragResult OnData(wxCoord x, wxCoord y, wxDragResult def) override;

  private:
    FilesHandler m_onFiles;
    TextHandler m_onText;
    OverHandler m_onOver;
    wxFileDataObject* m_files;
    wxTextDataObject* m_text;
};
