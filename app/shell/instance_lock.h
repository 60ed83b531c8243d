#pragma once

#include <functional>
#include <string>
#include <thread>
#include <vector>

/// The per-user single-instance lock: an flock on a file in a folder the user never browses
/// (XDG_RUNTIME_DIR, else the cache folder), so that it dies with the process however it
/// ends. The instance holding it listens on a socket in a private folder beside it (0700, the
/// peer's uid checked both ways), where later launches hand over
/// their command-line arguments (and so bring the running window to the front).
class InstanceLock {
  public:
    InstanceLock() = default;
    ~InstanceLock();
    InstanceLock(const InstanceLock&) = delete;
    InstanceLock& operator=(const InstanceLock&) = delete;

    /// $XDG_RUNTIME_DIR when set and absolute, else $XDG_CACHE_HOME, else ~/.cache.
    static std::string DefaultFolder();

    /// Takes the lock named `name` in `folder` (created when missing); false when another
    /// process holds it. A lock that cannot be made at all (no folder) counts as taken by us,
    /// so that the program still starts.
    bool Acquire(const std::string& folder, const std::string& name);

    /// Runs `handler` on a thread of its own with the arguments of each later launch.
    void Listen(std::function<void(const std::vector<std::string>& args)> handler);

    /// A later launch: hands `args` to the instance holding the lock. False when it cannot be
    /// reached (it may still be starting, or hang).
    static bool HandOver(const std::string& folder, const std::string& name,
                         const std::vector<std::string>& args);

    /// Where the lock file lies (empty before Acquire).
    const std::string& Path() const { return path_; }

  private:
    void Serve();

    std::string path_;
    std::string socket_;
    int fd_ = -1;
    int listen_ = -1;
    int wake_[2] = {-1, -1};  // written to end the listening thread
    std::function<void(const std::vector<std::string>&)> handler_;
    std::thread thread_;
};
