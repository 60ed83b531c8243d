#pragma once

#include <wx/odcombo.h>

/// A read-only speaker list whose closed box shows the chosen voice by its own name
/// ("English (America)") while the open list shows every voice with its engine
/// ("eSpeak NG — English (America)"): a narrow box then still tells the voices apart.
/// The items are the full names, so GetString and the selection mean what a wxChoice's do,
/// and a change of voice by mouse or keys reaches the parent as wxEVT_CHOICE. The tooltip and
/// the name screen readers hear are the full name of the chosen voice.
class SpeakerChoice : public wxOwnerDrawnComboBox {
  public:
    SpeakerChoice(wxWindow* parent, wxWindowID id, const wxPoint& pos = wxDefaultPosition,
                  const wxSize& size = wxDefaultSize);

    void SetSelection(int n) override;
    /// The full name of the chosen voice (not the selected part of a text, as for a text box).
    wxString GetStringSelection() const override {
        return wxItemContainerImmutable::GetStringSelection();
    }

    /// The tooltip of the voice called `name`: its full name, and what it cannot do where that
    /// is less than the others (a voice that marks whole sentences, not each word).
    static wxString ToolTipFor(const wxString& name);
    /// What the closed box shows for the voice called `name`.
    static wxString ClosedText(const wxString& name);
    /// Where the closed box's name starts from its left edge: as in GTK's own combo boxes.
    static int ClosedTextIndent();

  protected:
    void OnDrawItem(wxDC& dc, const wxRect& rect, int item, int flags) const override;
    void OnDrawBackground(wxDC& dc, const wxRect& rect, int item, int flags) const override;

  private:
    void OnChosen(wxCommandEvent& event);
    void ShowChosenName();
};
