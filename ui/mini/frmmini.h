#pragma once

#include <wx/bmpbndl.h>
#include <wx/frame.h>
#include <wx/timer.h>

#include <string>
#include <vector>

#include "speech/clsmactts.h"
#include "speech/text_units.h"
#include "ui/common/media_keys.h"

class MiniPicture;
class MiniTextBox;
class VoxEvent;
class wxPanel;

/// The MiniBoard: the small reading window.
class frmmini : public wxFrame, public MediaSteered {
  public:
    /// Media keys (MPRIS).
    MediaState CurrentMediaState() override;
    void MediaPlay() override;
    void MediaPause() override;
    void MediaStop() override;
    /// The next and previous sentence, as the steps of the Speech menu and the MiniBoard.
    void MediaNext() override;
    void MediaPrevious() override;

    // Leaves the window uncreated; Create must follow before any method that touches the controls.
    frmmini();
    frmmini(wxWindow* parent, wxWindowID id, const wxString& caption = _("MiniBoard"),
            const wxPoint& pos = wxDefaultPosition, const wxSize& size = wxDefaultSize,
            long style = wxCAPTION | wxSYSTEM_MENU | wxCLOSE_BOX);
    bool Create(wxWindow* parent, wxWindowID id, const wxString& caption = _("MiniBoard"),
                const wxPoint& pos = wxDefaultPosition, const wxSize& size = wxDefaultSize,
                long style = wxCAPTION | wxSYSTEM_MENU | wxCLOSE_BOX);
    ~frmmini() override;

    void Init();
    void CreateControls();
    // Needs the controls in place, as it shows and hides them; Create calls it last.
    void formload();
    static wxBitmapBundle GetBitmapResource(const wxString& name);

    void OnPlayClick(const wxString& text);
    void OnPauseClick();
    void OnStopClick();
    void wordhl(long start, long end);
    void VoxEventProgress(VoxEvent& event);
    void OnMiniMp3Click();
    /// Goes on reading from the start of the sentence or paragraph `steps` on from the one
    /// being heard (back when negative); while paused, moves the place Play goes on from.
    void StepReading(TextUnit unit, int steps);
    /// Where in the text shown the reading now goes on from.
    long ReadingBase() const { return m_base; }
    void CloseMe();

    /// The selection watcher's read-back: once, 800 ms after the last capture.
    void StartSelectionTimer();

    bool IsExporting() const { return m_exporting; }
    /// A capture waits for its read-back.
    bool IsSelectionPending() const { return m_selectionTimer.IsRunning(); }
    const wxString& ExportPath() const { return m_exportPath; }
    bool IsTextShown() const { return m_textShown; }
    MiniTextBox* TextBox() const { return m_text; }

    // Set by a pause and cleared by a stop, not by resuming: 1 with isidle 0 means the text is
    // being read again after a pause.
    int ispause = 0;
    // Becomes 0 when a reading starts or resumes and 1 again on pause or stop. The play hotkey
    // chooses between play and pause by it.
    int isidle = 1;
    // Offset up to which the text is already painted as spoken; back to 0 for each new reading.
    long hlend = 0;
    // Guards wordhl against being entered again while it paints.
    bool hlbusy = false;

  private:
    void OnMiNiPlayLeftDown(wxMouseEvent& event);
    void OnLeftDown_ID_MINIPAUSE(wxMouseEvent& event);
    void OnMiNiStopLeftDown(wxMouseEvent& event);
    void OnMiNiStopLeftUp(wxMouseEvent& event);
    void OnSelectLeftDown(wxMouseEvent& event);
    void OnMiNiToMP3LeftDown(wxMouseEvent& event);
    void OnMiNiBackLeftDown(wxMouseEvent& event);
    void OnToMiNiSettingsLeftDown(wxMouseEvent& event);
    void OnLeftDown_BTN_U(wxMouseEvent& event);
    void OnLeftUp_BTN_U(wxMouseEvent& event);
    void OnLeftDown_BTN_D(wxMouseEvent& event);
    void OnLeftUp_BTN_D(wxMouseEvent& event);
    void OnCloseWindow(wxCloseEvent& event);
    void OnTimer2Tick(wxTimerEvent& event);
    void OnVoiceEndTimer_Tick(wxTimerEvent& event);
    void OnTextSelectedEnd_Tick(wxTimerEvent& event);

    void ShowTextPanel(bool shown);
    void ShowWatchPicture();
    void FinishExport();
    void CancelExport();
    void StopTimers();
    void ForgetSteps();

    wxPanel* m_upper = nullptr;
    wxPanel* m_lower = nullptr;
    MiniPicture* m_upperBack = nullptr;
    MiniPicture* m_play = nullptr;
    MiniPicture* m_pause = nullptr;
    MiniPicture* m_stop = nullptr;
    MiniPicture* m_watch = nullptr;
    MiniPicture* m_audio = nullptr;
    MiniPicture* m_back = nullptr;
    MiniPicture* m_settings = nullptr;
    MiniPicture* m_slideUp = nullptr;
    MiniPicture* m_slideDown = nullptr;
    MiniPicture* m_lowerBack = nullptr;
    MiniTextBox* m_text = nullptr;
    /// Paragraph back, sentence back, sentence on, paragraph on: on the text panel's head.
    MiniPicture* m_steps[4] = {nullptr, nullptr, nullptr, nullptr};
    wxBitmapBundle m_lowerPicture;  // behind the step buttons' transparent corners

    // The text read, its place where the reading goes on, and the units it is steered by.
    std::u32string m_readText;
    long m_base = 0;
    std::vector<size_t> m_starts[2];
    bool m_haveStarts[2] = {false, false};
    bool m_speakAfresh = false;  // paused at a place a step chose: Play speaks from m_base

    // True from just before the file is started until FinishExport or CancelExport.
    bool m_exporting = false;
    wxString m_exportPath;
    WriteOutcome m_exportOutcome;  // how the channel ended the export
    // Kept by ShowTextPanel and saved by CloseMe for the next opening.
    bool m_textShown = false;
    // The text ended while paused on its last word.
    bool m_endedWhilePaused = false;
    int m_modalDepth = 0;           // our own modal windows up: no closing or exporting by hotkey
    wxBitmapBundle m_upperPicture;  // behind the upper buttons' transparent parts

    // Repeats while a text is being read; the other two fire once per start.
    wxTimer hltimer;
    wxTimer m_voiceEndTimer;
    wxTimer m_selectionTimer;

    wxDECLARE_DYNAMIC_CLASS(frmmini);
    wxDECLARE_EVENT_TABLE();
};
