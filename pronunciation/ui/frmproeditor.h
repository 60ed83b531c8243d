#pragma once

#include <wx/bmpbndl.h>
#include <wx/dialog.h>

class wxButton;
class wxGenericStaticBitmap;
class wxGrid;
class wxGridEvent;
class wxTextCtrl;

/// The pronunciation editor: the list in a grid, boxes to compose a pair, and a speaker picture
/// that speaks the replacement. The list is written to PE.xml when the dialog is destroyed.
class frmproeditor : public wxDialog {
  public:
    frmproeditor();
    frmproeditor(wxWindow* parent, wxWindowID id,
                 const wxString& caption = _("Pronunciation Editor"),
                 const wxPoint& pos = wxDefaultPosition, const wxSize& size = wxDefaultSize,
                 long style = wxCAPTION | wxSYSTEM_MENU | wxCLOSE_BOX | wxTAB_TRAVERSAL);
    ~frmproeditor() override;
    bool Create(wxWindow* parent, wxWindowID id,
                const wxString& caption = _("Pronunciation Editor"),
                const wxPoint& pos = wxDefaultPosition, const wxSize& size = wxDefaultSize,
                long style = wxCAPTION | wxSYSTEM_MENU | wxCLOSE_BOX | wxTAB_TRAVERSAL);

    void Init();
    void CreateControls();
    void formload();
    wxBitmapBundle GetBitmapResource(const wxString& name);

    /// Shows the list in the grid again, row r holding pair r; the grid keeps at least one row.
    void RefreshGrid();

    void OnGridCellLeftClick(wxGridEvent& event);
    void OnGridLabelLeftClick(wxGridEvent& event);
    void OnGridCellLeftDClick(wxGridEvent& event);
    void OnButtonDeleteClick(wxCommandEvent& event);
    void OnButtonDeleteAllClick(wxCommandEvent& event);
    void OnButtonAddClick(wxCommandEvent& event);
    void OnButtonModifyClick(wxCommandEvent& event);
    void OnLeftDown_ID_BMP_SPEAKER(wxMouseEvent& event);

    // The controls, public so that window tests can drive them as a user would.
    wxGrid* m_grid;
    wxButton* m_btnDelete;
    wxButton* m_btnDeleteAll;
    wxTextCtrl* m_txtSource;
    wxTextCtrl* m_txtReplace;
    wxGenericStaticBitmap* m_bmpSpeaker;
    wxButton* m_btnAdd;
    wxButton* m_btnModify;
    /// The row of the pair last picked by a double click: it follows the pair when rows above
    /// it are deleted, and is -1 before any pick and once the pair itself is deleted.
    int m_pickedRow;

    enum {
        ID_FRMPROEDITOR = 10300,
        ID_GRID,
        ID_BTN_DELETE,
        ID_BTN_DELETE_ALL,
        ID_TXT_SOURCE,
        ID_TXT_REPLACE,
        ID_BMP_SPEAKER,
        ID_BTN_ADD,
        ID_BTN_MODIFY,
    };

  private:
    void ClearBoxesIfSelection();
    void FollowPickedPair(bool removed, int removedBefore);
    void SaveAndStop();

    wxDECLARE_DYNAMIC_CLASS(frmproeditor);
    wxDECLARE_EVENT_TABLE();
};
