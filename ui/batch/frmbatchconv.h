#pragma once

#include <wx/bmpbndl.h>
#include <wx/frame.h>

#include "platform/audio_format.h"
#include "ui/batch/batch_job.h"
#include "ui/batch/batch_run.h"

class wxButton;
class wxChoice;
class wxGauge;
class wxGrid;
class wxTextCtrl;
class wxArrayString;
class VoxEvent;

/// The batch converter: speaks a list of text files into AIFF files in a chosen folder, one
/// after another, each started by the channel's report that the previous file is complete.
class frmbatchconv : public wxFrame {
  public:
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
    /// Index of the row being converted.
    int currow;
    /// Full path of the audio file being written.
    wxString curoutput;

  private:
    bool ChooseFiles(wxArrayString& paths, wxArrayString& names);
    void RemoveSelectedRows();
    /// Starts the first row from the current one that can be spoken; marks unreadable ones
    /// failed on the way and announces the end when none is left.
    void ConvertFromCurrentRow();
    void SetStatus(int row, const wxString& status);
    AudioFormat ChosenFormat() const;
    /// The gauge: rows before the one being converted, of all rows in the list.
    void ShowProgress();

    BatchJob m_job;
    BatchRun m_run;
    bool m_running = false;

    wxDECLARE_DYNAMIC_CLASS(frmbatchconv);
    wxDECLARE_EVENT_TABLE();
};
