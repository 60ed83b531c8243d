#pragma once

#include <wx/dialog.h>

#include "hotkeys/hotkey_text.h"
#include "ui/common/speaker_choice.h"

class wxButton;
class wxCheckBox;
class wxChoice;
class wxCommandEvent;
class wxPanel;
class wxScrollBar;
class wxScrollEvent;
class wxStaticText;
class wxWindowDestroyEvent;

/// The settings dialog: default speaker and speed, the reading switches, the editor font and
/// the hotkeys. Speaker and speed are live, the switches and the font are stored when
/// changed, the hotkeys when it is destroyed.
class frmsettings : public wxDialog {
  public:
    enum {
        ID_PANEL_GENERAL = 10031,
        ID_CHOICE_SPEAKER,
        ID_LABEL_SPEED,
        ID_SBAR_SPEED,
        ID_LABEL_FONTNAME,
        ID_LABEL_FONTSIZE,
        ID_LABEL_FONTSTYLE,
        ID_BUTTON_CHANGEFONT,
        ID_CHOICE_HK_MODIFIER,                                    // one id per row
        ID_CHOICE_HK_KEY = ID_CHOICE_HK_MODIFIER + kHotKeySlots,  // one id per row
        ID_NOTEBOOK = ID_CHOICE_HK_KEY + kHotKeySlots,
        ID_CHECK_PRONUNCIATIONS,
        ID_CHECK_TAGS,
        ID_CHOICE_SUBTITLES,
        ID_CHECK_TINT,
    };

    frmsettings();
    ~frmsettings() override;
    frmsettings(wxWindow* parent, wxWindowID id, const wxString& caption = _("Settings"),
                const wxPoint& pos = wxDefaultPosition, const wxSize& size = wxDefaultSize,
                long style = wxCAPTION | wxSYSTEM_MENU | wxCLOSE_BOX | wxTAB_TRAVERSAL);
    bool Create(wxWindow* parent, wxWindowID id, const wxString& caption = _("Settings"),
                const wxPoint& pos = wxDefaultPosition, const wxSize& size = wxDefaultSize,
                long style = wxCAPTION | wxSYSTEM_MENU | wxCLOSE_BOX | wxTAB_TRAVERSAL);

    void Init();
    void CreateControls();
    /// Fills every page from the process-wide values and the stored hotkeys.
    void formload();
    void FillSpeakerList();
    void OnVoicesReloaded(wxCommandEvent& event);

    /// Shows slot row + 1 in the row's modifier and key lists.
    void readhkchoiceindex(int row);
    /// Stores the row's two selections as the text of slot row + 1.
    void writehotkey(int row);

    void OnChoiceSpeakerSelected(wxCommandEvent& event);
    void OnSbarSpeedScroll(wxScrollEvent& event);
    void OnChoiceSubtitlesSelected(wxCommandEvent& event);
    void OnButtonChangeFontClick(wxCommandEvent& event);
    void OnCheckReadingSwitchClick(wxCommandEvent& event);
    void OnDestroy(wxWindowDestroyEvent& event);

    wxPanel* m_pageGeneral;
    SpeakerChoice* m_choiceSpeaker;
    wxChoice* m_choiceSubtitles;
    wxStaticText* m_labelSpeed;
    wxScrollBar* m_sbarSpeed;
    wxCheckBox* m_checkPronunciations;
    wxCheckBox* m_checkTags;
    /// Tint the sentence being spoken.
    wxCheckBox* m_checkTint;
    wxStaticText* m_captionFontName;
    wxStaticText* m_labelFontName;
    wxStaticText* m_captionFontSize;
    wxStaticText* m_labelFontSize;
    wxStaticText* m_captionFontStyle;
    wxStaticText* m_labelFontStyle;
    wxButton* m_buttonChangeFont;
    /// Modifier list and key list of each hotkey row.
    wxChoice* m_choiceModifier[kHotKeySlots];
    /// From row kFirstStepRow on, the key list starts with "None": those slots may hold no key.
    wxChoice* m_choiceKey[kHotKeySlots];
    static constexpr int kFirstStepRow = 6;

  private:
    void ShowFont();

    bool m_hotkeysStored = false;

    wxDECLARE_DYNAMIC_CLASS(frmsettings);
    wxDECLARE_EVENT_TABLE();
};
