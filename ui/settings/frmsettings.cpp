/*
 * Builds the settings dialog with its General, Font and HotKey pages, fills it from the globals
 * and the ini file, and saves changes in two ways. Speaker, speed, subtitles, font and the reading
 * switches take effect in their own handlers as soon as they change. The hotkey choices have no
 * handlers: OnDestroy writes all rows together and then registers the hotkeys again, however the
 * dialog was closed. Create must build the controls before formload fills them. Speaker and speed
 * are also copied to the main window's controls.
 */
#include "ui/common/scroll_bar_keys.h"
#include "ui/settings/frmsettings.h"

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/fontdlg.h>
#include <wx/notebook.h>
#include <wx/panel.h>
#include <wx/scrolbar.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/statbox.h>

#include "ui/common/dialog_keys.h"
#include "base/globals.h"
#include "hotkeys/hotkeys.h"
#include "ui/common/editor_font.h"
#include "settings/reading_switches.h"
#include "settings/settings_store.h"
#include "speech/clsmactts.h"
#include "ui/common/audio_export_options.h"
#include "ui/common/screen_fit.h"
#include "ui/common/window_globals.h"
#include "ui/common/voice_reload.h"

namespace {

// The main window's own controls, reached by id so that this dialog needs none of its members.
constexpr wxWindowID kMainSpeedBarId = 10009;
constexpr wxWindowID kMainSpeakerChoiceId = 10010;

// Gives null when there is no main window, when the id is not found, or when the control is of
// another type, so callers test the result before using it.
template <typename T>
T* MainWindowControl(wxWindowID id) {
    wxWindow* main = MainWindow();
    return main ? dynamic_cast<T*>(main->FindWindow(id)) : nullptr;
}

// Adds an empty centred row to the box and returns it for the caller to fill; the box owns the row
// from then on.
wxBoxSizer* NewRow(wxSizer* box) {
    auto* row = new wxBoxSizer(wxHORIZONTAL);
    box->Add(row, 0, wxALIGN_CENTER_HORIZONTAL | wxALL, 5);
    return row;
}

}  // namespace

wxIMPLEMENT_DYNAMIC_CLASS(frmsettings, wxDialog);

wxBEGIN_EVENT_TABLE(frmsettings, wxDialog)
    EVT_CHOICE(ID_CHOICE_SPEAKER, frmsettings::OnChoiceSpeakerSelected)
    EVT_COMMAND(wxID_ANY, EVT_VOICES_RELOADED, frmsettings::OnVoicesReloaded)
    EVT_COMMAND_SCROLL(ID_SBAR_SPEED, frmsettings::OnSbarSpeedScroll)
    EVT_CHOICE(ID_CHOICE_SUBTITLES, frmsettings::OnChoiceSubtitlesSelected)
    EVT_BUTTON(ID_BUTTON_CHANGEFONT, frmsettings::OnButtonChangeFontClick)
    EVT_CHECKBOX(ID_CHECK_PRONUNCIATIONS, frmsettings::OnCheckReadingSwitchClick)
    EVT_CHECKBOX(ID_CHECK_TAGS, frmsettings::OnCheckReadingSwitchClick)
    EVT_CHECKBOX(ID_CHECK_TINT, frmsettings::OnCheckReadingSwitchClick)
    EVT_WINDOW_DESTROY(frmsettings::OnDestroy)
wxEND_EVENT_TABLE()

frmsettings::frmsettings() {
    Init();
}

frmsettings::frmsettings(wxWindow* parent, wxWindowID id, const wxString& caption,
                         const wxPoint& pos, const wxSize& size, long style) {
    Init();
    Create(parent, id, caption, pos, size, style);
}

// The toolkit sends the destroy event from its own base destructor, where this class's event
// table no longer applies: send it while the dialog and its controls still exist.
frmsettings::~frmsettings() {
    SendDestroyEvent();
}

bool frmsettings::Create(wxWindow* parent, wxWindowID id, const wxString& caption,
                         const wxPoint& pos, const wxSize& size, long style) {
    // Keeps command events inside the dialog: the handlers call Skip(), and without this the
    // events would travel on to the parent window.
    SetExtraStyle(wxWS_EX_BLOCK_EVENTS);
    if (!wxDialog::Create(parent, id, caption, pos, size, style)) return false;
    CloseOnEscape(this);
    // The order matters from here: the controls must exist before they can be measured, and
    // formload writes to them through the pointers set here.
    CreateControls();
    if (GetSizer()) GetSizer()->SetSizeHints(this);
    FitOnScreen(this);
    formload();
    return true;
}

void frmsettings::Init() {
    m_pageGeneral = nullptr;
    m_choiceSpeaker = nullptr;
    m_choiceSubtitles = nullptr;
    m_labelSpeed = nullptr;
    m_sbarSpeed = nullptr;
    m_checkPronunciations = nullptr;
    m_checkTags = nullptr;
    m_checkTint = nullptr;
    m_captionFontName = nullptr;
    m_labelFontName = nullptr;
    m_captionFontSize = nullptr;
    m_labelFontSize = nullptr;
    m_captionFontStyle = nullptr;
    m_labelFontStyle = nullptr;
    m_buttonChangeFont = nullptr;
    // One modifier and one key choice belong to each hotkey slot, so the two arrays are cleared
    // side by side.
    for (int row = 0; row < kHotKeySlots; ++row) {
        m_choiceModifier[row] = nullptr;
        m_choiceKey[row] = nullptr;
    }
}

// Builds the three pages from the top down, filling m_ pointers as it goes. The controls are left
// without real values: the speed and font labels start empty and the lists have no selection set,
// which formload puts right afterwards.
void frmsettings::CreateControls() {
    auto* top = new wxBoxSizer(wxVERTICAL);
    SetSizer(top);

    auto* notebook = new wxNotebook(this, ID_NOTEBOOK);
    top->Add(notebook, 0, wxALIGN_CENTER_HORIZONTAL | wxALL, 5);

    // General
    m_pageGeneral = new wxPanel(notebook, ID_PANEL_GENERAL, wxDefaultPosition, wxDefaultSize,
                                wxSUNKEN_BORDER | wxTAB_TRAVERSAL);
    auto* generalPage = new wxBoxSizer(wxVERTICAL);
    m_pageGeneral->SetSizer(generalPage);
    auto* generalBox =
        new wxStaticBoxSizer(wxVERTICAL, m_pageGeneral, _("Basic Text to Speech Setting"));
    generalPage->Add(generalBox, 0, wxALIGN_CENTER_HORIZONTAL | wxALL, 5);
    // The controls are made children of the static box rather than of the page, as wxWidgets
    // advises for controls laid out inside a wxStaticBoxSizer.
    wxWindow* generalParent = generalBox->GetStaticBox();

    wxBoxSizer* row = NewRow(generalBox);
    row->Add(new wxStaticText(generalParent, wxID_STATIC, _("Default Speaker")), 0,
             wxALIGN_CENTER_VERTICAL | wxALL, 5);
    m_choiceSpeaker =
        new SpeakerChoice(generalParent, ID_CHOICE_SPEAKER, wxDefaultPosition, wxSize(150, -1));
    row->Add(m_choiceSpeaker, 0, wxALIGN_CENTER_VERTICAL | wxALL, 5);

    row = NewRow(generalBox);
    row->Add(new wxStaticText(generalParent, wxID_STATIC, _("Speaking Speed:")), 0,
             wxALIGN_CENTER_VERTICAL | wxALL, 5);
    m_labelSpeed = new wxStaticText(generalParent, ID_LABEL_SPEED, wxEmptyString);
    row->Add(m_labelSpeed, 0, wxALIGN_CENTER_VERTICAL | wxALL, 5);
    // GTK's default scroll bar is a few pixels long, too short to pick one of 21 positions.
    m_sbarSpeed = new wxScrollBar(generalParent, ID_SBAR_SPEED, wxDefaultPosition, wxSize(150, -1),
                                  wxSB_HORIZONTAL);
    // Start position 10, thumb 1, range 21: positions 0 to 20 stand for speeds -10 to 10, so the
    // middle position 10 is speed 0.
    m_sbarSpeed->SetScrollbar(10, 1, 21, 1);
    GiveScrollBarKeys(m_sbarSpeed);
    row->Add(m_sbarSpeed, 0, wxALIGN_CENTER_VERTICAL | wxALL, 5);

    m_checkPronunciations =
        new wxCheckBox(generalParent, ID_CHECK_PRONUNCIATIONS, _("Use the pronunciation list"));
    generalBox->Add(m_checkPronunciations, 0, wxALIGN_LEFT | wxALL, 5);
    m_checkTags =
        new wxCheckBox(generalParent, ID_CHECK_TAGS, _("Obey speaker, silence and speed tags"));
    generalBox->Add(m_checkTags, 0, wxALIGN_LEFT | wxALL, 5);
    m_checkTint = new wxCheckBox(generalParent, ID_CHECK_TINT, _("Tint the sentence being spoken"));
    generalBox->Add(m_checkTint, 0, wxALIGN_LEFT | wxALL, 5);
    row = NewRow(generalBox);
    row->Add(new wxStaticText(generalParent, wxID_STATIC, _("Subtitles with audio files:")), 0,
             wxALIGN_CENTER_VERTICAL | wxALL, 5);
    // The order is fixed by two other places: formload selects 1 for "srt" and 2 for "lrc", and
    // OnChoiceSubtitlesSelected uses the position as an index into its own list of kinds.
    const wxString subtitleKinds[] = {_("None"), _("SRT (a cue per sentence)"),
                                      _("LRC (word times)")};
    m_choiceSubtitles = new wxChoice(generalParent, ID_CHOICE_SUBTITLES, wxDefaultPosition,
                                     wxDefaultSize, 3, subtitleKinds);
    row->Add(m_choiceSubtitles, 0, wxALIGN_CENTER_VERTICAL | wxALL, 5);
    notebook->AddPage(m_pageGeneral, _("General"));

    // Font
    auto* fontPanel = new wxPanel(notebook, wxID_ANY, wxDefaultPosition, wxDefaultSize,
                                  wxSUNKEN_BORDER | wxTAB_TRAVERSAL);
    auto* fontPage = new wxBoxSizer(wxVERTICAL);
    fontPanel->SetSizer(fontPage);
    auto* fontBox = new wxStaticBoxSizer(wxVERTICAL, fontPanel, _("Font Settings"));
    fontPage->Add(fontBox, 0, wxALIGN_CENTER_HORIZONTAL | wxALL, 5);
    wxWindow* fontParent = fontBox->GetStaticBox();

    // Adds one row with a fixed caption and an empty value label, and hands both back through the
    // pointers. The value label gets the given id, and ShowFont fills in its text later.
    auto addPair = [&](const wxString& caption, wxWindowID id, wxStaticText** captionOut,
                       wxStaticText** valueOut) {
        wxBoxSizer* r = NewRow(fontBox);
        *captionOut = new wxStaticText(fontParent, wxID_STATIC, caption);
        r->Add(*captionOut, 0, wxALIGN_CENTER_VERTICAL | wxALL, 5);
        *valueOut = new wxStaticText(fontParent, id, wxEmptyString);
        r->Add(*valueOut, 0, wxALIGN_CENTER_VERTICAL | wxALL, 5);
    };
    addPair(_("Font Name:"), ID_LABEL_FONTNAME, &m_captionFontName, &m_labelFontName);
    addPair(_("Font Size:"), ID_LABEL_FONTSIZE, &m_captionFontSize, &m_labelFontSize);
    addPair(_("Font Style:"), ID_LABEL_FONTSTYLE, &m_captionFontStyle, &m_labelFontStyle);
    row = NewRow(fontBox);
    m_buttonChangeFont = new wxButton(fontParent, ID_BUTTON_CHANGEFONT, _("Change Font"));
    row->Add(m_buttonChangeFont, 0, wxALIGN_CENTER_VERTICAL | wxALL, 5);
    notebook->AddPage(fontPanel, _("Font"));

    // HotKey
    auto* hotkeyPanel = new wxPanel(notebook, wxID_ANY, wxDefaultPosition, wxDefaultSize,
                                    wxSUNKEN_BORDER | wxTAB_TRAVERSAL);
    auto* hotkeyPage = new wxBoxSizer(wxVERTICAL);
    hotkeyPanel->SetSizer(hotkeyPage);
    auto* hotkeyBox = new wxStaticBoxSizer(wxVERTICAL, hotkeyPanel, _("HotKey Settings"));
    hotkeyPage->Add(hotkeyBox, 0, wxALIGN_CENTER_HORIZONTAL | wxALL, 5);
    wxWindow* hotkeyParent = hotkeyBox->GetStaticBox();

    row = NewRow(hotkeyBox);
    row->Add(new wxStaticText(hotkeyParent, wxID_STATIC, _("Modify Key")), 0,
             wxALIGN_CENTER_VERTICAL | wxALL, 5);

    wxArrayString modifiers;
    // Entries are added in index order, so that a position in the list is the same number that
    // ModifierChoiceIndex gives when a stored hotkey is shown.
    for (int i = 0; i < kModifierChoiceCount; ++i) modifiers.Add(ModifierChoiceLabel(i));
    wxArrayString keys;
    for (const HotKeyKeyChoice& k : kKeyChoices) keys.Add(k.text);
    wxArrayString keysOrNone = keys;
    // "None" at the front moves each key down one place in this list. readhkchoiceindex adds 1 and
    // writehotkey takes 1 off to make up for it; all three must change together.
    keysOrNone.Insert(_("None"), 0);
    // The order is the slot order: row r is stored under HotKeySettingsKey(r + 1), so moving a
    // label would attach it to another action's hotkey. The texts are translated where they are
    // used, in the loop below.
    static const char* const labels[kHotKeySlots] = {
        "Play/Pause",         "Save Audio",     "Show miniboard",    "Speed Up",
        "Slow Down",          "Change Speaker", "Previous Sentence", "Next Sentence",
        "Previous Paragraph", "Next Paragraph"};
    // Ten rows in a grid of narrow gaps: the dialog fits a screen at double scale.
    auto* grid = new wxFlexGridSizer(4, 2, 5);
    hotkeyBox->Add(grid, 0, wxALIGN_CENTER_HORIZONTAL | wxALL, 5);
    // Each pass must add exactly four cells (label, modifier, plus sign, key) because the grid has
    // four columns; one more or less would shift the rows after it.
    for (int r = 0; r < kHotKeySlots; ++r) {
        grid->Add(new wxStaticText(hotkeyParent, wxID_STATIC, wxGetTranslation(labels[r])), 0,
                  wxALIGN_CENTER_VERTICAL);
        // The ids count up from a base by row, so kHotKeySlots consecutive ids must be free after
        // ID_CHOICE_HK_MODIFIER, and likewise after ID_CHOICE_HK_KEY.
        m_choiceModifier[r] = new wxChoice(hotkeyParent, ID_CHOICE_HK_MODIFIER + r,
                                           wxDefaultPosition, wxDefaultSize, modifiers);
        grid->Add(m_choiceModifier[r], 0, wxALIGN_CENTER_VERTICAL);
        grid->Add(new wxStaticText(hotkeyParent, wxID_STATIC, "+"), 0, wxALIGN_CENTER_VERTICAL);
        m_choiceKey[r] = new wxChoice(hotkeyParent, ID_CHOICE_HK_KEY + r, wxDefaultPosition,
                                      wxDefaultSize, r >= kFirstStepRow ? keysOrNone : keys);
        grid->Add(m_choiceKey[r], 0, wxALIGN_CENTER_VERTICAL);
    }
    notebook->AddPage(hotkeyPanel, _("HotKey"));
}

// Runs at load and again after a voice reload, so the old names are cleared first. Names go in by
// list order because the box position is stored as g_readerindex. With no voices, or an index
// beyond the new list, no speaker is selected and g_readerindex is left as it was.
void frmsettings::FillSpeakerList() {
    m_choiceSpeaker->Clear();
    if (clsvoice().voices)
        for (const VoiceInfo& voice : clsvoice().voices->entries)
            m_choiceSpeaker->Append(voice.name);
    if (g_readerindex >= 0 && g_readerindex < static_cast<int>(m_choiceSpeaker->GetCount()))
        m_choiceSpeaker->SetSelection(g_readerindex);
}

void frmsettings::OnVoicesReloaded(wxCommandEvent&) {
    FillSpeakerList();
}

// Setting values from code sends no change events in wxWidgets, so loading does not run the
// handlers that write settings back. It can therefore fill the controls in any order once they
// exist.
void frmsettings::formload() {
    FillSpeakerList();

    // The scroll bar cannot hold negative positions, hence the shift by 10: speed -10 is position
    // 0, speed 4 is position 14.
    m_sbarSpeed->SetThumbPosition(g_speed + 10);
    m_labelSpeed->SetLabel(wxString::Format("%d", g_speed));

    m_checkPronunciations->SetValue(ReadUsePronunciationList());
    m_checkTags->SetValue(ReadObeyTags());
    m_checkTint->SetValue(ReadTintSentence());
    const wxString subtitles = SubtitleSetting();
    // Any value other than "srt" or "lrc" shows as the first entry, "None".
    m_choiceSubtitles->SetSelection(subtitles == "srt" ? 1 : subtitles == "lrc" ? 2 : 0);

    ShowFont();

    for (int row = 0; row < kHotKeySlots; ++row) readhkchoiceindex(row);
}

// Shows g_font itself, so it must be called after the font has been stored. Without a valid font
// the name and size are left blank.
void frmsettings::ShowFont() {
    m_labelFontName->SetLabel(g_font.IsOk() ? g_font.GetFaceName() : wxString());
    m_labelFontSize->SetLabel(g_font.IsOk() ? wxString::Format("%d", g_font.GetPointSize())
                                            : wxString());
    m_labelFontStyle->SetLabel(FontDescription(g_font));
    // The new texts can be wider or narrower than the old ones, so the sizers have to place the
    // labels afresh.
    Layout();
}

// Turns one stored hotkey text into the two list positions of its row: the text is read from the
// ini file, split into a key and four modifier flags, and each part is looked up in its list.
// writehotkey does the reverse.
void frmsettings::readhkchoiceindex(int row) {
    if (row < 0 || row >= kHotKeySlots) return;
    // Every row of the first six falls back to the first slot's default here, unlike start-up;
    // the steps' rows to no key.
    const bool step = row >= kFirstStepRow;
    // Rows count from 0 but slots from 1, so row 0 reads the entry of slot 1.
    const wxString text = ReadIniFile(g_iniPath, "ReadSet", HotKeySettingsKey(row + 1),
                                      step ? HotKeyDefaultText(row + 1) : wxString("Ctrl+100"));
    unsigned long key = 0;
    bool shift = false, command = false, control = false, option = false;
    ReadHotKeyPar(text, key, shift, command, control, option);
    // A key of 0 means no hotkey. The step rows have a "None" entry at position 0 to show this;
    // the other rows have none, so their choices are left untouched by the return below.
    if (key == 0 && step) {
        m_choiceModifier[row]->SetSelection(0);
        m_choiceKey[row]->SetSelection(0);
    }
    if (key == 0) return;
    m_choiceModifier[row]->SetSelection(ModifierChoiceIndex(shift, command, control, option));
    // A key at index 4 is selected at position 4 in the first rows and at position 5 in the step
    // rows, where "None" comes first.
    m_choiceKey[row]->SetSelection(KeyChoiceIndex(key) + (step ? 1 : 0));
}

// Saves what the row's two lists show now. It writes to the ini file only; the running hotkeys
// change when OnDestroy registers them again.
void frmsettings::writehotkey(int row) {
    if (row < 0 || row >= kHotKeySlots) return;
    int keyIndex = m_choiceKey[row]->GetSelection();
    // "None" leads the steps' key lists.
    if (row >= kFirstStepRow) keyIndex = keyIndex <= 0 ? -1 : keyIndex - 1;
    const wxString text = HotKeyTextForChoices(m_choiceModifier[row]->GetSelection(), keyIndex);
    WriteIniFile(g_iniPath, "ReadSet", HotKeySettingsKey(row + 1), text);
}

void frmsettings::OnChoiceSpeakerSelected(wxCommandEvent& event) {
    // The change reaches the global and the main window's box; unlike the MiniBoard's dialog, this
    // one does not call the speech engine itself.
    g_readerindex = m_choiceSpeaker->GetSelection();
    if (auto* mainSpeaker = MainWindowControl<SpeakerChoice>(kMainSpeakerChoiceId)) {
        // The main window's box has its own list, which may differ in length from this one, so the
        // index is checked against that box before it is used.
        if (g_readerindex >= 0 && g_readerindex < static_cast<int>(mainSpeaker->GetCount()))
            mainSpeaker->SetSelection(g_readerindex);
    }
    event.Skip();
}

void frmsettings::OnSbarSpeedScroll(wxScrollEvent& event) {
    // The reverse of the shift in formload: position 14 gives speed 4. The global is set first
    // because the label and the main window's bar are both worked out from it.
    g_speed = m_sbarSpeed->GetThumbPosition() - 10;
    m_labelSpeed->SetLabel(wxString::Format("%d", g_speed));
    if (auto* mainSpeed = MainWindowControl<wxScrollBar>(kMainSpeedBarId))
        mainSpeed->SetThumbPosition(g_speed + 10);
    event.Skip();
}

void frmsettings::OnChoiceSubtitlesSelected(wxCommandEvent& event) {
    // Must stay in the same order as the entries of m_choiceSubtitles, since the selected position
    // picks the text to store.
    const char* kinds[] = {"none", "srt", "lrc"};
    const int index = m_choiceSubtitles->GetSelection();
    // An empty selection is -1 and would read before the array, so it stores nothing.
    if (index >= 0 && index < 3) SetSubtitleSetting(kinds[index]);
    event.Skip();
}

void frmsettings::OnButtonChangeFontClick(wxCommandEvent& event) {
    wxFontDialog dialog(this);
    if (dialog.ShowModal() == wxID_OK) {
        const wxFont chosen = dialog.GetFontData().GetChosenFont();
        if (chosen.IsOk()) {
            // The font is stored before ShowFont runs, because that method reads g_font and not
            // the font chosen here. Cancelling the font dialog, or an invalid font, skips both
            // steps.
            StoreEditorFont(chosen);
            ShowFont();
        }
    }
    event.Skip();
}

// Serves the three check boxes and tells them apart by id. The last branch takes whatever is not
// one of the first two, so another box tied to this handler needs its own branch or it would write
// the tags setting.
void frmsettings::OnCheckReadingSwitchClick(wxCommandEvent& event) {
    // Stored at once: the next reading, from any window, follows it.
    if (event.GetId() == ID_CHECK_PRONUNCIATIONS)
        WriteUsePronunciationList(m_checkPronunciations->GetValue());
    else if (event.GetId() == ID_CHECK_TINT)
        WriteTintSentence(m_checkTint->GetValue());
    else
        WriteObeyTags(m_checkTags->GetValue());
    event.Skip();
}

void frmsettings::OnDestroy(wxWindowDestroyEvent& event) {
    // Children's destroy events are not ours; the dialog stores its rows once.
    if (event.GetWindow() == this && !m_hotkeysStored) {
        // Set before the work starts, so that a second destroy event for the same dialog, sent by
        // the toolkit after the one from the destructor, does not store the rows again.
        m_hotkeysStored = true;
        for (int row = 0; row < kHotKeySlots; ++row) writehotkey(row);
        // The old hotkeys are released after the rows are written and before the new ones are
        // registered, so a combination moved from one row to another is free to be taken again.
        UnRegHotKey();
        RegHotKey();
    }
    event.Skip();
}
