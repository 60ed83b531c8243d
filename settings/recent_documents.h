#pragma once

#include <vector>

#include <wx/string.h>

/// The documents opened last, newest first, each once, at most ten. Kept in the settings
/// file under "Recent", keys "File1" (newest) to "File10".
class RecentDocuments {
  public:
    static constexpr size_t kMost = 10;

    RecentDocuments() = default;
    explicit RecentDocuments(const std::vector<wxString>& paths);

    /// Puts `path` first; an earlier place of the same path goes, the eleventh falls off.
    void Add(const wxString& path);
    void Remove(const wxString& path);
    const std::vector<wxString>& Paths() const { return m_paths; }

    static RecentDocuments Load(const wxString& iniPath);
    /// Writes only the keys whose value changed since `before`.
    void Store(const wxString& iniPath, const RecentDocuments& before) const;

  private:
    std::vector<wxString> m_paths;
};
