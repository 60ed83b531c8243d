#pragma once

#include <string>

#include "tests/support/temp_dir.h"

/// A tmpfs of a few KiB mounted on a fresh folder, for full-disk tests. Only root may mount:
/// elsewhere Mounted() is false and the test skips itself with a message
/// (SKIP_UNLESS_MOUNTED). Everything is unmounted when the object goes.
class SmallDisk {
  public:
    explicit SmallDisk(int kib);
    ~SmallDisk();
    SmallDisk(const SmallDisk&) = delete;
    SmallDisk& operator=(const SmallDisk&) = delete;

    bool Mounted() const { return m_mounted; }
    /// Path + "/" + name on the small disk.
    std::string File(const std::string& name) const { return m_dir.File("disk/" + name); }
    /// Writes a filler file until the disk has no room left for another byte.
    void Fill();
    /// A folder that takes no new file ("ro/") holding `name`, which is the writable file
    /// File(name) of the small disk mounted onto it: a read-only folder with a writable file
    /// in it, as root cannot otherwise have one. Returns the path in the read-only folder.
    std::string ReadOnlyFolderWith(const std::string& name);

  private:
    TempDir m_dir;
    bool m_mounted = false;
    std::string m_readOnly;
    std::string m_bound;
};

#define SKIP_UNLESS_MOUNTED(disk)                                                           \
    if (!(disk).Mounted())                                                                  \
    GTEST_SKIP() << "full-disk test skipped: mounting a small tmpfs needs root (and mount " \
                    "permission in this container)"
