#include "ui/mini/frmmini.h"

#include <cwctype>

#include <wx/filefn.h>
#include <wx/filename.h>
#include <wx/log.h>
#include <wx/msgdlg.h>
#include <wx/panel.h>
#include <wx/sizer.h>

#include "base/globals.h"
#include "platform/media_library.h"
#include "settings/settings_store.h"
#include "speech/clsmactts.h"
#include "ui/common/vox_delivery.h"
#include "ui/common/message_caption.h"
#include "ui/common/audio_export_options.h"
#include "ui/common/audio_save_dialog.h"
#include "ui/mini/frmminiset.h"
#include "ui/mini/mini_export_progress.h"
#include "ui/mini/mini_globals.h"
#include "ui/mini/mini_picture.h"
#include "ui/common/reading_text.h"
#include "ui/mini/mini_rules.h"
#include "ui/mini/mini_text_box.h"
#include "ui/mini/selection_watcher.h"
#include "ui/common/screen_fit.h"
#include "ui/common/window_globals.h"

// Set by formload and cleared by CloseMe, or by the destructor if the window goes without it.
// After CloseMe it is null although the window itself may live a little longer.
frmmini* thismini = nullptr;

namespace {

constexpr int ID_HLTIMER = 3634;
constexpr int ID_VOICE_END_TIMER = 5556;
constexpr int ID_SELECTION_TIMER = 5557;

constexpr int ID_UPPER_PANEL = 10118;
constexpr int ID_MINIPLAY = 10119;
constexpr int ID_MINIPAUSE = 10075;
constexpr int ID_MINISTOP = 10120;
constexpr int ID_SELECT = 10078;
constexpr int ID_MINIMP3 = 10121;
constexpr int ID_MINIBACK = 10122;
constexpr int ID_MINISETTING = 10123;
constexpr int ID_BTN_U = 10073;
constexpr int ID_BTN_D = 10074;
constexpr int ID_LOWER_PANEL = 10071;
constexpr int ID_MINITEXT = 10070;
constexpr int ID_MINISTEP_FIRST = 10124;  // four ids: paragraph back ... paragraph on

constexpr int kVoiceEndDelayMs = 100;
constexpr int kHighlightMs = 100;
constexpr int kReadBackDelayMs = 800;

// Client sizes: the upper panel alone, and both panels (70 + 158).
const wxSize kShutSize(300, 70);
const wxSize kOpenSize(300, 228);

// Counts the MiniBoard's own modal windows while they are up.
class ModalScope {
  public:
    // A count and not a flag, because scopes nest: OnMiniMp3Click holds it at 1 while
    // FinishExport, run from inside its modal loop, takes it to 2 and back to 1.
    explicit ModalScope(int& depth) : m_depth(depth) { ++m_depth; }
    ~ModalScope() { --m_depth; }
    ModalScope(const ModalScope&) = delete;
    ModalScope& operator=(const ModalScope&) = delete;

  private:
    // Written once more when the scope ends, so the window that owns the counter must still exist
    // by then.
    int& m_depth;
};

wxString TextFrom(const std::u32string& text, long from) {
    std::wstring wide;
    wide.reserve(text.size() - static_cast<size_t>(from));
    for (size_t i = static_cast<size_t>(from); i < text.size(); ++i)
        wide += static_cast<wchar_t>(text[i]);
    return wxString(wide);
}

}  // namespace

wxIMPLEMENT_DYNAMIC_CLASS(frmmini, wxFrame);

wxBEGIN_EVENT_TABLE(frmmini, wxFrame)
    EVT_CLOSE(frmmini::OnCloseWindow)
    EVT_VOX(frmmini::VoxEventProgress)
    EVT_TIMER(ID_HLTIMER, frmmini::OnTimer2Tick)
    EVT_TIMER(ID_VOICE_END_TIMER, frmmini::OnVoiceEndTimer_Tick)
    EVT_TIMER(ID_SELECTION_TIMER, frmmini::OnTextSelectedEnd_Tick)
wxEND_EVENT_TABLE()

frmmini::frmmini() {
    Init();
}

frmmini::frmmini(wxWindow* parent, wxWindowID id, const wxString& caption, const wxPoint& pos,
                 const wxSize& size, long style) {
    Init();
    Create(parent, id, caption, pos, size, style);
}

bool frmmini::Create(wxWindow* parent, wxWindowID id, const wxString& caption, const wxPoint& pos,
                     const wxSize& size, long style) {
    const wxSize outer = size == wxDefaultSize ? wxSize(300, 251) : size;
    // Kept in front of the program the user works in, unless the user chose otherwise.
    const long above = MiniBoardKeepsAbove() ? wxSTAY_ON_TOP : 0;
    if (!wxFrame::Create(parent, id, caption, pos, outer, style | above)) return false;
    CreateControls();
    FitOnScreen(this);
    formload();
    return true;
}

// After a normal CloseMe the two pointer checks find nothing to do. They matter when the window is
// deleted without it: the mouse watcher and the globals would otherwise keep pointing at a dead
// window.
frmmini::~frmmini() {
    StopTimers();
    hltimer.Stop();
    if (thismini == this) {
        UnregMouse();
        thismini = nullptr;
    }
    if (g_parent == this) g_parent = MainWindow();
}

void frmmini::Init() {
    m_upper = m_lower = nullptr;
    m_upperBack = m_play = m_pause = m_stop = m_watch = m_audio = nullptr;
    m_back = m_settings = m_slideUp = m_slideDown = m_lowerBack = nullptr;
    m_text = nullptr;
}

wxBitmapBundle frmmini::GetBitmapResource(const wxString& name) {
    static const char* const known[] = {"minibg.png",
                                        "minibg_down.png",
                                        "minimize_normal.png",
                                        "miniclose_normal.png",
                                        "minisetting_normal.png",
                                        "minigoto_normal.png",
                                        "miniplay_normal.png",
                                        "minipause_normal.png",
                                        "ministop_normal.png",
                                        "select_off.png",
                                        "select_on.png",
                                        "minimp3_normal.png",
                                        "slideup_normal.png",
                                        "slideup_press.png",
                                        "slidedown_press.png",
                                        "slidedown_normal.png",
                                        "ministep_paraback_normal.png",
                                        "ministep_sentback_normal.png",
                                        "ministep_senton_normal.png",
                                        "ministep_paraon_normal.png"};
    for (const char* k : known)
        if (name == k) return LoadPictureFile(name);
    return wxBitmapBundle();
}

void frmmini::CreateControls() {
    auto picture = [](wxWindow* parent, int id, const wxString& name, wxPoint pos, wxSize size) {
        auto* p = new MiniPicture(parent, id, wxBitmapBundle(), pos, size);
        p->SetPicture(GetBitmapResource(name), name);
        return p;
    };
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    SetSizer(sizer);

    m_upper = new wxPanel(this, ID_UPPER_PANEL, wxPoint(0, 0), wxSize(300, 70), wxBORDER_NONE);
    m_upper->SetMinSize(wxSize(300, 70));
    // The background picture is a pixel narrower than the panel; its edge colour fills the rest.
    m_upper->SetBackgroundColour(MiniTextBox::kBackColour);
    sizer->Add(m_upper, 0, wxALIGN_CENTER_HORIZONTAL);
    m_upperBack = picture(m_upper, wxID_STATIC, "minibg.png", wxPoint(0, 0), wxSize(299, 70));
    m_upperBack->SetBackgroundColour(MiniTextBox::kBackColour);
    m_upperPicture = GetBitmapResource("minibg.png");

    m_play = picture(m_upper, ID_MINIPLAY, "miniplay_normal.png", wxPoint(8, 15), wxSize(44, 42));
    m_pause =
        picture(m_upper, ID_MINIPAUSE, "minipause_normal.png", wxPoint(8, 15), wxSize(44, 42));
    m_stop = picture(m_upper, ID_MINISTOP, "ministop_normal.png", wxPoint(52, 15), wxSize(44, 42));
    m_watch = picture(m_upper, ID_SELECT, "select_on.png", wxPoint(96, 15), wxSize(44, 42));
    m_audio = picture(m_upper, ID_MINIMP3, "minimp3_normal.png", wxPoint(140, 15), wxSize(44, 42));
    m_back = picture(m_upper, ID_MINIBACK, "minigoto_normal.png", wxPoint(214, 32), wxSize(33, 24));
    m_settings = picture(m_upper, ID_MINISETTING, "minisetting_normal.png", wxPoint(253, 32),
                         wxSize(33, 24));
    m_slideUp = picture(m_upper, ID_BTN_U, "slideup_normal.png", wxPoint(120, 57), wxSize(60, 11));
    m_slideDown =
        picture(m_upper, ID_BTN_D, "slidedown_normal.png", wxPoint(120, 57), wxSize(60, 11));
    const struct {
        MiniPicture* picture;
        wxString name;
    } buttons[] = {{m_play, _("Play")},
                   {m_pause, _("Pause")},
                   {m_stop, _("Stop")},
                   {m_watch, _("Read selections")},
                   {m_audio, _("Save Audio")},
                   {m_back, _("Main window")},
                   {m_settings, _("MiniBoard Settings")},
                   {m_slideUp, _("Hide text")},
                   {m_slideDown, _("Show text")}};
    for (const auto& b : buttons) b.picture->MakeButton(b.name);
    for (MiniPicture* p :
         {m_play, m_pause, m_stop, m_watch, m_audio, m_back, m_settings, m_slideUp, m_slideDown}) {
        // Navy, as the pictures are: nothing white shows should a picture fail to load.
        p->SetBackgroundColour(MiniTextBox::kBackColour);
        p->SetBackdrop(&m_upperPicture, p->GetPosition());
    }

    m_lower = new wxPanel(this, ID_LOWER_PANEL, wxDefaultPosition, wxDefaultSize, wxBORDER_NONE);
    m_lower->SetMinSize(wxSize(300, 158));
    m_lower->SetBackgroundColour(MiniTextBox::kBackColour);
    sizer->Add(m_lower, 1, wxALIGN_CENTER_HORIZONTAL);
    m_lowerBack = picture(m_lower, wxID_STATIC, "minibg_down.png", wxPoint(0, 0), wxSize(300, 158));
    m_lowerBack->SetBackgroundColour(MiniTextBox::kBackColour);
    m_text = new MiniTextBox(m_lower, ID_MINITEXT, wxPoint(12, 26), wxSize(276, 121));
    // The steps sit on the panel's head, right of its caption, beside the text they move in.
    m_lowerPicture = GetBitmapResource("minibg_down.png");
    const struct {
        const char* picture;
        wxString name;
        TextUnit unit;
        int steps;
    } steps[4] = {
        {"ministep_paraback_normal.png", _("Previous paragraph"), TextUnit::Paragraph, -1},
        {"ministep_sentback_normal.png", _("Previous sentence"), TextUnit::Sentence, -1},
        {"ministep_senton_normal.png", _("Next sentence"), TextUnit::Sentence, 1},
        {"ministep_paraon_normal.png", _("Next paragraph"), TextUnit::Paragraph, 1}};
    for (int i = 0; i < 4; ++i) {
        m_steps[i] = picture(m_lower, ID_MINISTEP_FIRST + i, steps[i].picture,
                             wxPoint(164 + 31 * i, 3), wxSize(28, 18));
        m_steps[i]->MakeButton(steps[i].name);
        m_steps[i]->SetToolTip(steps[i].name);
        m_steps[i]->SetBackgroundColour(MiniTextBox::kBackColour);
        m_steps[i]->SetBackdrop(&m_lowerPicture, m_steps[i]->GetPosition());
        const TextUnit unit = steps[i].unit;
        const int count = steps[i].steps;
        // A quick second press arrives as a double click: it is one more step.
        for (const auto& type : {wxEVT_LEFT_DOWN, wxEVT_LEFT_DCLICK})
            m_steps[i]->Bind(type, [this, unit, count](wxMouseEvent& event) {
                StepReading(unit, count);
                event.Skip();
            });
    }

    m_play->Bind(wxEVT_LEFT_DOWN, &frmmini::OnMiNiPlayLeftDown, this);
    m_pause->Bind(wxEVT_LEFT_DOWN, &frmmini::OnLeftDown_ID_MINIPAUSE, this);
    m_stop->Bind(wxEVT_LEFT_DOWN, &frmmini::OnMiNiStopLeftDown, this);
    m_stop->Bind(wxEVT_LEFT_UP, &frmmini::OnMiNiStopLeftUp, this);
    m_watch->Bind(wxEVT_LEFT_DOWN, &frmmini::OnSelectLeftDown, this);
    m_audio->Bind(wxEVT_LEFT_DOWN, &frmmini::OnMiNiToMP3LeftDown, this);
    m_back->Bind(wxEVT_LEFT_DOWN, &frmmini::OnMiNiBackLeftDown, this);
    m_settings->Bind(wxEVT_LEFT_DOWN, &frmmini::OnToMiNiSettingsLeftDown, this);
    m_slideUp->Bind(wxEVT_LEFT_DOWN, &frmmini::OnLeftDown_BTN_U, this);
    m_slideUp->Bind(wxEVT_LEFT_UP, &frmmini::OnLeftUp_BTN_U, this);
    m_slideDown->Bind(wxEVT_LEFT_DOWN, &frmmini::OnLeftDown_BTN_D, this);
    m_slideDown->Bind(wxEVT_LEFT_UP, &frmmini::OnLeftUp_BTN_D, this);
}

void frmmini::formload() {
    MediaStateChanged();
    g_parent = this;
    thismini = this;

    hltimer.SetOwner(this, ID_HLTIMER);
    m_voiceEndTimer.SetOwner(this, ID_VOICE_END_TIMER);
    m_selectionTimer.SetOwner(this, ID_SELECTION_TIMER);

    // Sized after centring, so the window keeps its centred top-left corner.
    ShowTextPanel(ReadIniFile(g_iniPath, "FrmSet", "IsShowText", "false") == "true");
    ShowWatchPicture();

    ispause = 0;
    isidle = 1;
    hlend = 0;
    m_exporting = false;
    hlbusy = false;
    m_play->Show();
    m_pause->Hide();

    clsvoice().SetVoice(g_readerindex);
    clsvoice().SetRate(g_speed);

    RegMouse();
}

void frmmini::ShowTextPanel(bool shown) {
    m_slideDown->Show(!shown);
    m_slideUp->Show(shown);
    m_lower->Show(shown);
    Layout();
    SetClientSize(shown ? kOpenSize : kShutSize);
    Layout();
    m_textShown = shown;
}

void frmmini::ShowWatchPicture() {
    m_watch->ShowPicture(g_wc ? "select_on.png" : "select_off.png");
}

void frmmini::OnPlayClick(const wxString& text) {
    MediaStateChanged();
    if (ispause && m_endedWhilePaused) {
        // Paused on the last word: the text is over, nothing is left to resume.
        OnStopClick();
        return;
    }
    if (ispause) {
        m_play->Hide();
        m_pause->Show();
        isidle = 0;
        if (m_speakAfresh) {
            m_speakAfresh = false;
            clsvoice().Speak(TextFrom(m_readText, m_base), 0);
        } else {
            clsvoice().Resume();
        }
        return;
    }
    m_play->Hide();
    m_pause->Show();
    isidle = 0;
    // Offsets of an earlier reading must not paint into this one.
    hlend = 0;
    g_wordhl_pos = g_wordhl_len = 0;
    clsvoice().SetVoice(g_readerindex);
    clsvoice().SetRate(g_speed);
    const wxString spoken = InitReading(text);
    ForgetSteps();
    const std::wstring& wide = spoken.ToStdWstring();
    m_readText.assign(wide.data(), wide.data() + wide.length());
    clsvoice().Speak(spoken, 0);
    m_text->ShowText(text);
    hltimer.Start(kHighlightMs, wxTIMER_CONTINUOUS);
}

void frmmini::OnPauseClick() {
    MediaStateChanged();
    m_play->Show();
    m_pause->Hide();
    ispause = 1;
    isidle = 1;
    clsvoice().Pause();
}

void frmmini::OnStopClick() {
    MediaStateChanged();
    hltimer.Stop();
    m_play->Show();
    m_pause->Hide();
    m_audio->Enable(true);
    isidle = 1;
    ispause = 0;
    m_endedWhilePaused = false;
    hlend = 0;
    g_wordhl_pos = g_wordhl_len = 0;
    ForgetSteps();
    m_text->ClearWordMark();
    m_text->SetEmptySelection(0);
    m_text->PaintAllWhite();
}

void frmmini::wordhl(long start, long end) {
    if (hlbusy) return;
    hlbusy = true;
    if (!m_exporting && start < end) {
        m_text->PaintSpoken(hlend, m_base + end);
        hlend = m_base + end;
        m_text->MarkWord(m_base + start, m_base + end);
        m_text->Refresh();
        m_text->Update();
    }
    hlbusy = false;
}

void frmmini::VoxEventProgress(VoxEvent& event) {
    switch (event.kind) {
        case 1:
            if (!m_exporting) {
                g_wordhl_pos = event.pos;
                g_wordhl_len = event.pos + event.len;
            }
            break;
        case 2:
            if (ispause && isidle && !m_exporting) {
                // Paused on the last word: stay paused at the end, as on any other word.
                m_endedWhilePaused = true;
                break;
            }
            // Taken now: the outcome is known only while the end is being delivered.
            if (m_exporting) m_exportOutcome = clsvoice().FinishedWrite();
            m_voiceEndTimer.StartOnce(kVoiceEndDelayMs);
            break;
        case 11:
            // A reading started now would take the channel from the file being written.
            if (m_exporting) break;
            if (isidle)
                OnPlayClick(g_lastreadstr);
            else
                OnPauseClick();
            break;
        case 12:
            if (m_exporting || m_modalDepth > 0) break;
            OnMiniMp3Click();
            break;
        case 13:
            // Closing inside one of our own modal windows would delete the MiniBoard under the
            // code waiting for that window.
            if (m_exporting || m_modalDepth > 0) break;
            CloseMe();
            Destroy();
            break;
        case 14:
        case 15:
            g_speed = MiniSpeedAfterHotkey(event.kind, g_speed);
            SyncMainSpeedControls();
            clsvoice().SetRate(g_speed);
            break;
        case 17:
        case 18:
        case 19:
        case 20:
            if (m_modalDepth > 0) break;
            StepReading(event.kind <= 18 ? TextUnit::Sentence : TextUnit::Paragraph,
                        event.kind % 2 == 1 ? -1 : 1);
            break;
        case 16:
            g_readerindex = MiniReaderAfterHotkey(g_readerindex,
                                                  clsvoice().voices ? clsvoice().voices->count : 0);
            SyncMainSpeakerChoice();
            clsvoice().SetVoice(g_readerindex);
            break;
        default:
            break;
    }
    MediaStateChanged();
    event.Skip(false);
}

void frmmini::OnMiniMp3Click() {
    if (m_exporting || minimp3splash) return;
    ModalScope modal(m_modalDepth);
    wxString path;
    // The main window's dialog: every format, the last one used chosen.
    if (!AskAudioExportPath(this, &path)) return;
    m_exportPath = path;
    m_exportOutcome = WriteOutcome();
    m_exporting = true;
    m_audio->Enable(false);
    clsvoice().SetVoice(g_readerindex);
    clsvoice().SetRate(g_speed);
    clsvoice().Write(InitReading(g_lastreadstr), m_exportPath, SubtitleWriteFlags());

    // The voice-end timer ends this loop with 0 and finishes the export; Cancel ends it here.
    minimp3splash = new MiniExportProgress(this);
    const int result = minimp3splash->ShowModal();
    minimp3splash->Destroy();
    minimp3splash = nullptr;
    if (result == wxID_CANCEL && m_exporting) CancelExport();
}

// Called from the voice-end timer, normally inside the progress window's modal loop. EndModal only
// asks that loop to finish, so OnMiniMp3Click goes on after this method has returned, message
// boxes included.
void frmmini::FinishExport() {
    m_exporting = false;
    m_audio->Enable(true);
    // EndModal may be called only on a dialog that is being shown modally, hence the second test.
    if (minimp3splash && minimp3splash->IsModal()) minimp3splash->EndModal(0);
    m_audio->ShowPicture("minimp3_normal.png");
    ModalScope modal(m_modalDepth);
    if (!m_exportOutcome.complete) {
        // Whatever stands at the path is not this export's file: nothing to hand off.
        wxMessageBox(wxString::Format(_("The audio file %s could not be saved: %s."), m_exportPath,
                                      m_exportOutcome.error),
                     MessageCaption(), wxOK | wxICON_ERROR);
        return;
    }
    const int answer =
        wxMessageBox(_("The conversion is completed, Do you want to export to the music library?"),
                     MessageCaption(), wxYES_NO);
    // Declining ends the export here; the finished file stays where the user saved it.
    if (answer != wxYES) return;
    const HandOffResult result = HandOffToMusicLibrary(std::string(m_exportPath.utf8_str()), false);
    if (result.linked)
        wxMessageBox(_("Export to the music library completed!"), MessageCaption(), wxOK);
    else
        wxMessageBox(_("Export to the music library failed!"), MessageCaption(), wxOK);
}

void frmmini::CancelExport() {
    clsvoice().Stop();
    m_exporting = false;
    m_audio->Enable(true);
    m_audio->ShowPicture("minimp3_normal.png");
    // The channel removes its unfinished file; what stands at the path is the user's old file,
    // or this export's if it completed just before the Cancel, and stays either way.
}

void frmmini::ForgetSteps() {
    std::u32string().swap(m_readText);
    m_base = 0;
    m_speakAfresh = false;
    for (size_t u = 0; u < 2; ++u) {
        std::vector<size_t>().swap(m_starts[u]);
        m_haveStarts[u] = false;
    }
}

void frmmini::StepReading(TextUnit unit, int steps) {
    if (m_exporting || (isidle && !ispause) || m_readText.empty() || steps == 0) return;
    const size_t u = unit == TextUnit::Sentence ? 0 : 1;
    if (!m_haveStarts[u]) {
        m_starts[u] = UnitStarts(m_readText, unit);
        m_haveStarts[u] = true;
    }
    const long place = m_base + g_wordhl_pos;
    const long target =
        static_cast<long>(StepUnits(m_starts[u], static_cast<size_t>(place), steps));
    const long length = static_cast<long>(m_readText.size());
    // On from the last one there is nowhere to go: the reading goes on as it was.
    if (target >= length || (steps > 0 && target <= place)) return;
    m_base = target;
    g_wordhl_pos = g_wordhl_len = 0;
    // Before the new place the text is spoken, after it not.
    m_text->PaintAllWhite();
    m_text->PaintSpoken(0, target);
    hlend = target;
    long wordEnd = target;
    while (wordEnd < length &&
           !std::iswspace(static_cast<wint_t>(m_readText[static_cast<size_t>(wordEnd)])))
        ++wordEnd;
    m_text->MarkWord(target, wordEnd);
    m_text->Refresh();
    if (ispause) {
        clsvoice().Stop();
        m_endedWhilePaused = false;
        m_speakAfresh = true;
        return;
    }
    clsvoice().Speak(TextFrom(m_readText, m_base), 0);
}

void frmmini::StartSelectionTimer() {
    // Starting a running wxTimer restarts it, so captures in quick succession lead to one
    // read-back: with captures at 0 and 500 ms the text is read at 1300 ms.
    m_selectionTimer.StartOnce(kReadBackDelayMs);
}

// Covers the one-shot timers only; hltimer is stopped by OnStopClick or the destructor.
void frmmini::StopTimers() {
    m_voiceEndTimer.Stop();
    m_selectionTimer.Stop();
}

void frmmini::CloseMe() {
    UnregMouse();
    clsvoice().Stop();
    OnStopClick();
    WriteIniFile(g_iniPath, "FrmSet", "IsShowText", m_textShown ? "true" : "false");
    // One-shot timers still pending must not reach a window that is about to go.
    StopTimers();
    if (thismini == this) thismini = nullptr;
    g_parent = MainWindow();
    MediaStateChanged();
    if (wxWindow* main = MainWindow()) main->Show();
}

void frmmini::OnMiNiPlayLeftDown(wxMouseEvent& event) {
    OnPlayClick(g_lastreadstr);
    event.Skip();
}

void frmmini::OnLeftDown_ID_MINIPAUSE(wxMouseEvent& event) {
    OnPauseClick();
    event.Skip();
}

void frmmini::OnMiNiStopLeftDown(wxMouseEvent& event) {
    clsvoice().Stop();
    OnStopClick();
    m_stop->ShowPicture("ministop_press.png");
    event.Skip();
}

void frmmini::OnMiNiStopLeftUp(wxMouseEvent& event) {
    m_stop->ShowPicture("ministop_normal.png");
    event.Skip();
}

void frmmini::OnSelectLeftDown(wxMouseEvent& event) {
    // Takes effect at the next read-back, which tests g_wc; a reading already under way goes on.
    g_wc = !g_wc;
    ShowWatchPicture();
    event.Skip();
}

void frmmini::OnMiNiToMP3LeftDown(wxMouseEvent& event) {
    event.Skip();
    OnMiniMp3Click();
}

void frmmini::OnMiNiBackLeftDown(wxMouseEvent& event) {
    // Destroy sends no close event, so OnCloseWindow does not run and CloseMe has to be called
    // here.
    CloseMe();
    Destroy();
    event.Skip();
}

void frmmini::OnToMiNiSettingsLeftDown(wxMouseEvent&) {
    {
        ModalScope modal(m_modalDepth);
        frmminiset dialog(nullptr, 10027, _("MiniBoard Settings"), wxDefaultPosition,
                          wxSize(400, 300));
        dialog.ShowModal();
        if (dialog.KeepsAbove() != MiniBoardKeepsAbove())
            StoreMiniBoardKeepsAbove(dialog.KeepsAbove());
        SetWindowStyleFlag(dialog.KeepsAbove() ? GetWindowStyleFlag() | wxSTAY_ON_TOP
                                               : GetWindowStyleFlag() & ~wxSTAY_ON_TOP);
    }
    WriteIniFile(g_iniPath, "FrmSet", "IsWatchClipboard", g_wc ? "true" : "false");
    ShowWatchPicture();
}

void frmmini::OnLeftDown_BTN_U(wxMouseEvent& event) {
    m_slideUp->ShowPicture("slideup_press.png");
    ShowTextPanel(false);
    event.Skip();
}

void frmmini::OnLeftUp_BTN_U(wxMouseEvent& event) {
    m_slideUp->ShowPicture("slideup_normal.png");
    event.Skip();
}

void frmmini::OnLeftDown_BTN_D(wxMouseEvent& event) {
    m_slideUp->ShowPicture("slideup_press.png");
    ShowTextPanel(true);
    event.Skip();
}

void frmmini::OnLeftUp_BTN_D(wxMouseEvent& event) {
    m_slideUp->ShowPicture("slideup_normal.png");
    event.Skip();
}

void frmmini::OnCloseWindow(wxCloseEvent& event) {
    CloseMe();
    // Skipping passes the event on to the default handler of wxFrame, which destroys the window.
    event.Skip();
}

void frmmini::OnTimer2Tick(wxTimerEvent&) {
    wordhl(g_wordhl_pos, g_wordhl_len);
}

// After a Cancel m_exporting is already false, so a tick that was still pending just resets the
// buttons and marks.
void frmmini::OnVoiceEndTimer_Tick(wxTimerEvent&) {
    if (m_exporting)
        FinishExport();
    else
        OnStopClick();
}

void frmmini::OnTextSelectedEnd_Tick(wxTimerEvent&) {
    wxString text;
    if (!ReadSelectedText(&text)) return;
    g_lastreadstr = text;
    // During an export the channel is writing the file; the capture waits for Play.
    if (g_wc && !m_exporting) {
        clsvoice().Stop();
        OnStopClick();
        OnPlayClick(g_lastreadstr);
    }
}
