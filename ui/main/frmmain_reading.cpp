// The main window's reading: start-up of the reading controls, the three reading states, word
// highlighting, the VoxEvents, Save Audio and closing.
#include "ui/main/frmmain.h"

#include <algorithm>
#include <utility>

#include <wx/choice.h>
#include <wx/filedlg.h>
#include <wx/filename.h>
#include <wx/msgdlg.h>
#include <wx/scrolbar.h>
#include <wx/statbmp.h>
#include <wx/stattext.h>

#include "base/globals.h"
#include "platform/desktop_notifier.h"
#include "platform/media_library.h"
#include "platform/piper/piper_paths.h"
#include "speech/clsmactts.h"
#include "ui/common/vox_event.h"
#include "ui/common/audio_export_options.h"
#include "ui/common/audio_save_dialog.h"
#include "ui/common/vox_delivery.h"
#include "ui/common/modal_watch.h"
#include "ui/common/window_globals.h"
#include "ui/common/message_caption.h"
#include "ui/main/document_commands.h"
#include "ui/main/document_place.h"
#include "ui/main/editor_box.h"
#include "ui/main/editor_reading.h"
#include "ui/main/frmaddtag.h"
#include "ui/main/frmfind.h"
#include "ui/main/main_globals.h"
#include "ui/main/voice_folder_watch.h"
#include "ui/common/reading_text.h"
#include "documents/text_file.h"
#include "ui/mini/frmmini.h"

namespace {
constexpr int kTickMs = 100;
}  // namespace

void frmmain::formload() {
    // The stretching fillers start at fixed lengths; OnSize fits them from then on.
    StretchPicture(m_leftfiller, "l2.png", m_leftfiller->GetSize().x, 500);
    StretchPicture(m_topfiller, "r_top2.png", 500, m_topfiller->GetSize().y);
    StretchPicture(m_rightfiller, "r_mid2.png", m_rightfiller->GetSize().x, 500);
    StretchPicture(m_bottomfiller, "r_bot1.png", 600, m_bottomfiller->GetSize().y);

    // The chosen voice shows at once; GTK measures every name put into the list, and the
    // other 130 follow once the window is on screen.
    choice_speaker->Clear();
    if (clsvoice().voices && g_readerindex >= 0 && g_readerindex < clsvoice().voices->count) {
        choice_speaker->Append(clsvoice().voices->entries[g_readerindex].name);
        choice_speaker->SetSelection(0);
        ShowSpeakerName();
    } else {
        FillSpeakerList();
    }
    Bind(wxEVT_IDLE, &frmmain::OnIdleFillSpeakers, this);
    // Voices installed by another program join the lists too; the watcher wants the loop.
    CallAfter([this] { m_voiceWatch = std::make_unique<VoiceFolderWatch>(PiperVoiceFolder()); });
    ShowSpeed();

    gtxtbox = editor;
    g_parent = this;
    MediaStateChanged();
    ApplyFontToEditor();
    hltimer = new wxTimer(this, ID_HLTIMER);

    editor->ProgramAppendText(WelcomeText());
    // The welcome text is read from its start: the user sees its first line, the caret there.
    editor->ShowStart();
    // The welcome text is where the document starts, not an edit to undo.
    editor->EmptyUndoBuffer();
    editor->SetDocModified(false);
}

void frmmain::ChangeStatSpeaked() {
    MediaStateChanged();
    hltimer->Start(kTickMs);
    btn_play->Show(false);
    btn_pause->Show(true);
    isidle = 0;
    editor->SetUserEditable(false);
}

void frmmain::ChangeStatResumed() {
    MediaStateChanged();
    hltimer->Start(kTickMs);
    btn_play->Show(false);
    btn_pause->Show(true);
    isidle = 0;
}

void frmmain::ChangeStatPaused() {
    MediaStateChanged();
    hltimer->Stop();
    btn_play->Show(true);
    btn_pause->Show(false);
    ispause = 1;
    isidle = 1;
}

void frmmain::ChangeStatStoped() {
    MediaStateChanged();
    // Stop puts the caret at the start even when nothing was read: the place is from before.
    const long place = m_place->CurrentPlace();
    hltimer->Stop();
    btn_play->Show(true);
    btn_pause->Show(false);
    isidle = 1;
    ispause = 0;
    endedwhilepaused = false;
    hlend = 0;
    g_wordhl_pos = 0;
    g_wordhl_len = 0;
    editor->ClearWordMark();
    ForgetSteering();
    editor->SetEmptySelection(0);
    editor->ResetColour();
    editor->SetUserEditable(true);
    m_place->ReadingStopped(place);
}

void frmmain::OnPlayClick() {
    if (ispause && endedwhilepaused) {
        // Paused on the last word: the text is over, nothing is left to resume.
        ChangeStatStoped();
    } else if (ispause && SpeakSteeredPlace()) {
    } else if (ispause) {
        ChangeStatResumed();
        clsvoice().Resume();
    } else {
        bool cut = false;
        const bool selected = editor->GetSelectionStart() < editor->GetSelectionEnd();
        ReadingChoice choice = ChooseFromEditor(editor, &cut);
        readbase = choice.base;
        hlend = readbase;
        // Steps may go back before a caret's place, never out of a selection read.
        BeginSteering(selected ? readbase : 0, readbase + static_cast<long>(choice.text.length()),
                      readbase);
        // A selection painted over the text would hide the marker and the read colour; the
        // caret alone never claims PRIMARY.
        editor->SetCharInsertionPoint(readbase);
        m_place->PlacedAt(readbase);
        ShowFooterNotice(wxString());
        ChangeStatSpeaked();
        if (!m_speakerListFull) FillSpeakerList();
        g_readerindex = choice_speaker->GetSelection();
        clsvoice().SetVoice(g_readerindex);
        g_speed = sbar_speed->GetThumbPosition() - 10;
        clsvoice().SetRate(g_speed);
        if (cut) WarnReadingCut();
        clsvoice().Speak(choice.text, 0);
    }
    editor->SetFocus();
}

void frmmain::OnPauseClick() {
    // The channel is writing a file, not speaking: a paused look would not be true.
    if (isidle || isexporting) return;
    ChangeStatPaused();
    clsvoice().Pause();
    m_place->Keep();
}

void frmmain::OnStopClick() {
    ChangeStatStoped();
    // A stopped export is over: no hand-off, and the channel removes the unfinished file.
    isexporting = false;
    clsvoice().Stop();
}

void frmmain::OnMp3Click() {
    // Said before a file name is asked for, which would be asked in vain.
    if (clsvoice().SpeaksAloudOnly(m_speakerListFull ? choice_speaker->GetSelection()
                                                     : g_readerindex)) {
        wxMessageBox(AloudOnlyMessage(), MessageCaption(), wxOK | wxICON_INFORMATION, this);
        return;
    }
    wxString path;
    if (!AskAudioExportPath(this, &path)) return;

    bool cut = false;
    ReadingChoice choice = ChooseFromEditor(editor, &cut);
    readbase = choice.base;
    hlend = readbase;
    ChangeStatSpeaked();
    if (!m_speakerListFull) FillSpeakerList();
    g_readerindex = choice_speaker->GetSelection();
    clsvoice().SetVoice(g_readerindex);
    g_speed = sbar_speed->GetThumbPosition() - 10;
    clsvoice().SetRate(g_speed);
    exportpath = path;
    isexporting = true;
    if (cut) WarnReadingCut();
    clsvoice().Write(choice.text, path, SubtitleWriteFlags());
}

void frmmain::AnnounceExport() {
    const std::string path = NativePath(exportpath);
    if (!wxFileName::FileExists(exportpath)) return;
    const double seconds = AudioFileSeconds(path);
    if (NotifyExportFinished(path, seconds)) return;
    // No notification service: the window's status line says it instead.
    if (!GetStatusBar()) CreateStatusBar(1);
    SetStatusText(wxString::FromUTF8(ExportFinishedMessage(exportpath.utf8_string(), seconds)));
}

void frmmain::wordhl(long start, long end) {
    if (hlbusy) return;
    hlbusy = true;
    if (!isexporting && start < end) {
        ShowTint(readbase + start);
        ShowProgress(readbase + start);
        editor->ShowChars(readbase + start, readbase + end);
        editor->BeginLocalRepaint(std::min(hlend, readbase + start), readbase + end);
        editor->ColourChars(hlend, readbase + end, editor->ReadColour());
        hlend = readbase + end;
        m_place->Heard(readbase + start);
        editor->MarkWordChars(readbase + start, readbase + end);
        editor->EndLocalRepaint();
        editor->Update();
    }
    hlbusy = false;
}

void frmmain::OnTimerTick(wxTimerEvent&) {
    // A voice that takes a while to load says so under the voice buttons until it speaks.
    const bool loading = clsvoice().EnginePreparing();
    if (loading != m_loadingVoice) {
        m_loadingVoice = loading;
        ShowSpeakerName();
    }
    wordhl(g_wordhl_pos, g_wordhl_len);
}

// The bar and the list act on the reading under way from its next word, as the speed and
// speaker hotkeys do; a file being written keeps the voice and speed it was started with.
void frmmain::OnSbarSpeedScroll(wxScrollEvent& event) {
    g_speed = sbar_speed->GetThumbPosition() - 10;
    lbl_speed->SetLabel(_("Speed ") + wxString::Format("%d", g_speed));
    if (!isexporting) clsvoice().SetRate(g_speed);
    event.Skip();
}

void frmmain::OnChoiceSpeakerSelected(wxCommandEvent& event) {
    // Before the list is full its one entry is the chosen voice: nothing changes.
    if (!m_speakerListFull)
        FillSpeakerList();
    else
        g_readerindex = choice_speaker->GetSelection();
    ShowSpeakerName();
    if (!isexporting) clsvoice().SetVoice(g_readerindex);
    event.Skip();
}

void frmmain::VoxEventProgress(VoxEvent& event) {
    switch (event.kind) {
        case 1:
            if (isexporting) return;
            g_wordhl_pos = event.pos;
            g_wordhl_len = event.pos + event.len;
            break;
        case 2: {
            if (ispause && isidle && !isexporting) {
                // Paused on the last word: stay paused at the end, as on any other word.
                endedwhilepaused = true;
                break;
            }
            const WriteOutcome written = clsvoice().FinishedWrite();
            ChangeStatStoped();
            if (!isexporting) {
                const wxString failure = clsvoice().TakeSpeakFailure();
                if (!failure.empty())
                    wxMessageBox(failure, MessageCaption(), wxOK | wxICON_ERROR, this);
                break;
            }
            isexporting = false;
            // Only a file this export wrote goes to the music library; a failed one left the
            // old file at that path, which is not this export's to tag, link or play.
            if (written.complete) {
                HandOffToMusicLibrary(std::string(exportpath.utf8_str()), /*play=*/true);
                AnnounceExport();
            } else {
                wxMessageBox(wxString::Format(_("The audio file %s could not be saved: %s."),
                                              exportpath, written.error),
                             MessageCaption(), wxOK | wxICON_ERROR, this);
            }
            break;
        }
        // Hotkeys that start something wait for no dialog and take no channel from an export.
        case 11:
            if (IsModalDialogShown() || isexporting) break;
            if (isidle)
                OnPlayClick();
            else
                OnPauseClick();
            break;
        case 12:
            if (IsModalDialogShown() || isexporting) break;
            OnMp3Click();
            break;
        case 13: {
            // During an export its end must come back here, to hand the file on.
            if (IsModalDialogShown() || isexporting) break;
            // The MiniBoard takes the channel with a fresh text: the reading here ends first.
            if (!isidle || ispause) {
                ChangeStatStoped();
                clsvoice().Stop();
            }
            auto* mini = new frmmini(nullptr, 10026, _("MiniBoard"), wxDefaultPosition,
                                     wxSize(300, 251), wxCAPTION | wxSYSTEM_MENU | wxCLOSE_BOX);
            mini->Show(true);
            Hide();
            break;
        }
        case 14:
        case 15:
            if (event.kind == 14 && g_speed <= 9) ++g_speed;
            if (event.kind == 15 && g_speed > -10) --g_speed;
            ShowSpeed();
            clsvoice().SetRate(g_speed);
            break;
        // Steps wait for no dialog either.
        case 17:
        case 18:
        case 19:
        case 20:
            if (IsModalDialogShown()) break;
            SteerReading(event.kind <= 18 ? TextUnit::Sentence : TextUnit::Paragraph,
                         event.kind % 2 == 1 ? -1 : 1);
            break;
        case 16: {
            const int count = clsvoice().voices ? clsvoice().voices->count : 0;
            if (g_readerindex < count - 1)
                ++g_readerindex;
            else
                g_readerindex = 0;
            SelectSpeaker();
            clsvoice().SetVoice(g_readerindex);
            break;
        }
        default:
            break;
    }
}

void frmmain::OnCloseWindow(wxCloseEvent& event) {
    if (event.CanVeto() && !ConfirmCloseWithChanges(this, editor, untitled)) {
        event.Veto();
        return;
    }
    event.Skip();
    m_place->Keep();
    g_parent = nullptr;
    clsvoice().Stop();
    hltimer->Stop();
    if (IsFindFormShow && m_findform) m_findform->Destroy();
    if (IsAddTagFormShow && m_addtagform) m_addtagform->Destroy();
}
