/*
 * Mounts a size-limited tmpfs on a new temporary folder in the constructor, fills it on request
 * and removes both in the destructor; if a step fails, m_mounted stays false.
 */
#include "tests/export/small_disk.h"

#include <sys/mount.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

const char* const kNeedsRootToMount =
    "a full disk needs a tmpfs of its own, which only root can mount: run the tests as root";

SmallDisk::SmallDisk(int kibibytes) {
    std::string tmpl = "/tmp/parlance-disk.XXXXXX";
    std::vector<char> buf(tmpl.begin(), tmpl.end());
    buf.push_back('\0');
    if (!::mkdtemp(buf.data())) return;
    m_path = buf.data();
    if (::geteuid() != 0) return;
    const std::string options = "size=" + std::to_string(kibibytes) + "k,mode=0777";
    m_mounted = ::mount("tmpfs", m_path.c_str(), "tmpfs", 0, options.c_str()) == 0;
}

SmallDisk::~SmallDisk() {
    // Detaching first uncovers the plain folder, which rmdir can then remove; MNT_DETACH works
    // even while a file on the disk is still open.
    if (m_mounted) ::umount2(m_path.c_str(), MNT_DETACH);
    if (!m_path.empty()) ::rmdir(m_path.c_str());
}

// Needs Mounted(): otherwise the filler goes into the plain folder and uses up the disk that holds
// /tmp.
void SmallDisk::Fill() const {
    FILE* f = std::fopen(File("filler").c_str(), "ab");
    if (!f) return;
    static const char block[4096] = {};
    while (std::fwrite(block, 1, sizeof block, f) == sizeof block) {
    }
    // The last partial block may still fit byte by byte.
    while (std::fputc(0, f) != EOF && std::fflush(f) == 0) {
    }
    std::fclose(f);
}
