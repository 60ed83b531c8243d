#include "tests/support/small_disk.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

SmallDisk::SmallDisk(int kib) {
    if (::geteuid() != 0) return;
    const std::string disk = m_dir.File("disk");
    if (::mkdir(disk.c_str(), 0755) != 0) return;
    const std::string options = "size=" + std::to_string(kib) + "k,mode=0755";
    m_mounted = ::mount("tmpfs", disk.c_str(), "tmpfs", MS_NOSUID | MS_NODEV, options.c_str()) == 0;
}

SmallDisk::~SmallDisk() {
    if (!m_bound.empty()) ::umount2(m_bound.c_str(), MNT_DETACH);
    if (!m_readOnly.empty()) ::umount2(m_readOnly.c_str(), MNT_DETACH);
    // The folder must be empty of mounts before TempDir removes it.
    if (m_mounted) ::umount2(m_dir.File("disk").c_str(), MNT_DETACH);
}

void SmallDisk::Fill() {
    const std::string filler = File(".filler");
    int fd = ::open(filler.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0600);
    if (fd < 0) return;
    const std::vector<char> block(4096, 'f');
    // Whole blocks first, then single bytes into the last partly used block.
    for (size_t size = block.size(); size > 0; size = size > 1 ? size / 2 : 0)
        while (::write(fd, block.data(), size) == static_cast<ssize_t>(size)) {
        }
    ::close(fd);
}

std::string SmallDisk::ReadOnlyFolderWith(const std::string& name) {
    if (!m_mounted) return std::string();
    m_readOnly = m_dir.File("ro");
    if (::mkdir(m_readOnly.c_str(), 0755) != 0) return std::string();
    if (::mount("tmpfs", m_readOnly.c_str(), "tmpfs", 0, "size=16k,mode=0755") != 0) {
        m_readOnly.clear();
        return std::string();
    }
    const std::string inside = m_readOnly + "/" + name;
    int fd = ::open(inside.c_str(), O_WRONLY | O_CREAT, 0644);
    if (fd >= 0) ::close(fd);
    if (::mount(File(name).c_str(), inside.c_str(), nullptr, MS_BIND, nullptr) != 0)
        return std::string();
    m_bound = inside;
    // Read-only from now on; the bound file is a mount of its own and stays writable.
    if (::mount(nullptr, m_readOnly.c_str(), nullptr, MS_REMOUNT | MS_RDONLY, nullptr) != 0)
        return std::string();
    return inside;
}
