#include "ui/common/speaker_choice.h"

#include <algorithm>
#include <string>

#include <wx/control.h>
#include <wx/dc.h>
#include <wx/renderer.h>

#include "platform/accessible_button.h"
#include "platform/combo_metrics.h"
#include "speech/clsmactts.h"
#include "speech/multi_engine.h"

SpeakerChoice::SpeakerChoice(wxWindow* parent, wxWindowID id, const wxPoint& pos,
                             const wxSize& size)
    : wxOwnerDrawnComboBox(parent, id, wxEmptyString, pos, size, 0, nullptr, wxCB_READONLY) {
    // A slim arrow leaves the narrow box more room for the name.
    SetButtonPosition(FromDIP(18), -1, wxRIGHT, 0);
    Bind(wxEVT_COMBOBOX, &SpeakerChoice::OnChosen, this);
    ShowChosenName();
}

wxString SpeakerChoice::ClosedText(const wxString& name) {
    return wxString::FromUTF8(VoiceNameWithoutEngine(std::string(name.utf8_str())));
}

wxString SpeakerChoice::ToolTipFor(const wxString& name) {
    if (clsvoice().voices)
        for (const VoiceInfo& voice : clsvoice().voices->entries)
            if (voice.name == name && !voice.wordMarks)
                return name + "\n" + _("Marks whole sentences, not each word");
    return name;
}

int SpeakerChoice::ClosedTextIndent() {
    return ComboTextIndent();
}

void SpeakerChoice::SetSelection(int n) {
    wxOwnerDrawnComboBox::SetSelection(n);
    ShowChosenName();
}

void SpeakerChoice::OnDrawItem(wxDC& dc, const wxRect& rect, int item, int flags) const {
    if (item < 0 || item >= static_cast<int>(GetCount())) return;
    if (flags & wxODCB_PAINTING_CONTROL) {
        // The name starts where GTK's own combo boxes start theirs; in a box too narrow for it
        // the name gives up that room first, down to the frame's margin, before it shrinks.
        wxString text = ClosedText(GetString(item));
        const int width = dc.GetTextExtent(text).x;
        const int least = rect.x + GetMargins().x;
        const int right = rect.x + rect.width - GetMargins().x;
        const int x = std::max(least, std::min(std::max(least, ClosedTextIndent()), right - width));
        // A name a little too long for the box is drawn smaller; a longer one is cut short.
        const int room = right - x;
        if (width > room) {
            // Text does not shrink quite in proportion to its size: a little to spare.
            wxFont font = dc.GetFont();
            font.SetFractionalPointSize(font.GetFractionalPointSize() *
                                        std::max(0.8, 0.95 * room / width));
            dc.SetFont(font);
            text = wxControl::Ellipsize(text, dc, wxELLIPSIZE_END, room);
        }
        dc.DrawText(text, x, rect.y + (rect.height - dc.GetCharHeight()) / 2);
        if (flags & wxODCB_PAINTING_SELECTED)
            wxRendererNative::Get().DrawFocusRect(const_cast<SpeakerChoice*>(this), dc,
                                                  wxRect(rect).Deflate(2));
        return;
    }
    dc.DrawText(GetString(item), rect.x + 2, rect.y);
}

void SpeakerChoice::OnDrawBackground(wxDC& dc, const wxRect& rect, int item, int flags) const {
    // With the focus the closed box keeps its colours, as GTK's own combo boxes do, and gets a
    // focus frame (see OnDrawItem): the base class would paint it as a selected list item, a
    // band of the selection colour with light text.
    if (flags & wxODCB_PAINTING_CONTROL) return;
    wxOwnerDrawnComboBox::OnDrawBackground(dc, rect, item, flags);
}

void SpeakerChoice::OnChosen(wxCommandEvent& event) {
    ShowChosenName();
    // The windows around it handle a speaker list's wxEVT_CHOICE, as they did for a wxChoice.
    wxCommandEvent chosen(wxEVT_CHOICE, GetId());
    chosen.SetEventObject(this);
    chosen.SetInt(event.GetInt());
    chosen.SetString(event.GetString());
    ProcessWindowEvent(chosen);
}

void SpeakerChoice::ShowChosenName() {
    const wxString name = GetSelection() == wxNOT_FOUND ? wxString() : GetString(GetSelection());
    SetToolTip(ToolTipFor(name));
    ExposeAsComboBox(GetHandle(), std::string(_("Speaker").utf8_str()),
                     std::string(name.utf8_str()));
}
