#include "ui/main/voice_folder_watch.h"

#include <filesystem>

#include "ui/common/voice_reload.h"

namespace fs = std::filesystem;

namespace {

// Changes come in bursts (a model's writes, then its configuration): one reload after them.
constexpr int kSettleMs = 300;

bool EndsWith(const std::string& text, const std::string& end) {
    return text.size() >= end.size() &&
           text.compare(text.size() - end.size(), end.size(), end) == 0;
}

}  // namespace

VoiceFolderWatch::VoiceFolderWatch(std::string folder)
    : m_folder(std::move(folder)), m_settle(this) {
    Bind(wxEVT_FSWATCHER, &VoiceFolderWatch::OnChange, this);
    Bind(wxEVT_TIMER, &VoiceFolderWatch::OnSettled, this);
    Watch();
}

VoiceFolderWatch::~VoiceFolderWatch() {
    m_settle.Stop();
}

bool VoiceFolderWatch::IsVoiceFile(const std::string& path) {
    const std::string name = fs::path(path).filename().string();
    if (name.empty() || name[0] == '.') return false;
    return EndsWith(name, ".onnx") || EndsWith(name, ".onnx.json");
}

void VoiceFolderWatch::Watch() {
    if (m_folder.empty()) return;
    std::error_code error;
    fs::path watched = m_folder;
    while (!fs::is_directory(watched, error) && watched.has_parent_path() &&
           watched.parent_path() != watched)
        watched = watched.parent_path();
    if (!fs::is_directory(watched, error) || watched.string() == m_watched) return;
    if (!m_watcher) {
        m_watcher = std::make_unique<wxFileSystemWatcher>();
        m_watcher->SetOwner(this);
    }
    m_watcher->RemoveAll();
    m_watched.clear();
    const wxFileName dir = wxFileName::DirName(wxString::FromUTF8(watched.string()));
    if (m_watcher->Add(dir, wxFSW_EVENT_CREATE | wxFSW_EVENT_DELETE | wxFSW_EVENT_RENAME))
        m_watched = watched.string();
}

void VoiceFolderWatch::OnChange(wxFileSystemWatcherEvent& event) {
    if (m_watched != m_folder) {
        // Waiting for the folder: once it is there, it is watched itself. Later, not from
        // within the watcher's own report, which must not see its watches change under it.
        CallAfter([this] {
            Watch();
            std::error_code error;
            if (m_watched == m_folder && !fs::is_empty(m_folder, error))
                m_settle.StartOnce(kSettleMs);
        });
        return;
    }
    const std::string path = event.GetPath().GetFullPath().utf8_string();
    const std::string renamed = event.GetNewPath().GetFullPath().utf8_string();
    if (IsVoiceFile(path) || IsVoiceFile(renamed)) m_settle.StartOnce(kSettleMs);
}

void VoiceFolderWatch::OnSettled(wxTimerEvent&) {
    ReloadVoicesEverywhere();
}
