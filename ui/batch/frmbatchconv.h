#pragma once

#include <map>

#include <wx/bmpbndl.h>
#include <wx/frame.h>

#include "platform/audio_format.h"
#include "ui/batch/batch_import.h"
#include "ui/batch/batch_job.h"
#include "ui/batch/batch_run.h"
#include "ui/common/media_keys.h"

class wxButton;
class wxChoice;
class wxGauge;
class wxGrid;
class wxTextCtrl;
class wxArrayString;
class VoxEvent;

/// The batch converter: speaks a list of text files into audio files in a chosen folder, as
/// many side by side as there are processors; each file that ends lets the next row start.
class frmbatchconv : public wxFrame, public MediaSteered {
  public:
    /// Media keys (MPRIS).
    MediaState CurrentMediaState() override;
    void MediaPlay() override;
    void MediaPause() override;
    void MediaStop() override;

    enum {
        ID_BTN_OPEN = 10400,
        ID_GRID_FILES,
        ID_PIC_ADDFILE,
        ID_PIC_DELFILE,
        ID_TXT_PATH,
        ID_BTN_SAVETO,
        ID_GAUGE,
        ID_BTN_START,
        ID_CHOICE_FORMAT,
    };

    frmbatchconv();
    frmbatchconv(wxWindow* parent, wxWindowID id, const wxString& caption = _("Batch Converter"),
                 const wxPoint& pos = wxDefaultPosition, const wxSize& size = wxSize(560, 400),
                 long style = wxCAPTION | wxSYSTEM_MENU | wxCLOSE_BOX);
    ~frmbatchconv() override;
    bool Create(wxWindow* parent, wxWindowID id, const wxString& caption = _("Batch Converter"),
                const wxPoint& pos = wxDefaultPosition, const wxSize& size = wxSize(560, 400),
                long style = wxCAPTION | wxSYSTEM_MENU | wxCLOSE_BOX);

    void Init();
    void CreateControls();
    void formload();
    wxBitmapBundle GetBitmapResource(const wxString& name);

    void OnBtnOpenClick(wxCommandEvent& event);
    void OnLeftDown_ID_PIC_ADDFILE(wxMouseEvent& event);
    void OnLeftDown_ID_PIC_DELFILE(wxMouseEvent& event);
    void OnBtnSaveToClick(wxCommandEvent& event);
    void OnChoiceFormatSelected(wxCommandEvent& event);
    void OnBtnStartClick(wxCommandEvent& event);
    void VoxEventProgress(VoxEvent& event);
    void OnCloseWindow(wxCloseEvent& event);

    wxButton* btnOpen;
    wxGrid* gridFiles;
    wxTextCtrl* txtPath;
    wxButton* btnSaveTo;
    /// The audio format every row is written in, beside "Save To".
    wxChoice* choiceFormat;
    wxGauge* gaugeProgress;
    wxButton* btnStart;
    /// Index of the row the run takes next.
    int currow;
    /// Full path of the audio file started last.
    wxString curoutput;

    /// How each row's file is read, and after how long its progress dialog shows (tests give a
    /// reader that runs until cancelled).
    void UseTextReader(const BatchDocumentReader& read, int progressAfterMs);

    /// Files dropped on the list: each regular file joins it, as through Add File.
    void AddDroppedFiles(const wxArrayString& paths);

  private:
    void AddFiles(const wxArrayString& paths, const wxArrayString& names);
    bool ChooseFiles(wxArrayString& paths, wxArrayString& names);
    void RemoveSelectedRows();
    /// Hands rows to the channel until as many files are under way as it says side by side;
    /// marks unreadable ones failed on the way and announces the end when none is left.
    void ConvertMoreRows();
    /// Files the channel is given at a time: as many as it says at once (two for each
    /// processor), and one waiting so that a process never waits for this window to read the
    /// next file.
    static size_t FilesAtOnce();
    void SetStatus(int row, const wxString& status);
    AudioFormat ChosenFormat() const;
    /// The gauge: rows this run has ended, of all rows in the list.
    void ShowProgress();

    std::map<uint64_t, BatchJob> m_jobs;  // files under way, by row id
    // Files taken off the list while under way, by row id, until the channel says they are
    // settled: their outputs stay taken, and the run is not over before they are gone.
    std::map<uint64_t, wxString> m_dropping;
    BatchRun m_run;
    bool m_running = false;
    bool m_taking = false;  // ConvertMoreRows is reading a row (its dialog runs the loop)
    BatchDocumentReader m_read;
    int m_progressAfterMs = 300;

    wxDECLARE_DYNAMIC_CLASS(frmbatchconv);
    wxDECLARE_EVENT_TABLE();
};
