#pragma once

#include <string>

/// A tiny tmpfs of its own, mounted on a fresh folder while the object lives, for tests of a
/// full disk. Only root can mount: elsewhere Mounted() is false and the test skips.
class SmallDisk {
  public:
    explicit SmallDisk(int kibibytes);
    ~SmallDisk();
    SmallDisk(const SmallDisk&) = delete;
    SmallDisk& operator=(const SmallDisk&) = delete;

    bool Mounted() const { return m_mounted; }
    const std::string& Path() const { return m_path; }
    std::string File(const std::string& name) const { return m_path + "/" + name; }
    /// Fills what space is left with one file, "filler".
    void Fill() const;

  private:
    std::string m_path;
    bool m_mounted = false;
};

/// The message a test skips with when it cannot mount.
extern const char* const kNeedsRootToMount;
