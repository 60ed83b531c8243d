#pragma once

#include <sys/types.h>

#include <chrono>
#include <functional>

/// A child process that writes a file over and over, alternating two versions, and tells the
/// parent through a pipe when it has started and each time a write has completed, so that a
/// kill can be aimed at a point inside a write however slowly this build and machine run.
class WritingChild {
  public:
    /// Forks; the child calls `write(version)` for version `first`, then the other, and so on,
    /// until it is killed.
    WritingChild(const std::function<void(int version)>& write, int first);
    ~WritingChild();
    WritingChild(const WritingChild&) = delete;
    WritingChild& operator=(const WritingChild&) = delete;

    bool Ok() const { return m_pid > 0; }
    /// Waits until the child is about to start its first write; false if it never does.
    bool WaitStarted();
    /// Waits until the child has completed its next write; false if it never does.
    bool WaitWriteDone();
    /// Kills the child with SIGKILL and reaps it; true if the kill is what ended it.
    bool Kill();

  private:
    bool WaitByte(char expected);

    pid_t m_pid = -1;
    int m_fd = -1;
};

/// How long the child's first write takes (from its start, so a sanitizer's copy-on-write of
/// shadow memory after the fork is counted) and a later one, measured in a child of this run.
struct WriteTimes {
    std::chrono::microseconds first{0};
    std::chrono::microseconds later{0};
};

/// Measures WriteTimes over a few children writing with `write`; false if a child hung.
bool MeasureChildWrites(const std::function<void(int version)>& write, WriteTimes* times);
