#include "ui/common/file_drop_target.h"
#include "ui/batch/frmbatchconv.h"

#include <algorithm>

#include <wx/button.h>
#include <wx/choice.h>
#include <wx/dirdlg.h>
#include <wx/filedlg.h>
#include <wx/filename.h>
#include <wx/gauge.h>
#include <wx/generic/statbmpg.h>
#include <wx/grid.h>
#include <wx/log.h>
#include <wx/msgdlg.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include "base/globals.h"
#include "documents/document_import.h"
#include "platform/audio_format.h"
#include "platform/media_library.h"
#include "platform/usable_processors.h"
#include "speech/clsmactts.h"
#include "ui/common/vox_delivery.h"
#include "ui/batch/batch_rows.h"
#include "ui/batch/batch_text.h"
#include "ui/common/audio_export_options.h"
#include "ui/common/message_caption.h"
#include "ui/common/picture_button.h"
#include "ui/common/pictures.h"
#include "ui/common/window_globals.h"

wxIMPLEMENT_DYNAMIC_CLASS(frmbatchconv, wxFrame);

wxBEGIN_EVENT_TABLE(frmbatchconv, wxFrame)
    EVT_BUTTON(ID_BTN_OPEN, frmbatchconv::OnBtnOpenClick)
    EVT_BUTTON(ID_BTN_SAVETO, frmbatchconv::OnBtnSaveToClick)
    EVT_CHOICE(ID_CHOICE_FORMAT, frmbatchconv::OnChoiceFormatSelected)
    EVT_BUTTON(ID_BTN_START, frmbatchconv::OnBtnStartClick)
    EVT_VOX(frmbatchconv::VoxEventProgress)
    EVT_CLOSE(frmbatchconv::OnCloseWindow)
wxEND_EVENT_TABLE()

frmbatchconv::frmbatchconv() {
    Init();
}

frmbatchconv::frmbatchconv(wxWindow* parent, wxWindowID id, const wxString& caption,
                           const wxPoint& pos, const wxSize& size, long style) {
    Init();
    Create(parent, id, caption, pos, size, style);
}

frmbatchconv::~frmbatchconv() {
    // Never leave the speech channel reporting to a window that is gone.
    if (g_parent == this) g_parent = nullptr;
}

// CreateControls has to come before formload, which already uses the grid and the format choice.
bool frmbatchconv::Create(wxWindow* parent, wxWindowID id, const wxString& caption,
                          const wxPoint& pos, const wxSize& size, long style) {
    if (!wxFrame::Create(parent, id, caption, pos, size, style)) return false;
    CreateControls();
    // The caller's size holds; without one the frame fits its controls.
    if (size == wxDefaultSize) {
        GetSizer()->SetSizeHints(this);
    } else {
        // The declared default of 560 x 400 comes this way too: the frame keeps its size and only
        // gets a lower limit, and Layout places the controls within it.
        SetMinClientSize(GetSizer()->GetMinSize());
        Layout();
    }
    // Centred, not fitted here: it fits itself to its controls once shown, and a client size
    // set now would cancel that.
    Centre(wxBOTH);
    formload();
    return true;
}

// Both constructors call this before any control exists, so the pointers are null until
// CreateControls fills them.
void frmbatchconv::Init() {
    btnOpen = nullptr;
    gridFiles = nullptr;
    txtPath = nullptr;
    btnSaveTo = nullptr;
    choiceFormat = nullptr;
    gaugeProgress = nullptr;
    btnStart = nullptr;
    currow = 0;
    m_read = [](const wxString& path, const ImportProgress& progress) {
        return ReadBatchText(path, progress);
    };
}

// ConvertMoreRows passes both values along for each row it reads, so a change applies from the
// next row on.
void frmbatchconv::UseTextReader(const BatchDocumentReader& read, int progressAfterMs) {
    m_read = read;
    m_progressAfterMs = progressAfterMs;
}

void frmbatchconv::CreateControls() {
    auto* top = new wxBoxSizer(wxVERTICAL);
    SetSizer(top);

    btnOpen = new wxButton(this, ID_BTN_OPEN, _("Open Text"));
    top->Add(btnOpen, 0, wxALIGN_LEFT | wxLEFT | wxRIGHT | wxTOP, 5);

    auto* listRow = new wxBoxSizer(wxHORIZONTAL);
    top->Add(listRow, 1, wxGROW, 0);
    gridFiles = new wxGrid(this, ID_GRID_FILES, wxDefaultPosition, wxSize(200, -1),
                           wxSUNKEN_BORDER | wxVSCROLL);
    gridFiles->SetDefaultColSize(150);
    // Files dropped on the list join it, as Add File's do.
    gridFiles->GetGridWindow()->SetDropTarget(
        new FileDropTarget([this](const wxArrayString& paths) { AddDroppedFiles(paths); }));
    gridFiles->SetDefaultRowSize(25);
    gridFiles->SetColLabelSize(25);
    gridFiles->SetRowLabelSize(50);
    gridFiles->CreateGrid(1, 3, wxGrid::wxGridSelectRows);
    gridFiles->SetColLabelValue(kColName, _("File"));
    gridFiles->SetColLabelValue(kColStatus, _("Status"));
    gridFiles->SetColLabelValue(kColPath, _("Folder"));
    listRow->Add(gridFiles, 1, wxGROW | wxALL, 5);

    auto* pictureRow = new wxBoxSizer(wxHORIZONTAL);
    top->Add(pictureRow, 0, wxALIGN_RIGHT, 0);
    // Generic pictures are windows of their own, so they receive the mouse.
    auto* picAdd = new PictureButton(this, ID_PIC_ADDFILE, GetBitmapResource("addfile_normal.png"),
                                     _("Add files"), wxDefaultPosition, wxSize(19, 18), 0);
    pictureRow->Add(picAdd, 0, wxALIGN_CENTER_VERTICAL | wxALL, 5);
    auto* picDel = new PictureButton(this, ID_PIC_DELFILE, GetBitmapResource("delfile_normal.png"),
                                     _("Remove files"), wxDefaultPosition, wxSize(19, 18), 0);
    pictureRow->Add(picDel, 0, wxALIGN_CENTER_VERTICAL | wxALL, 5);

    auto* pathRow = new wxBoxSizer(wxHORIZONTAL);
    top->Add(pathRow, 0, wxGROW, 0);
    pathRow->Add(new wxStaticText(this, wxID_STATIC, _("Path:")), 0,
                 wxALIGN_CENTER_VERTICAL | wxALL, 5);
    txtPath = new wxTextCtrl(this, ID_TXT_PATH, wxEmptyString);
    txtPath->Enable(false);
    pathRow->Add(txtPath, 1, wxALIGN_CENTER_VERTICAL | wxALL, 5);
    btnSaveTo = new wxButton(this, ID_BTN_SAVETO, _("Save To"));
    pathRow->Add(btnSaveTo, 0, wxALIGN_CENTER_VERTICAL | wxALL, 5);
    choiceFormat = new wxChoice(this, ID_CHOICE_FORMAT);
    for (AudioFormat format : AudioFormats())
        choiceFormat->Append(wxString::FromUTF8(AudioFormatExtension(format)).Upper());
    pathRow->Add(choiceFormat, 0, wxALIGN_CENTER_VERTICAL | wxALL, 5);

    auto* startRow = new wxBoxSizer(wxHORIZONTAL);
    top->Add(startRow, 0, wxGROW, 0);
    gaugeProgress = new wxGauge(this, ID_GAUGE, 100);
    gaugeProgress->SetValue(0);
    startRow->Add(gaugeProgress, 1, wxALIGN_CENTER_VERTICAL | wxALL, 5);
    btnStart = new wxButton(this, ID_BTN_START, _("Start"));
    startRow->Add(btnStart, 0, wxALIGN_CENTER_VERTICAL | wxALL, 5);

    // GTK turns the second of two quick presses into a double click only; it is a press too.
    picAdd->Bind(wxEVT_LEFT_DOWN, &frmbatchconv::OnLeftDown_ID_PIC_ADDFILE, this);
    picAdd->Bind(wxEVT_LEFT_DCLICK, &frmbatchconv::OnLeftDown_ID_PIC_ADDFILE, this);
    picDel->Bind(wxEVT_LEFT_DOWN, &frmbatchconv::OnLeftDown_ID_PIC_DELFILE, this);
    picDel->Bind(wxEVT_LEFT_DCLICK, &frmbatchconv::OnLeftDown_ID_PIC_DELFILE, this);
}

void frmbatchconv::formload() {
    gridFiles->EnableEditing(false);
    const auto& formats = AudioFormats();
    choiceFormat->SetSelection(static_cast<int>(
        std::find(formats.begin(), formats.end(), LastAudioFormat()) - formats.begin()));
    m_run.Reset(gridFiles->GetNumberRows());
    clsvoice().Stop();
    clsvoice().SetVoice(g_readerindex);
}

wxBitmapBundle frmbatchconv::GetBitmapResource(const wxString& name) {
    return LoadPicture(name);
}

// Fills two parallel arrays, full paths and bare names. On Cancel it returns false with both
// untouched, and the callers then leave the list and a current run as they are.
bool frmbatchconv::ChooseFiles(wxArrayString& paths, wxArrayString& names) {
    wxFileDialog dialog(this, _("Open Text Files"), wxEmptyString, wxEmptyString,
                        wxString::FromUTF8(OpenDocumentWildcard()),
                        wxFD_OPEN | wxFD_FILE_MUST_EXIST | wxFD_MULTIPLE);
    if (dialog.ShowModal() != wxID_OK) return false;
    dialog.GetPaths(paths);
    dialog.GetFilenames(names);
    return true;
}

void frmbatchconv::OnBtnOpenClick(wxCommandEvent&) {
    wxArrayString paths, names;
    if (!ChooseFiles(paths, names)) return;
    // The list the run was working through is gone, and so is the run.
    if (m_running) {
        clsvoice().Stop();
        currow = 0;
        gaugeProgress->SetValue(0);
    }
    m_running = false;
    m_jobs.clear();
    ResetBatchRows(*gridFiles->GetTable());
    m_run.Reset(gridFiles->GetNumberRows());
    for (size_t i = 0; i < paths.size(); ++i)
        AddBatchRow(*gridFiles->GetTable(), i < names.size() ? names[i] : paths[i], paths[i]);
    m_run.RowsAdded(gridFiles->GetNumberRows());
    gridFiles->ForceRefresh();
}

void frmbatchconv::OnLeftDown_ID_PIC_ADDFILE(wxMouseEvent& event) {
    event.Skip();
    wxArrayString paths, names;
    if (!ChooseFiles(paths, names)) return;
    AddFiles(paths, names);
}

void frmbatchconv::AddDroppedFiles(const wxArrayString& paths) {
    wxArrayString files, names;
    // Folders and other non-files are left out, as the file dialog offers none.
    for (const wxString& path : paths)
        if (wxFileName::FileExists(path)) {
            files.Add(path);
            names.Add(wxFileName(path).GetFullName());
        }
    if (!files.empty()) AddFiles(files, names);
}

void frmbatchconv::AddFiles(const wxArrayString& paths, const wxArrayString& names) {
    for (size_t i = 0; i < paths.size(); ++i)
        AddBatchRow(*gridFiles->GetTable(), i < names.size() ? names[i] : paths[i], paths[i]);
    m_run.RowsAdded(gridFiles->GetNumberRows());
    gridFiles->ForceRefresh();
    if (!m_running) return;
    ShowProgress();
    // A processor may be free for the new rows.
    if (!m_taking) ConvertMoreRows();
}

void frmbatchconv::OnLeftDown_ID_PIC_DELFILE(wxMouseEvent& event) {
    event.Skip();
    RemoveSelectedRows();
}

void frmbatchconv::RemoveSelectedRows() {
    if (!gridFiles->IsSelection()) return;
    bool dropped = false;
    gridFiles->BeginBatch();
    int row = 0;
    while (row < gridFiles->GetNumberRows()) {
        // The selection moves up with the rows below a deleted one, so the same index is
        // examined again.
        if (gridFiles->IsInSelection(row, kColName)) {
            // A file being converted was taken off the list: its audio is not wanted any more.
            auto job = m_jobs.find(m_run.IdAt(row));
            if (job != m_jobs.end()) {
                m_dropping[job->first] = job->second.output;
                clsvoice().DropFile(static_cast<int>(job->first));
                m_jobs.erase(job);
                dropped = true;
            }
            gridFiles->DeleteRows(row, 1);
            m_run.RowRemoved(row);
        } else {
            ++row;
        }
    }
    gridFiles->EndBatch();
    if (!m_running) return;
    ShowProgress();
    // The dropped file's place goes to the next row, or the run is over.
    if (dropped && !m_taking) ConvertMoreRows();
}

void frmbatchconv::OnBtnSaveToClick(wxCommandEvent&) {
    wxDirDialog dialog(this, _("Choose a directory"), wxEmptyString,
                       wxDD_DEFAULT_STYLE | wxDD_DIR_MUST_EXIST);
    if (dialog.ShowModal() == wxID_OK) txtPath->SetValue(dialog.GetPath());
}

void frmbatchconv::OnChoiceFormatSelected(wxCommandEvent& event) {
    const int index = choiceFormat->GetSelection();
    if (index >= 0 && size_t(index) < AudioFormats().size())
        RememberAudioFormat(AudioFormats()[size_t(index)]);
    event.Skip();
}

// Falls back to AIFF when nothing is selected, where the index is negative. ConvertMoreRows asks
// anew for each row, so a format picked during a run applies to the rows not yet taken.
AudioFormat frmbatchconv::ChosenFormat() const {
    const int index = choiceFormat->GetSelection();
    return index >= 0 && size_t(index) < AudioFormats().size() ? AudioFormats()[size_t(index)]
                                                               : AudioFormat::Aiff;
}

void frmbatchconv::OnBtnStartClick(wxCommandEvent&) {
    if (!HasBatchFiles(*gridFiles->GetTable())) return;
    if (txtPath->GetValue().empty()) return;
    if (clsvoice().SpeaksAloudOnly(g_readerindex)) {
        wxMessageBox(AloudOnlyMessage(), MessageCaption(), wxOK | wxICON_INFORMATION, this);
        return;
    }
    // A file still being written belongs to the run that is replaced.
    clsvoice().Stop();
    m_jobs.clear();
    m_dropping.clear();
    m_run.RowsAdded(gridFiles->GetNumberRows());
    m_run.Start();
    currow = 0;
    m_running = true;
    clsvoice().StartFiles(SubtitleWriteFlags());
    ShowProgress();
    // The rows are taken once the press is over, so the run shows its start first.
    CallAfter([this] {
        if (m_running && !m_taking) ConvertMoreRows();
    });
}

void frmbatchconv::ShowProgress() {
    MediaStateChanged();
    // Rows can come and go during a run, so the range follows the list and the value never
    // passes it.
    const int range = std::max(1, gridFiles->GetNumberRows());
    gaugeProgress->SetRange(range);
    gaugeProgress->SetValue(std::clamp(m_run.DoneRows(), 0, range));
}

size_t frmbatchconv::FilesAtOnce() {
    return 2 * static_cast<size_t>(UsableProcessorCount()) + 1;
}

void frmbatchconv::ConvertMoreRows() {
    m_taking = true;
    while (m_running && m_jobs.size() < FilesAtOnce()) {
        // Files of one name (from two folders, or a.txt and a.md) make one output: a file waits
        // while an earlier one writes it, so that the later in the list wins, as one after
        // another.
        const wxString folder = txtPath->GetValue();
        const AudioFormat format = ChosenFormat();
        const int row = m_run.NextRow([&](int r) {
            const wxString output =
                BatchOutputPath(folder, gridFiles->GetCellValue(r, kColPath), format);
            return std::none_of(m_jobs.begin(), m_jobs.end(),
                                [&](const auto& job) { return job.second.output == output; }) &&
                   std::none_of(m_dropping.begin(), m_dropping.end(),
                                [&](const auto& gone) { return gone.second == output; });
        });
        if (row >= gridFiles->GetNumberRows()) break;
        currow = row;
        const uint64_t id = m_run.Begin(row);
        // A big document is read off the GUI thread, with progress and Cancel (which fails
        // only this row); the list cannot change meanwhile, the dialog keeps it disabled.
        BatchJob job = PrepareBatchJob(gridFiles->GetCellValue(row, kColPath), txtPath->GetValue(),
                                       ChosenFormat(), [this](const wxString& path) {
                                           return ReadBatchTextWithProgress(this, path, m_read,
                                                                            m_progressAfterMs);
                                       });
        // The dialog's loop may have ended the run (window closed, list replaced).
        if (!m_running) break;
        curoutput = job.output;
        if (job.text) {
            clsvoice().AddFile(static_cast<int>(id), *job.text, job.output);
            m_jobs[id] = std::move(job);
            continue;
        }
        const int now = m_run.RowOf(id);
        if (now >= 0) SetStatus(now, kStatusFailed);
        m_run.End(id, true);
        ShowProgress();
    }
    m_taking = false;
    currow = m_run.NextRow();
    if (!m_running || !m_jobs.empty() || !m_dropping.empty() || currow < gridFiles->GetNumberRows())
        return;
    m_running = false;
    ShowProgress();
    wxMessageBox(BatchCompletionMessage(m_run.Failed(), m_run.Converted()), MessageCaption(),
                 wxOK | wxCENTRE, nullptr);
}

void frmbatchconv::VoxEventProgress(VoxEvent& event) {
    event.Skip(false);
    if (!m_running) return;
    const uint64_t id = static_cast<uint64_t>(event.pos);
    if (event.kind == 4) {
        // A file taken off the list is gone: its output is free, and the run may be over.
        if (m_dropping.erase(id) && !m_taking) ConvertMoreRows();
        return;
    }
    if (event.kind != 3) return;
    auto it = m_jobs.find(id);
    if (it == m_jobs.end()) return;  // taken off the list while it was converted
    const WriteOutcome written = clsvoice().FileOutcome(event.pos);
    const BatchJob job = std::move(it->second);
    m_jobs.erase(it);
    const int row = m_run.RowOf(id);
    const wxString status = ConcludeBatchJob(job, written.complete);
    if (row >= 0) SetStatus(row, status);
    if (status == kStatusFinish) HandOffToMusicLibrary(std::string(job.output.fn_str()), false);
    m_run.End(id, status != kStatusFinish);
    ShowProgress();
    if (!m_taking) ConvertMoreRows();
}

void frmbatchconv::SetStatus(int row, const wxString& status) {
    gridFiles->SetCellValue(row, kColStatus, status);
}

void frmbatchconv::OnCloseWindow(wxCloseEvent& event) {
    clsvoice().Stop();
    m_running = false;
    m_jobs.clear();
    m_dropping.clear();
    g_parent = MainWindow();
    MediaStateChanged();
    if (wxWindow* main = MainWindow()) main->Show();
    event.Skip();
}
