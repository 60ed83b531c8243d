#pragma once

#include <string>

/// A fresh folder under the system's temporary folder, removed with everything in it.
class TempDir {
  public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::string& Path() const { return m_path; }
    /// Path + "/" + name.
    std::string File(const std::string& name) const { return m_path + "/" + name; }

  private:
    std::string m_path;
};

/// Whole-file helpers for tests: binary-exact, abort the test on failure.
void WriteTextFile(const std::string& path, const std::string& bytes);
std::string ReadTextFile(const std::string& path);
bool FileExists(const std::string& path);
/// A fixture from tests/data.
std::string DataFile(const std::string& name);

/// Runs `check` as an unprivileged user when the tests run as root (root ignores file
/// permissions, so permission tests would prove nothing); `owned` is handed to that user first.
/// Returns what `check` returned.
bool AsUnprivilegedUser(const std::string& owned, bool (*check)(const std::string& folder));
