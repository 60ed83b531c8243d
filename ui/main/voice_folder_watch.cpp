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

// The path without a trailing separator, so that folders compare as they are named.
fs::path Plain(const std::string& path) {
    fs::path plain = fs::path(path).lexically_normal();
    return plain.has_filename() ? plain : plain.parent_path();
}

// Whether `path` is `folder` or one of the folders above it.
bool OnTheWayTo(const fs::path& path, const fs::path& folder) {
    if (path.empty()) return false;
    auto a = path.begin(), b = folder.begin();
    for (; a != path.end() && b != folder.end(); ++a, ++b)
        if (*a != *b) return false;
    return a == path.end();
}

}  // namespace

VoiceFolderWatch::VoiceFolderWatch(const std::string& folder)
    : m_folder(Plain(folder).string()), m_settle(this) {
    Bind(wxEVT_FSWATCHER, &VoiceFolderWatch::OnChange, this);
    Bind(wxEVT_TIMER, &VoiceFolderWatch::OnSettled, this);
    if (!folder.empty()) Watch();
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
    // The folder for its files, and the nearest folder above it that exists for the folder
    // being made, removed or renamed.
    std::error_code error;
    fs::path above = fs::path(m_folder).parent_path();
    while (!fs::is_directory(above, error) && above.has_parent_path() &&
           above.parent_path() != above)
        above = above.parent_path();
    if (!fs::is_directory(above, error)) return;
    const bool there = fs::is_directory(m_folder, error);
    if (above.string() == m_above && there == m_watching) return;
    if (!m_watcher) {
        m_watcher = std::make_unique<wxFileSystemWatcher>();
        m_watcher->SetOwner(this);
    }
    m_watcher->RemoveAll();
    const int kinds = wxFSW_EVENT_CREATE | wxFSW_EVENT_DELETE | wxFSW_EVENT_RENAME;
    m_above = m_watcher->Add(wxFileName::DirName(wxString::FromUTF8(above.string())), kinds)
                  ? above.string()
                  : std::string();
    m_watching = there && m_watcher->Add(wxFileName::DirName(wxString::FromUTF8(m_folder)), kinds);
}

void VoiceFolderWatch::OnChange(wxFileSystemWatcherEvent& event) {
    const fs::path path = Plain(event.GetPath().GetFullPath().utf8_string());
    const fs::path renamed = Plain(event.GetNewPath().GetFullPath().utf8_string());
    const fs::path folder = m_folder;
    if (OnTheWayTo(path, folder) || OnTheWayTo(renamed, folder)) {
        // The folder (or one above it) came or went. Watched anew later, not from within the
        // watcher's own report, which must not see its watches change under it.
        CallAfter([this] {
            Watch();
            m_settle.StartOnce(kSettleMs);
        });
        return;
    }
    const bool inFolder = path.parent_path() == folder || renamed.parent_path() == folder;
    if (inFolder && (IsVoiceFile(path.string()) || IsVoiceFile(renamed.string())))
        m_settle.StartOnce(kSettleMs);
}

void VoiceFolderWatch::OnSettled(wxTimerEvent&) {
    ReloadVoicesEverywhere();
}
