// The processors an export may use: the affinity mask and a cgroup's CPU quota, read from a
// cgroup file system laid out as the kernel shows it.
#include <gtest/gtest.h>

#include <dirent.h>
#include <sched.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/espeak/espeak_engine.h"
#include "platform/usable_processors.h"
#include "speech/reading_event.h"
#include "speech/speech_worker.h"
#include "tests/support/temp_dir.h"

namespace fs = std::filesystem;

namespace {

// Creates the parent folders first, because an ofstream makes the file but no missing folder. A
// file already there is overwritten.
void Put(const std::string& path, const std::string& text) {
    fs::create_directories(fs::path(path).parent_path());
    std::ofstream(path) << text;
}

// The processors of this thread's mask, in order.
std::vector<int> MaskProcessors() {
    cpu_set_t set;
    CPU_ZERO(&set);
    // Pid 0 means the calling thread. The set was cleared before, so a failed call leaves it empty
    // and the result is an empty list.
    sched_getaffinity(0, sizeof set, &set);
    std::vector<int> cpus;
    for (int i = 0; i < CPU_SETSIZE; ++i)
        if (CPU_ISSET(i, &set)) cpus.push_back(i);
    return cpus;
}

// Runs this thread, and the threads it starts, on the first `count` processors of its mask
// until the end of the scope.
class OnProcessors {
  public:
    // Picks from the processors the thread may already use, not from 0 upwards, because a mask can
    // have gaps: with processors 2, 3 and 5 allowed, a count of 2 gives 2 and 3. A count above the
    // mask's size keeps the whole mask.
    explicit OnProcessors(size_t count) {
        CPU_ZERO(&saved_);
        sched_getaffinity(0, sizeof saved_, &saved_);
        cpu_set_t set;
        CPU_ZERO(&set);
        const std::vector<int> cpus = MaskProcessors();
        for (size_t i = 0; i < count && i < cpus.size(); ++i) CPU_SET(cpus[i], &set);
        // The kernel refuses a set without a usable processor, so a count of 0 ends with ok()
        // false. Tests check ok() before they rely on the restriction.
        ok_ = sched_setaffinity(0, sizeof set, &set) == 0;
    }
    // Pid 0 is again the calling thread, so the object has to end on the thread that made it.
    // Threads started in between keep the narrowed mask.
    ~OnProcessors() { sched_setaffinity(0, sizeof saved_, &saved_); }
    bool ok() const { return ok_; }

  private:
    cpu_set_t saved_;
    bool ok_ = false;
};

// The fourth field is the part of the hierarchy that is mounted, the fifth the mount point; the
// file system type follows the lone dash.
const char kV2Mounts[] =
    "30 25 0:26 / /sys/fs/cgroup rw,nosuid - cgroup2 cgroup2 rw,nsdelegate\n"
    "31 25 0:27 / /proc rw - proc proc rw\n";
// In v1 each controller has its own mount, so the quota files lie below the cpu,cpuacct folder;
// the tmpfs above only holds the mount points.
const char kV1Mounts[] =
    "36 27 0:32 / /sys/fs/cgroup rw - tmpfs tmpfs rw,mode=755\n"
    "37 36 0:33 / /sys/fs/cgroup/cpu,cpuacct rw - cgroup cgroup rw,cpu,cpuacct\n"
    "38 36 0:34 / /sys/fs/cgroup/cpuset rw - cgroup cgroup rw,cpuset\n";

TEST(UsableProcessors, ACgroupQuotaIsReadForTheProcessAndTheCgroupsAboveIt) {
    struct Case {
        const char* what;
        const char* mountinfo;
        const char* cgroup;
        std::vector<std::pair<std::string, std::string>> files;
        double quota;
    };
    // The expected number is quota divided by period, the smallest one on the way up, and 0 where
    // there is no limit. For /a/b its own 400000/100000 gives 4, the parent's 150000/100000 gives
    // 1.5, so 1.5 holds.
    const std::vector<Case> cases = {
        {"v2 quota of two processors",
         kV2Mounts,
         "0::/user.slice/app.scope\n",
         {{"/sys/fs/cgroup/user.slice/app.scope/cpu.max", "200000 100000\n"}},
         2.0},
        {"v2 without a limit",
         kV2Mounts,
         "0::/user.slice/app.scope\n",
         {{"/sys/fs/cgroup/user.slice/app.scope/cpu.max", "max 100000\n"}},
         0.0},
        {"v2 limit of a parent, smaller than the own one",
         kV2Mounts,
         "0::/a/b\n",
         {{"/sys/fs/cgroup/a/b/cpu.max", "400000 100000\n"},
          {"/sys/fs/cgroup/a/cpu.max", "150000 100000\n"}},
         1.5},
        {"v2 in a container that sees its own cgroup as the root",
         kV2Mounts,
         "0::/\n",
         {{"/sys/fs/cgroup/cpu.max", "50000 100000\n"}},
         0.5},
        {"v2 mount of a part of the hierarchy",
         "30 25 0:26 /docker/abc /sys/fs/cgroup rw - cgroup2 cgroup2 rw\n",
         "0::/docker/abc\n",
         {{"/sys/fs/cgroup/cpu.max", "300000 100000\n"}},
         3.0},
        {"v1 cfs quota",
         kV1Mounts,
         "4:cpuset:/\n3:cpu,cpuacct:/box\n",
         {{"/sys/fs/cgroup/cpu,cpuacct/box/cpu.cfs_quota_us", "250000\n"},
          {"/sys/fs/cgroup/cpu,cpuacct/box/cpu.cfs_period_us", "100000\n"}},
         2.5},
        {"v1 without a limit",
         kV1Mounts,
         "3:cpu,cpuacct:/box\n",
         {{"/sys/fs/cgroup/cpu,cpuacct/box/cpu.cfs_quota_us", "-1\n"},
          {"/sys/fs/cgroup/cpu,cpuacct/box/cpu.cfs_period_us", "100000\n"}},
         0.0},
        {"no cgroup files at all", kV2Mounts, "0::/gone\n", {}, 0.0},
        {"a garbled cpu.max", kV2Mounts, "0::/\n", {{"/sys/fs/cgroup/cpu.max", "lots\n"}}, 0.0},
    };
    for (const Case& c : cases) {
        // A fresh root for each case, so that no quota file of an earlier case is found by a later
        // one.
        TempDir root;
        Put(root.File("proc/self/mountinfo"), c.mountinfo);
        Put(root.File("proc/self/cgroup"), c.cgroup);
        // The paths in the table start with a slash, so they are simply appended to the root.
        for (const auto& [path, text] : c.files) Put(root.Path() + path, text);
        EXPECT_DOUBLE_EQ(CgroupCpuQuota(root.Path()), c.quota) << c.what;
    }
}

TEST(UsableProcessors, CountsTheProcessorsOfTheAffinityMask) {
    const size_t all = MaskProcessors().size();
    ASSERT_GE(all, 1u);
    // This is the real quota of the machine the test runs on; it may lower the count below the
    // mask's size.
    const double quota = CgroupCpuQuota();
    for (size_t count : {size_t{1}, size_t{2}, all}) {
        if (count > all) continue;
        // Restores the full mask at the end of each round, so the next count is again picked from
        // all processors.
        OnProcessors on(count);
        ASSERT_TRUE(on.ok());
        int expected = static_cast<int>(count);
        // A part of a processor counts as a whole one: a quota of 1.5 allows 2, one of 0.5 allows
        // 1. Without a quota the mask alone decides.
        if (quota > 0) expected = std::min(expected, std::max(1, int(std::ceil(quota))));
        EXPECT_EQ(UsableProcessorCount(), expected) << count;
        // A thread started now runs on the same processors and counts the same.
        int seen = 0;
        std::thread([&] { seen = UsableProcessorCount(); }).join();
        EXPECT_EQ(seen, expected);
    }
}

// Processes whose parent is this one.
int ChildProcesses() {
    int count = 0;
    DIR* proc = opendir("/proc");
    if (!proc) return -1;
    while (const dirent* entry = readdir(proc)) {
        // Names that are not numbers, such as "self", give 0 and are skipped.
        const int pid = std::atoi(entry->d_name);
        if (pid <= 0) continue;
        std::ifstream in(std::string("/proc/") + entry->d_name + "/stat");
        std::string line;
        std::getline(in, line);
        // The program name stands in parentheses and may itself hold spaces or a ')', so the
        // fields are counted from the last one: "42 (a) b) S 7" gives state S and parent 7. A
        // process that ended since the folder was listed gives an empty line and is passed over.
        const size_t end = line.rfind(')');
        if (end == std::string::npos) continue;
        std::istringstream rest(line.substr(end + 2));
        char state = 0;
        int parent = 0;
        rest >> state >> parent;
        count += parent == getpid();
    }
    closedir(proc);
    return count;
}

TEST(UsableProcessors, AnExportOnTwoProcessorsIsSaidByTwoProcessesAtATime) {
    if (MaskProcessors().size() < 2) GTEST_SKIP() << "one processor: nothing to restrict";
    OnProcessors on(2);
    ASSERT_TRUE(on.ok());
    // These three are declared before the worker, so they outlive it: its callback uses them.
    std::mutex mutex;
    std::condition_variable cv;
    bool done = false;
    // The worker's threads are started here, on the two processors.
    SpeechWorker worker(CreateEspeakEngine(), [&](uint64_t, ReadingEvent kind, int, int) {
        if (kind != ReadingEvent::End) return;
        // The flag changes under the mutex, so the waiting loop cannot miss it between its check
        // and its sleep.
        std::lock_guard<std::mutex> lock(mutex);
        done = true;
        cv.notify_all();
    });
    // A CPU quota on the machine can bring this down to 1 even with two processors in the mask.
    EXPECT_EQ(worker.ExportProcessCount(), std::min(2, UsableProcessorCount()));
    // The sentence pair has 49 characters, so the loop stops after 1225 copies, at 60025: long
    // enough for many parts and many looks at the children.
    std::u32string text;
    while (text.size() < 60000) text += U"The river runs along the valley floor. Where to? ";
    TempDir dir;
    worker.Write(text, dir.File("river.wav"));
    // Whenever the children are looked at while the parts are said, two at most are there.
    int most = 0;
    // Looks first and then waits up to 5 ms for the end, so the children are counted at least
    // once. The loop has no deadline of its own; it leaves only when the End event has come.
    while (true) {
        most = std::max(most, ChildProcesses());
        std::unique_lock<std::mutex> lock(mutex);
        if (cv.wait_for(lock, std::chrono::milliseconds(5), [&] { return done; })) break;
    }
    EXPECT_GE(worker.LastWrite().parts, 8u);
    EXPECT_TRUE(worker.LastWrite().complete) << worker.LastWrite().error;
    // Without this the upper limit below would also pass if no child had ever been seen.
    EXPECT_GE(most, 1) << "no part was seen being said by a child";
    EXPECT_LE(most, 2);
}

}  // namespace
