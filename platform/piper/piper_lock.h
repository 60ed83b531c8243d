#pragma once

#include <string>

/// An exclusive lock on a file, held while the object lives: two Parlance processes never set
/// up Piper or install the same voice at once. Blocks until the lock is free.
class PiperLock {
  public:
    explicit PiperLock(const std::string& path);
    ~PiperLock();
    PiperLock(const PiperLock&) = delete;
    PiperLock& operator=(const PiperLock&) = delete;

  private:
    int m_fd = -1;
};
