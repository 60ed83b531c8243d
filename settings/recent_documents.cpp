/*
 * Keeps a duplicate-free, newest-first list of paths in memory and mirrors it to numbered settings
 * keys, one key per position.
 */
#include "settings/recent_documents.h"

#include <algorithm>

#include "settings/settings_store.h"

namespace {

const char kGroup[] = "Recent";

wxString KeyAt(size_t i) {
    return wxString::Format("File%zu", i + 1);
}

wxString PathAt(const std::vector<wxString>& paths, size_t i) {
    return i < paths.size() ? paths[i] : wxString();
}

}  // namespace

RecentDocuments::RecentDocuments(const std::vector<wxString>& paths) {
    // Add puts each path in front, so going backwards keeps the order: A, B, A ends as A, B.
    for (auto it = paths.rbegin(); it != paths.rend(); ++it) Add(*it);
}

void RecentDocuments::Add(const wxString& path) {
    if (path.empty()) return;
    // Dropping the old place first keeps paths unique and lets a reopened document push nothing
    // off a full list.
    Remove(path);
    m_paths.insert(m_paths.begin(), path);
    if (m_paths.size() > kMost) m_paths.resize(kMost);
}

void RecentDocuments::Remove(const wxString& path) {
    m_paths.erase(std::remove(m_paths.begin(), m_paths.end(), path), m_paths.end());
}

RecentDocuments RecentDocuments::Load(const wxString& iniPath) {
    std::vector<wxString> paths;
    for (size_t i = 0; i < kMost; ++i) {
        const wxString path = ReadIniFile(iniPath, kGroup, KeyAt(i), wxString());
        // A gap (a key edited away) does not hide the entries after it.
        if (!path.empty()) paths.push_back(path);
    }
    return RecentDocuments(paths);
}

void RecentDocuments::Store(const wxString& iniPath, const RecentDocuments& before) const {
    for (size_t i = 0; i < kMost; ++i) {
        const wxString now = PathAt(m_paths, i);
        // Positions past the end compare as empty, so shrinking from three paths to two blanks
        // "File3", which Load then skips.
        if (now != PathAt(before.m_paths, i)) WriteIniFile(iniPath, kGroup, KeyAt(i), now);
    }
}
