#include "platform/piper/piper_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>

PiperLock::PiperLock(const std::string& path) {
    m_fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    // Without a lock file (a read-only folder) the work goes on and fails where it writes.
    if (m_fd < 0) return;
    while (::flock(m_fd, LOCK_EX) != 0 && errno == EINTR) {
    }
}

PiperLock::~PiperLock() {
    if (m_fd >= 0) ::close(m_fd);
}
